#pragma once
// The accessibility bus of a test's own session, as a desktop session starts
// it (at-spi2-core's bus launcher on the test's session bus), and what a
// screen reader reads of the app through it: python3-pyatspi, by the tools
// in tests/support/tools. The app joins it with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in its environment.

#include "AppProcessProbe.h"
#include "HelperProcess.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>

namespace PelkTest {

inline const QString atspiBusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

// Why nothing can be read over AT-SPI here (a test skips with it), or empty.
inline QString missingForAccessibility()
{
    if (!QFile::exists(atspiBusLauncher))
        return QStringLiteral("needs at-spi2-core");
    const ProcessResult reader = runProcess(systemPython(), {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    if (reader.exitCode != 0)
        return QStringLiteral("needs python3-pyatspi: ") + QString::fromUtf8(reader.err).right(300);
    return {};
}

class AccessibilityBus {
public:
    // True once the bus answers on the session bus. It keeps no settings of
    // its own (GLib aborts without the system's schemas, which the helper's
    // environment gives back).
    bool start()
    {
        return m_process.start({atspiBusLauncher, QStringLiteral("--launch-immediately")},
                               {QStringLiteral("GSETTINGS_BACKEND=memory")})
            && waitFor([] {
                   return runProcess(QStringLiteral("dbus-send"),
                                     {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                      QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                      QStringLiteral("org.a11y.Bus.GetAddress")})
                              .exitCode
                       == 0;
               });
    }
    void stop() { m_process.stop(); }

private:
    HelperProcess m_process;
};

// The name of the control that has the keyboard focus in the app `pid`, as
// a screen reader reads it; empty when none (or the app is not on the bus yet).
inline QString focusedControl(qint64 pid)
{
    const ProcessResult r = runProcess(
        systemPython(), {QStringLiteral(PELK_SOURCE_DIR "/tests/support/tools/atspi_focus.py"), QString::number(pid)});
    return r.exitCode == 0 ? QJsonDocument::fromJson(r.out).object().value(QStringLiteral("name")).toString() : QString();
}

// The names of the app's showing nodes, in the tree's order (empty until
// the app is on the bus).
inline QStringList showingNames(qint64 pid)
{
    const ProcessResult r = runProcess(
        systemPython(), {QStringLiteral(PELK_SOURCE_DIR "/tests/support/tools/atspi_walk.py"), QString::number(pid)});
    QStringList names;
    if (r.exitCode != 0)
        return names;
    for (const QByteArray &line : r.out.split('\n')) {
        const QJsonObject node = QJsonDocument::fromJson(line).object();
        if (!node.isEmpty())
            names << node.value(QStringLiteral("name")).toString();
    }
    return names;
}

// A showing node as a reader reads it, with its place on the screen.
struct ShownNode {
    QString window;
    QString role;
    QString name;
    QStringList states;
    QRect extents;
    bool has(QLatin1String state) const { return states.contains(state); }
};

// The app's showing nodes with their extents, in the tree's order (empty
// until the app is on the bus).
inline QList<ShownNode> shownNodes(qint64 pid)
{
    const ProcessResult r = runProcess(systemPython(), {QStringLiteral(PELK_SOURCE_DIR "/tests/support/tools/atspi_walk.py"),
                                                        QString::number(pid), QStringLiteral("--extents")});
    QList<ShownNode> out;
    if (r.exitCode != 0)
        return out;
    for (const QByteArray &line : r.out.split('\n')) {
        const QJsonObject node = QJsonDocument::fromJson(line).object();
        if (node.isEmpty())
            continue;
        QStringList states;
        for (const QJsonValue &state : node.value(QStringLiteral("states")).toArray())
            states << state.toString();
        const QJsonArray box = node.value(QStringLiteral("extents")).toArray();
        out.append({node.value(QStringLiteral("window")).toString(), node.value(QStringLiteral("role")).toString(),
                    node.value(QStringLiteral("name")).toString(), states,
                    QRect(box.at(0).toInt(), box.at(1).toInt(), box.at(2).toInt(), box.at(3).toInt())});
    }
    return out;
}

// Gives the keyboard focus to the showing control named `name` in the app
// `pid`, as a screen reader can; false when none has that name.
inline bool focusControl(qint64 pid, const QString &name)
{
    return runProcess(systemPython(), {QStringLiteral(PELK_SOURCE_DIR "/tests/support/tools/atspi_focus.py"),
                                       QString::number(pid), QStringLiteral("--grab"), name})
               .exitCode
        == 0;
}

} // namespace PelkTest
