/*
 * Reads the desktop's setting for a title-bar double click, translates it into the words Minimize,
 * Maximize and None, and maps those to an action. An empty text stands for no setting and ends up
 * as toggling. The reader sits behind a replaceable function, and a separate counter groups
 * presses into single, double and further clicks.
 */
#include "PelkTitlebarDoubleClick.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace PelkTitlebarDoubleClick {

Action actionFor(const QString &preference)
{
    if (preference == u"Minimize")
        return Action::minimize;
    if (preference == u"None")
        return Action::none;
    return Action::toggleMaximized;
}

QString fromGnome(const QString &gsettingsValue)
{
    // gsettings prints strings in single quotes, so 'minimize' is stripped to minimize before
    // comparing. The length check keeps a lone quote from counting as both ends.
    QString value = gsettingsValue.trimmed();
    if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
        value = value.mid(1, value.size() - 2);
    if (value.isEmpty())
        return {};
    if (value == u"minimize")
        return QStringLiteral("Minimize");
    // The prefix also takes in the horizontal and vertical variants, which become a full maximise.
    if (value.startsWith(u"toggle-maximize"))
        return QStringLiteral("Maximize");
    return QStringLiteral("None");
}

QString fromKde(const QString &kwinCommand)
{
    const QString value = kwinCommand.trimmed();
    // Empty stays empty instead of becoming None, so a missing key still leads actionFor to its
    // default toggle.
    if (value.isEmpty())
        return {};
    if (value == u"Minimize")
        return QStringLiteral("Minimize");
    if (value.startsWith(u"Maximize"))
        return QStringLiteral("Maximize");
    return QStringLiteral("None");
}

QString readDesktopPreference()
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.contains(u"KDE", Qt::CaseInsensitive)) {
        const QString path = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kwinrc"));
        if (path.isEmpty())
            return {};
        QSettings kwin(path, QSettings::IniFormat);
        return fromKde(kwin.value(QStringLiteral("Windows/TitlebarDoubleClickCommand")).toString());
    }
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return {};
    // A fixed program with fixed arguments; a stuck settings daemon costs at
    // most the timeout, after which the click maximises as by default.
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.wm.preferences"),
                              QStringLiteral("action-double-click-titlebar")});
    // Covers a program that failed to start, ran out of time, crashed or returned an error. The
    // kill and the short wait end a process that is still running before the QProcess goes out of
    // scope.
    if (!process.waitForFinished(500) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(100);
        return {};
    }
    return fromGnome(QString::fromUtf8(process.readAllStandardOutput()));
}

namespace {
PreferenceReader &installedReader()
{
    static PreferenceReader reader = readDesktopPreference;
    return reader;
}
} // namespace

PreferenceReader preferenceReader()
{
    return installedReader();
}

void setPreferenceReader(PreferenceReader reader)
{
    // An empty function puts the desktop reader back, so the installed reader can be called
    // without a check.
    installedReader() = reader ? std::move(reader) : PreferenceReader(readDesktopPreference);
}

int ClickCounter::press(quint64 timestampMs, QPointF position, int doubleClickIntervalMs, int doubleClickDistance)
{
    // Compares with the previous press, not the first of the run. With an interval of 400 and the
    // pointer still, presses at 1000 and 1399 return 1 and 2; had the second come at 1400, it
    // would return 1 again. A timestamp that goes backwards also starts a new run.
    const bool continues = m_count > 0 && timestampMs >= m_lastTimestamp
        && timestampMs - m_lastTimestamp < quint64(doubleClickIntervalMs)
        && std::abs(position.x() - m_lastPosition.x()) <= doubleClickDistance
        && std::abs(position.y() - m_lastPosition.y()) <= doubleClickDistance;
    m_count = continues ? m_count + 1 : 1;
    m_lastTimestamp = timestampMs;
    m_lastPosition = position;
    return m_count;
}

} // namespace PelkTitlebarDoubleClick
