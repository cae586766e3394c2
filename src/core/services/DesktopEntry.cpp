/*
 * Finds and reads the .desktop files of installed applications and matches a window to one of
 * them. The locale helpers give the translated name keys in order of preference, and the folder
 * list gives the search order; scan uses both, parsing each file and keeping the first usable
 * entry per id. identify then works on that list alone, trying its clues from strongest to
 * weakest. Order carries meaning throughout: earlier folders, keys and entries win.
 */
#include "DesktopEntry.h"

#include "util/UserDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace DesktopEntries {

namespace {

const QLatin1String kGroup("[Desktop Entry]");
const QLatin1String kExtension(".desktop");

// The escapes of string values: \s \n \t \r \\ (others stay as written).
QString unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out.append(u' '); break;
        case 'n': out.append(u'\n'); break;
        case 't': out.append(u'\t'); break;
        case 'r': out.append(u'\r'); break;
        case '\\': out.append(u'\\'); break;
        default:
            out.append(c);
            out.append(next);
        }
    }
    return out;
}

// Only the exact lower-case word counts; "True" or "1" reads as false.
bool isTrue(const QString &value)
{
    return value == QLatin1String("true");
}

QString lastDotComponent(const QString &id)
{
    // "org.kde.dolphin" gives "dolphin". Without a dot lastIndexOf returns -1, so the whole id is
    // kept.
    return id.mid(id.lastIndexOf(u'.') + 1);
}

} // namespace

// Lists the name suffixes to try, most specific first. "sr_RS.UTF-8@latin" gives sr_RS@latin,
// sr_RS, sr@latin and sr.
QStringList localeKeys(const QString &posixLocale)
{
    QString locale = posixLocale;
    QString modifier;
    // The modifier stands after the encoding, so it must be taken off before the cut at the dot,
    // which would drop it too.
    if (const qsizetype at = locale.indexOf(u'@'); at >= 0) {
        modifier = locale.mid(at + 1);
        locale.truncate(at);
    }
    if (const qsizetype dot = locale.indexOf(u'.'); dot >= 0)
        locale.truncate(dot);
    // These locales mean untranslated text; with no keys, parse falls back to the plain Name.
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return {};
    QString lang = locale;
    QString country;
    if (const qsizetype bar = locale.indexOf(u'_'); bar >= 0) {
        lang = locale.left(bar);
        country = locale.mid(bar + 1);
    }
    QStringList keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << lang + u'_' + country + u'@' + modifier;
    if (!country.isEmpty())
        keys << lang + u'_' + country;
    if (!modifier.isEmpty())
        keys << lang + u'@' + modifier;
    keys << lang;
    return keys;
}

QString messagesLocale()
{
    // The first variable that is not empty decides, in the POSIX order of precedence. One that is
    // set but empty is passed over.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QStringList applicationFolders()
{
    const QString dataHome = UserDataFolder::path();
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share/:/usr/share/");
    // The user's own folder comes first, so in scan its entries replace system entries of the same
    // id.
    QStringList folders{QDir::cleanPath(dataHome + QLatin1String("/applications"))};
    for (const QString &dir : dataDirs.split(u':', Qt::SkipEmptyParts))
        folders << QDir::cleanPath(dir + QLatin1String("/applications"));
    return folders;
}

// Collects the keys of the main group in one pass and picks the fields out afterwards, because a
// translated name may stand before or after the plain one.
std::optional<DesktopEntry> parse(const QByteArray &contents, const QStringList &localeKeys)
{
    bool sawGroup = false;
    bool inGroup = false;
    QHash<QString, QString> values;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Later groups, such as those of extra actions, can have their own Name and Exec,
            // which must not mix with the main ones.
            if (sawGroup && inGroup)
                break; // only the first [Desktop Entry] group counts
            inGroup = line == kGroup;
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without an equals sign and lines with an empty key.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // When a key is repeated, its first value stays.
        if (!values.contains(key))
            values.insert(key, unescape(line.mid(eq + 1).trimmed()));
    }
    if (!sawGroup)
        return std::nullopt;

    DesktopEntry entry;
    entry.type = values.value(QStringLiteral("Type"));
    // The keys come most specific first, so the first one present is the best translation.
    for (const QString &locale : localeKeys) {
        const auto it = values.constFind(QLatin1String("Name[") + locale + u']');
        if (it != values.cend()) {
            entry.name = *it;
            break;
        }
    }
    if (!entry.name) {
        const auto it = values.constFind(QStringLiteral("Name"));
        if (it != values.cend())
            entry.name = *it;
    }
    entry.hidden = isTrue(values.value(QStringLiteral("Hidden")));
    entry.noDisplay = isTrue(values.value(QStringLiteral("NoDisplay")));
    entry.exec = values.value(QStringLiteral("Exec"));
    entry.startupWMClass = values.value(QStringLiteral("StartupWMClass"));
    return entry;
}

// Takes the first word of a command line, with quotes removed: "/opt/My App/run" in double quotes
// followed by %U gives /opt/My App/run. Empty input gives empty text.
QString execProgram(const QString &exec)
{
    QString program;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && quoted && i + 1 < exec.size()) {
            // Inside quotes a backslash makes the next character literal, so an escaped quote does
            // not end the quoted part.
            program.append(exec.at(++i));
        } else if (c.isSpace() && !quoted) {
            // Blanks before the first word are skipped; the first one after it ends the scan.
            if (!program.isEmpty())
                break;
        } else {
            program.append(c);
        }
    }
    return program;
}

QList<DesktopEntry> scan(const QStringList &folders, const QStringList &localeKeys)
{
    QList<DesktopEntry> entries;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        // Sorting by name makes the result independent of the order in which the file system lists
        // files.
        const QFileInfoList children =
            QDir(folder).entryInfoList(QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &child : children) {
            const QString fileName = child.fileName();
            if (!fileName.endsWith(kExtension, Qt::CaseInsensitive) || fileName.startsWith(u'.'))
                continue;
            const QString id = fileName.left(fileName.size() - kExtension.size());
            // Ids are compared without regard to case, while the entry keeps its spelling.
            if (id.isEmpty() || seen.contains(id.toLower()))
                continue;
            QFile file(child.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            auto entry = parse(file.readAll(), localeKeys);
            if (!entry)
                continue;
            // Recorded only after a successful parse, so a broken file does not shadow a good one
            // in a later folder. A hidden entry is recorded as well and does shadow later ones.
            seen.insert(id.toLower());
            entry->id = id;
            entry->path = child.filePath();
            entries.append(*entry);
        }
    }
    return entries;
}

std::optional<DesktopEntry> identify(const WindowClassHints &hints, const QList<DesktopEntry> &entries)
{
    // The pointers refer into the caller's list, and matches are returned as copies. Entries
    // marked NoDisplay stay in, since their windows still need an identity.
    QList<const DesktopEntry *> apps;
    for (const DesktopEntry &e : entries)
        if (!e.hidden && e.type == QLatin1String("Application"))
            apps.append(&e);

    // Each clue is checked against all the applications before a weaker one is tried; within one
    // clue, list order decides.
    auto first = [&](auto matches) -> std::optional<DesktopEntry> {
        for (const DesktopEntry *e : apps)
            if (matches(*e))
                return *e;
        return std::nullopt;
    };
    // Empty texts never match, otherwise a missing hint would fit the first entry that lacks the
    // same field.
    auto same = [](const QString &a, const QString &b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; };

    // Strongest first: the id the toolkit announces, the window class the
    // entry declares, an id named after the class, the same executable.
    if (auto e = first([&](const DesktopEntry &e) { return same(hints.applicationId, e.id); }))
        return e;
    if (auto e = first([&](const DesktopEntry &e) {
            return same(e.startupWMClass, hints.className) || same(e.startupWMClass, hints.instanceName);
        }))
        return e;
    if (auto e = first([&](const DesktopEntry &e) {
            // The last component lets a window class "dolphin" find the id "org.kde.dolphin".
            return same(e.id, hints.className) || same(e.id, hints.instanceName)
                || same(lastDotComponent(e.id), hints.className) || same(lastDotComponent(e.id), hints.instanceName);
        }))
        return e;
    const QString exe = QFileInfo(hints.executable).fileName();
    // Only file names are compared, so Exec "foo %U" matches the executable /usr/bin/foo. With no
    // executable known, the result is empty.
    return first([&](const DesktopEntry &e) { return same(QFileInfo(execProgram(e.exec)).fileName(), exe); });
}

} // namespace DesktopEntries
