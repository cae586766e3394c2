/*
 * Checks that status records and live tiles written to a folder come back equal, and that readers
 * refuse those that are too old, malformed or marked with pid 0. The helpers build records with a
 * chosen stamp; the tests publish them through a bus on a temporary folder and read them back with
 * an explicit time and age limit, so none has to sleep. The tests share the path that init sets,
 * and the first publish creates the folder. The drop target table stands apart and calls a static
 * function without a folder.
 */
#include "TestSupport.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <limits>

#include <unistd.h>

// Makes the optionals known to Qt's meta-type system, through which addColumn and QFETCH carry the
// drop target table's values.
Q_DECLARE_METATYPE(std::optional<QRectF>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A pid that is sure to be running, so readers do not refuse a record because of its writer;
// passing 0 instead makes them refuse it.
qint32 self()
{
    return qint32(::getpid());
}

// Drops the milliseconds because the files keep dates to the whole second; a stamp with a fraction
// would come back changed and fail the equality checks.
QDateTime now()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
}

PelkTaskLiveStatus task(const QDateTime &stamp, qint32 pid = self())
{
    return PelkTaskLiveStatus(stamp, pid, 4, 2, 1, 1, 150, 360, QStringLiteral("6B0E3A55-8B0A-4F4C-9E61-0A1B2C3D4E5F"),
                              QStringLiteral("Ship the cache"), 40, PelkScreenRect(100, 80, 360, 520), std::nullopt, false);
}

PelkFocusLiveStatus focus(const QDateTime &stamp, qint32 pid = self())
{
    return PelkFocusLiveStatus(stamp, pid, true, false, QStringLiteral("pomodoro25"), 600, 1500, QStringLiteral("Write"),
                               std::nullopt, std::nullopt, std::nullopt, false, 0, 0, false, false, 50, 1, 2, 900, true);
}

PelkLiveActivityTile tile(PelkSuiteApp app, const QDateTime &stamp, qint64 priority, qint32 pid = self())
{
    return PelkLiveActivityTile(app, stamp, pid, app.rawValue(), app.rawValue(), QStringLiteral("1"), std::nullopt,
                                std::nullopt, std::nullopt, PelkLiveActivityTile::Tone::neutral, priority);
}

QStringList tileApps(const QList<PelkLiveActivityTile> &tiles)
{
    QStringList out;
    for (const auto &t : tiles)
        out << t.app.rawValue();
    return out;
}

} // namespace

class TelemetryBusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void folderAndFileNames();
    void withoutAFolderNothingIsThere();
    void everyStatusRoundTrips();
    void readersApplyFreshness();
    void unwritableRecordKeepsThePreviousFile();
    void tilesOrderAndFolderListing();
    void clearing();
    void dropTarget_data();
    void dropTarget();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

// QtTest calls this before each test function and data row. The folder is named but not created,
// which withoutAFolderNothingIsThere relies on.
void TelemetryBusTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->filePath(QStringLiteral("Telemetry"));
}

void TelemetryBusTest::cleanup()
{
    m_dir.reset();
}

void TelemetryBusTest::folderAndFileNames()
{
    PelkTest::TempHome home;
    const PelkSuiteTelemetryBus standard;
    QCOMPARE(standard.baseDirectory(), home.dataHome() + QStringLiteral("/QuespoOn/SuiteTelemetry"));
    QVERIFY(!QFileInfo::exists(standard.baseDirectory()));

    const PelkSuiteTelemetryBus bus(m_folder);
    QCOMPARE(bus.baseDirectory(), m_folder); // nothing appended
    QCOMPARE(bus.statusFilePath(PelkSuiteApp::pelkTask), m_folder + QStringLiteral("/pelktask-live.json"));
    QCOMPARE(bus.statusFilePath(PelkSuiteApp::pelkRAM), m_folder + QStringLiteral("/pelkram-live.json"));
    // pelkVM has no status file, though it does have a tile path, so the result must be checked
    // before it is dereferenced for an arbitrary application.
    QCOMPARE(bus.statusFilePath(PelkSuiteApp::pelkVM), std::nullopt);
    QCOMPARE(bus.liveTilePath(PelkSuiteApp::pelkVM), m_folder + QStringLiteral("/LiveTiles/pelkvm.json"));
}

void TelemetryBusTest::withoutAFolderNothingIsThere()
{
    const PelkSuiteTelemetryBus bus(m_folder);
    const QDateTime t = now();
    QVERIFY(!bus.readTaskStatus(t, 30));
    QVERIFY(!bus.readFocusStatus(t, 30));
    QVERIFY(!bus.readRAMStatus(t, 30));
    QVERIFY(bus.readLiveTiles(t, 30).isEmpty());
    bus.clearStatus(PelkSuiteApp::pelkTask);
    bus.clearLiveTile(PelkSuiteApp::pelkTask);
    QVERIFY(!QFileInfo::exists(m_folder));

    // The first publish creates the folder with its parents.
    const PelkSuiteTelemetryBus nested(m_dir->filePath(QStringLiteral("a/b/Telemetry")));
    nested.publishTaskStatus(task(t), false);
    QVERIFY(nested.readTaskStatus(t, 30));
    nested.publishLiveTile(tile(PelkSuiteApp::pelkTask, t, 64), false);
    QCOMPARE(nested.readLiveTiles(t, 30).size(), 1);
}

void TelemetryBusTest::everyStatusRoundTrips()
{
    const PelkSuiteTelemetryBus bus(m_folder);
    const QDateTime t = now();
    const PelkRAMLiveStatus ram(t, self(), 1, 1, 0, 50, 0, 0, 0, false, QStringLiteral("normal"), 90, PelkRAMExpansion{},
                                std::nullopt);
    const PelkPulseLiveStatus pulse(t, self(), 10, 5, 40, 0, 55, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 80,
                                    QStringLiteral("nominal"), std::nullopt);
    const PelkKillLiveStatus kill(t, self(), 300, 0, 0, {}, 0, {}, std::nullopt, 0, 12);
    const PelkMixerLiveStatus mixer(t, self(), 0.5, QStringLiteral("Speakers"), {});
    const PelkMusicLiveStatus music(t, self(), QStringLiteral("Song"), {}, {}, {}, true, 10, 200, 0.5);

    bus.publishRAMStatus(ram, false);
    bus.publishPulseStatus(pulse);
    bus.publishKillStatus(kill);
    bus.publishMixerStatus(mixer, false);
    bus.publishMusicStatus(music, false);
    bus.publishFocusStatus(focus(t), false);
    bus.publishTaskStatus(task(t), false);

    QVERIFY(bus.readRAMStatus(t, 30) == ram);
    QVERIFY(bus.readPulseStatus(t, 30) == pulse);
    QVERIFY(bus.readKillStatus(t, 30) == kill);
    QVERIFY(bus.readMixerStatus(t, 30) == mixer);
    QVERIFY(bus.readMusicStatus(t, 30) == music);
    QVERIFY(bus.readFocusStatus(t, 30) == focus(t));
    QVERIFY(bus.readTaskStatus(t, 30) == task(t));

    // What another process reads: compact JSON, dates to the whole second.
    const QByteArray bytes = PelkTest::readFile(*bus.statusFilePath(PelkSuiteApp::pelkTask));
    QVERIFY(!bytes.contains('\n') && !bytes.contains(": "));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(object.value(QStringLiteral("timestamp")).toString(), t.toString(Qt::ISODate));
    QCOMPARE(object.value(QStringLiteral("nextBestTaskTitle")).toString(), QStringLiteral("Ship the cache"));
    // An empty optional is left out of the object instead of being written as null.
    QVERIFY(!object.contains(QStringLiteral("studioWindowFrame")));
    QCOMPARE(object.value(QStringLiteral("miniPanelFrame")).toObject().value(QStringLiteral("width")).toDouble(), 360.0);
}

// The limit is in seconds: a record 25 seconds old passes 30 and fails 24. One stamped 10 seconds
// ahead of the reader is accepted too.
void TelemetryBusTest::readersApplyFreshness()
{
    const PelkSuiteTelemetryBus bus(m_folder);
    const QDateTime t = now();
    bus.publishFocusStatus(focus(t.addSecs(-25)), false);
    QVERIFY(bus.readFocusStatus(t, 30));
    QVERIFY(!bus.readFocusStatus(t, 24));
    bus.publishFocusStatus(focus(t.addSecs(10)), false);
    QVERIFY(bus.readFocusStatus(t, 30));
    // The stamp is current and the limit a whole day, so the pid of 0 is what gets this record
    // refused.
    bus.publishFocusStatus(focus(t, 0), false);
    QVERIFY(!bus.readFocusStatus(t, 86400));
    // A stale or bad record stays on disk: only its writer replaces it.
    QVERIFY(QFileInfo::exists(*bus.statusFilePath(PelkSuiteApp::pelkFocus)));

    // The reading time is half a second away, so age cannot be the reason for the refusal; the
    // date has a fraction and the other task fields are missing.
    PelkTest::writeFile(*bus.statusFilePath(PelkSuiteApp::pelkTask), "{\"timestamp\":\"2025-01-01T00:00:00.5Z\",\"senderPID\":1}");
    QVERIFY(!bus.readTaskStatus(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC), 30));
    PelkTest::writeFile(*bus.statusFilePath(PelkSuiteApp::pelkTask), "not json");
    QVERIFY(!bus.readTaskStatus(t, 30));

    // A symbolic link planted as a status file is not followed.
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere.json"));
    // The link's target is a valid, current record, so following the link would make the last
    // check fail. The old file is removed first because QFile::link does not replace an existing
    // one.
    PelkTest::writeFile(elsewhere, *task(t).toJson());
    QFile::remove(*bus.statusFilePath(PelkSuiteApp::pelkTask));
    QVERIFY(QFile::link(elsewhere, *bus.statusFilePath(PelkSuiteApp::pelkTask)));
    QVERIFY(!bus.readTaskStatus(t, 30));
}

// JSON has no form for NaN or infinity, so the second record of each pair cannot be converted and
// the file from the first publish must survive unchanged.
void TelemetryBusTest::unwritableRecordKeepsThePreviousFile()
{
    const PelkSuiteTelemetryBus bus(m_folder);
    const QDateTime t = now();
    bus.publishTaskStatus(task(t), false);
    PelkTaskLiveStatus broken = task(t);
    broken.openTodayCount = 99;
    broken.miniPanelFrame = PelkScreenRect(std::nan(""), 0, 10, 10);
    bus.publishTaskStatus(broken, false);
    QCOMPARE(bus.readTaskStatus(t, 30)->openTodayCount, 4);

    PelkLiveActivityTile badTile = tile(PelkSuiteApp::pelkTask, t, 64);
    bus.publishLiveTile(badTile, false);
    badTile.progress = std::numeric_limits<double>::infinity();
    badTile.priority = 1;
    bus.publishLiveTile(badTile, false);
    QCOMPARE(bus.readLiveTiles(t, 30).first().priority, 64);
}

void TelemetryBusTest::tilesOrderAndFolderListing()
{
    const PelkSuiteTelemetryBus bus(m_folder);
    const QDateTime t = now();
    bus.publishLiveTile(tile(PelkSuiteApp::pelkRAM, t, 1), false);
    bus.publishLiveTile(tile(PelkSuiteApp::pelkPulse, t.addSecs(-5), 5), false);
    // Published last but listed first: at equal priority 5 its stamp is 2 seconds old against 5
    // for PelkPulse.
    bus.publishLiveTile(tile(PelkSuiteApp::pelkKill, t.addSecs(-2), 5), false);
    QCOMPARE(tileApps(bus.readLiveTiles(t, 30)), (QStringList{"PelkKill", "PelkPulse", "PelkRAM"}));

    // Stale, dead-writer and foreign files are left out; the name does not
    // have to match the tile's application, and the extension's case does not matter.
    const QString folder = bus.liveTilesDirectory();
    // Both of these have priority 9 and would head the list if accepted; one is 60 seconds old
    // against a limit of 30, the other has pid 0.
    bus.publishLiveTile(tile(PelkSuiteApp::pelkMusic, t.addSecs(-60), 9), false);
    bus.publishLiveTile(tile(PelkSuiteApp::pelkMixer, t, 9, 0), false);
    const QByteArray focusTile = *tile(PelkSuiteApp::pelkFocus, t, 7).toJson();
    // Of the three files with this valid tile just this one counts, and priority 7 puts it first;
    // the others fail on the txt extension and the leading dot.
    PelkTest::writeFile(folder + QStringLiteral("/focus-copy.JSON"), focusTile);
    PelkTest::writeFile(folder + QStringLiteral("/focus.txt"), focusTile);
    PelkTest::writeFile(folder + QStringLiteral("/.hidden.json"), focusTile);
    // Broken JSON or a directory named like a tile is skipped without spoiling the rest of the
    // listing.
    PelkTest::writeFile(folder + QStringLiteral("/garbage.json"), "{");
    QDir().mkpath(folder + QStringLiteral("/folder.json"));
    QCOMPARE(tileApps(bus.readLiveTiles(t, 30)), (QStringList{"PelkFocus", "PelkKill", "PelkPulse", "PelkRAM"}));
}

void TelemetryBusTest::clearing()
{
    const PelkSuiteTelemetryBus bus(m_folder);
    const QDateTime t = now();
    bus.publishTaskStatus(task(t), false);
    bus.publishLiveTile(tile(PelkSuiteApp::pelkTask, t, 64), false);
    // An application outside the seven has no status file to clear.
    const QString foreign = m_folder + QStringLiteral("/pelkvm-live.json");
    // Named after the pattern of the real status files, so a clear that built its path from the
    // application's name would delete it.
    PelkTest::writeFile(foreign, "{}");
    bus.clearStatus(PelkSuiteApp::pelkVM);
    QVERIFY(QFileInfo::exists(foreign));

    bus.clearStatus(PelkSuiteApp::pelkTask);
    QVERIFY(!bus.readTaskStatus(t, 30));
    QVERIFY(!QFileInfo::exists(*bus.statusFilePath(PelkSuiteApp::pelkTask)));
    bus.clearLiveTile(PelkSuiteApp::pelkTask);
    QVERIFY(bus.readLiveTiles(t, 30).isEmpty());
    bus.clearStatus(PelkSuiteApp::pelkTask); // again: nothing to do
}

// The rows fix the rules: mini is tried before studio, and a target is taken when it holds the
// frame's centre or enough of the frame's area. Enough begins somewhere above 21.5 % and no higher
// than 22 %. An empty result means no drop.
void TelemetryBusTest::dropTarget_data()
{
    QTest::addColumn<QRectF>("dragged");
    QTest::addColumn<std::optional<QRectF>>("mini");
    QTest::addColumn<std::optional<QRectF>>("studio");
    QTest::addColumn<std::optional<QString>>("expected");
    using R = std::optional<QRectF>;
    const std::optional<QString> none;
    const QString mini = QStringLiteral("mini"), studio = QStringLiteral("studio");
    const QRectF target(0, 0, 200, 200);

    QTest::newRow("centre inside both: mini first") << QRectF(50, 50, 100, 100) << R(target) << R(target) << std::optional(mini);
    QTest::newRow("centre inside studio only") << QRectF(450, 50, 100, 100) << R(target) << R(QRectF(400, 0, 300, 300))
                                               << std::optional(studio);
    QTest::newRow("no targets") << QRectF(0, 0, 100, 100) << R() << R() << none;
    // Overlap of 50 × 44 of a 100 × 100 frame whose centre lies outside: 22 % takes it.
    QTest::newRow("overlap 22 %") << QRectF(150, 156, 100, 100) << R() << R(target) << std::optional(studio);
    // 50 × 43 is 2150 of 10000 square points, just too little.
    QTest::newRow("overlap 21.5 %") << QRectF(150, 157, 100, 100) << R() << R(target) << none;
    // Thin targets (10 % overlap): the centre decides. The left and top edges
    // belong to the target, the right and bottom ones do not (unlike
    // QRectF::contains).
    QTest::newRow("centre on the left edge") << QRectF(-50, 50, 100, 100) << R(QRectF(0, 0, 10, 400)) << R()
                                             << std::optional(mini);
    // The centre is (100, 0), where the target begins; in the bottom edge row the target ends on
    // that same line.
    QTest::newRow("centre on the top edge") << QRectF(50, -50, 100, 100) << R(QRectF(0, 0, 400, 10)) << R()
                                            << std::optional(mini);
    QTest::newRow("centre on the right edge") << QRectF(-50, 50, 100, 100) << R(QRectF(-10, 0, 10, 400)) << R() << none;
    QTest::newRow("centre on the bottom edge") << QRectF(50, -50, 100, 100) << R(QRectF(0, -10, 400, 10)) << R() << none;
    // The centre (50, 50) lies on the left edge, which counts for wider targets; one this thin is
    // refused outright.
    QTest::newRow("target 1 point wide") << QRectF(0, 0, 100, 100) << R(QRectF(50, 0, 1, 400)) << R() << none;
    // The frame has a minimum size too: its centre (50, 50.5) is inside both targets and still
    // nothing is taken.
    QTest::newRow("frame 1 point high") << QRectF(0, 50, 100, 1) << R(target) << R(target) << none;
    // From (150, 150) a size of -100 describes the square from 50 to 150, with its centre at (100,
    // 100).
    QTest::newRow("negative size is standardised") << QRectF(150, 150, -100, -100) << R(target) << R()
                                                   << std::optional(mini);
    QTest::newRow("touching edges only") << QRectF(200, 0, 100, 100) << R(target) << R() << none;
    QTest::newRow("not a number") << QRectF(std::nan(""), 0, 100, 100) << R(target) << R() << none;
}

void TelemetryBusTest::dropTarget()
{
    QFETCH(QRectF, dragged);
    QFETCH(std::optional<QRectF>, mini);
    QFETCH(std::optional<QRectF>, studio);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(PelkSuiteTelemetryBus::detectDockDropTarget(dragged, mini, studio), expected);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TelemetryBusTest)
#include "tst_telemetry_bus.moc"
