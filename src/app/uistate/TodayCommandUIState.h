#pragma once
// The Today tab's own state: the text of the quick-add field and whether the
// completed-today list is open. Created with the tab and gone with it.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TodayCommandUIState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString quickAddInput READ quickAddInput WRITE setQuickAddInput NOTIFY quickAddInputChanged)
    Q_PROPERTY(bool showCompletedToday READ showCompletedToday WRITE setShowCompletedToday
                   NOTIFY showCompletedTodayChanged)

public:
    explicit TodayCommandUIState(QObject *parent = nullptr) : QObject(parent) {}

    QString quickAddInput() const { return m_quickAddInput; }
    void setQuickAddInput(const QString &text)
    {
        if (text == m_quickAddInput)
            return;
        m_quickAddInput = text;
        Q_EMIT quickAddInputChanged();
    }
    bool showCompletedToday() const { return m_showCompletedToday; }
    void setShowCompletedToday(bool value)
    {
        if (value == m_showCompletedToday)
            return;
        m_showCompletedToday = value;
        Q_EMIT showCompletedTodayChanged();
    }

Q_SIGNALS:
    void quickAddInputChanged();
    void showCompletedTodayChanged();

private:
    QString m_quickAddInput;
    bool m_showCompletedToday = false;
};
