#pragma once
// One released change as the release log lists it, with its summary and
// detail lines in the languages the release was translated into.

#include "json/Json.h"
#include "localization/PelkLanguage.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

struct PelkReleaseLogRecord {
    QString timestamp;
    QString app;
    QString fromVersion = QStringLiteral("0.0.0");
    QString toVersion = QStringLiteral("1.0.0");
    qint64 fromBuild = 0;
    qint64 toBuild = 100;
    QString bumpKind = QStringLiteral("patch");
    QString section = QStringLiteral("Changed");
    QString summary;
    QStringList details;
    QMap<QString, QString> summaryI18n;      // JSON "summary_i18n", by language code
    QMap<QString, QStringList> detailsI18n;  // JSON "details_i18n", by language code
    QString gitCommit;

    PelkReleaseLogRecord() = default;
    PelkReleaseLogRecord(QString timestamp, QString app, QString fromVersion, QString toVersion, qint64 fromBuild,
                         qint64 toBuild, QString bumpKind, QString section, QString summary, QStringList details,
                         QMap<QString, QString> summaryI18n, QMap<QString, QStringList> detailsI18n,
                         QString gitCommit);

    QString id() const;
    // The date part of an ISO 8601 time stamp: its first 10 characters.
    QString shortDate() const;

    // The text for a language code ("tr", "pt-PT", ...): its own entry, then
    // the parent variant for pt-PT and zh-Hant, then English, then the base.
    QString localizedSummary(QStringView languageCode) const;
    QStringList localizedDetails(QStringView languageCode) const;
    QString localizedSummary(PelkLanguage language) const { return localizedSummary(language.rawValue()); }
    QStringList localizedDetails(PelkLanguage language) const { return localizedDetails(language.rawValue()); }

    // Every key is optional (absent or null takes the default above); a value
    // of the wrong type throws Json::DecodeError.
    static PelkReleaseLogRecord fromJson(const Json::Value &value);
    static std::optional<PelkReleaseLogRecord> decode(const QByteArray &line);
    // All thirteen keys, always.
    Json::Node toJson() const;

    friend bool operator==(const PelkReleaseLogRecord &, const PelkReleaseLogRecord &) = default;
};
