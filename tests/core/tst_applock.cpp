/*
 * Tests the app lock from its rules up to its actions. The first group checks pure functions:
 * matching against lock entries, the choice of a fallback app, locale keys and desktop entry
 * parsing. Discovery then merges fixture folders with running apps. The enforcement tests set up a
 * FakeDesktopSession, run a lock mode and compare the returned entry names with the ordered log of
 * calls such as "hide 2", so both the choice of processes and the order of actions are fixed here.
 */
#include "FakeDesktopSession.h"
#include "TestSupport.h"
#include "services/AppLockMatcherEngine.h"
#include "services/DesktopEntry.h"
#include "services/InstalledAppDiscoveryService.h"

#include <QtTest>

using namespace AppLockMatcherEngine;
using namespace InstalledAppDiscoveryService;
using PelkTest::FakeDesktopSession;

namespace {

// The path is the same for all entries, so entries built from equal texts compare equal and can
// stand as expected results.
LockedAppEntry entry(const char *bundle, const char *name)
{
    return LockedAppEntry(QString::fromUtf8(bundle), QString::fromUtf8(name), QStringLiteral("/x"));
}

QStringList fixtureFolders()
{
    // The order counts: the user folder comes first and wins over the system folder for an id
    // found in both.
    return {PelkTest::testFixture(QStringLiteral("desktop-entries/user")),
            PelkTest::testFixture(QStringLiteral("desktop-entries/system"))};
}

// A script runner that records the scripts it is given.
QString recordingRunner(const QTemporaryDir &dir, const QString &log)
{
    // Writes the second argument it is called with, which is the script text, as one line.
    // Appending keeps one line for each run, so runs can be counted later.
    return PelkTest::writeShellScript(dir.filePath(QStringLiteral("runner")),
                                      "printf '%s\\n' \"$2\" >> '" + log.toUtf8() + "'\n");
}

} // namespace

class AppLockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void isLockedRules();
    void neverLockedIdentifiers_data();
    void neverLockedIdentifiers();
    void safeFallback();
    void rectFlip();

    void localeKeys_data();
    void localeKeys();
    void desktopEntryParsing();
    void identifyRunningPrograms();
    void discoveryFromFixtureFolders();

    void emptyLockListTouchesNothing();
    void overlayOnlyActsOnTheFrontOnly();
    void shieldAndHideSkipsHiddenBackgroundApps();
    void terminateFallsBackToForce();
    void suiteAndShellAreNeverActedOn();
    void nameMatchActsOnTheMatchedProcessOnly();
    void hideFallsBackToTheScriptWhenStillShown();
    void hideOfAVanishedProcess();
    void activateFallsBackToSelf();
    void windowRectangles();
};

void AppLockTest::isLockedRules()
{
    // The first entry has a name but an empty bundle; the other two share a bundle that differs
    // only in letter case, so their order decides.
    const QList<LockedAppEntry> list{entry("", "Slack"), entry("com.example.Game", "Game"), entry("com.example.game", "Later")};
    // By name, in any letter case, whatever the bundle identifier.
    QCOMPARE(isLocked(QStringLiteral("org.any"), QStringLiteral("SLACK"), list), std::optional(list[0]));
    // Earliest matching entry wins.
    QCOMPARE(isLocked(QStringLiteral("COM.EXAMPLE.GAME"), std::nullopt, list), std::optional(list[1]));
    // Nothing to compare matches nothing, not even empty texts in entries.
    QCOMPARE(isLocked(std::nullopt, std::nullopt, {entry("", "")}), std::nullopt);
    // Empty texts, as opposed to absent ones: the empty identifier must not match the empty bundle
    // of the "Slack" entry.
    QCOMPARE(isLocked(QString(), QString(), list), std::nullopt);
    // Prefix or substring is not a match.
    QCOMPARE(isLocked(QStringLiteral("com.example"), QStringLiteral("Slac"), list), std::nullopt);
    // Canonically equivalent names are equal: precomposed against decomposed.
    const QList<LockedAppEntry> accented{entry("", "Caf\u00e9")};
    // Needs normalization as well as case folding, as the entry holds a precomposed é and the
    // query a capital E with a combining accent.
    QVERIFY(isLocked(std::nullopt, QStringLiteral("CAFE\u0301"), accented));
    // A name-only entry with a different bundle still matches by name.
    QCOMPARE(isLocked(QStringLiteral("com.other"), QStringLiteral("game"), {entry("com.example.Game", "Game")}),
             std::optional(entry("com.example.Game", "Game")));
}

void AppLockTest::neverLockedIdentifiers_data()
{
    QTest::addColumn<QString>("bundle");
    // The exemption ignores letter case, just as matching does.
    QTest::newRow("task app, capitals") << "COM.QUESPOON.PELKTASK";
    QTest::newRow("focus app") << "com.quespoon.pelkfocus";
    QTest::newRow("login window") << "com.apple.loginwindow";
    QTest::newRow("system server") << "com.apple.SystemUIServer";
}

void AppLockTest::neverLockedIdentifiers()
{
    QFETCH(QString, bundle);
    const QList<LockedAppEntry> list{LockedAppEntry(bundle, QStringLiteral("Named"), QString())};
    // Identifier and name both match the entry, yet the answer is no: the exemption outranks a
    // match by name too.
    QCOMPARE(isLocked(bundle, QStringLiteral("Named"), list), std::nullopt);
    // Only the exact identifiers: a prefix relative is an ordinary app.
    QVERIFY(isLocked(bundle + QStringLiteral("x"), QStringLiteral("Named"), list));
}

void AppLockTest::safeFallback()
{
    const QList<FallbackCandidate> candidates{{QStringLiteral("org.game"), QStringLiteral("Game")},
                                              {QStringLiteral("org.mail"), QStringLiteral("Mail")},
                                              {QStringLiteral("COM.APPLE.FINDER"), QStringLiteral("Finder")}};
    // Mail is also unlocked and stands earlier, so Finder wins by preference and not by position.
    // The result keeps the candidate's own spelling.
    QCOMPARE(chooseSafeFallbackBundle(candidates, {entry("org.game", "")}), QStringLiteral("COM.APPLE.FINDER"));
    // With Finder locked by name the preference is gone, and the first unlocked candidate in list
    // order is taken.
    QCOMPARE(chooseSafeFallbackBundle(candidates, {entry("org.game", ""), entry("", "finder")}), QStringLiteral("org.mail"));
    QCOMPARE(chooseSafeFallbackBundle({}, {}), std::nullopt);
    // With every candidate locked there is no answer, and the caller needs another way out.
    QCOMPARE(chooseSafeFallbackBundle(candidates, {entry("org.game", ""), entry("org.mail", ""), entry("com.apple.finder", "")}),
             std::nullopt);
    // The suite's own app is always safe, even when listed as locked.
    QCOMPARE(chooseSafeFallbackBundle({{QStringLiteral("com.quespoon.pelktask"), QStringLiteral("PelkTask")}},
                                      {entry("com.quespoon.pelktask", "PelkTask")}),
             QStringLiteral("com.quespoon.pelktask"));
}

void AppLockTest::rectFlip()
{
    // The origin moves from the top left to the bottom left: y becomes 1000 - 20 - 200 = 780,
    // while x and the size stay.
    QCOMPARE(quartzToAppKitRect(QRectF(10, 20, 300, 200), 1000), QRectF(10, 780, 300, 200));
}

void AppLockTest::localeKeys_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("keys");
    // Keys run from the most to the least specific and the encoding is dropped. A lookup that
    // tries them in turn finds the closest translation first.
    QTest::newRow("full") << "sr_RS.UTF-8@latin" << QStringList{"sr_RS@latin", "sr_RS", "sr@latin", "sr"};
    QTest::newRow("country") << "tr_TR.UTF-8" << QStringList{"tr_TR", "tr"};
    QTest::newRow("language") << "de" << QStringList{"de"};
    // The C locale has no translations, so the plain Name is used.
    QTest::newRow("C") << "C.UTF-8" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void AppLockTest::localeKeys()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, keys);
    QCOMPARE(DesktopEntries::localeKeys(locale), keys);
}

void AppLockTest::desktopEntryParsing()
{
    // The last letter of the Turkish name is written as \x65 because a plain e after \xa7 would be
    // read as one more hex digit.
    const QByteArray text = "# leading comment\n[Other Group]\nName=Wrong\n[Desktop Entry]\nType=Application\n"
                            "Name=Plain\nName[tr]=T\xc3\xbcrk\xc3\xa7\x65\nName[de_DE]=Deutsch\nName=Duplicate\n"
                            "Hidden=true\nNoDisplay=false\nExec=\"/usr/bin/my app\" --x %U\nStartupWMClass=MyApp\n"
                            "[Desktop Action new]\nName=Action\nNoDisplay=true\n";
    // The keys are tr_TR and then tr; the text has only Name[tr], so the second key has to be
    // tried.
    const auto tr = DesktopEntries::parse(text, DesktopEntries::localeKeys(QStringLiteral("tr_TR.UTF-8")));
    QVERIFY(tr);
    QCOMPARE(tr->name, QStringLiteral("T\u00fcrk\u00e7e"));
    QCOMPARE(tr->type, QStringLiteral("Application"));
    QVERIFY(tr->hidden);
    // NoDisplay=true stands in the action group, which must not leak into the main entry.
    QVERIFY(!tr->noDisplay);
    QCOMPARE(tr->startupWMClass, QStringLiteral("MyApp"));
    // The quotes hold a path with a blank together; the arguments and %U after it are cut off.
    QCOMPARE(DesktopEntries::execProgram(tr->exec), QStringLiteral("/usr/bin/my app"));
    // Shows two rules at once: the Name in the other group is ignored, and of two equal keys the
    // first one counts, so "Duplicate" loses.
    QCOMPARE(DesktopEntries::parse(text, {QStringLiteral("fr")})->name, QStringLiteral("Plain"));
    QCOMPARE(DesktopEntries::parse(text, {QStringLiteral("de_DE"), QStringLiteral("de")})->name, QStringLiteral("Deutsch"));
    // A text without the main group is no entry at all, whereas an entry without a Name is valid
    // and just has no name.
    QCOMPARE(DesktopEntries::parse("Name=No group\n", {}), std::nullopt);
    QCOMPARE(DesktopEntries::parse("[Desktop Entry]\nType=Application\n", {})->name, std::nullopt);
    // A Name that is present but empty stays distinct from a missing one.
    QCOMPARE(DesktopEntries::parse("[Desktop Entry]\nName=\n", {})->name, QString(""));
}

void AppLockTest::identifyRunningPrograms()
{
    const auto entries = DesktopEntries::scan(fixtureFolders(), {});
    // Turns "no entry" into "-", so found and not found are compared in the same way.
    auto idOf = [&](WindowClassHints hints) {
        const auto e = DesktopEntries::identify(hints, entries);
        return e ? e->id : QStringLiteral("-");
    };
    // The identifier is matched without regard to letter case, and the id is returned as the entry
    // spells it.
    QCOMPARE(idOf({QStringLiteral("org.example.editor"), {}, {}, {}}), QStringLiteral("org.example.Editor"));
    QCOMPARE(idOf({{}, QStringLiteral("browser-main"), QStringLiteral("BrowserWin"), {}}), QStringLiteral("org.example.Browser"));
    QCOMPARE(idOf({{}, QStringLiteral("editor"), QStringLiteral("Editor"), {}}), QStringLiteral("org.example.Editor"));
    // With all other hints empty, the program path alone is enough to find an entry.
    QCOMPARE(idOf({{}, {}, {}, QStringLiteral("/usr/bin/zeta")}), QStringLiteral("org.example.Zeta"));
    QCOMPARE(idOf({{}, QStringLiteral("run"), QStringLiteral("Run"), QStringLiteral("/opt/My Apps/run")}),
             QStringLiteral("org.example.Escaped"));
    // A deleted entry names nothing.
    QCOMPARE(idOf({QStringLiteral("org.example.Hidden"), {}, {}, {}}), QStringLiteral("-"));
    // A program unknown to the fixtures must give no entry instead of the nearest guess.
    QCOMPARE(idOf({{}, QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("/usr/bin/xterm")}), QStringLiteral("-"));
}

void AppLockTest::discoveryFromFixtureFolders()
{
    FakeDesktopSession desktop;
    RunningApplication browser = FakeDesktopSession::app(10, QStringLiteral("org.example.Browser"), QStringLiteral("Running Browser"));
    browser.bundlePath = QStringLiteral("/running/org.example.Browser.desktop");
    // Three of these must be missing from the result: the suite's own focus app, the one without
    // an identifier, and Daemon, which is created with the flag false. Nested has no name and no
    // desktop file among the results, yet stays because it is running.
    desktop.apps = {browser, FakeDesktopSession::app(11, QStringLiteral("com.quespoon.PelkFocus"), QStringLiteral("Focus")),
                    FakeDesktopSession::app(12, std::nullopt, QStringLiteral("No Entry")),
                    FakeDesktopSession::app(13, QStringLiteral("org.example.Daemon"), QStringLiteral("Daemon"), false),
                    FakeDesktopSession::app(14, QStringLiteral("org.example.Nested"), std::nullopt)};
    const auto found = discoverInstalledAndRunningApps(desktop, fixtureFolders(),
                                                       DesktopEntries::localeKeys(QStringLiteral("tr_TR.UTF-8")));
    // Flattens each result to one text, so a failure shows the order and all four values. Only the
    // file name of the path is used, as the fixture folder differs between machines.
    QStringList rows;
    for (const InstalledAppDescriptor &d : found)
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(d.bundleIdentifier, d.displayName, QFileInfo(d.appPath).fileName(), d.isCurrentlyRunning ? "run" : "-");
    // Running apps come first, then the rest, each part sorted by display name without regard to
    // case: "org.example.Zeta" stands before "PelkTask", which code point order would reverse. An
    // app found both running and on disk appears once, under its running name.
    const QStringList expected{
        QStringLiteral("org.example.Nested|org.example.Nested||run"),
        QStringLiteral("org.example.Browser|Running Browser|org.example.Browser.desktop|run"),
        QStringLiteral("Caps|Capital|Caps.DESKTOP|-"),
        QStringLiteral("org.example.Editor|Metin D\u00fczenleyici|org.example.Editor.desktop|-"),
        QStringLiteral("org.example.Zeta|org.example.Zeta|org.example.Zeta.desktop|-"),
        QStringLiteral("com.quespoon.pelktask|PelkTask|com.quespoon.pelktask.desktop|-"),
        QStringLiteral("org.example.Escaped|Tab\there and\\slash|org.example.Escaped.desktop|-"),
    };
    QCOMPARE(rows, expected);
    // The user's folder wins over the system one for the same id.
    for (const InstalledAppDescriptor &d : found)
        if (d.bundleIdentifier == QLatin1String("org.example.Editor"))
            QVERIFY(d.appPath.contains(QLatin1String("/user/")));
}

void AppLockTest::emptyLockListTouchesNothing()
{
    FakeDesktopSession desktop;
    desktop.apps = {FakeDesktopSession::app(1, QStringLiteral("org.game"), QStringLiteral("Game"))};
    desktop.frontPid = 1;
    // The app is in front, where it would be treated first if it were locked, and still no mode
    // may touch it.
    for (auto mode : AppLockEnforcementMode::allCases())
        QCOMPARE(enforceLockOnRunningApps(desktop, {}, mode), QStringList());
    QCOMPARE(visibleWindowsForLockedApps(desktop, {}), QList<LockedWindowRect>());
    QVERIFY(desktop.log.isEmpty());
}

void AppLockTest::overlayOnlyActsOnTheFrontOnly()
{
    FakeDesktopSession desktop;
    desktop.apps = {FakeDesktopSession::app(1, QStringLiteral("org.game"), QStringLiteral("Game")),
                    FakeDesktopSession::app(2, QStringLiteral("org.mail"), QStringLiteral("Mail")),
                    FakeDesktopSession::app(3, QStringLiteral("com.apple.finder"), QStringLiteral("Files"))};
    const QList<LockedAppEntry> locked{entry("org.game", "Game Entry"), entry("org.mail", "Mail Entry")};
    desktop.frontPid = 2;
    // Game is locked too but in the background, so this mode leaves it out. The names returned are
    // those of the lock entries, not of the running apps.
    QCOMPARE(enforceLockOnRunningApps(desktop, locked, AppLockEnforcementMode::shieldOverlayOnly), QStringList{"Mail Entry"});
    QCOMPARE(desktop.log, QStringList{"activate 3"}); // the preferred safe app, nothing hidden
}

void AppLockTest::shieldAndHideSkipsHiddenBackgroundApps()
{
    FakeDesktopSession desktop;
    // The last flag marks Game as already hidden from the start.
    desktop.apps = {FakeDesktopSession::app(1, QStringLiteral("org.game"), QStringLiteral("Game"), true, true),
                    FakeDesktopSession::app(2, QStringLiteral("org.chat"), QStringLiteral("Chat")),
                    FakeDesktopSession::app(3, QStringLiteral("org.notes"), QStringLiteral("Notes"))};
    desktop.frontPid = 3;
    const QList<LockedAppEntry> locked{entry("org.game", "Game"), entry("org.chat", "Chat")};
    // Game is locked but hidden and not in front, so it is neither acted on nor reported.
    QCOMPARE(enforceLockOnRunningApps(desktop, locked, AppLockEnforcementMode::shieldAndHide), QStringList{"Chat"});
    // Minimize follows hide for the same process even when hiding worked.
    QCOMPARE(desktop.log, (QStringList{"hide 2", "minimize 2"}));

    // The same hidden app in front is treated (and the safe app activated first).
    desktop.log.clear();
    // Only the log was cleared: Chat is still hidden from the first call, so now it is the one
    // skipped in the background.
    desktop.frontPid = 1;
    QCOMPARE(enforceLockOnRunningApps(desktop, locked, AppLockEnforcementMode::shieldAndHide), QStringList{"Game"});
    // Notes is the only app not locked, so it takes the front before Game is hidden.
    QCOMPARE(desktop.log, (QStringList{"activate 3", "hide 1", "minimize 1"}));
}

void AppLockTest::terminateFallsBackToForce()
{
    FakeDesktopSession desktop;
    desktop.apps = {FakeDesktopSession::app(1, QStringLiteral("org.game"), QStringLiteral("Game")),
                    FakeDesktopSession::app(2, QStringLiteral("ORG.GAME"), QStringLiteral("Game 2")),
                    FakeDesktopSession::app(3, QStringLiteral("org.stubborn"), QStringLiteral("Stubborn"))};
    // Two ways to fail: pid 2 turns the request down, while pid 3 accepts it and keeps running.
    desktop.refusesTerminate = {2};
    desktop.ignoresTerminate = {3};
    const QList<LockedAppEntry> locked{entry("org.game", "Game"), entry("org.stubborn", "Stubborn")};
    // Game is reported once although two processes carry its bundle, spelled in different letter
    // case.
    QCOMPARE(enforceLockOnRunningApps(desktop, locked, AppLockEnforcementMode::terminateLockedApps),
             (QStringList{"Game", "Stubborn"}));
    // Every instance with the bundle gets the request; a refused one is killed
    // at once; one that accepted and lingers is not followed up.
    QCOMPARE(desktop.log, (QStringList{"terminate 1", "terminate 2", "kill 2", "terminate 3", "terminate 3"}));
}

void AppLockTest::suiteAndShellAreNeverActedOn()
{
    FakeDesktopSession desktop;
    RunningApplication panel = FakeDesktopSession::app(4, QStringLiteral("org.desktop.Panel"), QStringLiteral("Panel"));
    // A shell process is exempt by this flag, since its identifier is an ordinary one that the
    // lock list names.
    panel.isShell = true;
    desktop.apps = {FakeDesktopSession::app(1, QStringLiteral("com.quespoon.pelktask"), QStringLiteral("PelkTask")),
                    FakeDesktopSession::app(2, QStringLiteral("com.quespoon.pelkfocus"), QStringLiteral("PelkFocus")),
                    FakeDesktopSession::app(3, QStringLiteral("com.apple.loginwindow"), QStringLiteral("Login")), panel};
    // Window fields are number, owner pid, layer and frame. Both windows are large enough and on
    // layer 0, so only the exemption can keep them out of the results.
    desktop.windows = {{101, 1, 0, QRectF(0, 0, 500, 500)}, {104, 4, 0, QRectF(0, 0, 1000, 40)}};
    const QList<LockedAppEntry> locked{entry("com.quespoon.pelktask", "PelkTask"), entry("com.quespoon.pelkfocus", "PelkFocus"),
                                       entry("com.apple.loginwindow", "Login"), entry("org.desktop.Panel", "Panel")};
    // Puts a suite app and then the shell panel in front, because the front app gets treatment
    // that background apps don't.
    for (qint32 front : {1, 4}) {
        desktop.frontPid = front;
        for (auto mode : AppLockEnforcementMode::allCases())
            QCOMPARE(enforceLockOnRunningApps(desktop, locked, mode), QStringList());
    }
    QCOMPARE(visibleWindowsForLockedApps(desktop, locked), QList<LockedWindowRect>());
    // Asking for the panel by its pid, without going through the lock list, must give nothing
    // either.
    QCOMPARE(visibleWindows(desktop, 4, QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("a.com")),
             QList<LockedWindowRect>());
    QVERIFY(desktop.log.isEmpty());
}

void AppLockTest::nameMatchActsOnTheMatchedProcessOnly()
{
    FakeDesktopSession desktop;
    // Two processes share a bundle but differ in name. A lock by bundle would take both; the entry
    // below has only a name.
    desktop.apps = {FakeDesktopSession::app(1, QStringLiteral("org.editor"), QStringLiteral("Writer")),
                    FakeDesktopSession::app(2, QStringLiteral("org.editor"), QStringLiteral("Other Name")),
                    FakeDesktopSession::app(9, QStringLiteral("org.safe"), QStringLiteral("Safe"))};
    desktop.frontPid = 9;
    const QList<LockedAppEntry> locked{entry("", "writer")};
    QCOMPARE(enforceLockOnRunningApps(desktop, locked, AppLockEnforcementMode::shieldAndHide), QStringList{"writer"});
    // Pid 1 was hidden by the call before and is still terminated: being hidden spares a
    // background app in the hiding mode, not in this one.
    QCOMPARE(enforceLockOnRunningApps(desktop, locked, AppLockEnforcementMode::terminateLockedApps), QStringList{"writer"});
    // Pid 2 never shows up, so a match by name isn't widened to the whole bundle.
    QCOMPARE(desktop.log, (QStringList{"hide 1", "minimize 1", "terminate 1"}));
}

void AppLockTest::hideFallsBackToTheScriptWhenStillShown()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("scripts.log"));
    const ScriptRunner runner(recordingRunner(dir, log));
    FakeDesktopSession desktop;
    // Two processes with one bundle: the call names pid 5, but pid 6 belongs to the same app and
    // is hidden along with it.
    desktop.apps = {FakeDesktopSession::app(5, QStringLiteral("org.game"), QStringLiteral("Game")),
                    FakeDesktopSession::app(6, QStringLiteral("org.game"), QStringLiteral("Game"))};
    desktop.refusesHide = {5, 6};
    // The result tells whether the given pid ended up hidden; here it refused.
    QCOMPARE(hideOrMinimizeLockedApp(desktop, 5, QStringLiteral("org.game"), {}, runner), false);
    // Now pid 5 hides and the result is true, but pid 6 is still shown, which is reason enough to
    // run the script again.
    desktop.refusesHide = {6};
    QCOMPARE(hideOrMinimizeLockedApp(desktop, 5, QStringLiteral("org.game"), {}, runner), true);
    // The scripts run on the global thread pool, so the log is complete only after this wait.
    QThreadPool::globalInstance()->waitForDone();
    // Two calls, two equal lines: the script names pid 5 both times, even when pid 6 was the one
    // left visible.
    QCOMPARE(QString::fromUtf8(PelkTest::readFile(log)), QString(hideFallbackScript(5) + u'\n').repeated(2));
    QCOMPARE(hideFallbackScript(5),
             QStringLiteral("tell application \"System Events\" to set visible of (every process whose unix id is 5) to false"));
    // All hidden: no script.
    desktop.refusesHide.clear();
    QCOMPARE(hideOrMinimizeLockedApp(desktop, 5, QStringLiteral("org.game"), {}, runner), true);
    // On Linux the default runner cannot start; that is silently ignored.
    desktop.hidden.clear();
    // The hidden set was emptied so that pid 5 counts as shown again and the fallback is really
    // tried.
    desktop.refusesHide = {5};
    QCOMPARE(hideOrMinimizeLockedApp(desktop, 5, std::nullopt, {}), false);
    QThreadPool::globalInstance()->waitForDone();
    // Still two lines: neither the call where all were hidden nor the one with the default runner
    // added to the log.
    QCOMPARE(PelkTest::readFile(log).count('\n'), 2);
}

void AppLockTest::hideOfAVanishedProcess()
{
    FakeDesktopSession desktop;
    desktop.apps = {FakeDesktopSession::app(1, QStringLiteral("org.game"), QStringLiteral("Game")),
                    FakeDesktopSession::app(2, QStringLiteral("org.safe"), QStringLiteral("Safe"))};
    desktop.frontPid = 1;
    // Pid 77 isn't running, and a process that is gone counts as hidden. The locked app in front
    // still has to give way, so the other app is activated.
    QCOMPARE(hideOrMinimizeLockedApp(desktop, 77, std::nullopt, {entry("org.game", "Game")}), true);
    QCOMPARE(desktop.log, QStringList{"activate 2"});
}

void AppLockTest::activateFallsBackToSelf()
{
    FakeDesktopSession desktop;
    // Neither of the other two is locked, but one is hidden and one is created with the flag
    // false, so neither can take the front and the suite activates itself.
    desktop.apps = {FakeDesktopSession::app(1, QStringLiteral("org.game"), QStringLiteral("Game")),
                    FakeDesktopSession::app(2, QStringLiteral("org.hidden"), QStringLiteral("Hidden"), true, true),
                    FakeDesktopSession::app(3, QStringLiteral("org.tool"), QStringLiteral("Tool"), false)};
    desktop.frontPid = 1;
    activateSafeNonLockedApp(desktop, {entry("org.game", "")});
    QCOMPARE(desktop.log, QStringList{"activateSelf"});
    // Nothing locked in front: nothing happens at all.
    desktop.log.clear();
    // The same app is in front, but this list doesn't lock it, so focus must not move.
    activateSafeNonLockedApp(desktop, {entry("org.other", "")});
    QVERIFY(desktop.log.isEmpty());
}

void AppLockTest::windowRectangles()
{
    FakeDesktopSession desktop;
    desktop.apps = {FakeDesktopSession::app(1, QStringLiteral("org.game"), QStringLiteral("Game")),
                    FakeDesktopSession::app(2, QStringLiteral("org.game"), QStringLiteral("Game"), true, true),
                    FakeDesktopSession::app(3, QStringLiteral("org.web"), QStringLiteral("Web"))};
    desktop.screenHeight = 1000;
    // One window for each rule, all but the last owned by the locked app, its hidden twin or
    // nobody. Of these only 11 and 14 may pass: 60 by 60 is just large enough, and a missing layer
    // is read as 0.
    desktop.windows = {
        {11, 1, 0, QRectF(10, 20, 60, 60)},         // exactly the minimum
        {12, 1, 0, QRectF(0, 0, 59.5, 300)},        // too narrow
        {13, 1, 3, QRectF(0, 0, 400, 400)},         // not an ordinary window
        {14, 1, std::nullopt, QRectF(5, 5, 100, 100)}, // no layer counts as 0
        {15, std::nullopt, 0, QRectF(0, 0, 400, 400)}, // owner unknown
        {16, 1, 0, std::nullopt},                   // no frame
        {21, 2, 0, QRectF(0, 0, 400, 400)},         // hidden app
        {31, 3, 0, QRectF(100, 100, 800, 600)},
    };
    const QList<LockedAppEntry> locked{entry("ORG.GAME", "Game Entry")};
    // Identifier and name come from the lock entry, hence the capitals. The frames are flipped
    // against the height of 1000: 1000 - 20 - 60 = 920 and 1000 - 5 - 100 = 895.
    QCOMPARE(visibleWindowsForLockedApps(desktop, locked),
             (QList<LockedWindowRect>{
                 LockedWindowRect(11, 1, QStringLiteral("ORG.GAME"), QStringLiteral("Game Entry"), QRectF(10, 920, 60, 60), std::nullopt),
                 LockedWindowRect(14, 1, QStringLiteral("ORG.GAME"), QStringLiteral("Game Entry"), QRectF(5, 895, 100, 100), std::nullopt)}));
    // The three texts are passed through as given and not looked up, so the caller decides how the
    // window is labelled. Here y becomes 1000 - 100 - 600 = 300.
    QCOMPARE(visibleWindows(desktop, 3, QStringLiteral("b"), QStringLiteral("n"), QStringLiteral("x.com")),
             (QList<LockedWindowRect>{LockedWindowRect(31, 3, QStringLiteral("b"), QStringLiteral("n"), QRectF(100, 300, 800, 600),
                                                       QStringLiteral("x.com"))}));
    // Pid 2 owns a large ordinary window, but its app is hidden; pid 99 below isn't running at
    // all. Both give an empty list.
    QCOMPARE(visibleWindows(desktop, 2, QStringLiteral("b"), QStringLiteral("n"), std::nullopt), QList<LockedWindowRect>());
    QCOMPARE(visibleWindows(desktop, 99, QStringLiteral("b"), QStringLiteral("n"), std::nullopt), QList<LockedWindowRect>());
}

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(AppLockTest)
#include "tst_applock.moc"
