#pragma once
// What a feedback report is about. The raw value is the wire form: the page
// link's `type` query item and the upload's `type` form field.

#include "localization/PelkLanguage.h"

#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <optional>

struct PelkFeedbackKind {
    enum Case : quint8 { bug, feature, newApp, general };

    constexpr PelkFeedbackKind(Case c = feature) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }
    friend size_t qHash(PelkFeedbackKind k, size_t seed = 0) { return ::qHash(k.rawValue(), seed); }

    // "bug", "feature", "new_app", "general"; also the kind's identity.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString symbolName() const;
    QString title(PelkLanguage language) const;

    // Exact, case-sensitive raw value; anything else is no kind.
    static std::optional<PelkFeedbackKind> fromRaw(QStringView text);
    // In the order the composer's chips show them.
    static QList<PelkFeedbackKind> allCases();
};

Q_DECLARE_METATYPE(PelkFeedbackKind)
