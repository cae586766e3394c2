#pragma once
// The interface languages every suite application can show, the user's
// choice among them (one language, or following the system), where that
// choice is kept, and how the system's preferred-language tags map onto them.

#include "json/Json.h"

#include <QHashFunctions>
#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

struct PelkLanguage {
    enum Case : quint8 {
        ar, az, bg, ca, cs, da, de, el, en, es, fa, fi, fr, he, hi, hr, hu, id, it,
        ja, ko, ms, nb, nl, pl, ptBR, ptPT, ro, ru, sk, sv, th, tr, uk, vi, zhHans, zhHant
    };

    constexpr PelkLanguage(Case c = en) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }
    friend size_t qHash(PelkLanguage l, size_t seed = 0) { return ::qHash(int(l.value), seed); }

    // The code ("de", "pt-BR", "zh-Hant"); also the language's identity.
    QString rawValue() const;
    QString englishName() const;
    QString nativeName() const;
    // "Deutsch (German)"; the native name alone when it equals the English one.
    QString displayName() const;
    bool isRTL() const;
    // The compact button's label: the code upper-cased, except "PT", "PT-PT", "ZH", "ZH-TW".
    QString shortCode() const;
    QLocale locale() const;
    // Whose catalogue to try when this language's own has no entry.
    std::optional<PelkLanguage> fallbackParent() const;

    // Exact, case-sensitive code.
    static std::optional<PelkLanguage> fromRaw(QStringView code);
    static QList<PelkLanguage> allCases();
    // All 37 by English name.
    static QList<PelkLanguage> sortedCases();

    // A platform locale tag ("en_US", "zh-Hant-TW", "iw-IL") onto a language.
    static std::optional<PelkLanguage> match(QStringView tag);
    // The first tag of the list that matches, else English.
    static PelkLanguage resolve(const QStringList &tags);
    static PelkLanguage systemResolved();
    // The stored choice, else the system's first matching preference, else English.
    // Read afresh on every call.
    static PelkLanguage current();
    static QString storedPreferenceCode();
    static bool isFollowingSystem();
    // Stores the code (unless a follow-system host is applying it), warms the
    // language's catalogue and announces the change.
    static void setCurrent(PelkLanguage language);
    static void setFollowSystem();
    // Follows the system, then runs `apply` with storing suppressed, so a host
    // that calls setCurrent() from it keeps "system" stored.
    static void applyFollowSystem(const std::function<void()> &apply);

    // JSON form: the bare code. Decoding never fails: an unreadable, blank or
    // "system" value means the system language.
    static PelkLanguage fromJson(const Json::Value &value);
    Json::Node toJson() const;

    static constexpr const char defaultsKey[] = "com.quespoon.preferredLanguage";
    static constexpr const char systemPreferenceCode[] = "system";
    static constexpr const char didChangeNotificationName[] = "com.quespoon.languageDidChange";

    // Where the choice is kept and where the system's preferred languages come
    // from. The programs use the defaults; tests and embedders install their own.
    struct Environment {
        QString defaultsFile;                            // empty: the program's own settings file
        std::function<QStringList()> preferredLanguages; // empty: the system locale's UI languages
    };
    static void setEnvironment(Environment environment);
    static QStringList preferredLanguageTags();
};

Q_DECLARE_METATYPE(PelkLanguage)
