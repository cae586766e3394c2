// What a write turn comes to, as the window is handed it: turns in a row go
// in, and what the last one says (the log, the notice, the retry, the copy
// kept first) comes out, with no file, timer or window in between.

#include "viewmodels/StudioWriteOutcome.h"

#include "StudioNoticeText.h"

#include <QtTest/QtTest>

#include <cerrno>

namespace {

using Turn = StudioWriteTurns::Turn;
using Retry = StudioWriteOutcome::Retry;
using Language = StudioNoticeText::Language;

const QString kPath = QStringLiteral("/home/u/.local/share/QuespoOn/SharedProductivity/workspace.json");

// A turn as the store's thread hands it back: written, or refused by a full
// disk or another writer's lock, at a file of the given state.
Turn written()
{
    Turn turn;
    turn.state = WorkspaceFileState::readable;
    turn.fileThere = true;
    turn.workspacePath = kPath;
    turn.seen.heldTasks = 3;
    return turn;
}

Turn refused(WorkspaceFileState state = WorkspaceFileState::readable)
{
    Turn turn = written();
    turn.state = state;
    turn.store.ok = false;
    turn.store.failure.kind = WorkspaceFailure::Kind::writeFailed;
    turn.store.failure.step = QStringLiteral("write");
    turn.store.failure.error = ENOSPC;
    turn.store.failure.path = kPath;
    return turn;
}

Turn lockBusy()
{
    Turn turn = refused();
    turn.store.lockBusy = true;
    turn.store.failure = WorkspaceFailure{};
    turn.store.failure.kind = WorkspaceFailure::Kind::lockBusy;
    turn.store.failure.path = kPath + QStringLiteral(".lock");
    return turn;
}

template <typename Change>
Turn with(Turn turn, Change change)
{
    change(turn);
    return turn;
}

// What the last turn says, in a form a row can hold.
struct Said {
    bool ok = false;
    int unsaved = -1; // -1: left as it is
    Retry retry = Retry::none;
    int retryMilliseconds = 0;
    bool retryRestarts = false;
    bool keepCopy = false;
    QStringList log;        // "<level>: <start of the line>"
    QString notice;         // English; empty: none
    bool noticeIsError = false;
    QString failureNotice;  // told when no copy could be kept
    QStringList failureLog;
};

const QString kFailedLine = QStringLiteral("error: Could not save the workspace: ");

// Refused: kept unsaved and tried again on the save's retry timer.
Said keptUnsaved()
{
    Said said;
    said.unsaved = 1;
    said.retry = Retry::save;
    said.retryMilliseconds = StudioWriteTurns::saveRetryMilliseconds;
    return said;
}

// The same, logged and told with `notice`.
Said toldFailed(const QString &notice)
{
    Said said = keptUnsaved();
    said.log = {kFailedLine};
    said.notice = notice;
    said.noticeIsError = true;
    return said;
}

QStringList logOf(const StudioWriteOutcome::Telling &telling)
{
    QStringList lines;
    for (const StudioWriteOutcome::LogLine &line : telling.log)
        lines << line.level.rawValue() + QStringLiteral(": ") + line.text;
    return lines;
}

QString saveFailed(const Turn &turn, const QString &aside = {})
{
    return StudioNoticeText::saveFailed(turn.store, aside);
}

} // namespace

Q_DECLARE_METATYPE(QList<Turn>)
Q_DECLARE_METATYPE(Said)

class StudioWriteOutcomeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("TZ", "Europe/Istanbul"); }
    void lastTurnSays_data();
    void lastTurnSays();
    void noticeIsInBothLanguages();
};

void StudioWriteOutcomeTest::lastTurnSays_data()
{
    QTest::addColumn<QList<Turn>>("turns");
    QTest::addColumn<Said>("said");
    // The first turn was sent to write back what is held to a file taken
    // away, with nothing unsaved.
    QTest::addColumn<bool>("writeBack");

    {
        Said said;
        said.ok = true;
        said.unsaved = 0;
        QTest::newRow("written: nothing said") << QList<Turn>{written()} << said << false;
    }
    {
        Said said;
        said.ok = true;
        said.unsaved = 1;
        QTest::newRow("written, changes made meanwhile stay unsaved")
            << QList<Turn>{with(written(), [](Turn &t) { t.seen.changedSinceTurn = true; })} << said << false;
    }
    QTest::newRow("refused: told, kept unsaved, tried again")
        << QList<Turn>{refused()} << toldFailed(saveFailed(refused())) << false;
    {
        Said said = keptUnsaved();
        said.log = {kFailedLine};
        const Turn quiet = with(refused(), [](Turn &t) { t.seen.quietFailure = true; });
        QTest::newRow("refused quietly: logged once, no notice") << QList<Turn>{quiet} << said << false;
        said.log = {};
        QTest::newRow("refused quietly again: nothing more") << QList<Turn>{quiet, quiet} << said << false;
    }
    {
        // A file this version cannot read is never written: what is held
        // goes to a copy first, and the failure is told only without one.
        Said said = keptUnsaved();
        said.keepCopy = true;
        said.log = {kFailedLine};
        const Turn unread = refused(WorkspaceFileState::notUnderstood);
        said.failureLog = {kFailedLine};
        said.failureNotice = saveFailed(unread);
        QTest::newRow("unreadable file: copy kept first") << QList<Turn>{unread} << said << false;

        QTest::newRow("unreadable file, the copy holds it already: no false message")
            << QList<Turn>{with(unread, [](Turn &t) { t.seen.copyHoldsHeld = true; })} << keptUnsaved() << false;

        // One it could read before and cannot open now is refused as any.
        const Turn cannotOpen = refused(WorkspaceFileState::cannotOpen);
        QTest::newRow("file that cannot be opened now: told, no copy")
            << QList<Turn>{cannotOpen} << toldFailed(saveFailed(cannotOpen)) << false;
        said.failureNotice = saveFailed(cannotOpen);
        QTest::newRow("file never opened (its notice up): copy kept first")
            << QList<Turn>{with(cannotOpen, [](Turn &t) { t.seen.unreadableNoticeUp = true; })} << said << false;
        // Nothing at the place to keep apart from.
        QTest::newRow("unreadable, but the folder holds no file: told")
            << QList<Turn>{with(unread, [](Turn &t) { t.fileThere = false; })} << toldFailed(saveFailed(unread))
            << false;
    }
    {
        // Moved aside by a turn that then failed: told even when quiet,
        // and named again once a turn goes through.
        const QString aside = kPath + QStringLiteral(".unreadable-20250311T073000Z");
        const Turn movedAside = with(refused(WorkspaceFileState::notJson), [&](Turn &t) {
            t.store.keptUnreadableFile = aside;
            t.seen.quietFailure = true;
        });
        QTest::newRow("unreadable moved aside, refused: told though quiet")
            << QList<Turn>{movedAside}
            << toldFailed(saveFailed(movedAside, QStringLiteral("workspace.json.unreadable-20250311T073000Z")))
            << false;

        Said saved;
        saved.ok = true;
        saved.unsaved = 0;
        saved.log = {QStringLiteral("info: Unsaved workspace changes were saved"),
                     QStringLiteral("warn: Unreadable workspace kept as ") + aside};
        saved.notice = StudioNoticeText::unreadableKeptAs(QStringLiteral("workspace.json.unreadable-20250311T073000Z"));
        QTest::newRow("moved aside, then written: named once")
            << QList<Turn>{movedAside, written()} << saved << false;
        saved.log = {};
        saved.notice.clear();
        QTest::newRow("moved aside, written twice: named no more")
            << QList<Turn>{movedAside, written(), written()} << saved << false;
    }
    {
        // Another writer's lock: tried again soon and quietly, told only
        // when it stays taken.
        Said said = keptUnsaved();
        said.retryMilliseconds = StudioWriteTurns::lockRetryMilliseconds;
        said.retryRestarts = true;
        said.log = {QStringLiteral("info: The workspace is locked by another writer; saving again shortly: ")};
        const Turn busy = with(lockBusy(), [](Turn &t) { t.seen.quietFailure = true; });
        QTest::newRow("lock held: quiet retry soon") << QList<Turn>{busy} << said << false;
        QList<Turn> quietTries(StudioWriteTurns::quietLockRetries, busy);
        said.log = {};
        QTest::newRow("lock held through the quiet tries: still quiet") << quietTries << said << false;
        quietTries.append(busy);
        Said told = toldFailed(saveFailed(busy));
        QTest::newRow("lock held past the quiet tries: told once, though quiet") << quietTries << told << false;
        quietTries.append(busy);
        told.log = {};
        told.notice.clear();
        QTest::newRow("and not told again") << quietTries << told << false;
    }
    {
        // A write-back to a file taken away that meets the lock: another
        // writer's replacement; nothing of the user's is unsaved.
        Said said;
        said.retry = Retry::writeBack;
        said.retryMilliseconds = StudioWriteTurns::lockRetryMilliseconds;
        said.retryRestarts = true;
        QTest::newRow("write-back meets the lock: waits, nothing unsaved")
            << QList<Turn>{lockBusy()} << said << true;
        QTest::newRow("write-back refused otherwise: told as any save")
            << QList<Turn>{refused()} << toldFailed(saveFailed(refused())) << true;
    }
    {
        Said said;
        said.ok = true;
        said.unsaved = 0;
        said.log = {QStringLiteral("warn: The workspace file was missing; it was written again from what the app "
                                   "holds: ")
                    + kPath};
        said.notice = StudioNoticeText::missingWrittenAgain(3);
        QTest::newRow("file found missing, written again")
            << QList<Turn>{with(written(), [](Turn &t) { t.foundMissing = true; })} << said << false;
        said.log = {QStringLiteral("warn: The workspace file was replaced by a new one while the app ran; the 3 tasks "
                                   "the app held were written back beside its 5: ")
                    + kPath};
        said.notice = StudioNoticeText::replacedWrittenBack(3, 5);
        QTest::newRow("another writer's new file: ours written beside theirs")
            << QList<Turn>{with(written(), [](Turn &t) { t.foundReplaced = std::pair<qsizetype, qsizetype>(3, 5); })}
            << said << false;
        said.log = {QStringLiteral("warn: The workspace file with damaged text was kept as ") + kPath
                    + QStringLiteral(".damaged-1")};
        said.notice = StudioNoticeText::damagedKeptAs(QStringLiteral("workspace.json.damaged-1"));
        QTest::newRow("damaged text kept before the write")
            << QList<Turn>{with(written(),
                                [](Turn &t) { t.store.keptDamagedFile = kPath + QStringLiteral(".damaged-1"); })}
            << said << false;
    }
    {
        // A file system without modes is said once a run.
        const Turn noModes = with(written(), [](Turn &t) { t.store.modeNotKept = EPERM; });
        Said said;
        said.ok = true;
        said.unsaved = 0;
        said.log = {QStringLiteral("warn: The file system of ") + kPath};
        QTest::newRow("written without modes: logged") << QList<Turn>{noModes} << said << false;
        said.log = {};
        QTest::newRow("written without modes again: not again") << QList<Turn>{noModes, noModes} << said << false;
    }
}

void StudioWriteOutcomeTest::lastTurnSays()
{
    QFETCH(QList<Turn>, turns);
    QFETCH(Said, said);
    QFETCH(bool, writeBack);

    StudioWriteTurns turnsSoFar;
    if (writeBack)
        turnsSoFar.writingBack();
    StudioWriteOutcome outcome;
    for (const Turn &turn : turns)
        outcome = turnsSoFar.tell(turn);

    QCOMPARE(outcome.ok, said.ok);
    QCOMPARE(outcome.unsaved.has_value() ? int(*outcome.unsaved) : -1, said.unsaved);
    QCOMPARE(outcome.retry, said.retry);
    if (said.retry != Retry::none) {
        QCOMPARE(outcome.retryMilliseconds, said.retryMilliseconds);
        QCOMPARE(outcome.retryRestarts, said.retryRestarts);
    }
    QCOMPARE(outcome.keepCopy, said.keepCopy);
    const QStringList log = logOf(outcome.now);
    QCOMPARE(log.size(), said.log.size());
    for (qsizetype i = 0; i < log.size(); ++i)
        QVERIFY2(log[i].startsWith(said.log[i]), qPrintable(log[i]));
    QCOMPARE(outcome.now.notice ? outcome.now.notice->english : QString(), said.notice);
    if (outcome.now.notice)
        QCOMPARE(outcome.now.notice->isError, said.noticeIsError);
    // Nothing said and written: the change may say its own.
    QCOMPARE(outcome.clean(), said.ok && said.notice.isEmpty());
    QCOMPARE(outcome.failure.notice ? outcome.failure.notice->english : QString(), said.failureNotice);
    if (said.keepCopy) {
        QVERIFY(outcome.failure.notice->isError);
        const QStringList failureLog = logOf(outcome.failure);
        QCOMPARE(failureLog.size(), said.failureLog.size());
        for (qsizetype i = 0; i < failureLog.size(); ++i)
            QVERIFY2(failureLog[i].startsWith(said.failureLog[i]), qPrintable(failureLog[i]));
    }
}

void StudioWriteOutcomeTest::noticeIsInBothLanguages()
{
    // The window picks its language from the two columns: neither is empty,
    // and they differ.
    StudioWriteTurns turns;
    const StudioWriteOutcome failed = turns.tell(refused());
    QVERIFY(failed.now.notice);
    QCOMPARE(failed.now.notice->turkish, StudioNoticeText::saveFailed(refused().store, QString(), Language::turkish));
    QVERIFY(failed.now.notice->english != failed.now.notice->turkish);
    const StudioWriteOutcome missing = turns.tell(with(written(), [](Turn &t) { t.foundMissing = true; }));
    QCOMPARE(missing.now.notice->turkish, StudioNoticeText::missingWrittenAgain(3, Language::turkish));
}

QTEST_GUILESS_MAIN(StudioWriteOutcomeTest)
#include "tst_studio_write_outcome.moc"
