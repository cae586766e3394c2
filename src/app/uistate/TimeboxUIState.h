#pragma once
// The timebox tab's own state: the hour the sidebar's plus buttons schedule
// at next (10 on a fresh tab) and the hour row a drag is over (-1 while
// none). Created with the tab and gone with it.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <algorithm>

class TimeboxUIState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedHourToSchedule READ selectedHourToSchedule WRITE setSelectedHourToSchedule NOTIFY
            selectedHourToScheduleChanged)
    Q_PROPERTY(int targetedHour READ targetedHour WRITE setTargetedHour NOTIFY targetedHourChanged)

public:
    static constexpr int firstSlotHour = 7;
    static constexpr int lastSlotHour = 22;

    explicit TimeboxUIState(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    int selectedHourToSchedule() const { return m_selectedHour; }
    // The picker offers 7 to 22; anything else is brought into that range.
    void setSelectedHourToSchedule(int hour)
    {
        hour = std::clamp(hour, firstSlotHour, lastSlotHour);
        if (hour == m_selectedHour)
            return;
        m_selectedHour = hour;
        Q_EMIT selectedHourToScheduleChanged();
    }
    int targetedHour() const { return m_targetedHour; }
    void setTargetedHour(int hour)
    {
        if (hour == m_targetedHour)
            return;
        m_targetedHour = hour;
        Q_EMIT targetedHourChanged();
    }
    // Hover reports of neighbouring rows may arrive in either order, so a row
    // clears the highlight only while it still holds it.
    Q_INVOKABLE void dragEntered(int hour) { setTargetedHour(hour); }
    Q_INVOKABLE void dragLeft(int hour)
    {
        if (m_targetedHour == hour)
            setTargetedHour(-1);
    }

Q_SIGNALS:
    void selectedHourToScheduleChanged();
    void targetedHourChanged();

private:
    int m_selectedHour = 10;
    int m_targetedHour = -1;
};
