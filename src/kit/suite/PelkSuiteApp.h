#pragma once
// The suite's applications. The raw value is the application's text in every
// file and message of the suite; lower-cased it names its desktop entry, its
// session-bus name, its command file and its command-line tools.

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct PelkSuiteApp {
    enum Case : quint8 {
        pelkFocus, pelkTask, pelkRAM, pelkKill, pelkPulse, pelkMusic, pelkMixer, pelkVM, pelkDownloader,
        pelkClip, pelkShot, pelkNet, pelkDNS, pelkVPN, pelkWifi, pelkBattery, pelkDisk, pelkClean, pelkBackup,
        pelkSync, pelkVault, pelkMemo, pelkCal, pelkMail, pelkRead, pelkTranslate, pelkOCR, pelkPhoto, pelkVideo,
        pelkCast, pelkRadio, pelkPodcast, pelkVoice, pelkSQL, pelkBox, pelkGit, pelkTerm, pelkAPI, pelkFind,
        pelkZip, pelkDict, pelkColor, pelkFont, pelkIcon, pelkJSON, pelkRegex, pelkRename, pelkWindow, pelkKeys,
    };

    constexpr PelkSuiteApp(Case c = Case(0)) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }
    friend size_t qHash(PelkSuiteApp a, size_t seed = 0) { return ::qHash(int(a.value), seed); }

    QString rawValue() const;
    QString id() const { return rawValue(); }
    // Exact, case-sensitive match of a raw value.
    static std::optional<PelkSuiteApp> fromRaw(QStringView text);
    static QList<PelkSuiteApp> allCases();

    QString symbolName() const;
    // "com.quespoon." + the lower-cased raw value: also its session-bus name.
    QString bundleIdentifier() const;
    QString lowercasedName() const { return rawValue().toLower(); }
    QString desktopEntryName() const { return bundleIdentifier() + QStringLiteral(".desktop"); }

    // $XDG_DATA_HOME/applications, then each $XDG_DATA_DIRS/applications.
    static QStringList applicationsDirectories();
    // The first desktop entry of the application that exists.
    std::optional<QString> installedURL() const { return installedURL(applicationsDirectories()); }
    std::optional<QString> installedURL(const QStringList &applicationsDirectories) const;
    bool isInstalled() const { return installedURL().has_value(); }

    // Its session-bus name has an owner, or a process of this user started
    // for the same session bus runs an executable whose file name is the raw
    // value exactly: an application started without a bus name
    // still counts, one in another session does not.
    bool isRunning() const;
    // Running: true (activating a running application is asked through the
    // command it is sent). Otherwise starts the installed desktop entry;
    // false when there is none or it cannot be started.
    bool launch() const;

    // The names its command-line tool is sought under, in search order.
    QStringList cliBinaryNames() const;
    // The first executable tool: in the extra folders, then beside the
    // installed application's program and in <prefix>/libexec/<lower-cased
    // name>, then ~/.local/bin, then where the executable locator looks.
    std::optional<QString> cliExecutableURL(const QStringList &extraSearchDirectories = {}) const;
    bool isCLIAvailable() const { return cliExecutableURL().has_value(); }

    // Claims the application's session-bus name for this process; false when
    // there is no bus or another process holds it.
    bool claimBusName() const;
};
