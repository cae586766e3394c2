#pragma once
// What a double click on an empty stretch of title bar does, and how presses
// are counted into clicks.

#include <QPointF>
#include <QString>

#include <functional>

namespace PelkTitlebarDoubleClick {

enum class Action { toggleMaximized, minimize, none };

// The preference's values: "Minimize", "None"; anything else, empty
// included, toggles the maximised state.
Action actionFor(const QString &preference);

// The desktop's own setting in the preference's words: GNOME's
// action-double-click-titlebar, KDE's TitlebarDoubleClickCommand. Settings we
// cannot carry out here (shade, lower, window menu) read as "None".
QString fromGnome(const QString &gsettingsValue);
QString fromKde(const QString &kwinCommand);

// Reads the running desktop's setting; empty when there is none.
QString readDesktopPreference();

using PreferenceReader = std::function<QString()>;
// The reader every window drag area asks; tests install their own.
PreferenceReader preferenceReader();
void setPreferenceReader(PreferenceReader reader);

// Counts consecutive presses the way the platform's double-click settings say.
class ClickCounter {
public:
    // `timestampMs` as events carry it; returns 1 for a lone press, 2 for the
    // second of a double click, 3 for a triple, and so on.
    int press(quint64 timestampMs, QPointF position, int doubleClickIntervalMs, int doubleClickDistance);
    void reset() { m_count = 0; }

private:
    int m_count = 0;
    quint64 m_lastTimestamp = 0;
    QPointF m_lastPosition;
};

} // namespace PelkTitlebarDoubleClick
