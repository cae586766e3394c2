// Settings through the workspace, the dock icon and the ambient sound they
// steer, the mini panel's position and launch at login (faked, and once the
// real autostart entry).
#include "StudioOperationRun.h"

#include "foundation/PelkLaunchAtLogin.h"

#include <QSignalSpy>
#include <QtTest>

using namespace PelkTest;

namespace {

// Applies settings changes, a mini panel move and the launch at login switch through the view
// model, then checks the toast, the number of writes and the saved workspace. operation_data()
// describes each case as up to three functions (set-up, action, check of the file) plus the
// expected results, and operation() hands one row to checkStudioOperation(). realAutostartEntry()
// stands outside the table: it builds its own view model over PelkLaunchAtLogin and a config
// folder inside the fixture's home.
TaskStudioViewModel &vm(StudioFixture &f)
{
    return f.viewModel();
}

} // namespace

class StudioSettingsOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operation_data();
    void operation();
    void realAutostartEntry();
};

void StudioSettingsOperationsTest::operation_data()
{
    QTest::addColumn<StudioOperationRow>("row");
    QTest::addColumn<QString>("toastEN");
    QTest::addColumn<QString>("toastTR");
    QTest::addColumn<int>("writes");

    QTest::newRow("only the volume: no dock callback, the synthesizer follows")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  QList<bool> dock;
                                  // The callback holds a reference to the local list, so it is
                                  // taken off again before the lambda returns; a later settings
                                  // change would otherwise write into a list that is gone.
                                  vm(f).onHideDockIconChanged = [&](bool hide) { dock << hide; };
                                  vm(f).updateSettings([](TaskWorkspaceSettings &s) {
                                      s.standaloneAmbientVolume = 0.8;
                                      s.standaloneAmbientProfile = AmbientSoundProfile::softRain;
                                  });
                                  vm(f).onHideDockIconChanged = nullptr;
                                  QVERIFY(dock.isEmpty());
                                  // Compared as float, because 0.8 as a double and 0.8f are
                                  // different numbers; the file keeps the double, so the check
                                  // below compares with plain 0.8.
                                  QCOMPARE(float(f.ambient->volume()), 0.8f);
                                  QCOMPARE(f.ambient->profile(), AmbientSoundProfile(AmbientSoundProfile::softRain));
                                  QVERIFY(!f.ambient->isPlaying()); // stopped stays stopped
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  QCOMPARE(file.settings.standaloneAmbientVolume, 0.8);
                              }}
        << QString() << QString() << 1;

    // Two writes are expected: the one made straight through the store, and the one
    // updateSettings() makes although the file already holds true.
    QTest::newRow("dock icon compared with memory, not with the file")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  // Another process turned it on without telling anyone.
                                  f.store().mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) { w.settings.hideDockIcon = true; });
                                  QList<bool> dock;
                                  vm(f).onHideDockIconChanged = [&](bool hide) { dock << hide; };
                                  // Memory still says false here while the file says true.
                                  // Compared with memory the value changes and the callback gets
                                  // true once; compared with the file it would look unchanged and
                                  // the icon would stay as it was.
                                  vm(f).updateSettings([](TaskWorkspaceSettings &s) { s.hideDockIcon = true; });
                                  vm(f).onHideDockIconChanged = nullptr;
                                  QCOMPARE(dock, QList<bool>{true});
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) { QVERIFY(file.settings.hideDockIcon); }}
        << QString() << QString() << 2;

    // A fraction and a negative coordinate must both come back as given; 1210.5 and -40 are exact
    // in binary, so plain equality holds.
    QTest::newRow("mini panel position")
        << StudioOperationRow{{}, [](StudioFixture &f) { vm(f).saveMiniPanelPosition(1210.5, -40); },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  QCOMPARE(file.settings.miniPanelOriginX, std::optional<double>(1210.5));
                                  QCOMPARE(file.settings.miniPanelOriginY, std::optional<double>(-40));
                              }}
        << QString() << QString() << 1;

    // A refusal leaves the switch off and explains itself in a toast, with no write to the
    // workspace.
    QTest::newRow("launch at login refused")
        << StudioOperationRow{[](StudioFixture &f) { f.launchAtLoginAccepts = false; },
                              [](StudioFixture &f) {
                                  vm(f).toggleLaunchAtLogin(true);
                                  QVERIFY(!vm(f).launchAtLogin());
                              },
                              {}}
        << QStringLiteral("Launch at Login requires writing PelkTask's autostart entry to ~/.config/autostart.")
        << QStringLiteral("Açılışta Başlat için PelkTask'ın başlangıç kaydı ~/.config/autostart klasörüne yazılabilmelidir.") << 0;

    // Acceptance is announced once and writes nothing to the workspace either.
    QTest::newRow("launch at login accepted")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  QSignalSpy changed(&vm(f), &TaskStudioViewModel::launchAtLoginChanged);
                                  vm(f).toggleLaunchAtLogin(true);
                                  QVERIFY(vm(f).launchAtLogin());
                                  QCOMPARE(changed.count(), 1);
                              },
                              {}}
        << QString() << QString() << 0;
}

void StudioSettingsOperationsTest::operation()
{
    QFETCH(StudioOperationRow, row);
    QFETCH(QString, toastEN);
    QFETCH(QString, toastTR);
    QFETCH(int, writes);

    // The third value follows from the toast text: true for the refused login, the one row with a
    // toast, and false for the rest. A row with a toast that is no error would need a column of
    // its own.
    checkStudioOperation(row, {toastEN, toastTR, !toastEN.isEmpty(), writes, false, false,
                               StudioOperationExpectation::ErrorCheck::always});
}

void StudioSettingsOperationsTest::realAutostartEntry()
{
    StudioFixture fixture({.createViewModel = false});
    const QString config = fixture.home() + QStringLiteral("/config");
    // Set before anything asks for the entry, so that the real code writes under the fixture's
    // home and not into the user's own autostart folder. It stays set for the rest of the process.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    TaskStudioEnvironment environment = fixture.environment();
    environment.isLaunchAtLoginEnabled = [] { return PelkLaunchAtLogin::isEnabled(); };
    environment.setLaunchAtLoginEnabled = [](bool enabled) { return PelkLaunchAtLogin::setEnabled(enabled); };
    TaskStudioViewModel vm(environment);
    QVERIFY(!vm.launchAtLogin());

    const QString entry = PelkLaunchAtLogin::entryPath(QCoreApplication::applicationName());
    // Checked before the first toggle: a failure here leaves the function before any entry is
    // written elsewhere.
    QVERIFY2(entry.startsWith(config + QStringLiteral("/autostart/")), qPrintable(entry));
    vm.toggleLaunchAtLogin(true);
    QVERIFY(vm.launchAtLogin());
    QVERIFY(!vm.toastMessage());
    QVERIFY(QFile::exists(entry));
    QVERIFY(PelkLaunchAtLogin::entryTextIsEnabled(readFile(entry)));
    QVERIFY(readFile(entry).contains(QFile::encodeName(QCoreApplication::applicationFilePath())));

    // Both the view model and the entry itself must say off, so a switch that changed only in
    // memory would fail.
    vm.toggleLaunchAtLogin(false);
    QVERIFY(!vm.launchAtLogin());
    QVERIFY(!PelkLaunchAtLogin::isEnabled());
}

QTEST_GUILESS_MAIN(StudioSettingsOperationsTest)
#include "tst_studio_settings_ops.moc"
