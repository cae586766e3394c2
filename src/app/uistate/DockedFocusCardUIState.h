/*
 * Holds two independent on/off flags for QML to bind to; each setter ignores a value already held,
 * otherwise stores it before emitting, so a handler that reads the property back sees the new
 * value.
 */
#pragma once
// The docked focus card's local state, kept while the card stays in place.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class DockedFocusCardUIState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isTearingOff READ isTearingOff WRITE setTearingOff NOTIFY isTearingOffChanged)
    Q_PROPERTY(bool showSubtasks READ showSubtasks WRITE setShowSubtasks NOTIFY showSubtasksChanged)

public:
    using QObject::QObject;

    bool isTearingOff() const { return m_isTearingOff; }
    void setTearingOff(bool value)
    {
        // Ends the echo of a two-way binding: setting true while already true emits nothing.
        if (value == m_isTearingOff)
            return;
        m_isTearingOff = value;
        Q_EMIT isTearingOffChanged();
    }
    bool showSubtasks() const { return m_showSubtasks; }
    void setShowSubtasks(bool value)
    {
        if (value == m_showSubtasks)
            return;
        m_showSubtasks = value;
        Q_EMIT showSubtasksChanged();
    }

Q_SIGNALS:
    void isTearingOffChanged();
    void showSubtasksChanged();

private:
    bool m_isTearingOff = false;
    bool m_showSubtasks = false;
};
