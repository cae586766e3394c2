/*
 * Exercises FocusStorageService on real files in temporary directories: settings, activity slices
 * by day, and the history of completed sessions. Most history tests write bytes straight into
 * completed-sessions.json, load or append through the service, and then look at both the returned
 * list and the state it reports. The rule behind them is that a history which cannot be read is
 * not lost: it is set aside or left untouched. The last test needs two processes, the outer one
 * starting the inner one with file opens made to fail.
 */
#include "services/FocusStorageService.h"

#include "TestSupport.h"
#include "time/IsoDate.h"

#include <QDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {
// Pass only texts that IsoDate::parse accepts, since the result is dereferenced without a check.
QDateTime at(const char *iso)
{
    return *IsoDate::parse(std::string_view(iso));
}

// WriteOnly truncates, so an existing file is replaced whole. The QFile closes when the function
// returns, which puts the bytes on disk before the service opens the file.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

ActivitySlice slice(const char *app, const QDateTime &start, int seconds)
{
    return ActivitySlice(QUuid::createUuid(), app, "b", "t", "P", FocusCategory::deepWork, false, start, start.addSecs(seconds));
}

// Starts 1500 seconds, or 25 minutes, before the given end. The tests on age count from the end.
CompletedFocusSession session(const QDateTime &end)
{
    return CompletedFocusSession(QUuid::createUuid(), end.addSecs(-1500), end, std::nullopt, "goal", false);
}
} // namespace

class FocusStorageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingsFallBackAndRoundTrip();
    void slicesForTheLastDays();
    void sessionDecoding_data();
    void sessionDecoding();
    void appendKeepsAYearAndKeepsUnreadableFiles();
    void historyStatesAreToldApart_data();
    void historyStatesAreToldApart();
    void historyThatCannotBeReadIsNeverWrittenOver_data();
    void historyThatCannotBeReadIsNeverWrittenOver();
};

void FocusStorageTest::settingsFallBackAndRoundTrip()
{
    QTemporaryDir dir;
    FocusStorageService storage(dir.path());
    const FocusSettings defaults = storage.loadSettings();
    QCOMPARE(defaults.customDurationMinutes, FocusSettings::defaults().customDurationMinutes);
    // Loading without a file gives the defaults and must not create one.
    QVERIFY(!QFile::exists(dir.filePath("settings.json")));
    FocusSettings changed = defaults;
    changed.currencySymbol = QStringLiteral("₺");
    storage.saveSettings(changed);
    QCOMPARE(storage.loadSettings().currencySymbol, QStringLiteral("₺"));
}

void FocusStorageTest::slicesForTheLastDays()
{
    QTemporaryDir dir;
    FocusStorageService storage(dir.path());
    // Istanbul is three hours ahead of UTC, which makes the local day differ from the UTC day late
    // in the evening.
    const Calendar cal(PelkTest::zone("Europe/Istanbul"));
    const QDateTime ref = at("2026-12-14T10:00:00Z");
    storage.saveSlices({slice("today", ref, 60)}, "2026-12-14");
    storage.saveSlices({slice("two days ago", ref.addDays(-2), 60)}, "2026-12-12");
    // Valid JSON that is not a slice, placed between two good days to show that one bad file does
    // not stop the reading of older ones.
    QVERIFY(writeBytes(dir.filePath("activity-2026-12-13.json"), "[{\"broken\":true}]"));
    QVERIFY(storage.loadSlicesForLast(0, ref, cal).isEmpty());
    QVERIFY(storage.loadSlicesForLast(-3, ref, cal).isEmpty());
    // The count includes the reference day itself: 1 is just 2026-12-14, and 7 reaches back to
    // 2026-12-08.
    const auto one = storage.loadSlicesForLast(1, ref, cal);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.first().appName, QStringLiteral("today"));
    const auto week = storage.loadSlicesForLast(7, ref, cal);
    QCOMPARE(week.size(), 2);
    QCOMPARE(week.first().appName, QStringLiteral("two days ago")); // oldest first; the broken day is skipped
    // 22:30 UTC on the 13th is 01:30 on the 14th in Istanbul, so the key follows the calendar's
    // zone.
    QCOMPARE(FocusStorageService::dayKey(at("2026-12-13T22:30:00Z"), cal), QStringLiteral("2026-12-14"));
}

void FocusStorageTest::sessionDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("start");
    QTest::addColumn<double>("duration");
    // The missing start is worked out as 10:25:00 minus 1500 seconds, which is 10:00:00.
    QTest::newRow("start from end and duration")
        << QByteArray(R"({"endedAt":"2026-12-14T10:25:00Z","durationSeconds":1500})") << "2026-12-14T10:00:00Z" << 1500.0;
    QTest::newRow("duration from times")
        << QByteArray(R"({"startedAt":"2026-12-14T10:00:00Z","endedAt":"2026-12-14T10:10:00Z"})") << "2026-12-14T10:00:00Z" << 600.0;
    // The difference would be -600 seconds; the duration becomes 0 while the start stays as
    // written.
    QTest::newRow("end before start")
        << QByteArray(R"({"startedAt":"2026-12-14T10:10:00Z","endedAt":"2026-12-14T10:00:00Z"})") << "2026-12-14T10:10:00Z" << 0.0;
    // A stored duration takes precedence over the times, which are 600 seconds apart, and is then
    // raised from -5 to 0.
    QTest::newRow("negative duration")
        << QByteArray(R"({"startedAt":"2026-12-14T10:00:00Z","endedAt":"2026-12-14T10:10:00Z","durationSeconds":-5})")
        << "2026-12-14T10:00:00Z" << 0.0;
    // No date lies 1e300 seconds back, so the start falls back to the end time, while the duration
    // is kept as given.
    QTest::newRow("duration past the calendar's range")
        << QByteArray(R"({"endedAt":"2026-12-14T10:25:00Z","durationSeconds":1e300})") << "2026-12-14T10:25:00Z" << 1e300;
    QTest::newRow("negative duration past the range")
        << QByteArray(R"({"endedAt":"2026-12-14T10:25:00Z","durationSeconds":-1e300})") << "2026-12-14T10:25:00Z" << 0.0;
    // With neither a start nor a duration to go by, the session begins at its end and lasts 0
    // seconds.
    QTest::newRow("null counts as missing")
        << QByteArray(R"({"startedAt":null,"endedAt":"2026-12-14T10:25:00Z","durationSeconds":null})") << "2026-12-14T10:25:00Z" << 0.0;
}

void FocusStorageTest::sessionDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, start);
    QFETCH(double, duration);
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("completed-sessions.json"), "[" + json + "]"));
    FocusStorageService storage(dir.path());
    const auto sessions = storage.loadCompletedSessions();
    QCOMPARE(sessions.size(), 1);
    QCOMPARE(IsoDate::format(sessions.first().startedAt), start);
    QCOMPARE(sessions.first().durationSeconds, duration);
    // A missing id is fresh on every read.
    QVERIFY(storage.loadCompletedSessions().first().id != sessions.first().id);
}

void FocusStorageTest::appendKeepsAYearAndKeepsUnreadableFiles()
{
    QTemporaryDir dir;
    const QDateTime now = at("2026-12-14T12:00:00Z");
    // The clock is passed in and fixed, so the ages below do not depend on the day the test is
    // run.
    FocusStorageService storage(dir.path(), [&] { return now; }, [] { return Calendar(); });
    storage.saveCompletedSessions({session(now.addDays(-400)), session(now.addDays(-10))});
    auto list = storage.appendCompletedSession(session(now));
    QCOMPARE(list.size(), 2); // the 400-day-old one is gone
    // Pruning covers the new session as well as the stored ones. At 367 days it is dropped, while
    // one of 366 days, tried below, is kept.
    list = storage.appendCompletedSession(session(now.addDays(-367)));
    QCOMPARE(list.size(), 2); // a new session older than a year is dropped too
    // What append returned must also be what the file holds.
    QCOMPARE(storage.loadCompletedSessions(), list);
    // Exactly at the cut-off stays.
    QCOMPARE(storage.appendCompletedSession(session(now.addDays(-366))).size(), 3);

    // One bad session makes the file unreadable; appending keeps it aside
    // instead of silently losing every earlier session.
    const QByteArray broken = R"([{"endedAt":"2026-12-01T10:00:00Z","goalText":42}])";
    QVERIFY(writeBytes(dir.filePath("completed-sessions.json"), broken));
    QVERIFY(storage.loadCompletedSessions().isEmpty());
    // The list restarts with the new session alone, because none of the old ones could be decoded.
    QCOMPARE(storage.appendCompletedSession(session(now)).size(), 1);
    // The end of the name varies, hence the wildcard. The bytes must be the original ones, so that
    // the sessions can still be recovered by hand.
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("completed-sessions.json.unreadable-*")});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(PelkTest::readFile(dir.filePath(kept.first())), broken);
    QCOMPARE(storage.lastKeptUnreadableFile(), std::optional<QString>(dir.filePath(kept.first())));
}

void FocusStorageTest::historyStatesAreToldApart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("sessions");
    // A null QByteArray stands for no file at all; the test body writes a file for the other rows,
    // including the one whose list is empty.
    QTest::newRow("missing") << QByteArray() << int(FocusHistoryState::missing) << 0;
    QTest::newRow("read") << QByteArray(R"([{"endedAt":"2026-12-01T10:00:00Z"}])") << int(FocusHistoryState::readable) << 1;
    QTest::newRow("empty list") << QByteArray("[]") << int(FocusHistoryState::readable) << 0;
    // Text that breaks off is not JSON, whereas the next row parses and fails on the type of
    // goalText. The two get different states.
    QTest::newRow("cut short") << QByteArray(R"([{"endedAt":"2026-12)") << int(FocusHistoryState::notJson) << 0;
    QTest::newRow("not understood") << QByteArray(R"([{"endedAt":"2026-12-01T10:00:00Z","goalText":42}])")
                                    << int(FocusHistoryState::notUnderstood) << 0;
}

void FocusStorageTest::historyStatesAreToldApart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, state);
    QFETCH(int, sessions);
    QTemporaryDir dir;
    if (!bytes.isNull())
        QVERIFY(writeBytes(dir.filePath("completed-sessions.json"), bytes));
    FocusStorageService storage(dir.path());
    // The load has to come first, since the state read below describes the latest attempt.
    QCOMPARE(storage.loadCompletedSessions().size(), sessions);
    QCOMPARE(int(storage.lastHistoryState()), state);
    QCOMPARE(storage.lastHistoryUnreadable(),
             state != int(FocusHistoryState::missing) && state != int(FocusHistoryState::readable));
}

// Opens of the history fail (the errors a whole process's limits or a
// network home give, injected by the preload the app's tests use) while a
// flag file exists. A session finished meanwhile is held, never written over
// the history, and written beside it once the file can be read again. The
// test runs itself again under the preload.
void FocusStorageTest::historyThatCannotBeReadIsNeverWrittenOver_data()
{
    QTest::addColumn<int>("error");
    QTest::newRow("too many open files") << int(EMFILE);
    QTest::newRow("input/output error") << int(EIO);
    QTest::newRow("stale network handle") << int(ESTALE);
}

void FocusStorageTest::historyThatCannotBeReadIsNeverWrittenOver()
{
    QFETCH(int, error);
    // Set in the inner process only, where it gives the path of the file whose presence makes
    // opens fail.
    const QString flag = qEnvironmentVariable("PELK_FAIL_OPEN_WHILE");
    if (flag.isEmpty()) {
        QTemporaryDir home;
        // The data tag limits the inner run to the current row, so each error is tried by itself.
        const PelkTest::ProcessResult run = PelkTest::rerunWithFailingOpens(
            QStringLiteral("historyThatCannotBeReadIsNeverWrittenOver:") + QString::fromLatin1(QTest::currentDataTag()),
            QStringLiteral("/completed-sessions.json"), error, home.filePath(QStringLiteral("opens-fail")));
        QVERIFY2(run.exitCode == 0, run.out.constData());
        return;
    }

    QTemporaryDir dir;
    const QDateTime now = at("2026-12-14T12:00:00Z");
    FocusStorageService storage(dir.path(), [&] { return now; }, [] { return Calendar(); });
    QVERIFY(storage.saveCompletedSessions({session(now.addDays(-3)), session(now.addDays(-2))}));
    const QString history = dir.filePath(QStringLiteral("completed-sessions.json"));
    // Taken before the failures begin, for a byte-by-byte comparison afterwards.
    const QByteArray before = PelkTest::readFile(history);

    // From here until the flag is removed, opening the history fails with the row's error. The two
    // sessions had to be saved before this point.
    PelkTest::writeFile(flag, "");
    QVERIFY(storage.loadCompletedSessions().isEmpty());
    QCOMPARE(storage.lastHistoryState(), FocusHistoryState::cannotOpen);
    QCOMPARE(storage.lastHistoryError(), error);
    const CompletedFocusSession finished = session(now);
    // Held and shown, not written over what could not be read.
    QCOMPARE(storage.appendCompletedSession(finished), QList<CompletedFocusSession>{finished});
    QCOMPARE(storage.pendingSessionCount(), 1);
    QVERIFY(!storage.writePendingSessions());
    // Even an explicit save of an empty list is refused, as it would wipe a history that nobody
    // has been able to read.
    QVERIFY(!storage.saveCompletedSessions({}));
    QCOMPARE(storage.pendingSessionCount(), 1);
    // Must come before the comparison, since reading the history here would fail like any other
    // open of it.
    QVERIFY(QFile::remove(flag));
    QCOMPARE(PelkTest::readFile(history), before);
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral("completed-sessions.json.*")}).isEmpty());

    // Readable again: the held session goes in beside the other two.
    QVERIFY(storage.writePendingSessions());
    QCOMPARE(storage.pendingSessionCount(), 0);
    const QList<CompletedFocusSession> stored = storage.loadCompletedSessions();
    QCOMPARE(stored.size(), 3);
    // The held session ended last and comes last, after those that ended three and two days
    // earlier.
    QCOMPARE(stored.last(), finished);
    QCOMPARE(storage.lastHistoryState(), FocusHistoryState::readable);
}

QTEST_GUILESS_MAIN(FocusStorageTest)
#include "tst_focus_storage.moc"
