/*
 * Goes from a desktop entry file to a running process in stages: read and unescape the Exec value,
 * split it into arguments, resolve the program to an executable, start it. A stage that fails
 * returns an empty optional, and launch() then starts nothing. No state is kept, so the file is
 * read again on each call. Unescaping must come before splitting, as the two steps undo different
 * layers of backslashes.
 */
#include "PelkDesktopEntry.h"

#include "foundation/PelkBinaryLocator.h"
#include "util/AtomicFile.h"

#include <QProcess>

namespace PelkDesktopEntry {

namespace {

// The general escapes of string values: \s \n \t \r \\.
QString unescapeValue(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash that ends the value has nothing to escape and stays as text.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        switch (n.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        // An unknown escape keeps its backslash, so \" and \$ reach splitExec(), whose quoting
        // rules need them. Four backslashes in the file become two here and one inside quotes
        // there.
        default: out += c; out += n; break;
        }
    }
    return out;
}

bool isFieldCode(QChar c)
{
    return QStringView(u"fFuUdDnNickvm").contains(c);
}

} // namespace

std::optional<QString> execValue(const QString &desktopFilePath)
{
    const auto bytes = AtomicFile::read(desktopFilePath);
    if (!bytes)
        return std::nullopt;
    bool inMainGroup = false;
    for (const QByteArray &rawLine : bytes->split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Other groups may carry an Exec of their own, so leaving the main group turns
            // matching off again.
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The whole key is compared, so "Exec = foo" matches and "TryExec=foo" does not. The first
        // match wins, and later "=" signs belong to the value.
        if (eq < 0 || QStringView(line).left(eq).trimmed() != QStringLiteral("Exec"))
            continue;
        return unescapeValue(QStringView(line).mid(eq + 1).trimmed());
    }
    return std::nullopt;
}

std::optional<QStringList> splitExec(const QString &exec)
{
    QStringList args;
    QString current;
    bool started = false;
    bool literal = false; // an argument made only of field codes is dropped whole
    auto finish = [&] {
        if (started && literal)
            args << current;
        current.clear();
        started = literal = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u'"') {
            // Set at the opening quote, so "" yields an empty argument. Quotes do not end an
            // argument: --name="My App" becomes the single --name=My App.
            started = literal = true;
            for (++i;; ++i) {
                if (i >= exec.size())
                    return std::nullopt; // unterminated quote
                const QChar q = exec[i];
                if (q == u'"')
                    break;
                if (q == u'\\') {
                    if (i + 1 >= exec.size() || !QStringView(u"\"`$\\").contains(exec[i + 1]))
                        return std::nullopt;
                    current += exec[++i];
                    continue;
                }
                current += q;
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            finish();
        } else if (c == u'%' && i + 1 < exec.size() && exec[i + 1] == u'%') {
            current += u'%';
            started = literal = true;
            ++i;
        } else if (c == u'%' && i + 1 < exec.size() && isFieldCode(exec[i + 1])) {
            // Leaves literal alone: a lone %U vanishes, while --file=%f still gives --file=.
            started = true;
            ++i;
        } else {
            current += c;
            started = literal = true;
        }
    }
    finish();
    // Also rejects a command whose first argument is a quoted empty string.
    if (args.isEmpty() || args.first().isEmpty())
        return std::nullopt;
    return args;
}

std::optional<QStringList> commandLine(const QString &desktopFilePath)
{
    const auto exec = execValue(desktopFilePath);
    if (!exec)
        return std::nullopt;
    auto args = splitExec(*exec);
    if (!args)
        return std::nullopt;
    // A reference, so the path found below replaces the bare name inside args.
    QString &program = (*args)[0];
    if (program.startsWith(u'/')) {
        if (!PelkBinaryLocator::isExecutableFile(program))
            return std::nullopt;
    } else if (program.contains(u'/')) {
        return std::nullopt; // relative to whatever folder we run in: never
    } else if (auto found = PelkBinaryLocator::locate(program, std::nullopt, {})) {
        program = *found;
    } else {
        return std::nullopt;
    }
    return args;
}

bool launch(const QString &desktopFilePath)
{
    const auto args = commandLine(desktopFilePath);
    if (!args)
        return false;
    // True means the process was started, not that it went on to succeed.
    return QProcess::startDetached(args->first(), args->mid(1));
}

} // namespace PelkDesktopEntry
