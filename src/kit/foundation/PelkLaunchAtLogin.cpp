/*
 * Turns starting at login on by writing a desktop entry and off by deleting it; the file is the
 * only state. The overloads without a path fill in the running application's name and executable,
 * so reading and writing agree on one location. The reader judges the entry's group, type, command
 * and switches, not merely whether the file exists.
 */
#include "foundation/PelkLaunchAtLogin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Escapes for a desktop-entry string value.
QString escapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    // Only a space in first position is escaped, since blanks right after the equals sign would be
    // dropped on reading; inner spaces stay as they are.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'\n')
            out += u"\\n";
        else if (c == u'\t')
            out += u"\\t";
        else if (c == u'\r')
            out += u"\\r";
        else if (c == u' ' && i == 0)
            out += u"\\s";
        else
            out += c;
    }
    return out;
}

// One Exec argument, always quoted so that spaces and shell-like characters
// in the path stay part of it; "%" would start a field code.
QString quoteExecArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // Two layers of escaping apply, quoting first and string value second. A dollar sign becomes
    // \$ and then \\$ in the file, and a single backslash ends up as four.
    return escapeValue(quoted);
}

QString currentApplicationName()
{
    return QCoreApplication::applicationName();
}

} // namespace

namespace PelkLaunchAtLogin {

QString entryPath(const QString &applicationName)
{
    // Only the file name is lowered; the Name line inside the entry keeps the application's own
    // spelling.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/com.quespoon.")
           + applicationName.toLower() + QStringLiteral(".desktop");
}

QByteArray entryText(const QString &applicationName, const QString &executablePath)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n");
    text += QStringLiteral("Name=") + escapeValue(applicationName) + u'\n';
    text += QStringLiteral("Exec=") + quoteExecArgument(executablePath) + u'\n';
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool entryTextIsEnabled(const QByteArray &text)
{
    bool inMainGroup = false;
    bool sawMainGroup = false;
    bool isApplication = false;
    bool hasExec = false;
    // Once set, this stays set, whereas a later Type or Exec line replaces the verdict of an
    // earlier one.
    bool switchedOff = false;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Keys count only under the main group, so an Exec line in another group, such as a
            // desktop action, cannot make the entry look complete.
            inMainGroup = line == "[Desktop Entry]";
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "Type")
            isApplication = value == "Application";
        else if (key == "Exec")
            hasExec = !value.isEmpty();
        else if (key == "Hidden" && value == "true")
            switchedOff = true;
        else if (key == "X-GNOME-Autostart-enabled" && value == "false")
            switchedOff = true;
    }
    return sawMainGroup && isApplication && hasExec && !switchedOff;
}

bool isEnabled(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most 64 KiB is read, which bounds the memory used; keys beyond that point are not seen.
    return entryTextIsEnabled(file.read(64 * 1024));
}

bool setEnabled(bool enabled, const QString &path, const QString &applicationName, const QString &executablePath)
{
    // An entry that is already absent counts as success, so switching off twice returns true both
    // times.
    if (!enabled)
        return !QFileInfo::exists(path) || QFile::remove(path);
    // Refused before the file system is touched, so an existing entry stays as it was.
    if (applicationName.isEmpty() || executablePath.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Session managers read the entry at login: never leave half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write() need not be checked here: QSaveFile remembers a write error, and
    // commit() then returns false and leaves the old file in place.
    file.write(entryText(applicationName, executablePath));
    return file.commit();
}

bool isEnabled()
{
    return isEnabled(entryPath(currentApplicationName()));
}

bool setEnabled(bool enabled)
{
    const QString name = currentApplicationName();
    return setEnabled(enabled, entryPath(name), name, QCoreApplication::applicationFilePath());
}

} // namespace PelkLaunchAtLogin
