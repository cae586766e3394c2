// The store says what kept the workspace from being written in parts (the
// kind, the file, the errno, the value) and words nothing; the app says it in
// English and Turkish, and the CLI the same English, from one composer.
#include "FileSizeLimit.h"
#include "TaskBuilder.h"
#include "TestSupport.h"

#include "StudioNoticeText.h"
#include "WorkspaceFailureText.h"
#include "services/SharedProductivityStore.h"
#include "support/TurkishFailureText.h"
#include "time/IsoDate.h"
#include "util/FileLock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cerrno>

using Kind = WorkspaceFailure::Kind;
using Language = WorkspaceFailureText::Language;
using namespace std::chrono_literals;

namespace
{

// The one clock reading of these tests: the store is built with it as its clock and the "changing"
// scene counts its file versions from it. The parse result is dereferenced unchecked while the
// program's globals are set up, so the text must stay a valid timestamp.
const QDateTime kNow = *IsoDate::parse(std::string_view("2026-12-14T09:00:00Z"));

// A refused write of the given kind with every part a kind may name filled.
WorkspaceWriteOutcome refusedAs(Kind kind)
{
    // path, target, error, waited and step are filled whatever the kind, so a sentence that names
    // one of them finds text to put there. value, failed and damaged are filled only for the kind
    // that speaks of them. Nothing here touches outcome.ok, so a caller that depends on it has to
    // set it.
    WorkspaceWriteOutcome outcome;
    WorkspaceFailure &failure = outcome.failure;
    failure.kind = kind;
    failure.path = QStringLiteral("/home/u/workspace.json");
    failure.target = QStringLiteral("gone.json");
    failure.error = EACCES;
    // Matches the lock timeout of the "lock-held-long" scene, which is worded as 0.25 s.
    failure.waited = 250ms;
    failure.step = QStringLiteral("write");
    if (kind == Kind::notEncodable)
        failure.value = QStringLiteral("a number that is not finite at settings.dailyCapacityMinutes");
    if (kind == Kind::notUnderstood)
        failure.failed = FailedValue{QStringLiteral("tasks[1].status"), QStringLiteral("\"waiting\"")};
    // U+FFFD is the replacement character that stands where bytes could not be decoded, here in
    // the middle of the status text. The quotes are part of the value, as they are in the failed
    // value above.
    if (kind == Kind::damagedValue)
        failure.damaged = DamagedValue{QStringLiteral("Plan"), QStringLiteral("status"), QStringLiteral("\"to\uFFFDdo\"")};
    return outcome;
}


} // namespace

// Two kinds of test share this class. storeSaysWhatFailedAndEachCallerWordsIt makes real refusals
// on disk, then checks the parts the store reports and the sentences made of them. The others hand
// ready-made parts, or the sentence tables themselves, to the wording functions and touch no file.
// Qt Test pairs each slot with the _data slot of the same name and runs it once for each row, so
// the two names must change together.
class FailureWordingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first row. It reaches this process's own environment; the CLI started
    // further down is handed TZ=UTC in its own list.
    void initTestCase() { qputenv("TZ", "UTC"); }

    // Each scene word picks a branch in the test function that prepares the folder. A row whose
    // scene has no branch there leaves the folder in order, so the write is not refused by it and
    // the row fails at the check that the outcome is not ok.
    void storeSaysWhatFailedAndEachCallerWordsIt_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<Kind>("kind");
        // The errno the store must report, or 0 where the refusal does not come from a failed
        // system call, such as a lock held by another or a schema version that is too new.
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("path"); // %1: the workspace's folder
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        // The four rows with false depend on something the test process does around its own write:
        // a short lock timeout, a file rewritten between read and write, or a size limit. A CLI
        // started afterwards would not meet the same refusal.
        QTest::addColumn<bool>("cliToo"); // the CLI says the English too (no wait, no rlimit)
        const QString workspace = QStringLiteral("%1/workspace.json");
        const QString lock = QStringLiteral("%1/workspace.json.lock");
        QTest::newRow("lock file a folder") << "lock-folder" << Kind::lockFileCannotOpen << EISDIR << lock
                                            << "cannot open the lock file %1/workspace.json.lock: Is a directory"
                                            << "kilit dosyası %1/workspace.json.lock açılamıyor: bu bir klasör" << true;
        QTest::newRow("lock file a link") << "lock-link" << Kind::lockFileIsLink << 0 << lock
                                          << "the lock file %1/workspace.json.lock is a symbolic link"
                                          << "kilit dosyası %1/workspace.json.lock sembolik bir bağlantı" << true;
        QTest::newRow("lock held elsewhere")
            << "lock-busy" << Kind::lockBusy << 0 << lock << "another program holds the lock on %1/workspace.json.lock"
            << "%1/workspace.json.lock üzerindeki kilidi başka bir program tutuyor" << false;
        QTest::newRow("lock held past the wait")
            << "lock-held-long" << Kind::lockHeldTooLong << 0 << lock
            << "another program held the lock on %1/workspace.json.lock for more than 0.25 s"
            << "%1/workspace.json.lock üzerindeki kilidi başka bir program 0.25 sn'den uzun süre tuttu" << false;
        QTest::newRow("a newer version's file")
            << "newer" << Kind::notUnderstood << 0 << workspace
            << "%1/workspace.json holds schemaVersion 99 that this version does not understand; nothing was changed"
            << "%1/workspace.json, bu sürümün anlamadığı schemaVersion 99 içeriyor; hiçbir şey değiştirilmedi" << true;
        // The target is named as it is written in the link, gone.json, while the path is the full
        // path of the link itself. ENOENT is what following the link gives.
        QTest::newRow("a link to nothing")
            << "link-nowhere" << Kind::linkLeadsNowhere << ENOENT << workspace
            << "Cannot read %1/workspace.json: it is a symbolic link to gone.json, which does not exist"
            << "Okunamıyor: %1/workspace.json: bu, gone.json hedefine giden sembolik bir bağlantı ve hedef yok" << true;
        QTest::newRow("a link to itself")
            << "link-loop" << Kind::linkCannotBeFollowed << ELOOP << workspace
            << "Cannot read %1/workspace.json: it is a symbolic link to workspace.json, which cannot be followed "
               "(Too many levels of symbolic links)"
            << "Okunamıyor: %1/workspace.json: bu, workspace.json hedefine giden sembolik bir bağlantı ve hedef izlenemiyor "
               "(iç içe çok fazla sembolik bağlantı var)"
            << true;
        QTest::newRow("a file changed at every try")
            << "changing" << Kind::changedAtEveryTry << 0 << workspace
            << "another program kept changing %1/workspace.json while it was being saved; nothing was written"
            << "%1/workspace.json kaydedilirken başka bir program onu değiştirip durdu; hiçbir şey yazılmadı" << false;
        // This sentence names the failed step and the reason but no path, so there is no %1 for
        // the folder to replace. The path part is still expected in the outcome and is checked on
        // its own.
        QTest::newRow("a file too large to write")
            << "too-large" << Kind::writeFailed << EFBIG << workspace << "write: File too large"
            << "dosya yazılamadı: dosya izin verilen boyutu aşıyor" << false;
    }
    void storeSaysWhatFailedAndEachCallerWordsIt()
    {
        QFETCH(QString, scene);
        QTemporaryDir home;
        // This must be the very folder the CLI finds from XDG_DATA_HOME, which is set to home/data
        // below. If the two drifted apart, the CLI would work in an empty folder and its add would
        // not meet the prepared obstacle.
        const QString folder = home.path() + QStringLiteral("/data/QuespoOn/SharedProductivity");
        SharedProductivityStore store(folder, [] { return kNow; });
        // The scenes below put files, links and folders inside this folder, so it has to exist
        // before any of them runs.
        QVERIFY(store.makeFolder());
        const QString lockPath = store.workspacePath() + QStringLiteral(".lock");
        // Declared outside the branches so that a lock taken in one of them is still held when
        // mutateWorkspace runs, and not let go at the closing brace of the branch.
        FileLock held;
        SharedProductivityStore::Rebase rebase;
        if (scene == u"lock-folder") {
            // A folder stands where the lock file should be. Opening a folder for writing fails
            // with EISDIR, which is the errno the row expects.
            QVERIFY(QDir().mkpath(lockPath));
        } else if (scene == u"lock-link") {
            // Nothing named elsewhere is created, so the link dangles. The refusal expected is
            // about the lock file being a link, with error 0, and not about where the link leads.
            QVERIFY(QFile::link(QStringLiteral("elsewhere"), lockPath));
        } else if (scene == u"lock-busy" || scene == u"lock-held-long") {
            // The folder is fresh, so no one else can hold the lock and a wait of 0 ms is enough.
            // Holder and store live in the same process, so both scenes rely on FileLock refusing
            // a second holder even there.
            held = FileLock::acquire(lockPath, 0ms);
            QVERIFY(held.isHeld());
            // The timeout alone decides which kind comes back: with 0 ms the store gives up at
            // once and says lockBusy, with 250 ms it waits first and says lockHeldTooLong, worded
            // as more than 0.25 s.
            store.setLockTimeout(scene == u"lock-busy" ? 0ms : 250ms);
        } else if (scene == u"newer") {
            // The JSON is well formed and its tasks are an empty list, so the version number is
            // the only thing to refuse. The same 99 is looked for in failure.schemaVersion below.
            PelkTest::writeFile(store.workspacePath(), R"({"schemaVersion": 99, "tasks": []})");
        } else if (scene == u"link-nowhere") {
            // The link is relative, so it points at gone.json in the same folder, and no scene
            // creates that file.
            QVERIFY(QFile::link(QStringLiteral("gone.json"), store.workspacePath()));
        } else if (scene == u"link-loop") {
            // The workspace file is a link to its own name, so following it never ends and the
            // system answers ELOOP.
            QVERIFY(QFile::link(QStringLiteral("workspace.json"), store.workspacePath()));
        } else if (scene == u"changing") {
            // Another program, without the lock, writes the file anew
            // between each read of the turn and its write.
            PelkTest::writeFile(store.workspacePath(), TaskWorkspaceSnapshot::empty(kNow).encode());
            // n lives in the lambda and grows with each call, so the first rewrite is an empty
            // workspace dated 09:00:01, the next 09:00:02, and so on. Were the date the same each
            // time, the rewrites would hold the same content and might not count as a change.
            rebase = [&store, n = 0](TaskWorkspaceSnapshot &, WorkspaceFileState) mutable {
                PelkTest::writeFile(store.workspacePath(), TaskWorkspaceSnapshot::empty(kNow.addSecs(++n)).encode());
            };
        }
        // Empty in every scene but "too-large", so the other writes run without a limit.
        std::optional<PelkTest::FileSizeLimit> limit;
        if (scene == u"too-large")
            limit.emplace(64); // below the new file's size: its write fails with EFBIG
        // One call serves all the scenes. The mutation is the same each time, and rebase is an
        // empty function except in the "changing" scene. The call's own return value is not looked
        // at; the result is read from lastWriteOutcome.
        store.mutateWorkspace(
            false, false,
            [](TaskWorkspaceSnapshot &ws) {
                ws.tasks.append(PelkTest::TaskBuilder(1, QStringLiteral("Larger than the file may grow")).build());
            },
            SharedProductivityStore::TasksShown::all, rebase);
        // The limit is lifted straight after the write, before any check can fail and return, so
        // that nothing the test process writes later runs into it.
        limit.reset();

        // Core: the parts, and no sentence among them.
        const WorkspaceWriteOutcome outcome = store.lastWriteOutcome();
        QVERIFY(!outcome.ok);
        // QTEST compares with the column of that name in the current row, so the kind and errno
        // need no QFETCH of their own.
        QTEST(outcome.failure.kind, "kind");
        QTEST(outcome.failure.error, "error");
        QFETCH(QString, path);
        QCOMPARE(outcome.failure.path, path.arg(folder));
        // value is for a number or text that cannot be encoded, which none of these scenes has. An
        // empty value here shows that the store did not slip a worded reason into it.
        QCOMPARE(outcome.failure.value, QString());
        // The version is reported only when it is the reason for the refusal: 99 in the "newer"
        // scene, 0 in all the others.
        QCOMPARE(outcome.failure.schemaVersion, scene == u"newer" ? 99 : 0);

        // The app and the CLI word them.
        QFETCH(QString, english);
        QFETCH(QString, turkish);
        // arg puts the folder in each place where %1 stands, so a full path is compared and not
        // just its ending. A row without %1 comes back as it is written.
        QCOMPARE(WorkspaceFailureText::refusal(outcome), english.arg(folder));
        // The Turkish goes through TurkishFailureText here, while the later tests ask
        // WorkspaceFailureText for Language::turkish. Both ways in are covered by the file as a
        // whole.
        QCOMPARE(TurkishFailureText::refusal(outcome), turkish.arg(folder));
        QFETCH(bool, cliToo);
        if (!cliToo)
            return;
        // The refused write left the obstacle in place, so the CLI now meets it in a process of
        // its own. HOME and the XDG variables keep it inside the temporary folder, and
        // LC_ALL=C.UTF-8 keeps the system's reasons, such as "Is a directory", in English.
        const PelkTest::ProcessResult cli = PelkTest::runCli({ QStringLiteral("add"), QStringLiteral("Captured") },
            { QStringLiteral("HOME=") + home.path(), QStringLiteral("XDG_DATA_HOME=") + home.path() + QStringLiteral("/data"),
                QStringLiteral("XDG_CONFIG_HOME=") + home.path() + QStringLiteral("/config"), QStringLiteral("TZ=UTC"),
                QStringLiteral("LC_ALL=C.UTF-8") });
        QCOMPARE(cli.exitCode, 1);
        const QString said = QString::fromUtf8(cli.err);
        // A failure for which isLink() holds is printed as the bare sentence, since that already
        // opens with "Cannot read". Any other gets "Failed to save workspace: " in front, so the
        // lock folder row expects "Failed to save workspace: cannot open the lock file ...".
        const QString line
            = outcome.failure.isLink() ? english.arg(folder) : QStringLiteral("Failed to save workspace: ") + english.arg(folder);
        // The sentence has to be a whole line of the error output, so extra text on the same line
        // fails the row, while other lines around it are allowed.
        QVERIFY2(said.split(u'\n').contains(line), qPrintable(said));
    }

    // One table words every kind in both languages: each kind says
    // something, and something of its own, in each.
    void everyKindIsSaidInBothLanguages()
    {
        QStringList english;
        QStringList turkish;
        // The loop walks the enum by number and so relies on none coming first, notEncodable last
        // and no gaps between. A kind added after notEncodable would be skipped without a sound
        // unless the bound moves with it.
        for (int k = int(Kind::none) + 1; k <= int(Kind::notEncodable); ++k) {
            const WorkspaceWriteOutcome outcome = refusedAs(Kind(k));
            const QString en = WorkspaceFailureText::refusal(outcome);
            const QString tr = WorkspaceFailureText::refusal(outcome, Language::turkish);
            QVERIFY2(!en.isEmpty() && !tr.isEmpty(), qPrintable(QString::number(k)));
            QVERIFY2(en != tr, qPrintable(en));
            // The lists hold the sentences of the kinds already visited, so two kinds that share
            // one wording fail at the second of them. Since refusedAs fills the common parts alike
            // for every kind, a difference has to come from the wording or from a part only that
            // kind has.
            QVERIFY2(!english.contains(en), qPrintable(en));
            QVERIFY2(!turkish.contains(tr), qPrintable(tr));
            english << en;
            turkish << tr;
        }
        // With no failure there is nothing to say, even though refusedAs has filled the path, the
        // errno and the rest.
        QVERIFY(WorkspaceFailureText::refusal(refusedAs(Kind::none)).isEmpty());
        QVERIFY(WorkspaceFailureText::refusal(refusedAs(Kind::none), Language::turkish).isEmpty());
    }

    // The notice about copies earlier sessions left: each kind present is
    // one sentence in each language, naming every copy of its kind once,
    // and one aside copy is spoken of as one. A whole copy older than the
    // file is never advised to be moved over it.
    // What changes kept at an earlier quit brought back, said once, in
    // either language, with each kind counted and plurals as they fall.
    void keptChangesBackAreCounted_data()
    {
        QTest::addColumn<QList<qsizetype>>("counts"); // captured, completed, focus credited, other
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("tr");
        QTest::newRow("one capture") << QList<qsizetype>{1, 0, 0, 0}
                                     << QStringLiteral("1 task captured before the last quit is back.")
                                     << QStringLiteral("Son çıkıştan önce eklenen 1 görev geri geldi.");
        // English changes both noun and verb with the number, "1 task ... is back" and "3 tasks
        // ... are back". Turkish keeps the noun singular after a number, so only the digit differs
        // between these two rows.
        QTest::newRow("captures") << QList<qsizetype>{3, 0, 0, 0}
                                  << QStringLiteral("3 tasks captured before the last quit are back.")
                                  << QStringLiteral("Son çıkıştan önce eklenen 3 görev geri geldi.");
        // In Turkish only captures on their own have a sentence to themselves. Any other kind, or
        // a mix, is listed after "geri geldi:", as here and in the rows below.
        QTest::newRow("one completion") << QList<qsizetype>{0, 1, 0, 0}
                                        << QStringLiteral("1 completion from before the last quit is back.")
                                        << QStringLiteral("Son çıkıştan önce yapılanlar geri geldi: 1 görevin tamamlanması.");
        // The verb stays "is" with two tasks, because what is back is the focus time; only "tasks"
        // follows the count.
        QTest::newRow("focus time") << QList<qsizetype>{0, 0, 2, 0}
                                    << QStringLiteral("Focus time on 2 tasks from before the last quit is back.")
                                    << QStringLiteral("Son çıkıştan önce yapılanlar geri geldi: 2 görevin odak süresi.");
        // The numbers 1, 2, 1 and 4 show each part taking singular or plural by its own count,
        // while the sentence as a whole takes "are". The last part is joined with "and" or "ve",
        // the ones before it with commas.
        QTest::newRow("every kind")
            << QList<qsizetype>{1, 2, 1, 4}
            << QStringLiteral("1 task captured, 2 completions, focus time on 1 task and 4 other changes from before the last "
                              "quit are back.")
            << QStringLiteral("Son çıkıştan önce yapılanlar geri geldi: 1 yeni görev, 2 görevin tamamlanması, 1 görevin "
                              "odak süresi ve 4 başka değişiklik.");
    }
    void keptChangesBackAreCounted()
    {
        QFETCH(QList<qsizetype>, counts);
        QFETCH(QString, en);
        QFETCH(QString, tr);
        // Without a language argument the notice is worded in English.
        QCOMPARE(StudioNoticeText::keptChangesBack(counts[0], counts[1], counts[2], counts[3]), en);
        QCOMPARE(StudioNoticeText::keptChangesBack(counts[0], counts[1], counts[2], counts[3],
                                                   StudioNoticeText::Language::turkish),
                 tr);
    }

    // The columns stand in the order in which earlierCopies takes its lists. The rows try no copy
    // at all, each kind alone, and then all four kinds together with two files set aside.
    void earlierCopiesAreEachNamedOnce_data()
    {
        QTest::addColumn<QStringList>("whole");
        QTest::addColumn<QStringList>("older");
        QTest::addColumn<QStringList>("changesOnly");
        QTest::addColumn<QStringList>("aside");
        const QStringList none;
        const QStringList kept{QStringLiteral("/d/workspace.json.recovered-20250312T070000Z")};
        const QStringList stale{QStringLiteral("/d/workspace.json.recovered-20250311T070000Z")};
        // The test counts how often a path occurs inside the notice, so no path here may be part
        // of another. "recovered-changes-2025..." does not contain "recovered-2025...", which
        // keeps the two counts apart even with the same timestamp.
        const QStringList changes{QStringLiteral("/d/workspace.json.recovered-changes-20250312T070000Z")};
        const QStringList one{QStringLiteral("/d/workspace.json.unreadable-20250312T070000Z")};
        const QStringList two = one + QStringList{QStringLiteral("/d/workspace.json.unreadable-20250313T070000Z")};
        QTest::newRow("nothing left") << none << none << none << none;
        QTest::newRow("a whole workspace newer than the file") << kept << none << none << none;
        QTest::newRow("a whole workspace older than the file") << none << stale << none << none;
        QTest::newRow("changes only") << none << none << changes << none;
        QTest::newRow("one set aside") << none << none << none << one;
        QTest::newRow("every kind, two set aside") << kept << stale << changes << two;
    }
    void earlierCopiesAreEachNamedOnce()
    {
        QFETCH(QStringList, whole);
        QFETCH(QStringList, older);
        QFETCH(QStringList, changesOnly);
        QFETCH(QStringList, aside);
        const QString en = StudioNoticeText::earlierCopies(whole, older, changesOnly, aside);
        const QString tr =
            StudioNoticeText::earlierCopies(whole, older, changesOnly, aside, StudioNoticeText::Language::turkish);
        // Counts the kinds present, not the copies. The last row has five paths but four kinds,
        // since both files set aside belong to one sentence.
        const int kinds = int(!whole.isEmpty()) + int(!older.isEmpty()) + int(!changesOnly.isEmpty()) + int(!aside.isEmpty());
        for (const QString &notice : {en, tr}) {
            QCOMPARE(notice.isEmpty(), kinds == 0);
            // Each sentence closes with one such phrase, so counting the phrase counts the
            // sentences. A notice is in one language, so one of the two counts should be 0, and
            // adding them lets the same line check both notices.
            QCOMPARE(notice.count(QStringLiteral("bu uyarı da kalkar")) + notice.count(QStringLiteral("this notice goes")), kinds);
            for (const QString &copy : whole + older + changesOnly + aside)
                QCOMPARE(notice.count(copy), 1);
        }
        // The singular wording is expected for exactly one file set aside. With none the sentence
        // is missing, and with two it has to speak of several, so both cases expect false.
        QCOMPARE(en.contains(QStringLiteral("A workspace file that could not be read")), aside.size() == 1);
        QCOMPARE(tr.contains(QStringLiteral("Okunamayan bir çalışma alanı dosyası")), aside.size() == 1);
        // No copy is ever one to move over the file: the file may hold what
        // the copy lacks.
        QVERIFY2(!en.contains(QStringLiteral("quit the app and move")), qPrintable(en));
        // The warning "asla onun üzerine taşımayın", expected below for older copies, does not
        // contain "üzerine taşıyın". The advice not to move a copy therefore does not trip this
        // check for the advice to move it.
        QVERIFY2(!tr.contains(QStringLiteral("üzerine taşıyın")), qPrintable(tr));
        // Only a copy in the whole list is described as holding what the file lacks. An older copy
        // gets the warning checked next instead, so with both present both phrases have to appear.
        QCOMPARE(en.contains(QStringLiteral("The copy holds what workspace.json does not: open it in a text editor")),
                 !whole.isEmpty());
        QCOMPARE(en.contains(QStringLiteral("never move the copy over it")), !older.isEmpty());
        QCOMPARE(tr.contains(QStringLiteral("asla onun üzerine taşımayın")), !older.isEmpty());
    }

    // What the studio tells of its file and its backups, whole, in both
    // languages: the parts each sentence is given land where the language
    // puts them, and a part's own text is never read for more parts.
    void studioNoticesAreWordedInEachLanguage_data()
    {
        // The wording functions run here, while the rows are being built, and the test function
        // only compares two lists. In most rows the lists hold the English sentence first and the
        // Turkish second.
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("expected");
        using namespace StudioNoticeText;
        // Both WorkspaceFailureText and StudioNoticeText offer a Language, and the plain name is
        // used here for both. That compiles only while the two name the same type; as separate
        // enums the name would be ambiguous in this function.
        const Language tr = Language::turkish;
        // Calls the lambda once for each language, English first, so the expected list has to keep
        // that order.
        const auto both = [](const auto &say) { return QStringList{say(Language::english), say(Language::turkish)}; };
        WorkspaceFailure notJson;
        notJson.notJsonAt = SyntaxErrorAt{3, 5};
        // The {2} in the path looks like a numbered part. It has to come out as {2}, which shows
        // that text put into a sentence is not searched for parts again. The true passed to
        // unreadableFile picks the ending about keeping the file aside; the next row passes false
        // and gets the one about leaving it alone.
        QTest::newRow("not JSON, kept aside by the next change")
            << both([&](Language l) {
                   return unreadableFile(QStringLiteral("/d/{2}/workspace.json"),
                                         unreadableReason(WorkspaceFileState::notJson, notJson, std::nullopt, l), true, l);
               })
            << QStringList{"Could not read the workspace file /d/{2}/workspace.json: not JSON, the first error at line 3, "
                           "column 5. The next change keeps it aside, untouched, and starts the file again.",
                           "Çalışma alanı dosyası okunamadı: /d/{2}/workspace.json: "
                               + WorkspaceFailureText::notJsonAt({3, 5}, tr)
                               + ". Bir sonraki değişiklik onu olduğu gibi kenara koyar ve dosyayı yeniden başlatır."};
        const WorkspaceFailure newer = refusedAs(Kind::notUnderstood).failure;
        QTest::newRow("a value this version does not know, left as it is")
            << both([&](Language l) {
                   return unreadableFile(QStringLiteral("/d/workspace.json"),
                                         unreadableReason(WorkspaceFileState::notUnderstood, newer, std::nullopt, l), false,
                                         l);
               })
            << QStringList{"Could not read the workspace file /d/workspace.json: it holds \"waiting\" at tasks[1].status "
                           "that this version does not understand. It is left as it is; changes made now are kept in a "
                           "recovered-changes copy, not in the file.",
                           "Çalışma alanı dosyası okunamadı: /d/workspace.json: bu sürümün anlamadığı tasks[1].status "
                           "alanındaki \"waiting\" değerini içeriyor. Dosyaya dokunulmadı; şimdi yapılan değişiklikler "
                           "dosyaya değil, bir recovered-changes kopyasına kaydedilir."};
        const DamagedValue damaged{QStringLiteral("Plan"), QStringLiteral("status"), QStringLiteral("\"to\uFFFDdo\"")};
        // newer still carries the unknown value at tasks[1].status, yet the reason speaks of the
        // damaged text in task "Plan". When both are given, the damaged value is the one worded.
        QTest::newRow("a damaged value, by task and field")
            << both([&](Language l) {
                   return unreadableReason(WorkspaceFileState::notUnderstood, newer, damaged, l);
               })
            << QStringList{"the status of task \"Plan\" holds damaged text (\"to\uFFFDdo\")",
                           "\"Plan\" görevinin status alanında bozuk metin var (\"to\uFFFDdo\")"};
        WorkspaceFailure denied;
        denied.kind = Kind::cannotOpen;
        denied.error = EACCES;
        QTest::newRow("a file that cannot be opened, no reason past the system's")
            << both([&](Language l) {
                   // section keeps the text up to the second dot. The first dot is the one in
                   // workspace.json and the second ends the first sentence, so what remains is
                   // "...workspace.json: Permission denied" and the ending that follows is not
                   // compared.
                   return unreadableFile(QStringLiteral("/d/workspace.json"),
                                         unreadableReason(WorkspaceFileState::cannotOpen, denied, std::nullopt, l), false,
                                         l)
                       .section(u'.', 0, 1);
               })
            << QStringList{"Could not read the workspace file /d/workspace.json: Permission denied",
                           "Çalışma alanı dosyası okunamadı: /d/workspace.json: erişim izni yok"};
        QTest::newRow("a file read whole but for damaged text, nothing more known")
            << both([&](Language l) {
                   // With an empty failure and no damaged value there is no reason to give. The
                   // sentence then ends right after the file name, with no colon left hanging, and
                   // the cut at the second dot shows just that.
                   return unreadableFile(QStringLiteral("/d/workspace.json"),
                                         unreadableReason(WorkspaceFileState::notJson, {}, std::nullopt, l), true, l)
                       .section(u'.', 0, 1);
               })
            << QStringList{"Could not read the workspace file /d/workspace.json",
                           "Çalışma alanı dosyası okunamadı: /d/workspace.json"};
        // Only the task is set, so the sentence speaks of one task and says nothing of other
        // tasks, other places or a damaged member name.
        DamagedTextPlace place;
        place.task = QStringLiteral("Plan");
        QTest::newRow("damaged text read")
            << both([&](Language l) { return damagedTextRead(place, l); })
            << QStringList{"The workspace file held damaged text: damaged text in task \"Plan\" was read with U+FFFD "
                           "(\uFFFD) in its place. Everything else was read; the original file is kept beside it before "
                           "the next save.",
                           "Çalışma alanı dosyasında bozuk metin vardı: \"Plan\" görevindeki bozuk metin yerine U+FFFD "
                           "(\uFFFD) konarak okundu. Geri kalan her şey okundu; özgün dosya bir sonraki kayıttan önce "
                           "yanında saklanır."};
        QTest::newRow("a change kept in a copy")
            << both([](Language l) { return changeKeptInCopy(QStringLiteral("/d/workspace.json.recovered-1"), l); })
            << QStringList{"The workspace file could not be read, so the change was kept in /d/workspace.json.recovered-1, "
                           "not in the file, which is left as it is.",
                           "Çalışma alanı dosyası okunamadığı için değişiklik dosyaya değil, /d/workspace.json.recovered-1 "
                           "kopyasına kaydedildi; dosyaya dokunulmadı."};
        QTest::newRow("an unreadable file kept aside")
            << both([](Language l) { return unreadableKeptAs(QStringLiteral("workspace.json.unreadable-1"), l); })
            << QStringList{"Unreadable workspace kept as workspace.json.unreadable-1.",
                           "Okunamayan çalışma alanı workspace.json.unreadable-1 olarak saklandı."};
        QTest::newRow("a file with damaged text kept aside")
            << both([](Language l) { return damagedKeptAs(QStringLiteral("workspace.json.damaged-1"), l); })
            << QStringList{"The workspace file with damaged text was kept as workspace.json.damaged-1.",
                           "Bozuk metin içeren çalışma alanı dosyası workspace.json.damaged-1 olarak saklandı."};
        // The counts differ, 7 held by the app and 2 in the new file, so passing or placing them
        // the wrong way round would show in either language.
        QTest::newRow("another writer's new file, ours put beside it")
            << both([](Language l) { return replacedWrittenBack(7, 2, l); })
            << QStringList{"The workspace file was replaced by a new one; the 7 tasks the app held were written back "
                           "beside its 2.",
                           "Çalışma alanı dosyasının yerine yenisi yazılmış; uygulamadaki 7 görev, yeni dosyanın 2 "
                           "görevinin yanına geri yazıldı."};
        QTest::newRow("a file taken away, written again")
            << both([](Language l) { return missingWrittenAgain(12, l); })
            << QStringList{"The workspace file was missing; it was written again with the 12 tasks the app holds.",
                           "Çalışma alanı dosyası bulunamadı; uygulamadaki 12 görevle yeniden yazıldı."};
        // A write that ran out of space, shared by the rows for a failed save and for a refused
        // backup.
        WorkspaceWriteOutcome full;
        full.ok = false;
        full.failure = {Kind::writeFailed, QStringLiteral("/d/workspace.json")};
        full.failure.error = ENOSPC;
        full.failure.step = QStringLiteral("write");
        // The inner reason is taken from the composer and not spelled out, so the rows below pin
        // only the words around it. A change to the refusal's own wording does not have to be
        // repeated here.
        const QString refusedEN = WorkspaceFailureText::refusal(full);
        const QString refusedTR = WorkspaceFailureText::refusal(full, tr);
        QTest::newRow("a failed save")
            << both([&](Language l) { return saveFailed(full, {}, l); })
            << QStringList{"Could not save the workspace: " + refusedEN
                               + ". The change is kept unsaved and saved as soon as the file can be written.",
                           "Çalışma alanı kaydedilemedi: " + refusedTR
                               + ". Değişiklik kaydedilmemiş olarak tutuluyor ve dosya yazılabildiğinde kaydedilecek."};
        // A non-empty name adds the sentence about the file kept aside between the reason and the
        // promise to save later. The row above passes an empty name and has no such sentence.
        QTest::newRow("a failed save that kept an unreadable file aside")
            << both([&](Language l) { return saveFailed(full, QStringLiteral("workspace.json.unreadable-1"), l); })
            << QStringList{"Could not save the workspace: " + refusedEN
                               + ". Unreadable workspace kept as workspace.json.unreadable-1. The change is kept unsaved "
                                 "and saved as soon as the file can be written.",
                           "Çalışma alanı kaydedilemedi: " + refusedTR
                               + ". Okunamayan çalışma alanı workspace.json.unreadable-1 olarak saklandı. Değişiklik "
                                 "kaydedilmemiş olarak tutuluyor ve dosya yazılabildiğinde kaydedilecek."};
        // The flag is false for an undo and true for a redo. The label comes in already worded for
        // its language, so this row lists its four calls itself instead of going through both. The
        // {1} in the first label has to stay as it is.
        QTest::newRow("an undo, then a redo")
            << QStringList{stepTakenBack(QStringLiteral("Complete {1}"), false),
                           stepTakenBack(QStringLiteral("Tamamla"), false, tr),
                           stepTakenBack(QStringLiteral("Complete"), true), stepTakenBack(QStringLiteral("Tamamla"), true, tr)}
            << QStringList{"Undid: Complete {1}", "Geri alındı: Tamamla", "Redid: Complete", "Yinelendi: Tamamla"};
        QTest::newRow("a file that is no backup")
            << both([](Language l) { return backupUnreadable(l); })
            << QStringList{"Could not read backup JSON — please select a valid PelkTask backup file.",
                           "Yedek JSON okunamadı — lütfen geçerli bir PelkTask yedek dosyası seçin."};
        QTest::newRow("a backup refused by the write")
            << both([&](Language l) { return backupRefused(full, l); })
            << QStringList{"The backup was not imported: " + refusedEN + ". Nothing was changed.",
                           "Yedek içe aktarılmadı: " + refusedTR + ". Hiçbir şey değiştirilmedi."};
        // This one takes a bare errno and no outcome, because what failed was keeping the old
        // workspace, before the backup was written. EACCES appears in brackets in each language's
        // own words.
        QTest::newRow("a backup refused as nothing could be kept first")
            << both([](Language l) { return backupNotKeptFirst(EACCES, l); })
            << QStringList{"The backup was not imported: the workspace could not be kept first (Permission denied). "
                           "Nothing was changed.",
                           "Yedek içe aktarılmadı: çalışma alanı önce saklanamadı (erişim izni yok). Hiçbir şey "
                           "değiştirilmedi."};
        QTest::newRow("a backup imported over a workspace kept first")
            << both([](Language l) { return backupImported(4, 1, QStringLiteral("workspace.json.before-import-1"), l); })
            << QStringList{"Imported 4 tasks and 1 projects. The workspace as it was is kept beside it as "
                           "workspace.json.before-import-1.",
                           "4 görev ve 1 proje içe aktarıldı. Çalışma alanının önceki hâli yanında "
                           "workspace.json.before-import-1 olarak saklanıyor."};
        // An empty name means no earlier workspace was kept, so the second sentence falls away and
        // only the counts are given. Zero is still written as a number.
        QTest::newRow("a backup imported where there was nothing to keep")
            << both([](Language l) { return backupImported(0, 0, {}, l); })
            << QStringList{"Imported 0 tasks and 0 projects.", "0 görev ve 0 proje içe aktarıldı."};
        // The path itself contains {1} and has to come back unchanged, and the reason is the
        // system's text for EROFS in English and the app's own in Turkish.
        QTest::newRow("an export refused")
            << both([](Language l) { return exportFailed(QStringLiteral("/mnt/{1}.md"), EROFS, l); })
            << QStringList{"Could not export to /mnt/{1}.md: Read-only file system",
                           "Dışa aktarılamadı: /mnt/{1}.md: dosya sistemi salt okunur"};
    }
    void studioNoticesAreWordedInEachLanguage()
    {
        QFETCH(QStringList, said);
        QFETCH(QStringList, expected);
        QCOMPARE(said, expected);
    }

    // Every sentence of the studio's table is filled whole, and the Turkish
    // names the very parts the English does.
    void studioSentencesFillEachOfTheirParts_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        // One row for each entry of the table, named after it, so a sentence added there is
        // checked without a change here.
        for (const StudioNoticeText::Sentence &s : StudioNoticeText::sentences())
            QTest::newRow(qPrintable(s.name)) << s.english.toString() << s.turkish.toString();
    }
    void studioSentencesFillEachOfTheirParts()
    {
        QFETCH(QString, english);
        QFETCH(QString, turkish);
        // A part is one digit in braces. A two-digit number such as {10} would not match and would
        // go unseen by every check below.
        static const QRegularExpression numbered(QStringLiteral("\\{(\\d)\\}"));
        // Gives the numbers in order with repeats kept. Sorting lets the two languages place their
        // parts differently and still compare equal, and keeping repeats lets a part used twice be
        // noticed.
        const auto partsOf = [](const QString &text) {
            QList<int> parts;
            for (const QRegularExpressionMatch &m : numbered.globalMatch(text))
                parts.append(m.captured(1).toInt());
            std::sort(parts.begin(), parts.end());
            return parts;
        };
        const QList<int> parts = partsOf(english);
        QCOMPARE(partsOf(turkish), parts);
        // After sorting, the numbers have to be 1, 2, 3 and so on. A sentence with {1}, {1} and
        // {2} gives 1, 1, 2 and fails at the second place; one with {1} and {3} fails there too.
        for (qsizetype i = 0; i < parts.size(); ++i)
            QCOMPARE(parts[i], int(i + 1)); // each named once, none skipped
        for (const QString &sentence : {english, turkish}) {
            // The composer fills the sentence with as many parts as were counted. A marker still
            // standing in the result is one it did not replace, and a user would read it as raw
            // braces.
            const QString filled = StudioNoticeText::filledWithPartNumbers(sentence, int(parts.size()));
            QVERIFY2(!numbered.match(filled).hasMatch(), qPrintable(QStringLiteral("left as written: ") + filled));
        }
    }

    // Every sentence of the tables names its parts so that each is filled:
    // none is left as written (a name the composer does not know), and the
    // Turkish drops none of the English's but those it leaves out on
    // purpose, nor names one the English does not.
    void everySentenceFillsEachOfItsParts_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        // Written with the same braces as the sentences, since the test reads the part names out
        // of it with the same pattern.
        QTest::addColumn<QString>("turkishLeavesOut");
        for (const WorkspaceFailureText::Sentence &s : WorkspaceFailureText::sentences())
            QTest::newRow(qPrintable(s.name)) << s.english.toString() << s.turkish.toString()
                                              << s.turkishLeavesOut.toString();
    }
    void everySentenceFillsEachOfItsParts()
    {
        QFETCH(QString, english);
        QFETCH(QString, turkish);
        QFETCH(QString, turkishLeavesOut);
        static const QRegularExpression named(QStringLiteral("\\{(\\w+)\\}"));
        // A set, unlike the list used for the numbered sentences: a named part may occur more than
        // once, and only which names occur matters.
        const auto partsOf = [](const QString &text) {
            QSet<QString> parts;
            for (const QRegularExpressionMatch &m : named.globalMatch(text))
                parts.insert(m.captured(1));
            return parts;
        };
        for (const QString &sentence : {english, turkish}) {
            // Each part is filled with its own name in angle brackets, so {x} is expected back as
            // <x>. That catches both a name left in braces and one replaced by something else or
            // by nothing.
            const QString filled = WorkspaceFailureText::filledWithPartNames(sentence);
            QVERIFY2(!named.match(filled).hasMatch(), qPrintable(QStringLiteral("left as written: ") + filled));
            for (const QString &part : partsOf(sentence))
                QVERIFY2(filled.contains(u'<' + part + u'>'), qPrintable(part + QStringLiteral(" not filled: ") + filled));
        }
        // Together with the next check this splits the English parts exactly in two. If English
        // has {a} and {b} and Turkish uses only {a}, then {b} must be listed as left out; a part
        // that is missing without being listed, or listed but unknown to the English, makes the
        // sets differ.
        QCOMPARE(partsOf(turkish) + partsOf(turkishLeavesOut), partsOf(english));
        // A part cannot be listed as left out and still be used, which the comparison of the
        // joined sets above would let pass.
        QVERIFY2(!partsOf(turkish).intersects(partsOf(turkishLeavesOut)), qPrintable(turkish));
    }

    // Core says where a value lies and what it is; each language words the
    // two, and never quotes the other language's fragment.
    void fieldAndValueAreWordedInEachLanguage_data()
    {
        QTest::addColumn<WorkspaceWriteOutcome>("outcome");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        QTest::newRow("a value this version does not know")
            << refusedAs(Kind::notUnderstood)
            << "/home/u/workspace.json holds \"waiting\" at tasks[1].status that this version does not understand; "
               "nothing was changed"
            << "/home/u/workspace.json, bu sürümün anlamadığı tasks[1].status alanındaki \"waiting\" değerini içeriyor; "
               "hiçbir şey değiştirilmedi";
        WorkspaceWriteOutcome unreadable = refusedAs(Kind::notUnderstood);
        // failed is filled by refusedAs for this kind, so it may be dereferenced. Only the value
        // is cleared and the field stays, which turns the wording into "an unreadable value at
        // tasks[1].status".
        unreadable.failure.failed->value.clear();
        QTest::newRow("a value that could not be read")
            << unreadable
            << "/home/u/workspace.json holds an unreadable value at tasks[1].status that this version does not "
               "understand; nothing was changed"
            << "/home/u/workspace.json, bu sürümün anlamadığı tasks[1].status alanında okunamayan bir değer içeriyor; "
               "hiçbir şey değiştirilmedi";
        WorkspaceWriteOutcome damaged = refusedAs(Kind::damagedValue);
        damaged.keptDamagedFile = QStringLiteral("/home/u/workspace.json.damaged-20261214T090000Z");
        // The Turkish names neither the task, the field nor the value here, only that a damaged
        // value is there and where the copy was put. The English names them all.
        QTest::newRow("damaged text in a task's status, a copy kept")
            << damaged
            << "/home/u/workspace.json holds damaged text in the status of task \"Plan\": \"to\uFFFDdo\"; a copy was kept "
               "as /home/u/workspace.json.damaged-20261214T090000Z; nothing was changed"
            << "/home/u/workspace.json içinde bozuk bir değer var; bir kopyası "
               "/home/u/workspace.json.damaged-20261214T090000Z olarak saklandı; hiçbir şey değiştirilmedi";
    }
    void fieldAndValueAreWordedInEachLanguage()
    {
        QFETCH(WorkspaceWriteOutcome, outcome);
        QTEST(WorkspaceFailureText::refusal(outcome), "english");
        QTEST(WorkspaceFailureText::refusal(outcome, Language::turkish), "turkish");
    }

    // The studio's notice names a damaged value by its task and field.
    void damagedValueIsHeldInEachLanguage_data()
    {
        QTest::addColumn<DamagedValue>("damaged");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        QTest::newRow("in a task")
            << DamagedValue{QStringLiteral("Plan"), QStringLiteral("subtasks[0].id"), QStringLiteral("\"A\uFFFD\"")}
            << "the subtasks[0].id of task \"Plan\" holds damaged text (\"A\uFFFD\")"
            << "\"Plan\" görevinin subtasks[0].id alanında bozuk metin var (\"A\uFFFD\")";
        // An empty task name means the value lies outside the tasks, and the sentence then names
        // the field alone.
        QTest::newRow("outside the tasks")
            << DamagedValue{QString(), QStringLiteral("updatedAt"), QStringLiteral("\"2026\uFFFD\"")}
            << "updatedAt holds damaged text (\"2026\uFFFD\")" << "updatedAt içinde bozuk metin var (\"2026\uFFFD\")";
    }
    void damagedValueIsHeldInEachLanguage()
    {
        QFETCH(DamagedValue, damaged);
        QTEST(WorkspaceFailureText::damagedValueHeld(damaged), "english");
        QTEST(WorkspaceFailureText::damagedValueHeld(damaged, Language::turkish), "turkish");
    }

    // Where text was read mended, in both languages from one place.
    void damagedTextWarningInEachLanguage_data()
    {
        QTest::addColumn<DamagedTextPlace>("place");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        DamagedTextPlace several;
        several.task = QStringLiteral("Plan");
        // Counts the tasks beyond the one named, so "Plan" and 2 more make the three of the row's
        // name.
        several.otherTasks = 2;
        several.elsewhere = true;
        QTest::newRow("three tasks and elsewhere")
            << several << "damaged text in task \"Plan\" and 2 more tasks and elsewhere was read with U+FFFD (\uFFFD) in its place"
            << "\"Plan\" görevindeki ve 2 görevdeki daha ve başka yerlerdeki bozuk metin yerine U+FFFD (\uFFFD) konarak okundu";
        DamagedTextPlace name;
        // No task is set, so the place is worded as the workspace file itself. A damaged member
        // name adds a second clause, because its effect differs: the value is kept under the
        // damaged name, and the field it was meant for reads as missing.
        name.key = QStringLiteral("st\uFFFDatus");
        QTest::newRow("a member name outside the tasks")
            << name
            << "damaged text in the workspace file was read with U+FFFD (\uFFFD) in its place; the member \"st\uFFFDatus\" "
               "is a damaged name: its value is kept as it was read, and the field it names reads as missing"
            << "çalışma alanı dosyasındaki bozuk metin yerine U+FFFD (\uFFFD) konarak okundu; \"st\uFFFDatus\" üye adı "
               "bozuk: değeri okunduğu gibi saklanır, adlandırdığı alan ise yokmuş gibi okunur";
    }
    void damagedTextWarningInEachLanguage()
    {
        QFETCH(DamagedTextPlace, place);
        QTEST(WorkspaceFailureText::damagedTextWarning(place), "english");
        QTEST(WorkspaceFailureText::damagedTextWarning(place, Language::turkish), "turkish");
    }

    // The Turkish app takes the reasons a user meets at a file from its own
    // table, and the system's English for the rest.
    void turkishReasonsComeFromTheAppsTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("turkish");
        QTest::newRow("full disk") << ENOSPC << QStringLiteral("aygıtta yer kalmadı");
        QTest::newRow("no permission") << EACCES << QStringLiteral("erişim izni yok");
        QTest::newRow("read-only") << EROFS << QStringLiteral("dosya sistemi salt okunur");
        // EPIPE has no entry in the app's table, so the system's own text comes through. The row
        // therefore expects the system to answer in English.
        QTest::newRow("not in the table") << EPIPE << QStringLiteral("Broken pipe");
    }
    void turkishReasonsComeFromTheAppsTable()
    {
        QFETCH(int, code);
        QTEST(TurkishFailureText::systemError(code), "turkish");
    }
};

// Runs under a core application without the GUI part of Qt, so these tests need no display.
QTEST_GUILESS_MAIN(FailureWordingTest)
#include "tst_failure_wording.moc"
