#pragma once
// The drag highlight of a view with several drop targets, each known by a
// text key; "" while no drag is over any of them.
//
// Enter and leave reports of neighbouring targets may arrive in either order
// (a drag moving fast from A to B may report "entered B" before "left A"),
// so a target clears the highlight only while it still holds it.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class DropHighlightState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit DropHighlightState(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    QString target() const { return m_target; }
    void setTarget(const QString &key)
    {
        if (key == m_target)
            return;
        m_target = key;
        Q_EMIT targetChanged();
    }
    Q_INVOKABLE void dragEntered(const QString &key) { setTarget(key); }
    Q_INVOKABLE void dragLeft(const QString &key)
    {
        if (m_target == key)
            setTarget(QString());
    }

Q_SIGNALS:
    void targetChanged();

private:
    QString m_target;
};
