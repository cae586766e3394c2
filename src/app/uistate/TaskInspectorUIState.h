#pragma once
// The inspector drawer's own state: the text of the add-subtask field. It
// lives with the drawer, so a half-typed subtask survives moving the
// selection to another task and is gone once the drawer closes.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TaskInspectorUIState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The inspector presenter owns its state.")
    Q_PROPERTY(QString newSubtaskTitle READ newSubtaskTitle WRITE setNewSubtaskTitle NOTIFY newSubtaskTitleChanged)

public:
    explicit TaskInspectorUIState(QObject *parent = nullptr) : QObject(parent) {}

    QString newSubtaskTitle() const { return m_newSubtaskTitle; }
    void setNewSubtaskTitle(const QString &text)
    {
        if (text == m_newSubtaskTitle)
            return;
        m_newSubtaskTitle = text;
        Q_EMIT newSubtaskTitleChanged();
    }

Q_SIGNALS:
    void newSubtaskTitleChanged();

private:
    QString m_newSubtaskTitle;
};
