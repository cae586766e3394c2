#pragma once
// The caps editor's own state: open or not, the two fields as typed, and the
// message of the last attempt. Created by the editor view and gone with it.

#include "cloud/PelkAppBudgetStatus.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PelkBudgetEditorUIState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setIsExpanded NOTIFY changed)
    Q_PROPERTY(QString dailyLimitText READ dailyLimitText WRITE setDailyLimitText NOTIFY changed)
    Q_PROPERTY(QString monthlyLimitText READ monthlyLimitText WRITE setMonthlyLimitText NOTIFY changed)
    // Empty when there is none.
    Q_PROPERTY(QString validationError READ validationError NOTIFY changed)
    Q_PROPERTY(QString savedNotice READ savedNotice NOTIFY changed)
public:
    explicit PelkBudgetEditorUIState(QObject *parent = nullptr) : QObject(parent) {}

    bool isExpanded() const { return m_isExpanded; }
    void setIsExpanded(bool value);
    QString dailyLimitText() const { return m_dailyLimitText; }
    void setDailyLimitText(const QString &text);
    QString monthlyLimitText() const { return m_monthlyLimitText; }
    void setMonthlyLimitText(const QString &text);
    QString validationError() const { return m_validationError; }
    void setValidationError(const QString &text);
    QString savedNotice() const { return m_savedNotice; }
    void setSavedNotice(const QString &text);

    // Both fields from the budget's caps (empty without one); clears the
    // validation message, leaves the notice and the expansion alone.
    void hydrate(const std::optional<PelkAppBudgetStatus> &budget);

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void assign(T &field, const T &value);

    bool m_isExpanded = false;
    QString m_dailyLimitText;
    QString m_monthlyLimitText;
    QString m_validationError;
    QString m_savedNotice;
};
