// The focus bridge against a real second process on a private session bus:
// the sibling stand-in (probe_focus_sibling) counts as installed through a
// desktop entry in this test's data folder, is launched by the hand-over,
// talks back through the suite's buses, and is killed to show that the
// bridge notices its end without any notification. The slots build on each
// other and run in order.
#include "ProcessLocale.h"
#include "TestSupport.h"
#include "AnalyticsTestData.h"
#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include "localization/PelkLanguage.h"
#include "models/FocusTaskStartPayload.h"
#include "services/FocusStorageService.h"
#include "services/PelkDistributedNotification.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

QStringList logLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestFocusBridgeSibling : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    QString m_siblingLog;
    std::unique_ptr<FocusStorageService> m_storage;
    std::unique_ptr<TaskFocusBridgeCoordinator> m_bridge;
    QList<QPair<QString, bool>> m_feedback;
    QStringList m_hovers;
    int m_dockCallbacks = 0;
    qint32 m_siblingPID = 0;

    QString data() const { return m_home.filePath(QStringLiteral("data")); }

    // The line the sibling printed for the first command of this kind.
    std::optional<QString> receivedPayload(const QString &kind) const
    {
        for (const QString &line : logLines(m_siblingLog))
            if (line.startsWith(kind + u' '))
                return line.mid(kind.size() + 1);
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_home.isValid());
        // Everything below, and the sibling the bridge launches, lives in
        // this folder: a run never meets an earlier run's files.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_home.filePath(QStringLiteral("sysdata"))));
        qputenv("TZ", "Europe/Istanbul");
        PelkLanguage::setEnvironment({m_home.filePath(QStringLiteral("language.conf")), [] { return QStringList(); }});

        m_siblingLog = m_home.filePath(QStringLiteral("sibling.log"));
        QVERIFY(QDir().mkpath(data() + QStringLiteral("/applications")));
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral(".local/bin"))));
        PelkTest::writeFile(data() + QStringLiteral("/applications/com.quespoon.pelkfocus.desktop"),
                            "[Desktop Entry]\nType=Application\nName=PelkFocus\nExec=" PELK_PROBE_DIR
                            "/probe_focus_sibling " + QFile::encodeName(m_siblingLog) + "\n");

        m_storage = std::make_unique<FocusStorageService>(data() + QStringLiteral("/PelkFocus"));
        m_bridge = std::make_unique<TaskFocusBridgeCoordinator>(TaskFocusBridgeEnvironment::standard(*m_storage));
        m_bridge->onFeedback = [this](const QString &text, bool isError) { m_feedback.append({text, isError}); };
        m_bridge->onDockStateChanged = [this] { ++m_dockCallbacks; };
        connect(m_bridge.get(), &TaskFocusBridgeCoordinator::incomingFocusHoverTargetChanged, this,
                [this] { m_hovers << m_bridge->incomingFocusHoverTargetText(); });
        // The first look runs on the bridge's worker.
        QTRY_VERIFY_WITH_TIMEOUT(m_bridge->hasLookedAtSibling(), PelkTest::stateWaitMs);
        QVERIFY(m_bridge->isPelkFocusInstalled());
        QVERIFY(!m_bridge->isPelkFocusRunning());
    }

    void startFocusLaunchesTheSiblingWhichReceivesThePayload()
    {
        PelkTaskItem task = PelkTest::makeTask(1, QStringLiteral("Ship the release"));
        task.priority = TaskPriority::urgent;
        m_bridge->startFocus(task, QStringLiteral("Launch"), 40, TaskWorkspaceSettings(), PelkLanguage::en);

        QTRY_VERIFY_WITH_TIMEOUT(receivedPayload(QStringLiteral("focusStartTaskSession")).has_value(), PelkTest::stateWaitMs);
        const auto payload = FocusTaskStartPayload::decode(receivedPayload(QStringLiteral("focusStartTaskSession")));
        QVERIFY(payload);
        QCOMPARE(payload->taskID, task.id);
        QCOMPARE(payload->taskTitle, task.title);
        QCOMPARE(payload->projectName, std::optional<QString>(QStringLiteral("Launch")));
        QCOMPARE(payload->durationMinutes, 40);
        QVERIFY(payload->engageAppLock && payload->engageDomainShield);
        QCOMPARE(m_feedback.size(), 1);
        QCOMPARE(m_feedback[0].first,
                 QString::fromUtf8("Started \"Ship the release\" (40m) in PelkFocus — HUD & Shield active!"));
        QVERIFY(!m_bridge->isStandaloneTimerRunning());

        const QString ready = logLines(m_siblingLog).value(0);
        QVERIFY2(ready.startsWith(u"ready "), qPrintable(ready));
        m_siblingPID = ready.mid(6).toInt();
        QVERIFY(m_siblingPID > 1);
    }

    void siblingStatusAndHoversArrive()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_bridge->pelkFocusLiveStatus().has_value(), PelkTest::stateWaitMs);
        QVERIFY(m_bridge->isPelkFocusRunning());
        QCOMPARE(m_bridge->pelkFocusLiveStatus()->senderPID, m_siblingPID);
        QCOMPARE(m_bridge->activeExternalCountdownText(), std::optional<QString>(QStringLiteral("20:34")));
        QTRY_COMPARE_WITH_TIMEOUT(m_hovers, (QStringList{QStringLiteral("studio"), QString()}), PelkTest::stateWaitMs);
        QVERIFY(!m_bridge->incomingFocusHoverTarget());
    }

    void undockPointIsWrittenWithAPointInATurkishLocale()
    {
        PelkTest::setProcessLocale(QStringLiteral("tr_TR"));
        m_bridge->undockPelkFocus(QPointF(100.26, 40));
        PelkTest::resetProcessLocale();
        QTRY_COMPARE_WITH_TIMEOUT(receivedPayload(QStringLiteral("focusUndockFromTask")),
                                  std::optional<QString>(QStringLiteral("100.3,40.0")), PelkTest::stateWaitMs);
    }

    void killedSiblingWhileDockedUndocksWithinASecond()
    {
        QVERIFY(m_siblingPID > 1);
        m_bridge->dockPelkFocusInside(QStringLiteral("studio"));
        QVERIFY(m_bridge->isFocusDockedInside()); // the sibling's "not docked" is inside the grace time
        m_hovers.clear();
        m_dockCallbacks = 0;
        // Any telemetry update would refresh the bridge; there must be none.
        int telemetryUpdates = 0;
        PelkDistributedNotification telemetryWatch(QString::fromLatin1(PelkSuiteTelemetryBus::telemetryUpdatedNotification),
                                                   [&](const std::optional<QString> &) { ++telemetryUpdates; });

        QCOMPARE(::kill(m_siblingPID, SIGKILL), 0);
        // Told by the process watch alone: no telemetry update comes (below).
        QTRY_VERIFY_WITH_TIMEOUT(!m_bridge->isFocusDockedInside(), PelkTest::stateWaitMs);
        QVERIFY(!m_bridge->isPelkFocusRunning());
        QVERIFY(!m_bridge->pelkFocusLiveStatus());
        QVERIFY(!m_bridge->incomingFocusHoverTarget());
        QCOMPARE(m_dockCallbacks, 1);
        QCOMPARE(telemetryUpdates, 0);
    }

    void shieldToggleWaitsOffTheMainThread()
    {
        // The sibling's tool takes three seconds to answer.
        PelkTest::writeShellScript(m_home.filePath(QStringLiteral(".local/bin/pelkfocus-cli")),
                                   "sleep 3\necho 'Shield engaged for 25 minutes.'\n");
        m_feedback.clear();
        int mainThreadTicks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++mainThreadTicks; });
        ticker.start(100);

        QElapsedTimer clock;
        clock.start();
        m_bridge->toggleShieldInPelkFocus();
        // Returned before the tool answered.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(m_feedback.size(), 1, PelkTest::stateWaitMs);
        QVERIFY(clock.elapsed() >= 3000);
        QCOMPARE(m_feedback[0], qMakePair(QStringLiteral("Shield engaged for 25 minutes."), false));
        // The event loop ran all along: about ten ticks a second, where a
        // loop held for the tool's three seconds gets one or two. A loaded
        // machine delays ticks, so a third of them is enough.
        QVERIFY2(mainThreadTicks >= 10, qPrintable(QString::number(mainThreadTicks)));
    }

    void cleanupTestCase()
    {
        m_bridge.reset();
        if (m_siblingPID > 1)
            ::kill(m_siblingPID, SIGKILL);
    }
};

QTEST_MAIN(TestFocusBridgeSibling)
#include "tst_focus_bridge_sibling_dbus.moc"
