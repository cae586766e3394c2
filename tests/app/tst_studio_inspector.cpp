// The inspector drawer's presenter over the demo workspace (clock pinned in
// Istanbul), in English and Turkish: what each control shows, and what each
// edit leaves in the workspace file, read back from the file itself.

#include "PresenterHarness.h"
#include "PresenterModelColumns.h"
#include "RenameCounter.h"
#include "StudioFixture.h"
#include "TaskBuilder.h"
#include "TestSupport.h"

#include "presenters/TaskInspectorDrawerPresenter.h"
#include "rows/TaskDisplayText.h"

#include "design/PelkGlassTokens.h"
#include "util/CoreFormat.h"
#include "util/FileLock.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace PelkTest;
using namespace std::chrono_literals;

namespace {

// Returns the row as it is at the time of the call. Tests call it again after each edit instead of
// keeping the map.
QVariantMap metadataRow(const TaskInspectorDrawerPresenter &p, const QString &key)
{
    return rowWithKey(*p.metadata(), key);
}

// The inspector over a fixture, with every list model checked as it changes.
struct Inspector {
    explicit Inspector(PelkLanguage language = PelkLanguage::en) : fixture({.language = language})
    {
        // The view model is connected first, then the five list models go under watch, so each
        // later selection or edit runs with the testers attached.
        presenter.setViewModel(&fixture.viewModel());
        testers.watch({presenter.metadata(), presenter.subtasks(), presenter.automation(), presenter.prerequisites(),
                       presenter.candidates()});
    }
    TaskStudioViewModel &vm() { return fixture.viewModel(); }
    void select(const QUuid &id) { vm().setSelectedTaskID(id); }
    // The task as the file holds it now.
    PelkTaskItem stored(const QUuid &id)
    {
        // Loads the file afresh on each call and so shows what was really written, not what the
        // view model holds in memory.
        for (const PelkTaskItem &t : fixture.store().loadWorkspace(false).tasks)
            if (t.id == id)
                return t;
        // qFatal ends the whole test program, which is why no return follows. A deleted task
        // therefore cannot be checked through stored(); the delete test counts the tasks in the
        // file instead.
        qFatal("no stored task %s", qPrintable(idText(id)));
    }
    // Puts `tasks` in place of the demo's tasks (projects and settings stay).
    void replaceTasks(const QList<PelkTaskItem> &tasks) { PelkTest::replaceTasks(vm(), tasks); }
    // Goes through the view model and reaches the file, so it costs a write. Tests that count
    // writes create their RenameCounter after calling it.
    void change(const QUuid &id, const std::function<void(PelkTaskItem &)> &edit) { vm().updateTask(id, edit); }

    // The order of these members matters: they are destroyed in reverse, so the testers go before
    // the presenter whose models they watch, and the presenter before the fixture that owns its
    // view model.
    StudioFixture fixture;
    TaskInspectorDrawerPresenter presenter;
    ModelTesters testers;
};

// Dereferences the parsed value unchecked, so a data row may only use a code PelkLanguage knows;
// the tables here use "en" and "tr".
PelkLanguage languageOf(const QString &code)
{
    return *PelkLanguage::fromRaw(code);
}

} // namespace

// Each test builds its own Inspector, so the edits of one never reach another. The _data slots
// supply the rows for the test of the same name.
class StudioInspectorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pickers_data();
    void pickers();
    void estimateStepper_data();
    void estimateStepper();
    void completionAndFocusTexts_data();
    void completionAndFocusTexts();
    void fixedTextsFollowLanguage();

    void titleKeystrokesEachWriteOnce();
    void textTooLongToShowIsCutAndNotEdited();
    void failedWritesWhileTypingShowOneToast();
    void fieldEditsReachTheFile();
    void pickerWritesOnlyADifferentChoice();
    void statusInProgressPinsToToday();
    void focusDeleteAndCompletion();

    void checklistHeadingAndTick();
    void addSubtaskTrimsAndKeepsBlank();
    void prerequisiteRows();
    void candidatesFirstFifteenOpenOthers();
    void cycleIsRefusedWithToast_data();
    void cycleIsRefusedWithToast();
    void externalChangeRepublishesOnlyWhatChanged();
    void fieldBeingTypedInKeepsTheUsersText_data();
    void fieldBeingTypedInKeepsTheUsersText();
};

// ---- Shown values ------------------------------------------------------------

void StudioInspectorTest::pickers_data()
{
    // The index counts within the entries the picker offers. A value that is not among them must
    // give -1 and an empty display, so the picker never shows a wrong entry as chosen.
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("task");
    QTest::addColumn<qint64>("customRepeatDays"); // 0 keeps the task's rule
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("display");

    // Six statuses are offered, from 0 to 5, which puts In Progress at 2 and Done at 5, the last.
    QTest::newRow("in progress status") << "en" << 1 << qint64(0) << "status" << 2 << "In Progress";
    QTest::newRow("archived status offers none") << "en" << 23 << qint64(0) << "status" << -1 << "";
    QTest::newRow("done status") << "tr" << 19 << qint64(0) << "status" << 5 << "Tamamlandı";
    QTest::newRow("priority") << "tr" << 3 << qint64(0) << "priority" << 1 << "P2 · Yüksek";
    QTest::newRow("quadrant") << "en" << 5 << qint64(0) << "quadrant" << 2 << "Q3 · Urgent, Less Important";
    // Entry 0 of the project picker means no project, so the projects start at 1: Website Relaunch
    // is 1, Mobil Uygulama 2 and Personal 3.
    QTest::newRow("project") << "en" << 5 << qint64(0) << "project" << 2 << "Mobil Uygulama";
    QTest::newRow("no project") << "tr" << 11 << qint64(0) << "project" << 0 << "Yok";
    QTest::newRow("archived project offers none") << "en" << 23 << qint64(0) << "project" << -1 << "";
    QTest::newRow("standard repeat") << "tr" << 28 << qint64(0) << "repeat" << 5 << "Her Ay";
    QTest::newRow("no repeat") << "en" << 2 << qint64(0) << "repeat" << 0 << "No Repeat";
    // The picker has six repeat entries and a rule of every 3 days is none of them, so it counts
    // as not offered, just like an archived status.
    QTest::newRow("custom repeat offers none") << "en" << 6 << qint64(3) << "repeat" << -1 << "";
}

void StudioInspectorTest::pickers()
{
    QFETCH(QString, language);
    QFETCH(int, task);
    QFETCH(qint64, customRepeatDays);
    QFETCH(QString, key);
    Inspector in(languageOf(language));
    if (customRepeatDays > 0)
        in.change(demoTaskID(task), [&](PelkTaskItem &t) { t.recurrence = TaskRecurrenceRule::every(customRepeatDays); });
    in.select(demoTaskID(task));
    const QVariantMap row = metadataRow(in.presenter, key);
    // QTEST compares with the column of the current row named by its second argument, which is why
    // index and display are not fetched above.
    QTEST(row.value(QStringLiteral("index")).toInt(), "index");
    QTEST(row.value(QStringLiteral("display")).toString(), "display");
    // The keys in this table are all pickers; the estimate is the one row of the six that is a
    // stepper and has its own test.
    QVERIFY(!row.value(QStringLiteral("isStepper")).toBool());
    QCOMPARE(in.presenter.metadata()->count(), 6);
    QCOMPARE(column(*in.presenter.metadata(), "key"),
             QStringList({"status", "priority", "quadrant", "project", "estimate", "repeat"}));

    // Entries: archived is never offered; archived projects neither.
    const bool tr = language == QStringLiteral("tr");
    // Checked for each row of the table, including the archived task: the entries on offer do not
    // depend on the task that is selected.
    const QStringList statuses = metadataRow(in.presenter, QStringLiteral("status"))[QStringLiteral("entries")].toStringList();
    QCOMPARE(statuses.size(), 6);
    QCOMPARE(statuses.last(), tr ? QStringLiteral("Tamamlandı") : QStringLiteral("Done"));
    QCOMPARE(metadataRow(in.presenter, QStringLiteral("project"))[QStringLiteral("entries")].toStringList(),
             QStringList({tr ? "Yok" : "None", "Website Relaunch", "Mobil Uygulama", "Personal"}));
    QCOMPARE(metadataRow(in.presenter, QStringLiteral("repeat"))[QStringLiteral("entries")].toStringList().size(), 6);
    QCOMPARE(metadataRow(in.presenter, QStringLiteral("status"))[QStringLiteral("label")].toString(),
             tr ? QStringLiteral("Durum") : QStringLiteral("Status"));
}

void StudioInspectorTest::estimateStepper_data()
{
    // The display reads completed / planned pomodoros. The plan is the estimate divided by 25 and
    // rounded up, never below 1 here: 5 gives 1, 26 gives 2, 480 / 25 = 19.2 gives 20 and 600
    // gives 24.
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("display");
    QTest::addColumn<qint64>("afterUp");   // -1: not offered, nothing written
    QTest::addColumn<qint64>("afterDown");
    QTest::addColumn<QString>("language");
    const QString en = QStringLiteral("en");
    // Steps are 5 minutes within 5 to 480. At 5 a step down is not offered, while a step up leads
    // to 10.
    QTest::newRow("5, the floor") << qint64(5) << "5m (🍅2/1)" << qint64(10) << qint64(-1) << en;
    QTest::newRow("25, one pomodoro") << qint64(25) << "25m (🍅2/1)" << qint64(30) << qint64(20) << en;
    // A step adds or takes 5 and does not snap to a multiple: 26 goes to 31 or 21.
    QTest::newRow("26, two pomodoros") << qint64(26) << "26m (🍅2/2)" << qint64(31) << qint64(21) << en;
    QTest::newRow("480, the ceiling") << qint64(480) << "480m (🍅2/20)" << qint64(-1) << qint64(475) << en;
    // A stored estimate may lie above the range. It is shown as it is and cannot go up, and one
    // step down lands on the ceiling, 480, not on 595.
    QTest::newRow("600, above the range") << qint64(600) << "600m (🍅2/24)" << qint64(-1) << qint64(480) << en;
    QTest::newRow("25, Turkish minutes") << qint64(25) << "25 dk (🍅2/1)" << qint64(30) << qint64(20)
                                         << QStringLiteral("tr");
}

void StudioInspectorTest::estimateStepper()
{
    QFETCH(qint64, minutes);
    QFETCH(qint64, afterUp);
    QFETCH(qint64, afterDown);
    QFETCH(QString, language);
    // Each direction gets a fresh inspector, so the step up does not shift the starting value of
    // the step down.
    for (const int direction : {1, -1}) {
        Inspector in(languageOf(language));
        const QUuid id = demoTaskID(1); // two pomodoros completed
        // Done before the counter below exists, so this write is not mistaken for one made by the
        // stepper.
        in.change(id, [&](PelkTaskItem &t) { t.estimatedMinutes = minutes; });
        in.select(id);
        const QVariantMap row = metadataRow(in.presenter, QStringLiteral("estimate"));
        QVERIFY(row.value(QStringLiteral("isStepper")).toBool());
        QTEST(row.value(QStringLiteral("display")).toString(), "display");
        const qint64 expected = direction > 0 ? afterUp : afterDown;
        // A value of -1 in the table means the button is disabled, so any expected value from 0 up
        // means it is enabled.
        QCOMPARE(row.value(direction > 0 ? QStringLiteral("canStepUp") : QStringLiteral("canStepDown")).toBool(),
                 expected >= 0);

        RenameCounter writes(in.fixture.workspaceDirectory(), QStringLiteral("workspace.json"));
        // Called even when the step is not offered: the presenter has to refuse it itself and not
        // rely on a disabled button. The file then keeps its minutes and no write is counted.
        in.presenter.stepEstimate(direction);
        QCOMPARE(writes.count(), expected >= 0 ? 1 : 0);
        QCOMPARE(in.stored(id).estimatedMinutes, expected >= 0 ? expected : minutes);
    }
}

void StudioInspectorTest::completionAndFocusTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("task");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("focusText");
    // The symbol depends only on the task's state, where done and archived both offer to reopen.
    // The button text depends only on the language and on whether the sibling is installed.
    QTest::newRow("open, built-in timer") << "en" << 2 << false << "checkmark" << "Start Focus";
    QTest::newRow("done, sibling installed") << "en" << 19 << true << "arrow.uturn.backward" << "Focus in PelkFocus";
    QTest::newRow("archived, built-in timer, tr") << "tr" << 23 << false << "arrow.uturn.backward" << "Odağı Başlat";
    QTest::newRow("open, sibling installed, tr") << "tr" << 4 << true << "checkmark" << "PelkFocus ile Odaklan";
}

void StudioInspectorTest::completionAndFocusTexts()
{
    QFETCH(QString, language);
    QFETCH(int, task);
    QFETCH(bool, installed);
    QFETCH(QString, symbol);
    Inspector in(languageOf(language));
    // The refresh has to follow the change of the probe, so that the bridge takes in the new
    // answer before the texts are read.
    in.fixture.siblingProbe->installed = installed;
    in.vm().focusBridge()->refreshPelkFocusStatus();
    in.select(demoTaskID(task));
    QTEST(in.presenter.completionSymbol(), "symbol");
    QCOMPARE(in.presenter.completionActive(), symbol == QStringLiteral("arrow.uturn.backward"));
    QTEST(in.presenter.focusButtonText(), "focusText");

    // The text follows the sibling being installed or removed later on.
    QSignalSpy focusText(&in.presenter, &TaskInspectorDrawerPresenter::focusButtonTextChanged);
    // Flips what the row began with. One announcement must follow, since the text changes exactly
    // once.
    in.fixture.siblingProbe->installed = !installed;
    in.vm().focusBridge()->refreshPelkFocusStatus();
    QCOMPARE(focusText.count(), 1);
    // After the flip the built-in text shows exactly when the sibling was installed at the start.
    // In the first row it was not, so it is now, the text names PelkFocus and both sides are
    // false.
    QCOMPARE(in.presenter.focusButtonText() == in.vm().text(QStringLiteral("Start Focus"), QStringLiteral("Odağı Başlat")),
             installed);
}

// Starts in English, switches the language with a task selected and expects the texts on display
// to follow without selecting it again.
void StudioInspectorTest::fixedTextsFollowLanguage()
{
    Inspector in;
    in.select(demoTaskID(1));
    QCOMPARE(in.presenter.labels().value(QStringLiteral("caption")).toString(), QStringLiteral("TASK INSPECTOR"));
    // The symbol buttons are read by what they do to which task.
    QCOMPARE(in.presenter.labels().value(QStringLiteral("stepDownName")).toString(),
             QStringLiteral("Decrease estimate of “Finalize landing page copy”"));
    QCOMPARE(in.presenter.labels().value(QStringLiteral("addSubtaskName")).toString(),
             QStringLiteral("Add a subtask to “Finalize landing page copy”"));
    // Two of this task's three subtasks are ticked. The same numbers must return in the Turkish
    // heading below.
    QCOMPARE(in.presenter.checklistHeading(), QStringLiteral("Subtasks (2/3)"));
    QCOMPARE(column(*in.presenter.automation(), "text").first(), QStringLiteral("Engage App Lock on Focus"));
    QSignalSpy labels(&in.presenter, &TaskInspectorDrawerPresenter::labelsChanged);
    QSignalSpy title(&in.presenter, &TaskInspectorDrawerPresenter::titleChanged);
    in.vm().setLanguage(PelkLanguage::tr);
    // All labels are announced by one signal, however many of them change.
    QCOMPARE(labels.count(), 1);
    QCOMPARE(title.count(), 0); // titles are shown as stored in every language
    const QVariantMap tr = in.presenter.labels();
    QCOMPARE(tr.value(QStringLiteral("caption")).toString(), QStringLiteral("GÖREV DETAYI"));
    QCOMPARE(tr.value(QStringLiteral("titlePlaceholder")).toString(), QStringLiteral("Görev Başlığı"));
    QCOMPARE(tr.value(QStringLiteral("stepUpName")).toString(), QStringLiteral("“Finalize landing page copy” tahminini artır"));
    QCOMPARE(tr.value(QStringLiteral("subtaskPlaceholder")).toString(), QStringLiteral("Alt görev ekle..."));
    // This one is the same in both languages.
    QCOMPARE(tr.value(QStringLiteral("addSubtask")).toString(), QStringLiteral("+"));
    QCOMPARE(tr.value(QStringLiteral("link")).toString(), QStringLiteral("+ Bağla"));
    QCOMPARE(tr.value(QStringLiteral("deleteTask")).toString(), QStringLiteral("Görevi Sil"));
    QCOMPARE(in.presenter.checklistHeading(), QStringLiteral("Alt Görevler (2/3)"));
    QCOMPARE(column(*in.presenter.automation(), "text"),
             QStringList({"Odakta Uygulama Kilidini Aç", "Tarayıcı Domain Kalkanını Aç", "Sıkı Mod (00:00'a kadar kilitli)",
                          "Derin Deniz Ambiyansını Otomatik Çal"}));
    // The estimate is 90 minutes and 90 / 25 = 3.6, so four pomodoros are planned; two are
    // completed.
    QCOMPARE(metadataRow(in.presenter, QStringLiteral("estimate"))[QStringLiteral("display")].toString(),
             QStringLiteral("90 dk (🍅2/4)")); // minutes in Turkish, as every other duration
}

// ---- Writes --------------------------------------------------------------------

void StudioInspectorTest::titleKeystrokesEachWriteOnce()
{
    Inspector in;
    const QUuid id = demoTaskID(3);
    in.select(id);
    RenameCounter writes(in.fixture.workspaceDirectory(), QStringLiteral("workspace.json"));
    // The live status file is counted as well, by its folder and name, because a keystroke has to
    // replace it exactly once too.
    RenameCounter liveStatus(QFileInfo(in.fixture.liveStatusPath()).absolutePath(),
                             QFileInfo(in.fixture.liveStatusPath()).fileName());
    QSignalSpy title(&in.presenter, &TaskInspectorDrawerPresenter::titleChanged);
    QSignalSpy notes(&in.presenter, &TaskInspectorDrawerPresenter::notesChanged);
    QSignalSpy published(&in.vm(), &TaskStudioViewModel::workspaceChanged);
    // These two spies show that typing a title leaves the rows of the other lists untouched. A
    // reset would rebuild them at each keystroke.
    QSignalSpy metadataChanged(in.presenter.metadata(), &QAbstractItemModel::dataChanged);
    QSignalSpy subtasksReset(in.presenter.subtasks(), &QAbstractItemModel::modelReset);

    // Clearing the field stores an empty title; then four keystrokes.
    const QStringList typed{"", "D", "Do", "Do ", "Do i"};
    // Clearing counts as a change as well, so the five texts make five writes. With i counting
    // from 0, each counter must stand at i + 1 after its edit.
    for (int i = 0; i < typed.size(); ++i) {
        in.presenter.editTitle(typed[i]);
        // The edit returns with the stored value published.
        QCOMPARE(in.presenter.title(), typed[i]);
        // The text "Do " shows why nothing is trimmed: without its trailing space the user could
        // not go on to the next word.
        QCOMPARE(in.stored(id).title, typed[i]); // untrimmed
        QCOMPARE(writes.count(), i + 1);
        QCOMPARE(liveStatus.count(), i + 1);
        QCOMPARE(published.count(), i + 1);
        QCOMPARE(title.count(), i + 1);
    }
    // A text equal to the stored title writes nothing and announces nothing.
    in.presenter.editTitle(QStringLiteral("Do i"));
    QCOMPARE(writes.count(), int(typed.size()));
    QCOMPARE(title.count(), int(typed.size()));
    // Nothing else was announced; the lists stayed in place.
    QCOMPARE(notes.count(), 0);
    // Only the title changed, so the six metadata rows must not send dataChanged.
    QCOMPARE(metadataChanged.count(), 0);
    QCOMPARE(subtasksReset.count(), 0);
    // Typing adds no undo entry, and a successful write shows no toast.
    QVERIFY(!in.vm().canUndo());
    QVERIFY(!in.vm().toastMessage());
}

void StudioInspectorTest::failedWritesWhileTypingShowOneToast()
{
    Inspector in;
    const QUuid id = demoTaskID(3);
    in.select(id);
    // Another writer holds the workspace: every write of ours gives up at once.
    FileLock held = FileLock::acquire(in.fixture.workspacePath() + QStringLiteral(".lock"), 1s);
    // Without the lock the writes below would succeed and the test would prove nothing, so it
    // stops here if it was not obtained.
    QVERIFY(held.isHeld());
    // Keeps each refused write short; with the default timeout every keystroke in the loop could
    // wait that long.
    in.fixture.store().setLockTimeout(1ms);
    QSignalSpy toasts(&in.vm(), &TaskStudioViewModel::toastMessageChanged);
    // Past the quiet retries a refused lock gets: then it is told, once.
    const QString typed = QStringLiteral("Sending the invoice");
    // Goes two edits past the quiet retries, so a second toast would have time to show. The sample
    // text has 19 characters and left() returns it whole beyond that, so each edit is a new text
    // only while quietLockRetries is at most 17.
    for (int letters = 1; letters <= TaskStudioViewModel::quietLockRetries + 2; ++letters) {
        const QString text = typed.left(letters);
        in.presenter.editTitle(text);
        QCOMPARE(in.presenter.title(), text); // what was typed stays shown
    }
    QCOMPARE(toasts.count(), 1);
    QVERIFY(in.vm().toastIsError());
    // Only the start is compared, because the reason for the failure follows the colon.
    QVERIFY2(in.vm().toastMessage()->startsWith(QStringLiteral("Could not save the workspace: ")),
             qPrintable(*in.vm().toastMessage()));
    // None of the refused edits reached the file; the typed text lived only in the view model and
    // the presenter.
    QCOMPARE(in.stored(id).title, QStringLiteral("Send invoice to Acme"));

    // Once the file is free again, the next keystroke stores the whole text.
    held.release();
    // With the timeout still at 1 ms a brief delay could make the next write fail and the test
    // flicker.
    in.fixture.store().setLockTimeout(SharedProductivityStore::kDefaultLockTimeout);
    // A single edit is enough to recover: the presenter passes the full text each time, so nothing
    // from the refused edits has to be replayed.
    in.presenter.editTitle(QStringLiteral("Send"));
    QCOMPARE(in.stored(id).title, QStringLiteral("Send"));
}

void StudioInspectorTest::fieldEditsReachTheFile()
{
    Inspector in;
    const QUuid id = demoTaskID(1); // urgent, Q1, project 1, pinned, subtasks, notes
    in.select(id);
    // Created after the selection, so only the edits below are counted.
    RenameCounter writes(in.fixture.workspaceDirectory(), QStringLiteral("workspace.json"));

    in.presenter.choose(QStringLiteral("priority"), 3); // P4 · Low
    // Priority and quadrant are separate fields. A low priority leaves the task in its urgent
    // quadrant, and the next edit shows the same the other way round.
    QCOMPARE(in.stored(id).quadrant, EisenhowerQuadrant(EisenhowerQuadrant::doNow));
    in.presenter.choose(QStringLiteral("quadrant"), 1);
    QCOMPARE(in.stored(id).priority, TaskPriority(TaskPriority::low));
    in.presenter.choose(QStringLiteral("project"), 0); // None
    in.presenter.choose(QStringLiteral("repeat"), 2);  // weekdays
    // The first call changes the value and writes. The second finds it already off and must not.
    in.presenter.setPinnedToday(false);
    in.presenter.setPinnedToday(false); // already off: no write
    in.presenter.setAutomation(QStringLiteral("autoEngageAppLock"), false);
    in.presenter.setAutomation(QStringLiteral("autoStartAmbient"), true);
    // An unknown switch name is ignored: no write, and the four real switches keep their values.
    in.presenter.setAutomation(QStringLiteral("noSuchSwitch"), true);
    // The line break, the indent and the trailing space must all reach the file as typed.
    in.presenter.editNotes(QStringLiteral("Line one\n  indented "));
    // The key is read from the model before the call, so the subtask is named by its id and not by
    // its position.
    in.presenter.removeSubtask(column(*in.presenter.subtasks(), "key").first());
    // Eleven edits less the repeated pin and the unknown switch: four choices, one pin, two
    // switches, the notes and the removed subtask make nine.
    QCOMPARE(writes.count(), 9);
    QVERIFY(!in.vm().canUndo());
    QVERIFY(!in.presenter.isPinnedToday());
    // In the order of the rows: app lock switched off, domain shield left on, strict mode left
    // off, ambient sound switched on.
    QCOMPARE(column(*in.presenter.automation(), "isOn"), QStringList({"false", "true", "false", "true"}));
    // The removed subtask was a ticked one, so both numbers drop by one, from 2/3 to 1/2.
    QCOMPARE(in.presenter.checklistHeading(), QStringLiteral("Subtasks (1/2)"));

    // An independent parser reads what the file holds.
    const int rc = QProcess::execute(
        PelkTest::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys\n"
                        "t=[t for t in json.load(open(sys.argv[1]))['tasks'] if t['id']==sys.argv[2]][0]\n"
                        "assert t['priority']=='low' and t['quadrant']=='schedule', t\n"
                        "assert 'projectID' not in t, t\n"
                        "assert t['recurrence']=={'weekdays':{}}, t['recurrence']\n"
                        "assert t['isPinnedToday'] is False, t\n"
                        "p=t['focusProfile']\n"
                        "assert (p['autoEngageAppLock'],p['autoEngageDomainShield'],p['enableStrictMode'],p['autoStartAmbient'])==(False,True,False,True), p\n"
                        "assert t['notes']=='Line one\\n  indented ', repr(t['notes'])\n"
                        "assert [s['title'] for s in t['subtasks']]==['Pricing section','Legal footer'], t['subtasks']\n"
                        "assert t['updatedAt']=='2025-03-12T07:30:00Z', t['updatedAt']\n"),
         in.fixture.workspacePath(), idText(id)});
    // The script exits with a code other than 0 as soon as one assert fails. It also fixes the
    // shape of the file: a task without a project has no projectID key at all, and updatedAt is
    // the pinned time in UTC.
    QCOMPARE(rc, 0);
}

void StudioInspectorTest::pickerWritesOnlyADifferentChoice()
{
    Inspector in;
    const QUuid archived = demoTaskID(23); // archived, in the archived project
    in.select(archived);
    RenameCounter writes(in.fixture.workspaceDirectory(), QStringLiteral("workspace.json"));
    // The first three name the entries already shown. Of the rest, -1 and 4 lie outside the four
    // priorities, the estimate is a stepper and not a picker, and the last key does not exist.
    for (const auto &[key, index] : QList<std::pair<QString, int>>{
             {"priority", 2}, {"quadrant", 2}, {"repeat", 0}, // the entries shown
             {"priority", -1}, {"priority", 4}, {"estimate", 0}, {"nonsense", 1}})
        in.presenter.choose(key, index);
    QCOMPARE(writes.count(), 0);

    // A value not offered keeps its place until another entry is chosen.
    in.presenter.choose(QStringLiteral("priority"), 0);
    // Status and project both show -1 for this task. Writing the priority must not replace them
    // with the first entry on offer.
    QCOMPARE(in.stored(archived).status, TaskStatus(TaskStatus::archived));
    QCOMPARE(in.stored(archived).projectID, std::optional<QUuid>(demoProjectID(4)));
    in.presenter.choose(QStringLiteral("project"), 3);
    // Entry 3 is the third project, since entry 0 stands for none.
    QCOMPARE(in.stored(archived).projectID, std::optional<QUuid>(demoProjectID(3)));
    QCOMPARE(metadataRow(in.presenter, QStringLiteral("project"))[QStringLiteral("display")].toString(),
             QStringLiteral("Personal"));
    // One write for the priority and one for the project; the seven calls before them added none.
    QCOMPARE(writes.count(), 2);
}

void StudioInspectorTest::statusInProgressPinsToToday()
{
    Inspector in;
    const QUuid id = demoTaskID(2); // to do, not pinned
    in.select(id);
    QVERIFY(!in.presenter.isPinnedToday());
    QSignalSpy pinned(&in.presenter, &TaskInspectorDrawerPresenter::isPinnedTodayChanged);
    // One choice sets two fields: the status moves to In Progress and the task is pinned to today.
    in.presenter.choose(QStringLiteral("status"), 2);
    QCOMPARE(in.stored(id).status, TaskStatus(TaskStatus::inProgress));
    QVERIFY(in.stored(id).isPinnedToday);
    QVERIFY(in.presenter.isPinnedToday());
    // The pin is announced once, although it changed as a side effect of the status and not
    // through its own control.
    QCOMPARE(pinned.count(), 1);
    QCOMPARE(metadataRow(in.presenter, QStringLiteral("status"))[QStringLiteral("index")].toInt(), 2);
    QVERIFY(in.vm().canUndo()); // status moves are the view model's undoable operations
}

// Walks one drawer through focus, completion, delete and close. The steps build on each other, so
// their order matters.
void StudioInspectorTest::focusDeleteAndCompletion()
{
    Inspector in;
    const QUuid id = demoTaskID(2);
    in.select(id);
    // Built-in timer: the task moves to In Progress and the timer runs on it.
    in.presenter.startFocus();
    QCOMPARE(in.stored(id).status, TaskStatus(TaskStatus::inProgress));
    QCOMPARE(in.vm().focusBridge()->standaloneTaskID(), std::optional<QUuid>(id));
    // The timer is stopped so that no session is still running on the task when it is completed
    // and others are worked on.
    in.vm().focusBridge()->stopStandaloneTimer();

    // Completion toggles both ways; an archived task reopens to To Do.
    in.presenter.toggleCompletion();
    // The task was In Progress, so completing it works from any open status and not only from To
    // Do.
    QCOMPARE(in.stored(id).status, TaskStatus(TaskStatus::done));
    QCOMPARE(in.presenter.completionSymbol(), QStringLiteral("arrow.uturn.backward"));
    in.select(demoTaskID(23));
    // An archived task counts as finished for this button, so toggling reopens it instead of
    // marking it done.
    in.presenter.toggleCompletion();
    QCOMPARE(in.stored(demoTaskID(23)).status, TaskStatus(TaskStatus::todo));
    QCOMPARE(metadataRow(in.presenter, QStringLiteral("status"))[QStringLiteral("index")].toInt(), 1);

    // Delete without confirmation closes the drawer; undo brings the task back.
    QSignalSpy hasTask(&in.presenter, &TaskInspectorDrawerPresenter::hasTaskChanged);
    // Deletes the selected task, the one just reopened. The selection has to be cleared as well,
    // or the drawer would point at a task that no longer exists.
    in.presenter.deleteTask();
    QVERIFY(!in.presenter.hasTask());
    QCOMPARE(hasTask.count(), 1);
    QVERIFY(!in.vm().selectedTaskID());
    // The rows stay for the next task, showing no entry and no step.
    QCOMPARE(in.presenter.metadata()->count(), 6);
    // With no task selected the pickers show no entry, the same -1 that stands for a value not
    // offered.
    QCOMPARE(metadataRow(in.presenter, QStringLiteral("status"))[QStringLiteral("index")].toInt(), -1);
    QCOMPARE(metadataRow(in.presenter, QStringLiteral("estimate"))[QStringLiteral("display")].toString(), QString());
    QVERIFY(!metadataRow(in.presenter, QStringLiteral("estimate"))[QStringLiteral("canStepUp")].toBool());
    QCOMPARE(in.fixture.store().loadWorkspace(false).tasks.size(), qsizetype(29));
    // Takes back the latest operation, the delete, so the file goes from 29 tasks to 30 again.
    in.vm().undo();
    QCOMPARE(in.fixture.store().loadWorkspace(false).tasks.size(), qsizetype(30));

    // Close clears the selection.
    in.select(id);
    QVERIFY(in.presenter.hasTask());
    in.presenter.close();
    QVERIFY(!in.vm().selectedTaskID());
    QVERIFY(!in.presenter.hasTask());
    // After closing, the title must be empty and not keep the text of the last task.
    QCOMPARE(in.presenter.title(), QString());
}

// ---- Checklist and prerequisites --------------------------------------------

void StudioInspectorTest::checklistHeadingAndTick()
{
    Inspector in;
    // The test keeps this copy because it needs the ids of the subtasks later on. Those ids stay
    // the same when a subtask is ticked, so the copy may be out of date otherwise.
    const PelkTaskItem five = TaskBuilder(901, QStringLiteral("Ship the release"))
                                  .subtask(QStringLiteral("Changelog"), true)
                                  .subtask(QStringLiteral("Tag"), true)
                                  .subtask(QStringLiteral("Build"))
                                  .subtask(QStringLiteral("Upload"))
                                  .subtask(QStringLiteral("Announce"));
    const PelkTaskItem none = TaskBuilder(902, QStringLiteral("Nothing to tick"));
    in.replaceTasks({five, none});
    in.select(none.id);
    // A task without subtasks still gets a heading with numbers, 0/0, and an empty list.
    QCOMPARE(in.presenter.checklistHeading(), QStringLiteral("Subtasks (0/0)"));
    QCOMPARE(in.presenter.subtasks()->count(), 0);

    in.select(five.id);
    QCOMPARE(in.presenter.checklistHeading(), QStringLiteral("Subtasks (2/5)"));
    QCOMPARE(column(*in.presenter.subtasks(), "symbol"),
             QStringList({"checkmark.circle.fill", "checkmark.circle.fill", "circle", "circle", "circle"}));
    // Rows 0 and 2 stand for the two states: a ticked row has a green symbol and a muted title, an
    // open one the normal text colour.
    const QVariantMap ticked = in.presenter.subtasks()->get(0);
    QCOMPARE(ticked.value(QStringLiteral("symbolColor")).value<QColor>(), PelkGlassTokens::success());
    QCOMPARE(ticked.value(QStringLiteral("titleColor")).value<QColor>(), PelkGlassTokens::textMuted());
    QCOMPARE(in.presenter.subtasks()->get(2).value(QStringLiteral("titleColor")).value<QColor>(),
             PelkGlassTokens::textPrimary());

    // A tick: one write, a reload, the row updated in place, no undo entry.
    RenameCounter writes(in.fixture.workspaceDirectory(), QStringLiteral("workspace.json"));
    QSignalSpy reset(in.presenter.subtasks(), &QAbstractItemModel::modelReset);
    QSignalSpy rowChanged(in.presenter.subtasks(), &QAbstractItemModel::dataChanged);
    // Index 2 is the first open subtask, so the count goes from 2/5 to 3/5.
    in.presenter.toggleSubtask(idText(five.subtasks[2].id));
    QCOMPARE(writes.count(), 1);
    QCOMPARE(in.presenter.checklistHeading(), QStringLiteral("Subtasks (3/5)"));
    QVERIFY(in.stored(five.id).subtasks[2].isCompleted);
    // Ticking a subtask leaves the status of the task itself alone.
    QCOMPARE(in.stored(five.id).status, TaskStatus(TaskStatus::todo));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(rowChanged.count(), 1);
    // The first argument of dataChanged is the top left index, so this shows that the one signal
    // was for the ticked row.
    QCOMPARE(rowChanged.first().at(0).toModelIndex().row(), 2);
    QVERIFY(!in.vm().canUndo());

    // Ticking every open one leaves the task open.
    in.presenter.toggleSubtask(idText(five.subtasks[3].id));
    in.presenter.toggleSubtask(idText(five.subtasks[4].id));
    QCOMPARE(in.presenter.checklistHeading(), QStringLiteral("Subtasks (5/5)"));
    // Even at 5/5 the task stays To Do; completing it remains a separate step for the user.
    QCOMPARE(in.stored(five.id).status, TaskStatus(TaskStatus::todo));
}

void StudioInspectorTest::addSubtaskTrimsAndKeepsBlank()
{
    Inspector in;
    const QUuid id = demoTaskID(16);
    in.select(id);
    RenameCounter writes(in.fixture.workspaceDirectory(), QStringLiteral("workspace.json"));
    TaskInspectorUIState *ui = in.presenter.ui();

    ui->setNewSubtaskTitle(QStringLiteral("  \t "));
    in.presenter.addSubtask();
    // Text that is empty after trimming adds no subtask, and the input is cleared only when one
    // was added.
    QCOMPARE(writes.count(), 0);
    QCOMPARE(ui->newSubtaskTitle(), QStringLiteral("  \t ")); // left as typed

    ui->setNewSubtaskTitle(QStringLiteral("  Write the rollback plan \n"));
    in.presenter.addSubtask();
    // Spaces at the start and the line break at the end are removed from the title, in contrast to
    // editTitle(), which stores what was typed.
    QCOMPARE(writes.count(), 1);
    QCOMPARE(ui->newSubtaskTitle(), QString());
    const TaskSubtask added = in.stored(id).subtasks.last();
    // The task had four subtasks; the new one is appended, open, with an estimate of 10 minutes.
    QCOMPARE(in.stored(id).subtasks.size(), qsizetype(5));
    QCOMPARE(added.title, QStringLiteral("Write the rollback plan"));
    QVERIFY(!added.isCompleted);
    QCOMPARE(added.estimatedMinutes, qint64(10));
    QCOMPARE(column(*in.presenter.subtasks(), "title").last(), QStringLiteral("Write the rollback plan"));
    // Adding a subtask, like ticking one, leaves no undo entry.
    QVERIFY(!in.vm().canUndo());

    // The half-typed text belongs to the drawer, not to the task.
    ui->setNewSubtaskTitle(QStringLiteral("Half"));
    in.select(demoTaskID(1));
    QCOMPARE(ui->newSubtaskTitle(), QStringLiteral("Half"));
}

void StudioInspectorTest::prerequisiteRows()
{
    Inspector in;
    const QUuid id = demoTaskID(9); // waits on task 8 (blocked, open)
    // A well-formed id that belongs to no task, as a deleted prerequisite would leave behind.
    const QUuid gone = QUuid::fromString(QStringLiteral("{0000dead-0000-4000-8000-000000000001}"));
    in.change(id, [&](PelkTaskItem &t) { t.blockedByTaskIDs = {demoTaskID(8), gone, demoTaskID(19)}; });
    in.select(id);
    // The presenter keeps the same model object throughout, so this reference shows the current
    // rows after each edit below.
    const PresenterRowsModel &rows = *in.presenter.prerequisites();
    // Three ids are stored but only two rows appear. The id without a task is skipped and the
    // others keep their stored order.
    QCOMPARE(column(rows, "key"), QStringList({idText(demoTaskID(8)), idText(demoTaskID(19))}));
    QCOMPARE(column(rows, "title"), QStringList({"Implement API endpoints", "Renew domain names"}));
    // An open prerequisite still blocks and shows a red lock; a finished one shows a green check
    // mark but stays listed.
    QCOMPARE(column(rows, "symbol"), QStringList({"lock.fill", "checkmark.circle.fill"}));
    QCOMPARE(rows.get(0).value(QStringLiteral("symbolColor")).value<QColor>(), PelkGlassTokens::danger());
    QCOMPARE(rows.get(1).value(QStringLiteral("symbolColor")).value<QColor>(), PelkGlassTokens::success());
    QCOMPARE(column(rows, "isCompleted"), QStringList({"false", "true"}));
    QVERIFY(!in.presenter.noPrerequisitesVisible());

    // Removing one removes every occurrence, through one write.
    in.change(id, [&](PelkTaskItem &t) { t.blockedByTaskIDs.append(demoTaskID(8)); });
    RenameCounter writes(in.fixture.workspaceDirectory(), QStringLiteral("workspace.json"));
    in.presenter.removePrerequisite(idText(demoTaskID(8)));
    QCOMPARE(writes.count(), 1);
    QCOMPARE(in.stored(id).blockedByTaskIDs, (QList<QUuid>{gone, demoTaskID(19)}));
    QVERIFY(!in.vm().canUndo());

    // Only ids without a task: neither rows nor the text for none.
    in.presenter.removePrerequisite(idText(demoTaskID(19)));
    QCOMPARE(rows.count(), 0);
    QVERIFY(!in.presenter.noPrerequisitesVisible());
    // The id has no row, yet it can be removed by its key. Only then is the stored list really
    // empty and the text for none appears.
    in.presenter.removePrerequisite(idText(gone));
    QVERIFY(in.presenter.noPrerequisitesVisible());
    QCOMPARE(in.presenter.labels().value(QStringLiteral("noPrerequisites")).toString(),
             QStringLiteral("No prerequisites — ready to execute."));
}

void StudioInspectorTest::candidatesFirstFifteenOpenOthers()
{
    Inspector in;
    // Already waits on 103, so that task must not be offered a second time.
    const PelkTaskItem drawer = TaskBuilder(100, QStringLiteral("Drawer task")).blockedBy({fixedId(103)});
    QList<PelkTaskItem> tasks;
    QStringList expected;
    // Placed first, so a list that forgot to skip finished tasks would begin with it.
    tasks << TaskBuilder(200, QStringLiteral("Done early")).completed(demoNow());
    // Of these 22 tasks, 105 is archived and 103 already linked. The first fifteen left are 101,
    // 102, 104 and 106 to 117, so 118 to 122 fall beyond the limit.
    for (int n = 101; n <= 122; ++n) {
        if (n == 105) // a finished one in between is skipped
            tasks << TaskBuilder(n, QStringLiteral("Archived %1").arg(n)).status(TaskStatus::archived);
        else
            tasks << TaskBuilder(n, QStringLiteral("Open %1").arg(n));
        // The selected task sits in the middle of the candidates, so offering it would shift the
        // rest of the expected list.
        if (n == 110)
            tasks << drawer; // the task itself is never offered
        if (n != 103 && n != 105 && expected.size() < 15)
            expected << idText(fixedId(n));
    }
    // The tasks go in before the selection, since the selected id has to exist in the workspace.
    in.replaceTasks(tasks);
    in.select(drawer.id);
    QVERIFY(in.presenter.linkMenuVisible());
    QCOMPARE(column(*in.presenter.candidates(), "key"), expected);
    QCOMPARE(in.presenter.candidates()->get(0).value(QStringLiteral("title")).toString(), QStringLiteral("Open 101"));

    // Linking one adds it once, and it leaves the candidates.
    in.presenter.linkPrerequisite(expected.first());
    // A new link goes to the end of the list, after 103.
    QCOMPARE(in.stored(drawer.id).blockedByTaskIDs, (QList<QUuid>{fixedId(103), fixedId(101)}));
    QVERIFY(!column(*in.presenter.candidates(), "key").contains(expected.first()));
    QVERIFY(!in.vm().canUndo());

    // No open other task: no menu.
    in.replaceTasks({drawer, TaskBuilder(300, QStringLiteral("Finished")).completed(demoNow())});
    QVERIFY(!in.presenter.linkMenuVisible());
    QCOMPARE(in.presenter.candidates()->count(), 0);
}

void StudioInspectorTest::cycleIsRefusedWithToast_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("toast");
    QTest::newRow("en") << "en" << "Cannot add dependency — this would create a circular loop between tasks.";
    QTest::newRow("tr") << "tr" << "Bağımlılık eklenemedi — görevler arasında döngüsel kilitlenme oluşuyor.";
}

void StudioInspectorTest::cycleIsRefusedWithToast()
{
    QFETCH(QString, language);
    Inspector in(languageOf(language));
    const QUuid id = demoTaskID(7); // task 9 waits on 8, which waits on 7
    in.select(id);
    // The menu still offers a task that would close a loop. The check is made when linking: 7
    // would wait on 9, 9 on 8 and 8 on 7 again.
    QVERIFY(column(*in.presenter.candidates(), "key").contains(idText(demoTaskID(9))));
    RenameCounter writes(in.fixture.workspaceDirectory(), QStringLiteral("workspace.json"));
    in.presenter.linkPrerequisite(idText(demoTaskID(9)));
    // The refusal comes before any write, and the prerequisite list below is still empty.
    QCOMPARE(writes.count(), 0);
    QTEST(in.vm().toastMessage().value_or(QString()), "toast");
    QVERIFY(in.vm().toastIsError());
    QVERIFY(in.stored(id).blockedByTaskIDs.isEmpty());
    QVERIFY(in.presenter.noPrerequisitesVisible());
}

void StudioInspectorTest::externalChangeRepublishesOnlyWhatChanged()
{
    Inspector in;
    const QUuid id = demoTaskID(1);
    in.select(id);
    // Kept as a starting value, because building the inspector and selecting the task may already
    // have caused rebuilds.
    const int rebuilds = in.presenter.rebuildCount();
    QSignalSpy title(&in.presenter, &TaskInspectorDrawerPresenter::titleChanged);
    QSignalSpy notes(&in.presenter, &TaskInspectorDrawerPresenter::notesChanged);
    QSignalSpy heading(&in.presenter, &TaskInspectorDrawerPresenter::checklistHeadingChanged);
    QSignalSpy metadata(in.presenter.metadata(), &QAbstractItemModel::dataChanged);

    // Another process edits another task, then this task's notes.
    in.fixture.store().mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) { w.tasks[5].title = QStringLiteral("X"); });
    in.vm().reloadAfterExternalChange();
    // Counts cannot be negative, so a sum of 0 means each of the four stayed silent.
    QCOMPARE(title.count() + notes.count() + heading.count() + metadata.count(), 0);
    in.fixture.store().mutateWorkspace(false, false, [](TaskWorkspaceSnapshot &w) { w.tasks[0].notes = QStringLiteral("New"); });
    in.vm().reloadAfterExternalChange();
    QCOMPARE(notes.count(), 1);
    QCOMPARE(in.presenter.notes(), QStringLiteral("New"));
    QCOMPARE(title.count() + heading.count() + metadata.count(), 0);
    // The presenter rebuilds on both reloads, even for a change to another task; it compares the
    // values and announces only those that differ.
    QCOMPARE(in.presenter.rebuildCount(), rebuilds + 2);
}

void StudioInspectorTest::fieldBeingTypedInKeepsTheUsersText_data()
{
    QTest::addColumn<QString>("field");
    // Two fields with two endings each make four rows; addRow() builds their names from the
    // format, for instance "title-types after".
    QTest::addColumn<bool>("typesAfter");
    for (const char *field : {"title", "notes"})
        for (const bool typesAfter : {false, true})
            QTest::addRow("%s-%s", field, typesAfter ? "types after" : "lets go") << QString::fromLatin1(field) << typesAfter;
}

// Another program changes the field the user is typing in: the field keeps
// the user's text until it lets go, then shows the other program's, unless
// the user typed after it: that later edit is what the file keeps. The
// other field, and another task, follow at once all the while.
void StudioInspectorTest::fieldBeingTypedInKeepsTheUsersText()
{
    QFETCH(QString, field);
    QFETCH(bool, typesAfter);
    Inspector in;
    const QUuid id = demoTaskID(1);
    in.select(id);
    const bool title = field == QStringLiteral("title");
    const QString other = title ? QStringLiteral("notes") : QStringLiteral("title");
    // The four helpers take the name of a field, so one test body covers the title and the notes
    // with their roles swapped.
    const auto shown = [&](const QString &which) { return which == QStringLiteral("title") ? in.presenter.title() : in.presenter.notes(); };
    const auto type = [&](const QString &text) { title ? in.presenter.editTitle(text) : in.presenter.editNotes(text); };
    const auto outside = [&](const QString &which, const QString &text) {
        in.fixture.store().mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &w) {
            // Finds the task by its id and changes one field only, so the other field and the rest
            // of the workspace stay as the file has them.
            for (PelkTaskItem &t : w.tasks)
                if (t.id == id)
                    (which == QStringLiteral("title") ? t.title : t.notes) = text;
        });
        in.vm().reloadAfterExternalChange();
    };
    const auto storedField = [&](const QString &which) {
        const PelkTaskItem t = in.stored(id);
        return which == QStringLiteral("title") ? t.title : t.notes;
    };

    // Typing has to be declared before the edit: from here until it is set to false, changes from
    // outside do not replace the shown text.
    in.presenter.setTyping(field, true);
    type(QStringLiteral("Typed"));
    // Created after the first edit, so the count below includes only what the outside change
    // causes.
    QSignalSpy changed(&in.presenter, title ? &TaskInspectorDrawerPresenter::titleChanged : &TaskInspectorDrawerPresenter::notesChanged);
    outside(field, QStringLiteral("Outside"));
    QCOMPARE(shown(field), QStringLiteral("Typed"));
    // Holding the text back also means not announcing a change, since a signal would make the
    // field read its value again.
    QCOMPARE(changed.count(), 0);
    // The other field is not being typed in: it follows.
    outside(other, QStringLiteral("Other outside"));
    QCOMPARE(shown(other), QStringLiteral("Other outside"));
    QCOMPARE(shown(field), QStringLiteral("Typed"));

    if (typesAfter) {
        type(QStringLiteral("Typed more"));
        // The later edit replaces "Outside" in the file at once, while the field is still being
        // typed in.
        QCOMPARE(storedField(field), QStringLiteral("Typed more"));
    }
    // Letting go is what brings a held-back text into view. Shown and stored value must agree from
    // here on, whichever of the two won.
    in.presenter.setTyping(field, false);
    const QString kept = typesAfter ? QStringLiteral("Typed more") : QStringLiteral("Outside");
    QCOMPARE(shown(field), kept);
    QCOMPARE(storedField(field), kept);

    // Typing again, and another task chosen: it shows at once.
    in.presenter.setTyping(field, true);
    // Typing is still on, but it protects the text of the task it began with. The new task's text
    // must not be held back by it.
    in.select(demoTaskID(2));
    // Notes go through the same cut as in the drawer before they are compared, while the title is
    // compared with the stored text directly.
    QCOMPARE(shown(field), title ? in.stored(demoTaskID(2)).title : TaskDisplayText::shown(in.stored(demoTaskID(2)).notes, TaskDisplayText::noteLimit));
}

// A title or note too long to show whole is shown cut, on a character
// boundary, and the drawer does not edit it: an edit would write the cut
// text over the whole one. A text at the limit is shown and edited as ever.
void StudioInspectorTest::textTooLongToShowIsCutAndNotEdited()
{
    Inspector in;
    // A surrogate pair straddles the title's limit: the cut keeps it whole or not at all.
    const QString longTitle = QString(TaskDisplayText::titleLimit - 1, u'a') + QStringLiteral("\U0001F600") + QString(50, u'b');
    // One character over the limit, the shortest note that has to be cut.
    const QString longNotes = QString(TaskDisplayText::noteLimit + 1, u'n');
    const QString atLimit = QString(TaskDisplayText::titleLimit, u'c');
    in.replaceTasks({TaskBuilder(1, longTitle).notes(longNotes).build(), TaskBuilder(2, atLimit).build()});
    in.select(fixedId(1));
    settle();
    // The title gives up the whole pair and ends one unit early, before the ellipsis. The notes
    // have no pair at the border and keep their full limit.
    QCOMPARE(in.presenter.title(), QString(TaskDisplayText::titleLimit - 1, u'a') + QChar(0x2026));
    QCOMPARE(in.presenter.notes(), QString(TaskDisplayText::noteLimit, u'n') + QChar(0x2026));
    QVERIFY(!in.presenter.titleEditable());
    QVERIFY(!in.presenter.notesEditable());
    RenameCounter writes(in.fixture.workspaceDirectory(), QStringLiteral("workspace.json"));
    // The presenter has to refuse the edits itself. If the shortened text got through, everything
    // past the limit would be lost from the file.
    in.presenter.editTitle(QStringLiteral("short"));
    in.presenter.editNotes(QStringLiteral("short"));
    QCOMPARE(writes.count(), 0);
    QCOMPARE(in.stored(fixedId(1)).title, longTitle);
    QCOMPARE(in.stored(fixedId(1)).notes, longNotes);

    QSignalSpy editable(&in.presenter, &TaskInspectorDrawerPresenter::editableChanged);
    in.select(fixedId(2));
    settle();
    QCOMPARE(in.presenter.title(), atLimit);
    QVERIFY(in.presenter.titleEditable());
    QVERIFY(in.presenter.notesEditable());
    // Title and notes become editable together when the other task is selected, and a single
    // signal reports both.
    QCOMPARE(editable.count(), 1);
    in.presenter.editTitle(QStringLiteral("Edited"));
    QCOMPARE(in.stored(fixedId(2)).title, QStringLiteral("Edited"));
}

// Unlike the guiless variant, this creates a GUI application object when the Qt GUI module is
// linked in. The moc include after it belongs to the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(StudioInspectorTest)
#include "tst_studio_inspector.moc"
