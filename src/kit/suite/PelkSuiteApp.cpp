#include "PelkSuiteApp.h"

#include "PelkDesktopEntry.h"
#include "models/EnumText.h"
#include "services/PelkSessionBus.h"
#include "util/UserDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Declaration order; one row per application: raw value, symbol.
const char *const kNames[] = {
    "PelkFocus", "PelkTask", "PelkRAM", "PelkKill", "PelkPulse", "PelkMusic", "PelkMixer", "PelkVM", "PelkDownloader",
    "PelkClip", "PelkShot", "PelkNet", "PelkDNS", "PelkVPN", "PelkWifi", "PelkBattery", "PelkDisk", "PelkClean",
    "PelkBackup", "PelkSync", "PelkVault", "PelkMemo", "PelkCal", "PelkMail", "PelkRead", "PelkTranslate", "PelkOCR",
    "PelkPhoto", "PelkVideo", "PelkCast", "PelkRadio", "PelkPodcast", "PelkVoice", "PelkSQL", "PelkBox", "PelkGit",
    "PelkTerm", "PelkAPI", "PelkFind", "PelkZip", "PelkDict", "PelkColor", "PelkFont", "PelkIcon", "PelkJSON",
    "PelkRegex", "PelkRename", "PelkWindow", "PelkKeys",
};
const char *const kSymbols[] = {
    "timer", "checklist.checked", "memorychip.fill", "xmark.octagon.fill", "waveform.path.ecg", "music.note.list",
    "slider.horizontal.3", "desktopcomputer.and.macbook", "arrow.down.to.line.circle.fill",
    "doc.on.clipboard", "camera.viewfinder", "network", "globe", "lock.shield", "wifi", "battery.100",
    "internaldrive", "sparkles", "clock.arrow.circlepath", "arrow.triangle.2.circlepath", "lock.rectangle.stack",
    "note.text", "calendar", "envelope", "book", "character.bubble", "text.viewfinder", "photo", "film",
    "airplayvideo", "radio", "mic", "waveform", "cylinder.split.1x2", "shippingbox", "arrow.triangle.branch",
    "terminal", "bolt.horizontal", "magnifyingglass", "doc.zipper", "text.book.closed", "eyedropper",
    "textformat", "app.badge", "curlybraces", "asterisk", "pencil.line", "macwindow", "keyboard",
};
static_assert(std::size(kNames) == 49 && std::size(kSymbols) == 49);

// The session bus a process was started for, as its environment names it;
// empty when it names none. Nothing at all when the environment cannot be
// read (another user's process, or one that has just ended).
std::optional<QByteArray> sessionBusOf(const QString &procEntry)
{
    QFile file(QStringLiteral("/proc/") + procEntry + QStringLiteral("/environ"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    static const QByteArray key("DBUS_SESSION_BUS_ADDRESS=");
    for (const QByteArray &entry : file.readAll().split('\0'))
        if (entry.startsWith(key))
            return entry.mid(key.size());
    return QByteArray();
}

// Only a process of this user started for the same session bus counts: an
// application in another session cannot hear what is sent over ours, and
// another user's processes were never ours to command.
bool anyProcessRuns(const QString &rawValue)
{
    const QByteArray ownBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const uid_t ownUser = ::getuid();
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        entry.toInt(&numeric);
        if (!numeric)
            continue;
        char target[4096];
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/") + entry + QStringLiteral("/exe"));
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        QString path = QFile::decodeName(QByteArray(target, n));
        // A replaced executable reads as "<path> (deleted)".
        if (path.endsWith(QStringLiteral(" (deleted)")))
            path.chop(10);
        // Exact case: the app "PelkTask" must not be confused with its
        // command-line tool "pelktask".
        if (QFileInfo(path).fileName() != rawValue)
            continue;
        struct stat owner;
        if (::stat(QFile::encodeName(QStringLiteral("/proc/") + entry).constData(), &owner) != 0
            || owner.st_uid != ownUser)
            continue;
        if (sessionBusOf(entry) == ownBus)
            return true;
    }
    return false;
}

} // namespace

PELK_ENUM_RAW_IMPL(PelkSuiteApp, kNames)

QString PelkSuiteApp::symbolName() const
{
    return QLatin1String(kSymbols[value]);
}

QString PelkSuiteApp::bundleIdentifier() const
{
    return QStringLiteral("com.quespoon.") + lowercasedName();
}

QStringList PelkSuiteApp::applicationsDirectories()
{
    const QString dataHome = UserDataFolder::path();
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList out{dataHome + QStringLiteral("/applications")};
    for (const QString &dir : dataDirs.split(u':', Qt::SkipEmptyParts))
        if (dir.startsWith(u'/')) // relative entries are invalid and ignored
            out << dir + QStringLiteral("/applications");
    return out;
}

std::optional<QString> PelkSuiteApp::installedURL(const QStringList &applicationsDirectories) const
{
    for (const QString &dir : applicationsDirectories) {
        const QString candidate = dir + u'/' + desktopEntryName();
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool PelkSuiteApp::isRunning() const
{
    if (PelkSessionBus::calls().nameHasOwner(bundleIdentifier()).value_or(false))
        return true;
    return anyProcessRuns(rawValue());
}

bool PelkSuiteApp::launch() const
{
    if (isRunning())
        return true;
    const auto entry = installedURL();
    return entry && PelkDesktopEntry::launch(*entry);
}

bool PelkSuiteApp::claimBusName() const
{
    return PelkSessionBus::calls().claimName(bundleIdentifier());
}
