#pragma once
// Desktop entries (the ".desktop" files of the XDG applications folders): the
// installed applications of a Linux desktop. Our own small reader, because
// QSettings treats these files as INI and mangles their values.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct DesktopEntry {
    QString id;   // file name without ".desktop"; the application's bundle identifier
    QString path; // the file
    QString type;
    std::optional<QString> name; // Name[locale] for the best locale, else Name
    bool hidden = false;         // "deleted": also masks entries of the same id in later folders
    bool noDisplay = false;
    QString exec;
    QString startupWMClass;

    bool operator==(const DesktopEntry &) const = default;
};

// What a running window says about the program that owns it.
struct WindowClassHints {
    QString applicationId; // the toolkit's application id, empty when not set
    QString instanceName;  // WM_CLASS, first part
    QString className;     // WM_CLASS, second part
    QString executable;    // the process's executable path
};

namespace DesktopEntries {

// "sr_RS.UTF-8@latin" → sr_RS@latin, sr_RS, sr@latin, sr; "C" or "" → none.
QStringList localeKeys(const QString &posixLocale);
// The messages locale of this process (LC_ALL, LC_MESSAGES, then LANG).
QString messagesLocale();
// $XDG_DATA_HOME/applications, then each $XDG_DATA_DIRS/…/applications.
QStringList applicationFolders();

// The [Desktop Entry] group of a file; nothing when the file has none.
std::optional<DesktopEntry> parse(const QByteArray &contents, const QStringList &localeKeys);
// The program of an Exec line: its first word, quotes and escapes removed.
QString execProgram(const QString &exec);

// Every entry of the folders (immediate children, hidden files skipped, a
// ".desktop" extension in any letter case); an id found in an earlier folder
// wins, deleted ones included.
QList<DesktopEntry> scan(const QStringList &folders, const QStringList &localeKeys);
// The application entry that best names the program owning a window.
std::optional<DesktopEntry> identify(const WindowClassHints &hints, const QList<DesktopEntry> &entries);

} // namespace DesktopEntries
