// The version badge and the version-and-logs view: what the view loads, the
// level filter, copy, clear and refresh against a real log file, the release
// history with its fallback and languages, the badge texts, the sheet window
// and its closing paths, and both views on screen.
#include "KitViewBuilders.h"
#include "PelkViewHarness.h"
#include "TestSupport.h"
#include "design/PelkGlassTokens.h"
#include "foundation/PelkAppLogger.h"
#include "foundation/PelkBundle.h"
#include "views/PelkVersionBadgePresenter.h"
#include "views/PelkVersionLogsViewState.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Drives the log and release view state, the badge presenter and their QML views against real
// files in a temporary folder. Before each test and each data row, init() wipes the log folder,
// makes a new logger and writes 300 entries; prepare() then ties a view state to that logger and
// to a fixture bundle. Log reads and copies finish after the call that starts them, so their
// results are awaited with the QTRY macros, while release rows are compared right after reload().
// The window tests pass the log folder to QML as a property, set the fixture as the main bundle,
// and act on the view in a callback run per language.
constexpr auto kApp = "PelkTask";

PelkAppLogger::VersionProvider fixedVersion()
{
    return [] { return PelkAppVersion(QStringLiteral("1.2.1"), QStringLiteral("1042")); };
}

// 300 entries cycling through the four levels; entry n says "message n".
QList<PelkLogEntry> threeHundred()
{
    QList<PelkLogEntry> entries;
    // Info stands twice in the cycle, so the 300 entries hold 75 debug, 150 info and 75 warn, and
    // no error. The filter test counts on these numbers.
    const PelkLogLevel levels[] = {PelkLogLevel::debug, PelkLogLevel::info, PelkLogLevel::warn, PelkLogLevel::info};
    for (int n = 0; n < 300; ++n)
        entries.append(PelkTest::logEntry(n, levels[n % 4], QStringLiteral("sync"), QStringLiteral("message %1").arg(n)));
    return entries;
}

// Version 0.9.0 differs from the versions expected of the fixture's own records, so a row reading
// "v0.9.0" can only have come from the fallback.
PelkReleaseLogRecord fallbackRecord()
{
    PelkReleaseLogRecord record;
    record.app = QString::fromLatin1(kApp);
    record.toVersion = QStringLiteral("0.9.0");
    record.toBuild = 90;
    record.timestamp = QStringLiteral("2026-01-01T00:00:00Z");
    record.summary = QStringLiteral("Fallback");
    return record;
}
} // namespace

class VersionLogsTest : public QObject {
    Q_OBJECT
private:
    PelkTest::TempHome m_home;
    QTemporaryDir m_dir;
    // The host's logger, as the app's process logger does, outlives every
    // read a view state handed to its log thread, the reads of a test that
    // has ended included: each test's is kept to the end of the process.
    PelkAppLogger *m_logger = nullptr;

    // A subfolder, so that init() can delete the logs without removing the temporary folder that
    // also holds the generated resources.
    QString logDir() const { return m_dir.filePath(QStringLiteral("logs")); }
    QString resources(const QString &name) const { return m_dir.filePath(QStringLiteral("res-") + name); }
    PelkBundle bundleWith(const QByteArray &releaseLog) const
    {
        // The folder is named after a hash of the content, so different release logs do not
        // overwrite each other, and the same content lands in the same folder again within a run.
        const QString root = resources(QString::number(qHash(releaseLog)));
        QDir().mkpath(root);
        PelkTest::writeFile(root + QStringLiteral("/release-log.jsonl"), releaseLog);
        return PelkBundle(PelkBundle::forVersion(QStringLiteral("1.2.1"), QStringLiteral("1042")).infoDictionary(), root);
    }
    // Same version data as bundleWith(), but the resources come from the test fixtures. The
    // release versions, dates and translations expected below are those of this folder.
    PelkBundle fixtureBundle() const
    {
        return PelkBundle(PelkBundle::forVersion(QStringLiteral("1.2.1"), QStringLiteral("1042")).infoDictionary(),
                          PelkTest::testFixture(QStringLiteral("views")));
    }
    // The clipboard callback keeps the bare pointer, so the list must outlive the state. The tests
    // declare the list first for that reason: locals are destroyed in reverse order. Without a
    // list the state's own clipboard handling stays in place.
    void prepare(PelkVersionLogsViewState &state, QStringList *clipboard = nullptr)
    {
        state.setAppName(QString::fromLatin1(kApp));
        state.setLogger(m_logger);
        state.setBundle(fixtureBundle());
        if (clipboard)
            state.setClipboard([clipboard](const QString &text) { clipboard->append(text); });
    }
    static QStringList messages(const PelkVersionLogsViewState &state)
    {
        QStringList out;
        // entries() is not const, hence the cast. The rows are read anew at each call, which lets
        // QTRY_COMPARE(messages(state), ...) see rows that arrive while it waits.
        for (const PelkLogEntry &e : const_cast<PelkVersionLogsViewState &>(state).entries()->entries())
            out << e.message;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // QTest calls init() before every test function and every data row. The folder is removed
        // first so that entries from the test before, or the pipe one test puts in place of the
        // log, cannot reach this one.
        QDir(logDir()).removeRecursively();
        m_logger = new PelkAppLogger(QString::fromLatin1(kApp), logDir(), 2 * 1024 * 1024, 5, fixedVersion());
        QVERIFY(PelkTest::writeLog(*m_logger, threeHundred()));
    }

    void showsNewestAndCopiesOldestFirst()
    {
        QStringList clipboard;
        PelkVersionLogsViewState state;
        prepare(state, &clipboard);
        // Attached before the first reload so that it watches the rows arrive. In QtTest mode a
        // wrong model signal or index becomes a failure of this test.
        QAbstractItemModelTester tester(state.entries(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        state.reload();
        // Read off the window's thread: the rows come a moment later.
        QTRY_COMPARE(messages(state).size(), 120);
        // The view takes the newest 120 of the 300 entries, newest at the top: 299 down to 180.
        const QStringList shown = messages(state);
        QCOMPARE(shown.first(), QStringLiteral("message 299"));
        QCOMPARE(shown.last(), QStringLiteral("message 180"));

        QSignalSpy copied(&state, &PelkVersionLogsViewState::copiedToastChanged);
        QCOMPARE(state.copyLabel(), QStringLiteral("Copy"));
        state.copy();
        QTRY_COMPARE(clipboard.size(), 1);
        const QStringList lines = clipboard.first().split(u'\n');
        // A copy reaches further back than the view: 250 entries, 50 to 299, with the oldest on
        // top. The exact count also shows that the text has no trailing newline, which would make
        // split() return a 251st, empty piece.
        QCOMPARE(lines.size(), 250);
        QVERIFY2(lines.first().endsWith(QStringLiteral("[sync] message 50")), qPrintable(lines.first()));
        QVERIFY2(lines.last().endsWith(QStringLiteral("[sync] message 299")), qPrintable(lines.last()));
        QCOMPARE(state.copyLabel(), QStringLiteral("Copied"));
        // It sticks through further copies and filter changes; a new state starts afresh.
        state.copy();
        // The level changes while the second copy may still be under way; that copy must arrive
        // all the same.
        state.selectLevel(2);
        QTRY_COMPARE(clipboard.size(), 2);
        QTRY_COMPARE(messages(state).size(), 75);
        QCOMPARE(state.copyLabel(), QStringLiteral("Copied"));
        // The spy has watched since before the first copy, so one signal means that the second
        // copy and the filter change did not announce the label again.
        QCOMPARE(copied.size(), 1);
        PelkVersionLogsViewState reopened;
        reopened.setLanguage(QStringLiteral("tr"));
        QCOMPARE(reopened.copyLabel(), QStringLiteral("Kopyala"));
    }

    void levelFilter()
    {
        QStringList clipboard;
        PelkVersionLogsViewState state;
        prepare(state, &clipboard);
        state.reload();
        QTRY_COMPARE(messages(state).size(), 120);
        QSignalSpy level(&state, &PelkVersionLogsViewState::selectedLevelChanged);
        QSignalSpy hasEntries(&state, &PelkVersionLogsViewState::entriesChanged);
        // The argument is a position in the level titles, not a level value: 0 is debug, shown as
        // "All", and 3 is error.
        state.selectLevel(3); // ERROR: the log has none
        QCOMPARE(state.selectedMinLevel(), PelkLogLevel::error);
        QTRY_VERIFY(!state.hasEntries());
        QCOMPARE(state.texts().value(QStringLiteral("logsEmpty")).toString(),
                 QStringLiteral("No runtime log entries match the filter yet."));
        state.copy();
        // Copying follows the filter: the log has 300 entries, yet with none at error level the
        // copied text is empty. The clipboard is still called, so a copy without matches replaces
        // what was there.
        QTRY_COMPARE(clipboard.size(), 1);
        QCOMPARE(clipboard.last(), QString());
        state.selectLevel(2); // WARN+: every fourth entry
        // Warn entries sit where n % 4 is 2, which makes 300 / 4 = 75 of them. That is under the
        // view's 120, so all are shown, and the newest is 298, since 299 % 4 is 3.
        QTRY_COMPARE(messages(state).size(), 75);
        QCOMPARE(messages(state).first(), QStringLiteral("message 298"));
        state.selectLevel(0); // back to All
        QTRY_COMPARE(messages(state).size(), 120);
        // One signal for each of the three selections 3, 2 and 0. The entries signal is only held
        // to a lower bound, as the number of times the rows are announced is not part of what is
        // tested.
        QCOMPARE(level.size(), 3);
        QVERIFY(hasEntries.size() >= 3);
        // A position past the four titles must leave the level at debug, which the selection of 0
        // had set just before.
        state.selectLevel(7); // no such position
        QCOMPARE(state.selectedMinLevel(), PelkLogLevel::debug);
        QCOMPARE(state.levelTitles(), (QStringList{"All", "INFO+", "WARN+", "ERROR"}));
        QCOMPARE(PelkVersionLogsViewState::levelTitles(PelkLanguage::tr).first(), QStringLiteral("Tümü"));
    }

    // The log lives in the home, which may hang (a network home gone
    // stale): here it is a pipe no program writes yet, so reading it cannot
    // finish. Showing the panel must not wait for it.
    void readingTheLogNeverHoldsTheWindow()
    {
        // init() has already written a regular file at this path, and mkfifo() fails when the path
        // exists, so the folder is emptied and made again first.
        QDir(logDir()).removeRecursively();
        QVERIFY(QDir().mkpath(logDir()));
        const QByteArray pipe = QFile::encodeName(m_logger->currentLogFilePath());
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        PelkVersionLogsViewState state;
        prepare(state);
        // Both flags are shared between the test's thread and the writer thread, hence atomic.
        std::atomic<bool> returned = false;
        std::atomic<bool> heldTheWindow = false;
        // Lets the read go on after the window's call returned, or after a
        // while if it never does (the old way: the call itself hung).
        std::thread writer([&] {
            // Waits up to five seconds for reload() to return. Only a reload() that is still
            // blocked by then sets the flag, so a slow machine has plenty of time before the test
            // blames the window.
            heldTheWindow = !QTest::qWaitFor([&] { return returned.load(); }, 5000);
            // Opening a pipe for writing blocks until a reader has it open. Closing it with
            // nothing written gives that reader an end of file, so the stuck read ends with no
            // entries.
            const int fd = ::open(pipe.constData(), O_WRONLY | O_CLOEXEC);
            ::close(fd);
        });
        state.reload();
        returned = true;
        // The thread must be joined before heldTheWindow is read, and before the locals it
        // captured by reference go out of scope; destroying a std::thread that is still joinable
        // ends the process.
        writer.join();
        QVERIFY2(!heldTheWindow, "the window waited for the log");
        QTRY_VERIFY(!state.hasEntries());
    }

    void clearThenRefresh()
    {
        PelkVersionLogsViewState state;
        prepare(state);
        state.reload();
        QTRY_VERIFY(state.hasEntries());
        state.clear();
        QTRY_VERIFY(!state.hasEntries());
        // Clearing removes the file itself, not just the rows on show.
        QVERIFY(!QFile::exists(m_logger->currentLogFilePath()));
        m_logger->info(QStringLiteral("after the clear"), QStringLiteral("test"));
        // The state does not follow the logger: a new entry stays out of view until refresh()
        // reads the log again.
        QVERIFY(!state.hasEntries());
        state.refresh();
        QTRY_COMPARE(messages(state), QStringList{QStringLiteral("after the clear")});
    }

    void releaseHistory_data()
    {
        QTest::addColumn<QByteArray>("releaseLog");
        QTest::addColumn<bool>("withFallback");
        QTest::addColumn<QStringList>("versions");
        // A valid record of another application. It must not be listed under PelkTask, so a file
        // holding nothing else counts as having no history.
        const QByteArray otherApps = "{\"app\":\"PelkFocus\",\"toVersion\":\"3.0.0\",\"toBuild\":7}\n";
        // An empty release log here stands for "keep the fixture bundle", as releaseHistory() only
        // swaps the bundle for a non-empty one. The fallback is set too and must not show, since
        // the application has records of its own.
        QTest::newRow("own records, newest first") << QByteArray() << true << QStringList{"v1.2.1", "v1.2.0", "v1.1.0"};
        QTest::newRow("other applications only") << otherApps << true << QStringList{"v0.9.0"};
        QTest::newRow("other applications, no fallback") << otherApps << false << QStringList{};
        // A line that is not JSON must neither fail the load nor add a row; the outcome is the
        // same as for a file without own records.
        QTest::newRow("unreadable file") << QByteArray("not json\n") << true << QStringList{"v0.9.0"};
    }
    void releaseHistory()
    {
        QFETCH(QByteArray, releaseLog);
        QFETCH(bool, withFallback);
        QFETCH(QStringList, versions);
        PelkVersionLogsViewState state;
        prepare(state);
        if (!releaseLog.isEmpty())
            state.setBundle(bundleWith(releaseLog));
        // Set before reload(), which is where the state decides between the bundle's records and
        // the fallback.
        if (withFallback)
            state.setFallbackReleases({fallbackRecord()});
        QAbstractItemModelTester tester(state.releases(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        state.reload();
        QStringList shown;
        // No waiting here: unlike the log rows, the release rows are in the model when reload()
        // returns.
        for (int i = 0; i < state.releases()->rowCount(); ++i)
            shown << state.releases()->index(i).data(PelkReleaseRowModel::VersionRole).toString();
        QCOMPARE(shown, versions);
        QCOMPARE(state.hasReleases(), !versions.isEmpty());
    }

    void releaseRows()
    {
        PelkVersionLogsViewState state;
        prepare(state);
        state.reload();
        const QModelIndex newest = state.releases()->index(0);
        QCOMPARE(newest.data(PelkReleaseRowModel::BuildLineRole).toString(), QStringLiteral("Build 1042 · patch/Fixed"));
        QCOMPARE(newest.data(PelkReleaseRowModel::DateRole).toString(), QStringLiteral("2026-11-30"));
        QCOMPARE(newest.data(PelkReleaseRowModel::DetailsRole).toStringList(), QStringList());
        const QModelIndex older = state.releases()->index(1);
        QCOMPARE(older.data(PelkReleaseRowModel::DetailsRole).toStringList().first(),
                 QStringLiteral("• Open tasks are placed into free time blocks of the day."));
        // The language changes without another reload(), so the rows already loaded must give
        // their summary and build line in Turkish when asked again.
        state.setLanguage(QStringLiteral("tr"));
        QCOMPARE(state.releases()->index(1).data(PelkReleaseRowModel::SummaryRole).toString(),
                 QStringLiteral("Otomatik zaman kutulama ve matris görünümü"));
        QCOMPARE(state.releases()->index(0).data(PelkReleaseRowModel::BuildLineRole).toString(),
                 QStringLiteral("Build 1042 · yama/Düzeltilenler"));

        // Portugal falls back to Brazil's text; no text at all leaves no summary line.
        PelkReleaseLogRecord brazil = fallbackRecord();
        brazil.summary = QString();
        // Only a Brazilian text is given and the plain summary is empty, so a Portuguese
        // (Portugal) reader can get a summary only through the fallback between the two variants.
        brazil.summaryI18n = {{QStringLiteral("pt-BR"), QStringLiteral("Versão brasileira")}};
        PelkReleaseLogRecord silent = fallbackRecord();
        silent.summary = QString();
        PelkReleaseRowModel model;
        model.setRecords({brazil, silent}, PelkLanguage::ptPT);
        QCOMPARE(model.index(0).data(PelkReleaseRowModel::SummaryRole).toString(), QStringLiteral("Versão brasileira"));
        QCOMPARE(model.index(1).data(PelkReleaseRowModel::SummaryRole).toString(), QString());
    }

    void entryRows_data()
    {
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QString>("time");
        // The time is the eight characters after the "T": "14:03:27.120Z" gives "14:03:27",
        // without fraction or zone. Without a "T" the first eight characters of the stamp are
        // taken, or all of them when there are fewer, as with "14:03". A "T" with nothing after it
        // gives an empty time.
        QTest::newRow("ISO stamp") << "2026-12-14T14:03:27.120Z" << "14:03:27";
        QTest::newRow("no T") << "14:03:27 local" << "14:03:27";
        QTest::newRow("short, no T") << "14:03" << "14:03";
        QTest::newRow("T at the end") << "2026-12-14T" << "";
    }
    void entryRows()
    {
        QFETCH(QString, timestamp);
        QFETCH(QString, time);
        QCOMPARE(PelkLogEntryModel::timeText(timestamp), time);
        PelkLogEntryModel model;
        // The message carries markup on purpose: the model must hand it on unchanged, neither
        // stripped nor escaped. The category, in contrast, comes back in brackets, "net" as
        // "[net]".
        model.setEntries({PelkLogEntry(QStringLiteral("ID"), timestamp, PelkLogLevel::warn, QStringLiteral("net"),
                                       QStringLiteral("<b>plain</b>"), QStringLiteral("1"), QStringLiteral("2"))});
        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(PelkLogEntryModel::TimeRole).toString(), time);
        QCOMPARE(row.data(PelkLogEntryModel::LevelRole).toString(), QStringLiteral("WARN"));
        QCOMPARE(row.data(PelkLogEntryModel::LevelColorRole).value<QColor>(), PelkGlassTokens::warning());
        QCOMPARE(row.data(PelkLogEntryModel::CategoryRole).toString(), QStringLiteral("[net]"));
        QCOMPARE(row.data(PelkLogEntryModel::MessageRole).toString(), QStringLiteral("<b>plain</b>"));
    }

    void summaryTexts()
    {
        PelkVersionLogsViewState state;
        prepare(state);
        state.setShortVersion(QStringLiteral("1.2.1"));
        state.setBuildNumber(QStringLiteral("1042"));
        QCOMPARE(state.versionValue(), QStringLiteral("v1.2.1"));
        QCOMPARE(state.buildValue(), QStringLiteral("#1042"));
        QCOMPARE(state.badgeText(), QStringLiteral("v1.2.1 (1042)"));
        QCOMPARE(state.logFileName(), QFileInfo(m_logger->currentLogFilePath()).fileName());
        QCOMPARE(state.headerTitle(), QStringLiteral("PelkTask · Version & Logs"));
        // The brand is a lower-case key for an application the suite knows. A name it does not
        // know gives an empty one, while the header title still shows that name as it is.
        QCOMPARE(state.brandApp(), QStringLiteral("pelktask"));
        state.setAppName(QStringLiteral("Unknown Tool"));
        QCOMPARE(state.brandApp(), QString()); // the running application's own emblem
        state.setLanguage(QStringLiteral("tr"));
        QCOMPARE(state.headerTitle(), QStringLiteral("Unknown Tool · Sürüm & Loglar"));
        QCOMPARE(state.texts().value(QStringLiteral("versionTitle")).toString(), QStringLiteral("Sürüm:"));
        QCOMPARE(state.texts().value(QStringLiteral("buildTitle")).toString(), QStringLiteral("Build:"));
    }

    void withoutALoggerReadsTheSharedOne()
    {
        PelkVersionLogsViewState state;
        state.setAppName(QStringLiteral("PelkShared"));
        // Compares addresses, not contents: the state must hand out the very logger that shared()
        // returns. This has to come before setLogDirectory(), after which logger() writes to the
        // given folder.
        QCOMPARE(&state.logger(), &PelkAppLogger::shared(QStringLiteral("PelkShared")));
        state.setLogDirectory(logDir());
        QCOMPARE(QFileInfo(state.logger().currentLogFilePath()).path(), logDir());
    }

    void closingOnlyAsASheet()
    {
        PelkVersionLogsViewState state;
        QSignalSpy close(&state, &PelkVersionLogsViewState::closeRequested);
        // Not closable is the starting state, so close() does nothing here. The same call after
        // setClosable(true) emits the signal once.
        state.close();
        QCOMPARE(close.size(), 0);
        state.setClosable(true);
        state.close();
        QCOMPARE(close.size(), 1);
    }

    void badgeTexts()
    {
        PelkVersionBadgePresenter badge;
        badge.setShortVersion(QStringLiteral("1.2.1"));
        badge.setBuildNumber(QStringLiteral("1042"));
        QCOMPARE(badge.badgeText(), QStringLiteral("v1.2.1"));
        badge.setShowBuild(true);
        QCOMPARE(badge.badgeText(), QStringLiteral("v1.2.1 (1042)"));
        QCOMPARE(badge.tooltip(), QStringLiteral("Version v1.2.1 (1042) — Click to view Release History & Logs"));
        badge.setLanguage(QStringLiteral("tr"));
        QCOMPARE(badge.tooltip(), QStringLiteral("Sürüm v1.2.1 (1042) — Sürüm Geçmişi ve Logları görmek için tıklayın"));
        QSignalSpy presented(&badge, &PelkVersionBadgePresenter::isPresentedChanged);
        badge.present();
        badge.present();
        badge.dismiss();
        // Two changes from three calls: the second present() finds the sheet already presented and
        // stays silent, then dismiss() reports the other change.
        QCOMPARE(presented.size(), 2);
    }

    // The sheet on the screens people have: its designed size where there
    // is room, else what the screen leaves with a margin, never below the
    // floor the view works at.
    void sheetFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("1920 x 1040") << QSize(1920, 1040) << QSize(860, 680) << QSize(600, 440);
        // The margins are 40 in width and 60 in height, so 900 x 740 leaves exactly the designed
        // 860 x 680. On the laptop, 614 - 60 = 554 limits the height while the width keeps its
        // 860.
        QTest::newRow("just room for the design") << QSize(900, 740) << QSize(860, 680) << QSize(600, 440);
        QTest::newRow("a laptop at 125 %") << QSize(1093, 614) << QSize(860, 554) << QSize(600, 440);
        // The minimum shrinks with the sheet so that it never exceeds the size: 480 - 60 = 420 is
        // below the usual 440, so 420 becomes both height and minimum height.
        QTest::newRow("narrow and low") << QSize(800, 480) << QSize(760, 420) << QSize(600, 420);
        QTest::newRow("below the design's minimum") << QSize(620, 400) << QSize(580, 340) << QSize(580, 340);
        // The margins would leave 260 x 140. The floor of 320 x 240 wins, even though the sheet is
        // then larger than the room.
        QTest::newRow("below the floor") << QSize(300, 200) << QSize(320, 240) << QSize(320, 240);
    }
    void sheetFitsTheScreen()
    {
        QFETCH(QSize, room);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        PelkVersionLogsViewState state;
        QSignalSpy changed(&state, &PelkVersionLogsViewState::screenRoomChanged);
        state.setScreenRoom(room);
        state.setScreenRoom(room);
        // Setting the same room twice must signal only once.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(state.sheetSize(), size);
        QCOMPARE(state.sheetMinimumSize(), minimum);
    }

    void sheetWindow()
    {
        // The request has no property for a bundle, so the fixture is made the main bundle before
        // the view is built.
        PelkBundle::setMain(fixtureBundle());
        int checked = 0;
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping,
        // and would split the request into several macro arguments at its commas.
        PELK_VERIFY_VIEW((PelkTest::ViewRequest{
            QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkVersionBadgeButton.qml")),
            QStringLiteral("version-badge"),
            {{QStringLiteral("shortVersion"), QStringLiteral("1.2.1")},
             {QStringLiteral("buildNumber"), QStringLiteral("1042")},
             {QStringLiteral("logDirectory"), logDir()}},
            QSize(),
            {"en", "tr"},
            [&](QQuickItem *root, QQuickWindow *window) {
                QObject *presenter = root->property("presenter").value<QObject *>();
                QMetaObject::invokeMethod(presenter, "present");
                QTRY_VERIFY(!root->findChildren<QWindow *>().isEmpty());
                QWindow *sheet = root->findChildren<QWindow *>().first();
                QCOMPARE(sheet->modality(), Qt::WindowModal);
                // A window-modal window blocks its transient parent, so without the right parent
                // the sheet would not block the window it was opened from.
                QCOMPARE(sheet->transientParent(), window);
                // Its designed minimum on a screen with room for it; never more
                // than the screen leaves.
                QCOMPARE(sheet->minimumSize(), QSize(600, 440));
                QCOMPARE(sheet->size(), PelkVersionLogsViewState::sheetSize(sheet->screen()->availableVirtualSize()));
                QVERIFY(sheet->width() >= 600 && sheet->height() >= 440);
                const QRect room = sheet->screen()->availableGeometry();
                QVERIFY(sheet->width() <= room.width() && sheet->height() <= room.height());
                // The window manager's close ends the presentation and the window.
                sheet->close();
                // Closing from outside has to reach the presenter too. If isPresented stayed true,
                // the next present() would change nothing and the sheet could not be opened again.
                QTRY_VERIFY(!presenter->property("isPresented").toBool());
                QTRY_VERIFY(root->findChildren<QWindow *>().isEmpty());
                // A failed check returns from the callback early, so the count reaches 2 only if
                // both languages got through to this line.
                ++checked;
            }}));
        QCOMPARE(checked, 2);
    }

    void sheetAndEmbeddedOnScreen()
    {
        QList<PelkLogEntry> everyLevel = {
            PelkTest::logEntry(1, PelkLogLevel::info, QStringLiteral("lifecycle"), QStringLiteral("PelkTask v1.2.1 (1042) started")),
            PelkTest::logEntry(4, PelkLogLevel::debug, QStringLiteral("store"), QStringLiteral("Workspace read in 3 ms (30 tasks, 4 projects)")),
            PelkTest::logEntry(9, PelkLogLevel::warn, QStringLiteral("bridge"),
                               QStringLiteral("PelkFocus did not answer within 2 s; running the built-in timer instead")),
            PelkTest::logEntry(15, PelkLogLevel::error, QStringLiteral("telemetry"),
                               QStringLiteral("Could not write the live status: the disk is full")),
            PelkTest::logEntry(22, PelkLogLevel::info, QStringLiteral("capture"), QStringLiteral("Captured \"Call the bank tomorrow 10:00 #finance\"")),
        };
        QVERIFY(PelkTest::writeLog(*m_logger, everyLevel));
        PelkBundle::setMain(fixtureBundle());
        const QVariantMap properties{{QStringLiteral("shortVersion"), QStringLiteral("1.2.1")},
                                     {QStringLiteral("buildNumber"), QStringLiteral("1042")},
                                     {QStringLiteral("logDirectory"), logDir()}};
        int closed = 0;
        PELK_VERIFY_VIEW((PelkTest::ViewRequest{QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkVersionSheet.qml")),
                                                QStringLiteral("version-sheet"), properties, QSize(860, 760), {"en", "tr"},
                                                [&](QQuickItem *, QQuickWindow *window) {
                                                    // closed() is not a member of QQuickWindow in C++,
                                                    // so it is connected by name at run time. Hiding the
                                                    // window on it plays the part of a host that closes
                                                    // the sheet.
                                                    QObject::connect(window, SIGNAL(closed()), window, SLOT(hide()));
                                                    QSignalSpy spy(window, SIGNAL(closed()));
                                                    QTest::keyClick(window, Qt::Key_Escape);
                                                    closed += spy.size();
                                                    // Undoes the hide() that Escape set off, so that the
                                                    // callback leaves the window shown.
                                                    window->show();
                                                }}));
        QCOMPARE(closed, 2); // Escape closes the sheet in both languages

        QVariantMap embedded = properties;
        int embeddedClosed = 0;
        PELK_VERIFY_VIEW((PelkTest::ViewRequest{QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkVersionAndLogsView.qml")),
                                                QStringLiteral("version-embedded"), embedded, QSize(760, 720), {"en", "tr"},
                                                [&](QQuickItem *root, QQuickWindow *window) {
                                                    // The embedded view is part of another window, so
                                                    // Escape must not ask for anything to be closed. The
                                                    // spy sits on the root item, as here the view itself
                                                    // would send the request.
                                                    QSignalSpy spy(root, SIGNAL(closeRequested()));
                                                    QTest::keyClick(window, Qt::Key_Escape);
                                                    embeddedClosed += spy.size();
                                                }}));
        QCOMPARE(embeddedClosed, 0);
    }
};

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it; without that include the program does not link.
QTEST_MAIN(VersionLogsTest)
#include "tst_version_logs.moc"
