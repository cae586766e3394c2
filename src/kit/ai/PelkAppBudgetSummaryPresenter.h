#pragma once
// The application's spending summary: title, cap badge, today's and this
// month's spending against the caps with their bars, and the gateway's
// warnings. Embedded in the wallet; resolves in the language its host gives.

#include "ai/PelkCreditsPresenter.h"

#include <QVariantList>

struct PelkBudgetSpendingRow {
    QString title;
    QString valueText;
    bool capped = false;
    double ratio = 0;       // as reported or computed; not clamped
    int percent = 0;        // shown when capped
    QString barToken;       // colour of the bar, when capped
    double barFill = 0;     // ratio clamped to 0...1
};

class PelkAppBudgetSummaryPresenter : public PelkCreditsPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool hasBudget READ hasBudget NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(QString badgeToken READ badgeToken NOTIFY changed)
    Q_PROPERTY(QString noCapText READ noCapText NOTIFY changed)
    // {title, valueText, capped, barToken, barFill}: today, then this month.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // {id, message, symbol, token} in the gateway's order.
    Q_PROPERTY(QVariantList warnings READ warnings NOTIFY changed)
public:
    using PelkCreditsPresenter::PelkCreditsPresenter;

    static QString symbol() { return QStringLiteral("gauge.with.dots.needle.33percent"); }
    QString title() const;
    bool hasBudget() const { return snapshot().currentAppBudget.has_value(); }
    // Empty without a badge.
    QString badgeText() const;
    QString badgeToken() const;
    QString noCapText() const;
    QList<PelkBudgetSpendingRow> spendingRows() const;
    QVariantList rows() const;
    QVariantList warnings() const;

    static PelkBudgetSpendingRow spendingRow(const QString &title, std::optional<double> limit, double spent,
                                             std::optional<double> reportedRatio, PelkLanguage language);
    // "danger" for a critical warning, "warning" for any other.
    static QString warningToken(const PelkBudgetWarning &warning);
    static QString warningSymbol(const PelkBudgetWarning &warning);
};
