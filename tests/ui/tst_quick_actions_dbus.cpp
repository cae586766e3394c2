// The quick-actions strip and the gauge card's commands against real fake
// siblings on a private session bus: a desktop entry whose program records
// that it was started, a command-line tool in ~/.local/bin, and a second
// process owning a sibling's bus name that reports each wake-up. Also the
// strip's chips by reachability and layout, and both layouts on screen.
#include "KitViewBuilders.h"
#include "PelkViewHarness.h"
#include "TestSupport.h"
#include "design/PelkGlassTokens.h"
#include "services/PelkDistributedNotification.h"
#include "suite/PelkSuiteCommandBus.h"
#include "suite/PelkSuiteCommandEnvelope.h"
#include "views/PelkSuiteQuickActionsPresenter.h"
#include "views/PelkViewColors.h"
#include "views/PelkVirtualMemoryGaugePresenter.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QThread>
#include <QtTest>

#include <unistd.h>

namespace {
using Summary = PelkTest::MemorySummaryBuilder;

// Answers from the given list instead of from the machine. The first two callables say yes for a
// listed app, and the other three say no or hand back nothing for every app.
PelkSuiteSiblings reachable(QList<PelkSuiteApp> apps)
{
    // The list is captured by copy because the returned callables outlive this call; a reference
    // to the parameter would dangle.
    auto has = [apps](PelkSuiteApp app) { return apps.contains(app); };
    return {has, has, [](PelkSuiteApp) { return false; }, [](PelkSuiteApp) { return std::optional<QString>(); },
            [](PelkSuiteApp) { return false; }};
}

// The one number fills two neighbouring arguments, and the rest is constant, including the time,
// so titles and screens built from it don't change between runs.
PelkKillLiveStatus killStatus(qint64 problematic)
{
    return PelkKillLiveStatus(QDateTime::fromSecsSinceEpoch(1765702800, Qt::UTC), 4242, 310, problematic, problematic, {}, 0,
                              {}, std::nullopt, 0, 0);
}

// Keeps the model's order, so comparing with a list checks the sequence of the chips as well as
// which ones are there.
QList<int> numbers(PelkSuiteQuickActionsPresenter &strip)
{
    QList<int> out;
    for (const PelkQuickActionChip &chip : strip.chips()->chips())
        out << chip.number;
    return out;
}

// A sibling that owns its bus name in a process of its own and logs each wake-up.
class RunningSibling {
public:
    // Starts this same test program again with two extra variables; main() sees the first and runs
    // siblingMain() instead of the tests. The constructor blocks until the child has written its
    // answer, so the caller knows at once whether the name was claimed.
    RunningSibling(PelkSuiteApp app, const QString &log)
    {
        // The child's environment starts as a copy of ours, since the one set here replaces the
        // inherited one whole. Without the copy it would lose the session bus address and the
        // folders init() points to.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PELK_TEST_SIBLING"), app.rawValue());
        env.insert(QStringLiteral("PELK_TEST_SIBLING_LOG"), log);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {});
        m_process.waitForStarted();
        // Output may arrive in pieces, so this waits for a whole line. It also ends when a wait
        // times out or the child exits, and then the answer may be empty.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(PelkTest::stateWaitMs)) {
        }
        m_answer = m_process.readLine().trimmed();
    }
    // End of input is the child's signal to quit. Waiting for it here keeps a sibling from living
    // on into the next test and still holding its bus name.
    ~RunningSibling()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(PelkTest::stateWaitMs);
    }
    QByteArray answer() const { return m_answer; }

private:
    QProcess m_process;
    QByteArray m_answer;
};

// The child's side of RunningSibling: claim the name, start observing, report ready, then run
// until standard input closes.
int siblingMain(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const auto app = PelkSuiteApp::fromRaw(qEnvironmentVariable("PELK_TEST_SIBLING"));
    const QString log = qEnvironmentVariable("PELK_TEST_SIBLING_LOG");
    // An unknown app name and a name that can't be claimed both end here. The plain write() has no
    // buffer to flush, so the parent can read the line at once.
    if (!app || !app->claimBusName()) {
        [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, "taken\n", 6);
        return 1;
    }
    // Each wake-up appends one line, which lines() counts in the test process. The file is opened
    // and closed within the callback, so the line is out of this process's buffers when it
    // returns.
    PelkDistributedNotification observer(PelkSuiteCommandBus::notificationName(*app), [log](const std::optional<QString> &) {
        QFile file(log);
        if (file.open(QIODevice::Append))
            file.write("wake\n");
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char c;
        // Zero means the parent closed the channel or died, and a negative result is an error;
        // both end the process. A byte that does arrive is consumed and ignored, otherwise the
        // notifier would keep firing for it.
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            application.quit();
    });
    // Written only after the name is claimed and the observer exists, so a parent that waits for
    // this line doesn't send its command before there is anyone to notice it.
    [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, "ready\n", 6);
    return application.exec();
}
} // namespace

// Each test builds its fake siblings from files under m_root and drives a presenter through
// trigger(). It then checks three traces: the feedback text, the command file on the bus, and the
// marker or log a sibling leaves behind.
class QuickActionsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_root;
    // Owned here and lent to runners as a plain pointer. init() replaces it, so a runner must not
    // be used beyond the test that made it.
    std::unique_ptr<PelkSuiteCommandBus> m_bus;

    QString path(const QString &name) const { return m_root.filePath(name); }
    // The file the fake desktop entry's program touches; that it exists is the proof of a launch.
    QString started(PelkSuiteApp app) const { return path(app.lowercasedName() + QStringLiteral("-started")); }
    QString wakeLog(PelkSuiteApp app) const { return path(app.lowercasedName() + QStringLiteral("-wakes")); }
    // Puts the entry below XDG_DATA_HOME as init() sets it. The Exec path is quoted so that a
    // space in the temporary folder's name doesn't split it.
    void install(PelkSuiteApp app) const
    {
        const QString folder = path(QStringLiteral("data/applications"));
        QDir().mkpath(folder);
        PelkTest::writeFile(folder + u'/' + app.desktopEntryName(),
                            "[Desktop Entry]\nType=Application\nName=Fake\nExec=touch \"" + QFile::encodeName(started(app))
                                + "\" %U\n");
    }
    // The script's output and exit code play the tool's answer. Its folder is not on the PATH that
    // init() sets, so it has to be found through HOME.
    void installTool(PelkSuiteApp app, const QByteArray &body) const
    {
        const QString bin = path(QStringLiteral("home/.local/bin"));
        QDir().mkpath(bin);
        PelkTest::writeShellScript(bin + u'/' + app.lowercasedName(), body);
    }
    PelkSuiteActionRunner runner() const { return PelkSuiteActionRunner(m_bus.get()); }
    // Reads the pending command without removing it, so a test can look more than once. No file
    // gives no envelope.
    std::optional<PelkSuiteCommandEnvelope> waiting(PelkSuiteApp app) const
    {
        QFile file(m_bus->commandFilePath(app));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return PelkSuiteCommandEnvelope::fromJson(file.readAll());
    }
    // Counts line ends, so a line still being written doesn't count yet.
    static int lines(const QString &file) { return PelkTest::readFile(file).count('\n'); }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so no marker, tool, log or
    // command of one case is seen by the next.
    void init()
    {
        QVERIFY(m_root.isValid());
        // This removes the root folder itself along with its contents, which is why it is made
        // again on the next line.
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_root.path());
        qputenv("HOME", path(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
        // Nothing creates this folder, so desktop entries installed on the real machine stay out
        // of the search.
        qputenv("XDG_DATA_DIRS", path(QStringLiteral("sysdata")).toUtf8());
        qputenv("PATH", "/usr/bin:/bin");
        m_bus = std::make_unique<PelkSuiteCommandBus>(path(QStringLiteral("suite")));
    }

    void chipsByReachability_data()
    {
        QTest::addColumn<int>("host");
        QTest::addColumn<QList<int>>("reach");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QList<int>>("chips");
        const int ram = PelkSuiteApp::pelkRAM, kill = PelkSuiteApp::pelkKill, pulse = PelkSuiteApp::pelkPulse;
        QTest::newRow("nothing reachable") << int(PelkSuiteApp::pelkTask) << QList<int>{} << false << QList<int>{};
        QTest::newRow("host pelkRAM, only itself") << ram << QList<int>{ram} << false << QList<int>{};
        // The host's own chips are left out even though it is reachable: 4 to 7 belong to
        // PelkKill, so 1 to 3 and 8 to 9 remain.
        QTest::newRow("host pelkKill") << kill << QList<int>{ram, kill, pulse} << false << QList<int>{1, 2, 3, 8, 9};
        QTest::newRow("all, full") << int(PelkSuiteApp::pelkTask) << QList<int>{ram, kill, pulse} << false
                                   << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
        // With the same apps as the row above, the compact layout drops 3, 7 and 9.
        QTest::newRow("all, compact") << int(PelkSuiteApp::pelkTask) << QList<int>{ram, kill, pulse} << true
                                      << QList<int>{1, 2, 4, 5, 6, 8};
    }
    void chipsByReachability()
    {
        QFETCH(int, host);
        QFETCH(QList<int>, reach);
        QFETCH(bool, compact);
        QFETCH(QList<int>, chips);
        QList<PelkSuiteApp> apps;
        for (int app : reach)
            apps << PelkSuiteApp::Case(app);
        PelkSuiteQuickActionsPresenter strip;
        // Attached before the setters run, so it checks the model's signals and indexes through
        // each change and reports a broken one as a test failure.
        QAbstractItemModelTester tester(strip.chips(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // No bus is needed, as nothing is triggered here.
        strip.setRunner(PelkSuiteActionRunner(nullptr, reachable(apps)));
        strip.setCurrentApp(PelkSuiteApp::Case(host));
        strip.setCompact(compact);
        // Frozen apps are needed for chip 2; without them the rows that expect it would fail.
        strip.setVMSummary(Summary().frozen(3).build());
        QCOMPARE(numbers(strip), chips);
        QCOMPARE(strip.hasChips(), !chips.isEmpty());
    }

    // Changes one strip step by step, so it also shows that each setter refreshes chips that are
    // already there.
    void countsAndEmphasis()
    {
        PelkSuiteQuickActionsPresenter strip;
        strip.setRunner(PelkSuiteActionRunner(nullptr, reachable({PelkSuiteApp::pelkRAM, PelkSuiteApp::pelkKill})));
        QCOMPARE(numbers(strip), (QList<int>{1, 3, 4, 5, 6, 7})); // no summary: no thaw chip
        strip.setVMSummary(Summary().frozen(0).build());
        QCOMPARE(numbers(strip).contains(2), false);
        strip.setVMSummary(Summary().frozen(3).build());
        strip.setKillStatus(killStatus(2));
        const auto &chips = strip.chips()->chips();
        QCOMPARE(chips.at(1).title, QStringLiteral("Thaw Apps (3)"));
        QCOMPARE(chips.at(1).tint, PelkGlassTokens::warning());
        // Rows count from zero, and with chip 2 back the strip holds 1 to 7, so row 3 is chip 4.
        const QModelIndex kill = strip.chips()->index(3);
        QCOMPARE(kill.data(PelkQuickActionChipModel::TitleRole).toString(), QStringLiteral("Kill Frozen (2)"));
        QCOMPARE(kill.data(PelkQuickActionChipModel::EmphasizedRole).toBool(), true);
        QCOMPARE(kill.data(PelkQuickActionChipModel::ForegroundRole).value<QColor>(), QColor(Qt::white));
        QCOMPARE(kill.data(PelkQuickActionChipModel::FillRole).value<QColor>(),
                 PelkViewColors::withOpacity(PelkGlassTokens::danger(), 0.30));
        // Row 4 is chip 5, from the same app; it keeps its ordinary rose colours although the
        // status reports two.
        const QModelIndex target = strip.chips()->index(4);
        QCOMPARE(target.data(PelkQuickActionChipModel::ForegroundRole).value<QColor>(), PelkViewColors::rose());
        QCOMPARE(target.data(PelkQuickActionChipModel::BorderRole).value<QColor>(),
                 PelkViewColors::withOpacity(PelkViewColors::rose(), 0.32));
        // At zero the kill chip stays but loses its count and emphasis, whereas the thaw chip
        // disappears altogether.
        strip.setKillStatus(killStatus(0));
        QCOMPARE(strip.chips()->chips().at(3).title, QStringLiteral("Kill Frozen"));
        QVERIFY(!strip.chips()->chips().at(3).emphasized);
        strip.setLanguage(PelkLanguage::tr);
        QCOMPARE(strip.chips()->chips().at(1).title, QStringLiteral("Donukları Uyandır (3)"));
        QCOMPARE(strip.heading(), QStringLiteral("Suite Hızlı İşlemler"));
    }

    // The tool's own words win on success and on failure alike; the chip's fixed text is used only
    // when the summary is empty.
    void headlessOutcomeTexts_data()
    {
        QTest::addColumn<int>("chip");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("expected");
        QTest::newRow("success, empty") << 1 << true << "" << "Sent Smart RAM Offload to PelkRAM";
        QTest::newRow("success, tool says") << 4 << true << "Killed 2 apps" << "Killed 2 apps";
        QTest::newRow("failure, empty") << 4 << false << "" << "PelkKill CLI is unavailable";
        QTest::newRow("failure, tool says") << 2 << false << "nothing frozen" << "nothing frozen";
    }
    void headlessOutcomeTexts()
    {
        QFETCH(int, chip);
        QFETCH(bool, succeeded);
        QFETCH(QString, summary);
        QFETCH(QString, expected);
        const PelkSuiteCommandResult result(succeeded, 0, {}, {}, PelkSuiteCommandTransport::none(), summary);
        QCOMPARE(PelkSuiteQuickActionsPresenter::headlessFeedback(chip, result, PelkLanguage::en), expected);
    }

    void toolRouteReportsOnTheMainThread()
    {
        install(PelkSuiteApp::pelkRAM);
        installTool(PelkSuiteApp::pelkRAM, "echo '{\"summary\":\"Freed 2.10 GB from 4 idle apps\"}'\n");
        // Held by pointer so that the strip can be destroyed while the tool's answer is still on
        // its way.
        auto strip = std::make_unique<PelkSuiteQuickActionsPresenter>();
        strip->setRunner(runner());
        QStringList outcomes;
        bool onMainThread = false;
        // The callback holds references to locals, which is sound because the wait below stays in
        // this function until the answer has come.
        strip->setOnFeedback([&](const QString &text) {
            outcomes << text;
            onMainThread = QThread::currentThread() == qApp->thread();
        });
        strip->trigger(1);
        // The answer still reaches the callback held at the click after the strip is gone.
        strip.reset();
        QTRY_COMPARE_WITH_TIMEOUT(outcomes, QStringList{QStringLiteral("Freed 2.10 GB from 4 idle apps")}, PelkTest::stateWaitMs);
        QVERIFY(onMainThread);
        QVERIFY(!QFile::exists(started(PelkSuiteApp::pelkRAM))); // headless: never launched
    }

    void toolRouteWithoutToolFallsBack()
    {
        // Installed, no tool, not running: the bus's own explanation.
        install(PelkSuiteApp::pelkKill);
        PelkSuiteQuickActionsPresenter strip;
        strip.setRunner(runner());
        QSignalSpy feedback(&strip, &PelkSuiteQuickActionsPresenter::feedback);
        strip.trigger(4);
        // The tool route answers later through the event loop, so the count is awaited before the
        // first entry is read.
        QTRY_COMPARE_WITH_TIMEOUT(feedback.size(), 1, PelkTest::stateWaitMs);
        QCOMPARE(feedback.first().first().toString(), QStringLiteral("PelkKill CLI not found and app is not running in background."));
    }

    void fileRouteWakesARunningSibling()
    {
        install(PelkSuiteApp::pelkKill);
        RunningSibling kill(PelkSuiteApp::pelkKill, wakeLog(PelkSuiteApp::pelkKill));
        // Any other answer means the fake doesn't own the name, and the rest would be testing a
        // stopped sibling.
        QCOMPARE(kill.answer(), QByteArray("ready"));
        PelkSuiteQuickActionsPresenter strip;
        strip.setRunner(runner());
        strip.setCurrentApp(PelkSuiteApp::pelkTask);
        QStringList outcomes;
        strip.setOnFeedback([&](const QString &text) { outcomes << text; });

        strip.trigger(6);
        // Compared without waiting: on the file route the feedback has been given by the time
        // trigger() returns.
        QCOMPARE(outcomes, QStringList{QStringLiteral("Toggled PelkKill Quick HUD")});
        // The fake only logs wake-ups and never takes the command, so the file is still there to
        // read.
        const auto envelope = waiting(PelkSuiteApp::pelkKill);
        QVERIFY(envelope);
        QCOMPARE(envelope->kind, PelkSuiteCommandKind::killToggleQuickHUD);
        QCOMPARE(envelope->sourceApp, PelkSuiteApp::pelkTask);
        QCOMPARE(envelope->targetApp, PelkSuiteApp::pelkKill);
        // The log is written by another process, so this one has to be awaited.
        QTRY_COMPARE_WITH_TIMEOUT(lines(wakeLog(PelkSuiteApp::pelkKill)), 1, PelkTest::stateWaitMs);

        strip.trigger(7); // with launch: a running sibling is only asked, never started again
        QCOMPARE(outcomes.last(), QStringLiteral("Opening PelkKill 24h Analytics"));
        // The second command has taken the place of the first in the same file.
        QCOMPARE(waiting(PelkSuiteApp::pelkKill)->kind, PelkSuiteCommandKind::killOpenAnalytics24h);
        QTRY_COMPARE_WITH_TIMEOUT(lines(wakeLog(PelkSuiteApp::pelkKill)), 2, PelkTest::stateWaitMs);
        QVERIFY(!QFile::exists(started(PelkSuiteApp::pelkKill)));
    }

    void fileRouteStartsAStoppedSibling()
    {
        install(PelkSuiteApp::pelkPulse);
        PelkSuiteQuickActionsPresenter strip;
        strip.setRunner(runner());
        strip.setLanguage(PelkLanguage::tr);
        QSignalSpy feedback(&strip, &PelkSuiteQuickActionsPresenter::feedback);
        strip.trigger(9);
        QCOMPARE(feedback.first().first().toString(), QStringLiteral("PelkPulse Sıcaklık ve Fan ekranı açılıyor"));
        // The command stays in the file for the sibling to find once it is up; the launch itself
        // shows only later, through the marker.
        QCOMPARE(waiting(PelkSuiteApp::pelkPulse)->kind, PelkSuiteCommandKind::pulseOpenThermalsPower);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started(PelkSuiteApp::pelkPulse)), PelkTest::stateWaitMs);
    }

    void fileRouteToAMissingSibling()
    {
        // Reachable through its tool only: the window commands have no one to go to.
        installTool(PelkSuiteApp::pelkPulse, "echo ok\n");
        PelkSuiteQuickActionsPresenter strip;
        strip.setRunner(runner());
        QCOMPARE(numbers(strip), (QList<int>{8, 9}));
        QSignalSpy feedback(&strip, &PelkSuiteQuickActionsPresenter::feedback);
        strip.trigger(8);
        QCOMPARE(feedback.first().first().toString(), QStringLiteral("PelkPulse is not installed"));
        // A refused command must leave no file, or a sibling installed later would find a stale
        // request.
        QVERIFY(!waiting(PelkSuiteApp::pelkPulse));
        strip.trigger(3); // not on this strip: nothing
        QCOMPARE(feedback.size(), 1);
    }

    void diskLabWritesSilently()
    {
        install(PelkSuiteApp::pelkRAM);
        PelkVirtualMemoryGaugePresenter card;
        card.setRunner(runner());
        card.setSummary(Summary().build());
        QSignalSpy feedback(&card, &PelkVirtualMemoryGaugePresenter::feedback);
        int callbacks = 0;
        card.setOnFeedback([&](const QString &) { ++callbacks; });
        card.trigger(QStringLiteral("diskLab"));
        QCOMPARE(QFileInfo(m_bus->commandFilePath(PelkSuiteApp::pelkRAM)).fileName(), QStringLiteral("pelkram-cmd.json"));
        QCOMPARE(waiting(PelkSuiteApp::pelkRAM)->kind, PelkSuiteCommandKind::ramOpenDiskLab);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started(PelkSuiteApp::pelkRAM)), PelkTest::stateWaitMs);
        // The launch has been seen by now; this short turn of the event loop gives late feedback a
        // chance to show up before the counts are checked.
        QTest::qWait(50);
        QCOMPARE(feedback.size(), 0);
        QCOMPARE(callbacks, 0);
    }

    void gaugeOffloadThroughTheTool()
    {
        // The script fails and writes only to standard error, so the expected text shows that this
        // output reaches the user in place of a fixed message.
        installTool(PelkSuiteApp::pelkRAM, "echo 'pelkram: no idle apps to freeze' >&2\nexit 3\n");
        PelkVirtualMemoryGaugePresenter card;
        card.setRunner(runner());
        card.setSummary(Summary().frozen(2).build());
        QStringList outcomes;
        card.setOnFeedback([&](const QString &text) { outcomes << text; });
        card.trigger(QStringLiteral("thaw"));
        QTRY_COMPARE_WITH_TIMEOUT(outcomes, QStringList{QStringLiteral("pelkram: no idle apps to freeze")}, PelkTest::stateWaitMs);
    }

    void stripOnScreen()
    {
        // Four views in all, two layouts in two languages, each from a new strip so that no state
        // carries over.
        for (bool compact : {false, true}) {
            for (PelkLanguage language : {PelkLanguage::en, PelkLanguage::tr}) {
                PelkSuiteQuickActionsPresenter strip;
                strip.setRunner(PelkSuiteActionRunner(
                    nullptr, reachable({PelkSuiteApp::pelkRAM, PelkSuiteApp::pelkKill, PelkSuiteApp::pelkPulse})));
                strip.setVMSummary(Summary().frozen(3).build());
                strip.setKillStatus(killStatus(2));
                strip.setCompact(compact);
                strip.setLanguage(language);
                // The extra parentheses keep the preprocessor from splitting the braced request
                // into several macro arguments at its commas.
                PELK_VERIFY_VIEW((PelkTest::ViewRequest{QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkSuiteQuickActionsStrip.qml")),
                                                        compact ? QStringLiteral("quick-actions-compact")
                                                                : QStringLiteral("quick-actions-full"),
                                                        {{QStringLiteral("presenter"), QVariant::fromValue<QObject *>(&strip)}},
                                                        QSize(),
                                                        {language.rawValue()},
                                                        {}}));
            }
        }
    }
};

int main(int argc, char **argv)
{
    // Checked before anything else: a child that went on would run the whole suite again and start
    // siblings of its own. It also spares the child a GUI application.
    if (qEnvironmentVariableIsSet("PELK_TEST_SIBLING"))
        return siblingMain(argc, argv);
    QGuiApplication app(argc, argv);
    QuickActionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quick_actions_dbus.moc"
