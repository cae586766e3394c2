// Exports, backup import and clipboard copies: file names, the files as
// other programs read them (python3's csv and json), import rules with undo,
// the toast in English and Turkish and how often the workspace file was
// replaced.
#include "HeldRead.h"
#include "StudioOperationRun.h"
#include "TaskBuilder.h"
#include "TestSupport.h"

#include "engine/TaskSmartFilterEngine.h"
#include "util/FileLock.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtTest>

#include <array>

#include <sys/stat.h>

using namespace PelkTest;

namespace {

// Short form for the lambdas in the operation table, which get the fixture as their argument. Test
// functions that declare a local reference named vm hide this helper, so they use that reference
// without a call.
TaskStudioViewModel &vm(StudioFixture &f)
{
    return f.viewModel();
}

QString inHome(const StudioFixture &f, const QString &name)
{
    return f.home() + u'/' + name;
}

// Offers `bytes` as the file the open dialog returns.
void offerForImport(StudioFixture &f, const QByteArray &bytes)
{
    // The same name is used for each offer, so a second call in one test replaces the first file.
    // It sits in the fixture's home under its own name, which keeps the source of an import apart
    // from the workspace file the import replaces.
    const QString path = inHome(f, QStringLiteral("offered.json"));
    writeFile(path, bytes);
    f.nextOpenPath = path;
}

// The smallest backup these tests accept: one task with just an id and a title, an empty project
// list, and no settings, timeBlocks or updatedAt. The toasts that expect 1 task and 0 projects
// count exactly this content, so a change here has to be carried into those texts.
const QByteArray kOldBackup = QByteArrayLiteral(
    R"({"schemaVersion": 1, "projects": [], "tasks": [{"id": "0B000000-0000-4000-8000-000000000001", "title": "From the old machine"}]})");

// What the import's toast adds: the replaced file's copy, named by the
// clock's time.
QString keptBeforeImportEN()
{
    // Starts with a space because it is appended straight to the sentence about the imported
    // counts. T and Z are quoted in the format so that they come out as letters; 09:05:07 UTC on
    // 12 March 2025 would give 20250312T090507Z. The conversion to UTC comes first, otherwise the
    // Z would label a local time.
    return QStringLiteral(" The workspace as it was is kept beside it as workspace.json.before-import-")
           + demoNow().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")) + u'.';
}
QString keptBeforeImportTR()
{
    // The Turkish sentence goes on after the file name, so it needs a tail of its own where the
    // English one just ends in a full stop. The time format has to stay the same as in the English
    // helper, since both name the same file.
    return QStringLiteral(" Çalışma alanının önceki hâli yanında workspace.json.before-import-")
           + demoNow().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")) + QStringLiteral(" olarak saklanıyor.");
}

// Check for rows that must leave the workspace alone. It compares raw bytes with the shared demo
// file, so a rewrite with other spacing or key order fails too. A rewrite with identical bytes
// would pass here; the row's count of writes covers that case.
void demoUntouched(const StudioOperationRun &run, const TaskWorkspaceSnapshot &)
{
    QCOMPARE(readFile(run.fixture->workspacePath()),
             readFile(testFixture(QStringLiteral("app/SharedProductivity/workspace.json"))));
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row, so the two names have to stay in step. Each
// test builds its own fixture, or has checkStudioOperation run the row, and no workspace state is
// kept in this class.
class StudioFileOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operation_data();
    void operation();
    void writeErrorNamesTheFileAndTheReason_data();
    void writeErrorNamesTheFileAndTheReason();
    void exportThroughALinkWritesItsTarget_data();
    void exportThroughALinkWritesItsTarget();
    void exportThroughALinkLoopIsRefused();
    void newExportFollowsTheUmask_data();
    void newExportFollowsTheUmask();
    void importKeepsTheReplacedFileByteForByte_data();
    void importKeepsTheReplacedFileByteForByte();
    void importKeepsAChangeThatWaitsToBeSaved_data();
    void importKeepsAChangeThatWaitsToBeSaved();
    void standupFollowsTheLanguage_data();
    void standupFollowsTheLanguage();
    void otherProgramsReadTheExports();
    void chosenFilesWaitOnTheStoreThread();
};

void StudioFileOperationsTest::operation_data()
{
    // The values streamed into each row below must follow this order and these types, and the
    // names must match the QFETCH calls in operation(). The two toasts are given as finished text,
    // and writes counts how often the workspace file is replaced during the row.
    QTest::addColumn<StudioOperationRow>("row");
    QTest::addColumn<QString>("toastEN");
    QTest::addColumn<QString>("toastTR");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("canUndo");
    QTest::addColumn<bool>("canRedo");

    QTest::newRow("export names carry today's key, not the selected day's")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  // Selects a day eight days after the demo's today, 2025-03-12.
                                  // If the proposed names used the selected day, they would carry
                                  // 2025-03-20 and the comparison below would fail.
                                  vm(f).setSelectedDayKey(QStringLiteral("2025-03-20"));
                                  int n = 0;
                                  // A braced list of member pointers is deduced as one element
                                  // type, so the three export methods must keep the same signature
                                  // for this loop to compile.
                                  for (auto exportTo : {&TaskStudioViewModel::exportMarkdownToDisk, &TaskStudioViewModel::exportCSVToDisk,
                                                        &TaskStudioViewModel::exportWorkspaceJSON}) {
                                      // Each export gets its own path, out1 to out3 in the order
                                      // of the list, so a later one can't overwrite an earlier one
                                      // before the contents are checked. The toast the row expects
                                      // is that of the last export, the JSON backup.
                                      f.nextSavePath = inHome(f, QStringLiteral("out%1").arg(++n));
                                      (vm(f).*exportTo)();
                                  }
                                  // The extra parentheses keep the commas inside the braces from
                                  // being read as separate arguments of the macro.
                                  QCOMPARE(f.proposedSaveNames,
                                           (QStringList{QStringLiteral("PelkTask-Report-2025-03-12.md"), QStringLiteral("PelkTask-2025-03-12.csv"),
                                                        QStringLiteral("PelkTask-Backup-2025-03-12.json")}));
                                  QVERIFY(readFile(inHome(f, QStringLiteral("out1"))).startsWith("#"));
                                  QVERIFY(readFile(inHome(f, QStringLiteral("out2"))).contains("Finalize landing page copy"));
                                  // The workspace is encoded again after all three exports, so
                                  // this holds only if exporting left it unchanged and encoding
                                  // the same workspace twice gives the same bytes.
                                  QCOMPARE(readFile(inHome(f, QStringLiteral("out3"))), vm(f).workspace().encode());
                              },
                              demoUntouched}
        << QStringLiteral("Saved workspace JSON backup.") << QStringLiteral("Çalışma alanı JSON yedeği kaydedildi.") << false
        << 0 << false << false;

    QTest::newRow("markdown export")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  f.nextSavePath = inHome(f, QStringLiteral("report.md"));
                                  vm(f).exportMarkdownToDisk();
                              },
                              {}}
        << QStringLiteral("Exported Markdown report.") << QStringLiteral("Markdown raporu dışa aktarıldı.") << false << 0
        << false << false;

    QTest::newRow("csv export")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  f.nextSavePath = inHome(f, QStringLiteral("tasks.csv"));
                                  vm(f).exportCSVToDisk();
                              },
                              {}}
        << QStringLiteral("Exported RFC-safe CSV task sheet.") << QStringLiteral("CSV görev çizelgesi dışa aktarıldı.")
        << false << 0 << false << false;

    // No save path is set here, which stands for a dialog closed without a choice. The toast has
    // to stay empty and must not be flagged as an error.
    QTest::newRow("cancelled export says nothing")
        << StudioOperationRow{{}, [](StudioFixture &f) { vm(f).exportCSVToDisk(); }, {}}
        << QString() << QString() << false << 0 << false << false;

    QTest::newRow("importing an array")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  // Well-formed JSON, but its root is an array where a backup has
                                  // an object. Parsing alone would succeed, so this row checks the
                                  // shape and not the syntax.
                                  offerForImport(f, QByteArrayLiteral("[{\"title\": \"x\"}]"));
                                  vm(f).importWorkspaceJSON();
                              },
                              demoUntouched}
        << QStringLiteral("Could not read backup JSON — please select a valid PelkTask backup file.")
        << QStringLiteral("Yedek JSON okunamadı — lütfen geçerli bir PelkTask yedek dosyası seçin.") << true << 0 << false
        << false;

    QTest::newRow("importing a JSON object that is no backup")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  // Missing fields of an old backup are filled with defaults, as a
                                  // later row shows. Without a check that the object is a backup
                                  // at all, a file like this could pass for an empty workspace and
                                  // replace the 30 demo tasks.
                                  offerForImport(f, QByteArrayLiteral(R"({"name": "site", "version": "1.0.0", "dependencies": {}})"));
                                  vm(f).importWorkspaceJSON();
                              },
                              demoUntouched}
        << QStringLiteral("Could not read backup JSON — please select a valid PelkTask backup file.")
        << QStringLiteral("Yedek JSON okunamadı — lütfen geçerli bir PelkTask yedek dosyası seçin.") << true << 0 << false
        << false;

    QTest::newRow("importing what cannot be read (a folder)")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  // A folder exists but can't be read as a file, so the failure
                                  // comes before there is any JSON to look at. The user sees the
                                  // same message as for unusable content.
                                  f.nextOpenPath = f.home();
                                  vm(f).importWorkspaceJSON();
                              },
                              demoUntouched}
        << QStringLiteral("Could not read backup JSON — please select a valid PelkTask backup file.")
        << QStringLiteral("Yedek JSON okunamadı — lütfen geçerli bir PelkTask yedek dosyası seçin.") << true << 0 << false
        << false;

    QTest::newRow("an old backup loads with defaults and is written in full")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  offerForImport(f, kOldBackup);
                                  vm(f).importWorkspaceJSON();
                              },
                              [](const StudioOperationRun &run, const TaskWorkspaceSnapshot &file) {
                                  // The snapshot given to the check is compared first: the task's
                                  // missing priority has become medium, the missing settings equal
                                  // a default-constructed object, and the view model holds the
                                  // same tasks as the file.
                                  QCOMPARE(file.tasks.size(), 1);
                                  QCOMPARE(file.tasks.first().priority, TaskPriority(TaskPriority::medium));
                                  QCOMPARE(file.settings, TaskWorkspaceSettings());
                                  QCOMPARE(run.fixture->viewModel().workspace().tasks, file.tasks);
                                  // The file is parsed again as plain JSON because decoding fills
                                  // in what is missing, so a decoded snapshot can't show whether a
                                  // key was written. These checks see the keys themselves.
                                  const QJsonObject root = QJsonDocument::fromJson(readFile(run.fixture->workspacePath())).object();
                                  for (const char *key : {"settings", "timeBlocks", "projects", "updatedAt"})
                                      QVERIFY2(root.contains(QLatin1String(key)), key);
                                  // The backup's task had just an id and a title, so each key
                                  // looked for below must have been added when the workspace was
                                  // written.
                                  const QJsonObject task = root.value(QLatin1String("tasks")).toArray().first().toObject();
                                  for (const char *key : {"priority", "status", "estimatedMinutes", "focusProfile", "createdAt"})
                                      QVERIFY2(task.contains(QLatin1String(key)), key);
                              }}
        << QStringLiteral("Imported 1 tasks and 0 projects.") + keptBeforeImportEN()
        << QStringLiteral("1 görev ve 0 proje içe aktarıldı.") + keptBeforeImportTR() << false
        << 1 << false << false;

    QTest::newRow("import then undo restores the last labelled change's snapshot")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  // Puts one labelled change on the undo stack, whose snapshot
                                  // still holds all 30 tasks. The three expected writes are this
                                  // delete, the import and the undo.
                                  vm(f).deleteTask(demoTaskID(11));
                                  offerForImport(f, kOldBackup);
                                  vm(f).importWorkspaceJSON();
                                  QVERIFY(vm(f).canUndo()); // the import kept the stack
                                  vm(f).undo();
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) {
                                  // Tells which snapshot came back. Before the delete there were
                                  // 30 tasks, just before the import 29 and after it 1; so 30,
                                  // with the deleted task among them, means that undo went back
                                  // past the import to the state before the delete.
                                  QCOMPARE(file.tasks.size(), 30);
                                  QVERIFY(findTask(file, demoTaskID(11)));
                              }}
        << QStringLiteral("Undid: Delete task") << QStringLiteral("Geri alındı: Görevi sil") << false << 3 << false << true;

    QTest::newRow("import with nothing to undo stays")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  offerForImport(f, kOldBackup);
                                  vm(f).importWorkspaceJSON();
                                  // With no earlier labelled change there is nothing to go back
                                  // to, since the import adds no undo step of its own. The call
                                  // must leave the one imported task, the import's toast and the
                                  // single write as they were, and must offer no redo.
                                  vm(f).undo();
                              },
                              [](const StudioOperationRun &, const TaskWorkspaceSnapshot &file) { QCOMPARE(file.tasks.size(), 1); }}
        << QStringLiteral("Imported 1 tasks and 0 projects.") + keptBeforeImportEN()
        << QStringLiteral("1 görev ve 0 proje içe aktarıldı.") + keptBeforeImportTR() << false
        << 1 << false << false;

    QTest::newRow("report to the clipboard")
        << StudioOperationRow{{},
                              [](StudioFixture &f) {
                                  vm(f).copyMarkdownSummary();
                                  // The fixture collects what is copied in a list, so a second
                                  // copy made by the same call would show up here as a size of 2.
                                  QCOMPARE(f.clipboard.size(), 1);
                                  QVERIFY(f.clipboard.first().startsWith(u'#'));
                                  QVERIFY(f.clipboard.first().contains(QStringLiteral("2025-03-12")));
                              },
                              demoUntouched}
        << QStringLiteral("Copied combined Markdown report to clipboard.")
        << QStringLiteral("Birleşik Markdown raporu panoya kopyalandı.") << false << 0 << false << false;
}

void StudioFileOperationsTest::operation()
{
    QFETCH(StudioOperationRow, row);
    QFETCH(QString, toastEN);
    QFETCH(QString, toastTR);
    QFETCH(bool, isError);
    QFETCH(int, writes);
    QFETCH(bool, canUndo);
    QFETCH(bool, canRedo);

    // The expectation is filled by position. The bools for error, undo and redo would be swapped
    // without a compile error if their order here differed from the struct's.
    checkStudioOperation(row, {toastEN, toastTR, isError, writes, canUndo, canRedo,
                               StudioOperationExpectation::ErrorCheck::always});
}

void StudioFileOperationsTest::writeErrorNamesTheFileAndTheReason_data()
{
    // %1 stands for the blocked path, which is known only once the fixture exists, so the test
    // fills it in. The Turkish row expects the reason in Turkish as well, not the system's English
    // text inside a Turkish sentence.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("toast");
    QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Could not export to %1: Not a directory");
    QTest::newRow("tr") << QStringLiteral("tr") << QStringLiteral("Dışa aktarılamadı: %1: yoldaki bir öğe klasör değil");
}

void StudioFileOperationsTest::writeErrorNamesTheFileAndTheReason()
{
    QFETCH(QString, language);
    QFETCH(QString, toast);
    // On the store's own thread, as in the app: the reason is that thread's
    // errno, carried back with the result.
    StudioFixture fixture({.language = *PelkLanguage::fromRaw(language), .storeOnCallerThread = false});
    TaskStudioViewModel &vm = fixture.viewModel();
    // Waits until the work begun with the view model is done, so that the busy state seen after
    // the export belongs to the export.
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    // A folder that is a file: no program can write below it.
    const QString blocked = fixture.workspacePath() + QStringLiteral("/report.csv");
    fixture.nextSavePath = blocked;
    vm.exportCSVToDisk();
    // The export runs on another thread and its result comes back through the event loop. Reading
    // the toast without this wait could find it not yet set.
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    QVERIFY(vm.toastIsError());
    QCOMPARE(vm.toastMessageText(), toast.arg(blocked));
    QVERIFY(!QFileInfo::exists(blocked));
}

void StudioFileOperationsTest::importKeepsTheReplacedFileByteForByte_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << QStringLiteral("en");
    QTest::newRow("tr") << QStringLiteral("tr");
}

// An old backup imported by mistake: the file it replaced is beside it,
// byte for byte and owner-only, the toast names it, and putting it back in
// the file's place brings back every task. A second import in the same
// second keeps a second copy, never writes over the first.
void StudioFileOperationsTest::importKeepsTheReplacedFileByteForByte()
{
    QFETCH(QString, language);
    StudioFixture fixture({.language = *PelkLanguage::fromRaw(language)});
    TaskStudioViewModel &vm = fixture.viewModel();
    // Makes the workspace differ from the shared demo file before the import, so the copy has to
    // come from what was on disk at that moment. It also gives the 29 tasks looked for at the end:
    // 30 less this one.
    vm.deleteTask(demoTaskID(11));
    const QByteArray before = readFile(fixture.workspacePath());
    // Built from the fixture's clock and not the system's, as the import takes its time from
    // there. The two imports below share this time, which is what makes their names collide.
    const QString stem = fixture.workspacePath() + QStringLiteral(".before-import-")
                         + fixture.timers().now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));

    offerForImport(fixture, kOldBackup);
    vm.importWorkspaceJSON();
    QCOMPARE(vm.workspace().tasks.size(), 1);
    QCOMPARE(readFile(stem), before);
    QVERIFY(!vm.toastIsError());
    // The toast is searched for the file name without its folder. The name is the same in both
    // languages, so one check serves both rows.
    QVERIFY2(vm.toastMessageText().contains(QFileInfo(stem).fileName()), qPrintable(vm.toastMessageText()));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(stem).constData(), &st), 0);
    // The mask keeps the set-id and sticky bits along with the permission bits, so the mode must
    // be exactly 0600 with nothing extra set.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));

    // What the first import wrote is now the file that the second import replaces, so the second
    // copy must match these bytes and not those in before.
    const QByteArray imported = readFile(fixture.workspacePath());
    // No new offer is needed: the open path set above still stands, so the same backup is read
    // again.
    vm.importWorkspaceJSON();
    QCOMPARE(readFile(stem), before);
    QCOMPARE(readFile(stem + QStringLiteral("-2")), imported);

    // Going back, as the README says: with the app quit, the copy moved
    // over the file.
    QVERIFY(QFile::remove(fixture.workspacePath()));
    QVERIFY(QFile::rename(stem, fixture.workspacePath()));
    // A new view model stands in for the next start of the app and loads what is now on disk. From
    // here on the test uses next and no longer the earlier reference.
    TaskStudioViewModel &next = fixture.createViewModel();
    QCOMPARE(next.workspace().tasks.size(), 29);
    QVERIFY(!findTask(next.workspace(), demoTaskID(11)));
}

void StudioFileOperationsTest::importKeepsAChangeThatWaitsToBeSaved_data()
{
    // Both rows start with the same failed save. They differ in whether the lock is free again
    // when the import asks for it, and that picks the branch of checks below.
    QTest::addColumn<bool>("lockLetGo");
    QTest::newRow("the other writer let go of the lock") << true;
    QTest::newRow("the other writer still holds it") << false;
}

// A capture could not be saved (another writer held the lock), then a
// backup is imported. Let go, the copy kept before the import holds the
// capture beside what the file held; still held, nothing is copied without
// the lock and nothing is replaced: the capture stays, unsaved.
void StudioFileOperationsTest::importKeepsAChangeThatWaitsToBeSaved()
{
    QFETCH(bool, lockLetGo);
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    const QByteArray before = readFile(fixture.workspacePath());
    const QString stem = fixture.workspacePath() + QStringLiteral(".before-import-")
                         + fixture.timers().now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // The test itself plays the other writer by taking the lock file beside the workspace. With a
    // timeout of zero it doesn't wait, and the check that follows stops the test if the lock
    // wasn't gained, since the rest would then prove nothing.
    FileLock held = FileLock::acquire(fixture.workspacePath() + QStringLiteral(".lock"), std::chrono::milliseconds(0));
    QVERIFY(held.isHeld());
    // The capture is accepted although it can't be written: it lives in memory and is marked as
    // unsaved, which is the state the import then meets.
    QVERIFY(vm.quickAddTask(QStringLiteral("Typed while the lock was held"), TaskStatus::todo, false));
    QVERIFY(vm.hasUnsavedChanges());
    if (lockLetGo)
        held.release();

    offerForImport(fixture, kOldBackup);
    vm.importWorkspaceJSON();
    if (lockLetGo) {
        const auto kept = TaskWorkspaceSnapshot::decode(readFile(stem), demoNow());
        QVERIFY(kept);
        // 31 is the demo's 30 tasks plus the capture, which stands first in the list. A plain copy
        // of the file as it was on disk would hold 30 and lose the capture.
        QCOMPARE(kept->tasks.size(), 31);
        QCOMPARE(kept->tasks.first().title, QStringLiteral("Typed while the lock was held"));
        // Read back from disk, while the next line looks at memory. Both must hold the single
        // imported task, otherwise a later save could bring back the old list.
        QCOMPARE(fixture.store().loadWorkspace(false).tasks.size(), 1);
        QCOMPARE(vm.workspace().tasks.size(), 1);
        QVERIFY(!vm.hasUnsavedChanges());
        QVERIFY2(vm.toastMessageText().contains(QFileInfo(stem).fileName()), qPrintable(vm.toastMessageText()));
    } else {
        // Without the lock the import has to stop before its first step on disk: no copy under the
        // dated name and the same bytes in the workspace file. Memory must keep its 31 tasks as
        // well, since the capture exists nowhere else.
        QVERIFY(!QFileInfo::exists(stem));
        QCOMPARE(readFile(fixture.workspacePath()), before);
        QCOMPARE(vm.workspace().tasks.size(), 31);
        QCOMPARE(vm.workspace().tasks.first().title, QStringLiteral("Typed while the lock was held"));
        QVERIFY(vm.hasUnsavedChanges());
        QVERIFY(vm.toastIsError());
        QVERIFY2(vm.toastMessageText().contains(QStringLiteral("Nothing was changed")), qPrintable(vm.toastMessageText()));
    }
}

void StudioFileOperationsTest::exportThroughALinkWritesItsTarget_data()
{
    // In the rows without a target the links dangle when the export starts. The export must then
    // create the file at the far end and not put one in the link's place.
    QTest::addColumn<bool>("targetThere");
    QTest::addColumn<bool>("throughTwoLinks");
    QTest::newRow("the file it leads to is there") << true << false;
    QTest::newRow("the file it leads to is not there yet") << false << false;
    QTest::newRow("a link to a link to a file not there yet") << false << true;
}

// A link the user picked (a report kept in a synced folder) stays a link;
// the file it leads to gets the export: one already there keeps its
// permissions, a new one gets what the umask allows.
void StudioFileOperationsTest::exportThroughALinkWritesItsTarget()
{
    QFETCH(bool, targetThere);
    QFETCH(bool, throughTwoLinks);
    StudioFixture fixture;
    const QString target = fixture.home() + QStringLiteral("/synced/tasks.csv");
    const QString link = fixture.home() + QStringLiteral("/tasks.csv");
    const QString between = fixture.home() + QStringLiteral("/synced/latest.csv");
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    if (targetThere) {
        PelkTest::writeFile(target, "old");
        // Sets 0600, which differs from the 0644 a new file would get under the umask set below.
        // That difference lets the last check tell kept permissions from fresh ones.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    if (throughTwoLinks)
        QVERIFY(QFile::link(QStringLiteral("tasks.csv"), between)); // relative, as `ln -s` makes it
    QVERIFY(QFile::link(throughTwoLinks ? between : target, link));
    // The umask belongs to the whole process. It is fixed so that the expected mode doesn't depend
    // on the shell that starts the test, and the guard puts it back even when a failed check
    // returns early.
    const mode_t previous = ::umask(022);
    const auto restore = qScopeGuard([previous] { ::umask(previous); });
    fixture.nextSavePath = link;
    fixture.viewModel().exportCSVToDisk();
    QVERIFY2(!fixture.viewModel().toastIsError(), qPrintable(fixture.viewModel().toastMessageText()));
    // Saving by moving a finished file over the chosen path would turn the link into a regular
    // file. This check and the next one catch that for both links.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(!throughTwoLinks || QFileInfo(between).isSymLink());
    QVERIFY(readFile(target).contains("Finalize landing page copy"));
    // Owner, group and others (the "user" bits repeat the owner's for us).
    QCOMPARE(QFile::permissions(target) & 0xf0ff,
             targetThere ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// Links that lead round in a circle lead to no file: refused with the
// system's reason, and both stay links.
void StudioFileOperationsTest::exportThroughALinkLoopIsRefused()
{
    StudioFixture fixture;
    const QString first = fixture.home() + QStringLiteral("/first.csv");
    const QString second = fixture.home() + QStringLiteral("/second.csv");
    // The first link is made while the second doesn't exist yet; a link may point at a missing
    // name. The second call closes the circle.
    QVERIFY(QFile::link(second, first));
    QVERIFY(QFile::link(first, second));
    fixture.nextSavePath = first;
    fixture.viewModel().exportCSVToDisk();
    QVERIFY(fixture.viewModel().toastIsError());
    // The message names the path the user picked, not the link at which following them gave up.
    QCOMPARE(fixture.viewModel().toastMessageText(),
             QStringLiteral("Could not export to %1: Too many levels of symbolic links").arg(first));
    // isSymLink looks at the entry itself and doesn't follow it, so it can answer even for links
    // that lead nowhere.
    QVERIFY(QFileInfo(first).isSymLink());
    QVERIFY(QFileInfo(second).isSymLink());
}

void StudioFileOperationsTest::newExportFollowsTheUmask_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("format");
    // A format's position in this array is the number stored in its row, and the switch in the
    // test maps 0, 1 and 2 back to an export method. Reordering the names means reordering the
    // switch.
    const std::array<const char *, 3> formats{"Markdown", "CSV", "JSON"};
    // Three masks with three formats make nine rows. New files start from 0666, so 077 leaves
    // 0600, 027 leaves 0640 and 002 leaves 0664. The last shows that group write is kept where the
    // umask allows it.
    for (const int mask : {077, 027, 002})
        for (int format = 0; format < int(formats.size()); ++format)
            QTest::addRow("%s, umask %03o", formats[size_t(format)], mask) << mask << format;
}

// A new export is the user's own file, made as every other program makes
// one: what the umask leaves of read and write for all.
void StudioFileOperationsTest::newExportFollowsTheUmask()
{
    QFETCH(int, umask);
    QFETCH(int, format);
    StudioFixture fixture;
    const QString path = fixture.home() + QStringLiteral("/new-export");
    fixture.nextSavePath = path;
    // The fetched value is a local variable named umask, which hides the system call; the leading
    // colons reach the function.
    const mode_t previous = ::umask(mode_t(umask));
    const auto restore = qScopeGuard([previous] { ::umask(previous); });
    switch (format) {
    case 0: fixture.viewModel().exportMarkdownToDisk(); break;
    case 1: fixture.viewModel().exportCSVToDisk(); break;
    default: fixture.viewModel().exportWorkspaceJSON(); break;
    }
    // Checked before the mode is read, so a refused export is reported as such and not as a
    // missing file.
    QVERIFY(!fixture.viewModel().toastIsError());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Compares the whole mode, so an execute bit or a tighter private mode such as 0600 under
    // umask 027 fails as well as one that is too open.
    QCOMPARE(int(st.st_mode & 07777), 0666 & ~umask);
}

void StudioFileOperationsTest::standupFollowsTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("turkishText");
    QTest::addColumn<QString>("toast");
    QTest::newRow("tr") << QStringLiteral("tr") << true << QStringLiteral("Gün sonu özet raporu panoya kopyalandı.");
    QTest::newRow("en") << QStringLiteral("en") << false
                        << QStringLiteral("Copied Daily Shutdown standup summary to clipboard.");
    // A language without texts of its own here: the code itself is kept, as the test checks, while
    // both the report and the toast fall back to English.
    QTest::newRow("de gives English") << QStringLiteral("de") << false
                                      << QStringLiteral("Copied Daily Shutdown standup summary to clipboard.");
}

void StudioFileOperationsTest::standupFollowsTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, turkishText);
    QFETCH(QString, toast);
    StudioFixture fixture;
    TaskStudioViewModel &vm = fixture.viewModel();
    vm.setLanguageCode(language);
    QCOMPARE(vm.languageCode(), language);
    vm.copyDailyShutdownStandupMarkdown();
    // The expected text comes from the same engine function and summary, so this pins the choice
    // of language and not the wording. Comparing the whole list also demands that exactly one text
    // was copied.
    QCOMPARE(fixture.clipboard,
             QStringList{TaskSmartFilterEngine::exportShutdownStandupMarkdown(vm.dailyShutdownSummary(), turkishText)});
    // Makes sure that the two languages really give different reports. If they were equal, the
    // comparison above would pass whichever one had been copied.
    QVERIFY(fixture.clipboard.first() !=
            TaskSmartFilterEngine::exportShutdownStandupMarkdown(vm.dailyShutdownSummary(), !turkishText));
    QCOMPARE(vm.toastMessageText(), toast);
}

void StudioFileOperationsTest::otherProgramsReadTheExports()
{
    // Holds what a careless CSV writer breaks on: a comma, double quotes and a line break inside
    // one cell, and Turkish letters outside ASCII.
    const QString awkward = QStringLiteral("Invoice, \"draft\"\nİş planı");
    // The view model is held back so that the extra task is in place before it loads the
    // workspace. It then starts with 31 tasks, the demo's 30 and this one.
    StudioFixture fixture({.createViewModel = false});
    addTasks({TaskBuilder(501, awkward).tags({QStringLiteral("iş")}).build()})(fixture);
    TaskStudioViewModel &vm = fixture.createViewModel();
    const QString csvPath = fixture.home() + QStringLiteral("/tasks.csv");
    const QString jsonPath = fixture.home() + QStringLiteral("/backup.json");
    fixture.nextSavePath = csvPath;
    vm.exportCSVToDisk();
    fixture.nextSavePath = jsonPath;
    vm.exportWorkspaceJSON();

    // The title is also passed to the script as an argument, and Python decodes arguments by the
    // locale. Fixing a UTF-8 locale keeps the Turkish letters equal to those read from the file on
    // every machine.
    const QStringList pinned{QStringLiteral("TZ=UTC"), QStringLiteral("LC_ALL=C.UTF-8")};
    // The script opens the file with newline='' so that the csv module itself handles line breaks
    // inside quoted cells. It prints the rows without the header, whether the title came back as
    // one exact cell, and whether each row is as wide as the header. A badly quoted comma or line
    // break would change the count or a width.
    const ProcessResult csv = runProcess(
        PelkTest::systemPython(),
        {QStringLiteral("-c"), QStringLiteral(R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
cells = [c for row in rows[1:] for c in row]
print(len(rows) - 1, sys.argv[2] in cells, all(len(r) == len(rows[0]) for r in rows))
)"),
         csvPath, awkward},
        pinned);
    QCOMPARE(csv.exitCode, 0);
    QCOMPARE(csv.out.trimmed(), QByteArrayLiteral("31 True True"));

    // The hook gets the key and value pairs of each JSON object, nested ones too, in file order,
    // so it can see whether keys were written sorted. It also demands that keys ending in At, and
    // dueDate, hold text ending in Z; a null there counts as a problem, so an unset date has to be
    // left out. With no problems found it prints clean.
    const ProcessResult json = runProcess(
        PelkTest::systemPython(),
        {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys
problems = []
def pairs(items):
    keys = [k for k, _ in items]
    if keys != sorted(keys):
        problems.append('unsorted: %s' % keys)
    for k, v in items:
        if (k.endswith('At') or k == 'dueDate') and not (isinstance(v, str) and v.endswith('Z')):
            problems.append('%s=%r' % (k, v))
    return dict(items)
with open(sys.argv[1], encoding='utf-8') as f:
    doc = json.load(f, object_pairs_hook=pairs)
print(len(doc['tasks']), len(doc['projects']), problems or 'clean')
)"),
         jsonPath},
        pinned);
    QCOMPARE(json.exitCode, 0);
    QCOMPARE(json.out.trimmed(), QByteArrayLiteral("31 4 clean"));

    // The backup comes back as the same workspace.
    const TaskWorkspaceSnapshot before = vm.workspace();
    // Removes the awkward task first, so that the import has something to bring back. Without
    // this, an import that did nothing would pass the comparisons below.
    vm.deleteTask(fixedId(501));
    fixture.nextOpenPath = jsonPath;
    vm.importWorkspaceJSON();
    QCOMPARE(vm.toastMessageText(), QStringLiteral("Imported 31 tasks and 4 projects.") + keptBeforeImportEN());
    // Loaded from disk and not taken from the view model, so the comparison covers the whole way
    // round: encode, export, import, save and decode.
    const TaskWorkspaceSnapshot after = fixture.store().loadWorkspace(false);
    QCOMPARE(after.tasks, before.tasks);
    QCOMPARE(after.projects, before.projects);
    QCOMPARE(after.timeBlocks, before.timeBlocks);
    QCOMPARE(after.settings, before.settings);
    QCOMPARE(findTask(after, fixedId(501))->title, awkward);
}

// A backup picked on a drive that does not answer holds the store's thread,
// never the window's: the exports asked for meanwhile wait behind it, and
// their toasts come only once it is read, in the order they were asked;
// the save under way when the import was asked for goes first, so the copy
// kept before the import holds the change it saved.
void StudioFileOperationsTest::chosenFilesWaitOnTheStoreThread()
{
    StudioFixture fixture({.storeOnCallerThread = false});
    TaskStudioViewModel &vm = fixture.viewModel();
    // Lets the startup work finish first, so that what is queued below is the save, the import and
    // the exports, in that order.
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy(), PelkTest::stateWaitMs);
    const QString stem = fixture.workspacePath() + QStringLiteral(".before-import-")
                         + fixture.timers().now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // Both exports below go to this one path. Whichever runs last leaves its content there, which
    // later shows the order in which they ran.
    const QString exported = inHome(fixture, QStringLiteral("export"));
    // A backup whose read stays blocked until release() is called, in place of a drive that
    // doesn't answer.
    PelkTest::HeldRead backup(inHome(fixture, QStringLiteral("backup.json")), kOldBackup);

    // Starts a save just before the import is asked for. The toasts are collected from after this
    // call on.
    QVERIFY(vm.quickAddTask(QStringLiteral("Typed before the import"), TaskStatus::todo, false));
    QStringList toasts;
    // Locals go in reverse order of declaration. The connection ends with this object, so a toast
    // shown while the fixture is being torn down can't reach a list that is already gone.
    QObject listening; // goes before `toasts`
    QObject::connect(&vm, &TaskStudioViewModel::toastMessageChanged, &listening, [&] {
        // The signal also comes when the message is cleared; an empty text is not a toast to
        // count.
        if (!vm.toastMessageText().isEmpty())
            toasts << vm.toastMessageText();
    });
    fixture.nextOpenPath = inHome(fixture, QStringLiteral("backup.json"));
    vm.importWorkspaceJSON();
    fixture.nextSavePath = exported;
    vm.exportCSVToDisk();
    vm.exportWorkspaceJSON();
    // Back on the window's thread at once, with nothing of the three done.
    QVERIFY(vm.storeBusy());
    // With the read held, nothing queued behind it may report yet. A toast here would mean that an
    // export had overtaken the import.
    QVERIFY2(toasts.isEmpty(), qPrintable(toasts.join(u'|')));
    QVERIFY(!QFileInfo::exists(exported));
    // The capture is in memory at once, 30 plus 1, and the import hasn't touched the workspace
    // while its file is still unread.
    QCOMPARE(vm.workspace().tasks.size(), 31);

    backup.release();
    // Waiting for the store to be idle is not enough by itself; the import's toast must also be
    // the latest one, so that the list compared below is complete.
    QTRY_VERIFY_WITH_TIMEOUT(!vm.storeBusy() && !toasts.isEmpty() && toasts.last().startsWith(QStringLiteral("Imported")),
                             PelkTest::stateWaitMs);
    // The import was asked for first but reports last, after both exports. The exact list also
    // rules out repeated or extra messages.
    QCOMPARE(toasts,
             (QStringList{QStringLiteral("Exported RFC-safe CSV task sheet."), QStringLiteral("Saved workspace JSON backup."),
                          QStringLiteral("Imported 1 tasks and 0 projects.") + keptBeforeImportEN()}));
    // The later export is the one left, made from the workspace as it was
    // when it was asked for.
    const auto backupWritten = TaskWorkspaceSnapshot::decode(readFile(exported), demoNow());
    QVERIFY(backupWritten);
    QCOMPARE(backupWritten->tasks.size(), 31);
    const auto kept = TaskWorkspaceSnapshot::decode(readFile(stem), demoNow());
    QVERIFY(kept);
    // The copy beside the workspace was made after the pending save, so it starts with the
    // captured task. Had the import gone ahead of that save, the copy would lack it.
    QCOMPARE(kept->tasks.first().title, QStringLiteral("Typed before the import"));
    QCOMPARE(vm.workspace().tasks.size(), 1);
    QCOMPARE(fixture.store().loadWorkspace(false).tasks.size(), 1);
    QVERIFY(!vm.hasUnsavedChanges());
}

// Runs with a core application and no window system, since the fixture supplies the dialog answers
// and collects the clipboard texts. The event loop is still needed for results that come from the
// store's thread. The moc include that follows is required because a class with Q_OBJECT is
// defined in this source file.
QTEST_GUILESS_MAIN(StudioFileOperationsTest)
#include "tst_studio_file_ops.moc"
