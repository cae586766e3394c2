#pragma once
// The mini companion's local state: made with its view and gone with it, so
// typed text and the checklist disclosure last only while the panel shows.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MiniCompanionUIState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString quickAddText READ quickAddText WRITE setQuickAddText NOTIFY quickAddTextChanged)
    Q_PROPERTY(bool showActiveSubtasks READ showActiveSubtasks WRITE setShowActiveSubtasks NOTIFY showActiveSubtasksChanged)

public:
    using QObject::QObject;

    QString quickAddText() const { return m_quickAddText; }
    void setQuickAddText(const QString &text)
    {
        if (text == m_quickAddText)
            return;
        m_quickAddText = text;
        Q_EMIT quickAddTextChanged();
    }
    bool showActiveSubtasks() const { return m_showActiveSubtasks; }
    void setShowActiveSubtasks(bool show)
    {
        if (show == m_showActiveSubtasks)
            return;
        m_showActiveSubtasks = show;
        Q_EMIT showActiveSubtasksChanged();
    }

Q_SIGNALS:
    void quickAddTextChanged();
    void showActiveSubtasksChanged();

private:
    QString m_quickAddText;
    bool m_showActiveSubtasks = false;
};
