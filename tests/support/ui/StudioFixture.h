#pragma once
// A studio view model over a private copy of the demo workspace
// (tests/fixtures/app) and fakes for every seam: hand-driven timers with a
// clock pinned to Wednesday 2025-03-12 10:30 in Istanbul, a recording
// command sender, an absent sibling, a silent chime and ambient sound, a
// recorded clipboard and scripted file dialogs. Every view test and
// screenshot starts from it, so a reviewer sees the same data everywhere.
// Header only: only tests that link the application include it.
//
//   PelkTest::StudioFixture fixture;            // the demo workspace
//   TaskStudioViewModel &vm = fixture.viewModel();
//   PelkTest::StudioFixture empty({.workspace = false, .focus = false});

#include "FocusBridgeFakes.h"

#include "AnalyticsTestData.h"
#include "TestSupport.h"
#include "ThreadGate.h"
#include "viewmodels/TaskStudioViewModel.h"

#include "desktop/AmbientAudioSynthesizer.h"
#include "foundation/PelkAppLogger.h"
#include "services/FocusStorageService.h"
#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace PelkTest {

// The demo's pinned moment: 10:30 on Wednesday 12 March 2025 in Istanbul.
inline QDateTime demoNow()
{
    return utc(QStringLiteral("2025-03-12T07:30:00Z"));
}

inline Calendar demoCalendar()
{
    return Calendar(QTimeZone("Europe/Istanbul"));
}

// Identifiers of the demo's records: task n (1…30), project n (1…4).
inline QUuid demoTaskID(int n)
{
    return QUuid::fromString(QStringLiteral("D0%1-0000-4000-8000-%2").arg(n, 6, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0')));
}

inline QUuid demoProjectID(int n)
{
    return QUuid::fromString(QStringLiteral("D1%1-0000-4000-8000-%2").arg(n, 6, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0')));
}

// Copies every file below `from` into `to`, creating folders.
inline void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Plain writes: QFile::copy waits for the disk on every file.
        QFile in(source);
        QFile out(target);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0)
            qFatal("cannot copy fixture file %s", qPrintable(source));
    }
}

class StudioFixture {
public:
    struct Options {
        bool workspace = true; // copy the demo workspace file
        bool focus = true;     // copy the demo focus folder
        QDateTime now = demoNow();
        bool createViewModel = true;
        PelkLanguage language = PelkLanguage::en;
        Calendar calendar = demoCalendar(); // the zone every clock reading is seen in
        // The store's work, the sibling's files and the focus bridge's look
        // at its sibling, on the test's own thread, turn by turn; false: each
        // on its own thread, as in the app (wait for storeBusy() or
        // focusFilesBusy() to end, or for the bridge's
        // pelkFocusStatusRefreshed).
        bool storeOnCallerThread = true;
    };

    StudioFixture() : StudioFixture(Options{}) {}
    explicit StudioFixture(Options options) : m_options(std::move(options)), m_timers(m_options.now)
    {
        if (!m_home.isValid())
            qFatal("no temporary folder");
        QDir().mkpath(dataHome());
        // Copies a quit keeps off the workspace's disk stay in this home,
        // and a start looks for earlier ones (merges and removes them) only
        // here: the next fixture's start would take them up as its own, and
        // a real session's copies wait in the machine's folders.
        m_folders.emplace(m_home.path());
        if (m_options.workspace)
            copyTree(testFixture(QStringLiteral("app/SharedProductivity")), workspaceDirectory());
        if (m_options.focus)
            copyTree(testFixture(QStringLiteral("app/PelkFocus")), focusDirectory());
        // Every clock reading of the store passes a gate too: a test holds
        // the store's thread as a slow disk would, reads included.
        m_store = std::make_unique<SharedProductivityStore>(
            workspaceDirectory(),
            [gate = storeGate, clock = m_timers.clock()] {
                gate->pass();
                return clock();
            },
            calendarSource());
        // Every clock reading of the focus storage passes the gate: a test
        // holds the thread that reads the sibling's files there.
        m_focusStorage = std::make_unique<FocusStorageService>(
            focusDirectory(),
            [gate = focusFilesGate, clock = m_timers.clock()] {
                gate->pass();
                return clock();
            },
            calendarSource());
        m_telemetry = std::make_unique<PelkSuiteTelemetryBus>(telemetryDirectory());
        m_logger = std::make_unique<PelkAppLogger>(
            QStringLiteral("PelkTask"), m_home.path() + QStringLiteral("/logs"), 1 << 20, 1,
            [] { return PelkAppVersion{QStringLiteral("1.0"), QStringLiteral("1")}; }, [](int, const QByteArray &) {});
        if (m_options.createViewModel)
            createViewModel();
    }

    ~StudioFixture()
    {
        m_viewModel.reset();
        m_folders.reset();
    }
    StudioFixture(const StudioFixture &) = delete;
    StudioFixture &operator=(const StudioFixture &) = delete;

    // A fresh view model over the same folders (the previous one is gone first).
    TaskStudioViewModel &createViewModel()
    {
        m_viewModel.reset();
        m_viewModel = std::make_unique<TaskStudioViewModel>(environment());
        return *m_viewModel;
    }

    TaskStudioEnvironment environment()
    {
        TaskStudioEnvironment e;
        e.clock = m_timers.clock();
        e.calendar = calendarSource();
        e.store = m_store.get();
        e.focusStorage = m_focusStorage.get();
        e.telemetryBus = m_telemetry.get();
        e.bridge.commandSender = commandSender;
        e.bridge.siblingProbe = siblingProbe;
        e.bridge.ambient = ambient;
        e.bridge.chime = chime;
        e.chooseSaveFile = [this](const QString &, const QString &proposedName, const QStringList &,
                                  const TaskStudioEnvironment::FileChosen &chosen) {
            proposedSaveNames << proposedName;
            chosen(nextSavePath);
        };
        e.chooseOpenFile = [this](const QString &, const QStringList &,
                                  const TaskStudioEnvironment::FileChosen &chosen) { chosen(nextOpenPath); };
        e.copyToClipboard = [this](const QString &text) { clipboard << text; };
        e.isLaunchAtLoginEnabled = [this] { return launchAtLoginEnabled; };
        e.setLaunchAtLoginEnabled = [this](bool enabled) {
            if (!launchAtLoginAccepts)
                return false;
            launchAtLoginEnabled = enabled;
            return true;
        };
        e.timerFactory = m_timers.factory();
        e.pid = qint32(QCoreApplication::applicationPid()); // readers want a living writer
        e.language = m_options.language;
        e.logger = m_logger.get();
        e.storeOnCallerThread = m_options.storeOnCallerThread;
        e.bridge.statusOnCallerThread = m_options.storeOnCallerThread;
        return e;
    }

    TaskStudioViewModel &viewModel() { return *m_viewModel; }
    ManualTimers &timers() { return m_timers; }
    SharedProductivityStore &store() { return *m_store; }
    FocusStorageService &focusStorage() { return *m_focusStorage; }
    PelkSuiteTelemetryBus &telemetryBus() { return *m_telemetry; }
    PelkAppLogger &logger() { return *m_logger; }

    QString home() const { return m_home.path(); }
    QString dataHome() const { return m_home.path() + QStringLiteral("/data"); }
    QString workspaceDirectory() const { return dataHome() + QStringLiteral("/QuespoOn/SharedProductivity"); }
    QString workspacePath() const { return workspaceDirectory() + QStringLiteral("/workspace.json"); }
    QString focusDirectory() const { return dataHome() + QStringLiteral("/PelkFocus"); }
    QString telemetryDirectory() const { return dataHome() + QStringLiteral("/QuespoOn/SuiteTelemetry"); }
    // The stand-in for /var/tmp, where a quit keeps what the workspace's
    // or the sibling's folder did not take in time.
    QString persistentTmp() const { return CopyFoldersInHome::persistentTmp(m_home.path()); }
    QString liveStatusPath() const { return *m_telemetry->statusFilePath(PelkSuiteApp::pelkTask); }
    QString liveTilePath() const { return m_telemetry->liveTilePath(PelkSuiteApp::pelkTask); }

    // Seams a test may steer before (or after) the view model is made.
    // Open unless a test closes it; see the focus storage above.
    std::shared_ptr<ThreadGate> focusFilesGate = std::make_shared<ThreadGate>();
    std::shared_ptr<ThreadGate> storeGate = std::make_shared<ThreadGate>();
    std::shared_ptr<RecordingCommandSender> commandSender = std::make_shared<RecordingCommandSender>();
    std::shared_ptr<FixedSiblingProbe> siblingProbe = std::make_shared<FixedSiblingProbe>();
    std::shared_ptr<CountingChime> chime = std::make_shared<CountingChime>();
    // A machine without sound; tests read back what the bridge configured.
    std::shared_ptr<AmbientAudioSynthesizer> ambient = std::make_shared<AmbientAudioSynthesizer>(QAudioDevice());
    std::optional<QString> nextSavePath;
    std::optional<QString> nextOpenPath;
    QStringList proposedSaveNames;
    QStringList clipboard;
    bool launchAtLoginEnabled = false;
    bool launchAtLoginAccepts = true;

private:
    std::function<Calendar()> calendarSource() const
    {
        return [calendar = m_options.calendar] { return calendar; };
    }

    Options m_options;
    QTemporaryDir m_home;
    std::optional<CopyFoldersInHome> m_folders;
    ManualTimers m_timers;
    std::unique_ptr<SharedProductivityStore> m_store;
    std::unique_ptr<FocusStorageService> m_focusStorage;
    std::unique_ptr<PelkSuiteTelemetryBus> m_telemetry;
    std::unique_ptr<PelkAppLogger> m_logger;
    std::unique_ptr<TaskStudioViewModel> m_viewModel;
};

} // namespace PelkTest
