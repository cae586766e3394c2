#pragma once
// Every application of the suite, for the purpose of showing its emblem. A
// closed table, wider than the command catalogue (PelkSuiteApp): it also
// names applications that never talk over the suite buses. The position is
// the declaration order; the emblem artwork is grouped by it.

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class PelkBundle;

struct PelkAppIdentity {
    enum Case : quint8 {
        // Productivity (0-26).
        pelkCal, yarnvale, tessmark, brambly, quillfen, lanternly, pelkMail, pelkRead, pelkClip, pelkNotePlus,
        pelkMemo, pelkTranslate, pelkOCR, pelkDict, pelkFind, pelkRename, pelkFocus, pelkTask, pelkJSON, pelkRegex,
        pelkHabit, pelkPDF, pelkMindMap, pelkContacts, pelkBudget, pelkSheets, pelkSlides,
        // Media (27-42).
        pelkMusic, pelkMixer, pelkPhoto, pelkVideo, pelkCast, pelkRadio, pelkPodcast, pelkVoice, pelkShot,
        pelkColor, pelkIcon, pelkFont, pelkRecorder, pelkEQ, pelkSubtitle, pelkConvert,
        // System and network (43-75).
        pelkRAM, pelkKill, pelkPulse, pelkVM, pelkDownloader, pelkNet, pelkDNS, pelkAgentBrowser, pelkVPN,
        pelkWifi, pelkBattery, pelkDisk, pelkClean, pelkBackup, pelkSync, pelkVault, pelkBox, pelkZip, pelkTerm,
        pelkGit, pelkSQL, pelkAPI, pelkWindow, pelkKeys, pelkFirewall, pelkUSB, pelkBluetooth, pelkPrint,
        pelkServer, pelkLogs, pelkPing, pelkUpdate, pelkThermo,
    };
    static constexpr int count = 76;
    // Not a case of its own: the browser's short alias.
    static constexpr Case pelkBrowser = pelkAgentBrowser;

    enum class Group : quint8 { productivity, media, systemNet };
    static constexpr int productivityFirst = 0;
    static constexpr int mediaFirst = 27;
    static constexpr int systemNetFirst = 43;

    constexpr PelkAppIdentity(Case c) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }
    friend size_t qHash(PelkAppIdentity a, size_t seed = 0) { return ::qHash(int(a.value), seed); }

    int position() const { return int(value); }
    // Lower camel case, as the case is declared (pelkRAM).
    QString caseName() const;
    // The case name lower-cased (pelkram): the emblem cache key and JSON form.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    Group group() const;
    // One line on what its emblem shows.
    QString glyphBrief() const;

    // Exact match of a raw value only: "PelkFocus" is no raw value.
    static std::optional<PelkAppIdentity> fromRaw(QStringView text);
    static QList<PelkAppIdentity> allCases();

    // An application name, bundle name or bundle identifier: the last
    // non-empty piece between dots, lower-cased, letters, marks and digits
    // only, then the aliases, then an exact raw value.
    static std::optional<PelkAppIdentity> resolve(QStringView name);
    // The running program: its bundle's identifier, display name and name,
    // then the executable's file name; the first that resolves wins.
    static std::optional<PelkAppIdentity> current();
    static std::optional<PelkAppIdentity> current(const PelkBundle &bundle, const QString &processName);
};
