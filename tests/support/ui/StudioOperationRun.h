#pragma once
// Runs one studio operation the way a user meets it, for table-driven tests:
// a fresh demo fixture in the given language, an optional arrangement
// written through the store before the view model exists, then the
// operation, with every rename onto "workspace.json" counted. What comes
// back is what the user sees and what the file went through.
//
//   auto run = PelkTest::runStudioOperation(PelkLanguage::tr, {}, arrange, act);
//   QCOMPARE(run.toast, …); QCOMPARE(run.writes, 1);
//   run.fixture->…   // the files, the fakes and the view model afterwards
//
// Table-driven tests hold a StudioOperationRow per case and let
// checkStudioOperation() run it in English and Turkish against what they
// expect.

#include "RenameCounter.h"
#include "StudioFixture.h"

#include <QMetaType>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace PelkTest {

using StudioStep = std::function<void(StudioFixture &)>;

struct StudioOperationRun {
    std::unique_ptr<StudioFixture> fixture;
    QString toast;
    bool toastIsError = false;
    int writes = 0;
    bool canUndo = false;
    bool canRedo = false;

    // The workspace file as another process's store reads it.
    TaskWorkspaceSnapshot fileWorkspace() const
    {
        SharedProductivityStore reader(fixture->workspaceDirectory(), fixture->timers().clock());
        return reader.loadWorkspace(false);
    }
};

inline StudioOperationRun runStudioOperation(PelkLanguage language, StudioFixture::Options options,
                                             const StudioStep &arrange, const StudioStep &act)
{
    options.language = language;
    options.createViewModel = false;
    StudioOperationRun run;
    run.fixture = std::make_unique<StudioFixture>(options);
    if (arrange)
        arrange(*run.fixture);
    TaskStudioViewModel &vm = run.fixture->createViewModel();
    RenameCounter writes(run.fixture->workspaceDirectory(), SharedProductivityStore::workspaceFileName);
    act(*run.fixture);
    run.toast = vm.toastMessageText();
    run.toastIsError = vm.toastIsError();
    run.writes = writes.count();
    run.canUndo = vm.canUndo();
    run.canRedo = vm.canRedo();
    return run;
}

// Adds tasks to the demo workspace through the store, as another process would.
inline StudioStep addTasks(QList<PelkTaskItem> tasks)
{
    return [tasks = std::move(tasks)](StudioFixture &f) {
        f.store().mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &w) { w.tasks.append(tasks); });
    };
}

inline std::optional<PelkTaskItem> findTask(const TaskWorkspaceSnapshot &w, const QUuid &id)
{
    for (const PelkTaskItem &t : w.tasks)
        if (t.id == id)
            return t;
    return std::nullopt;
}

using FileCheck = std::function<void(const StudioOperationRun &, const TaskWorkspaceSnapshot &file)>;

// One case of a table: what is on disk before, what the user does, what the
// file holds afterwards (as a second store reads it).
struct StudioOperationRow {
    StudioStep arrange;
    StudioStep act;
    FileCheck check;
    StudioFixture::Options options = {};
};

struct StudioOperationExpectation {
    enum class ErrorCheck {
        // A run without a toast has no error state worth comparing.
        whenToastShows,
        always,
    };
    QString toastEN;
    QString toastTR;
    bool isError = false;
    int writes = 0;
    bool canUndo = false;
    // Nothing: not compared.
    std::optional<bool> canRedo;
    ErrorCheck errorCheck = ErrorCheck::whenToastShows;
};

// Runs the row once per language; stops at the first failing language.
inline void checkStudioOperation(const StudioOperationRow &row, const StudioOperationExpectation &expected)
{
    for (const PelkLanguage language : {PelkLanguage(PelkLanguage::en), PelkLanguage(PelkLanguage::tr)}) {
        const StudioOperationRun run = runStudioOperation(language, row.options, row.arrange, row.act);
        QCOMPARE(run.toast, language == PelkLanguage::tr ? expected.toastTR : expected.toastEN);
        if (expected.errorCheck == StudioOperationExpectation::ErrorCheck::always || !run.toast.isEmpty())
            QCOMPARE(run.toastIsError, expected.isError);
        QCOMPARE(run.writes, expected.writes);
        QCOMPARE(run.canUndo, expected.canUndo);
        if (expected.canRedo)
            QCOMPARE(run.canRedo, *expected.canRedo);
        if (row.check)
            row.check(run, run.fileWorkspace());
        if (QTest::currentTestFailed())
            return;
    }
}

} // namespace PelkTest

Q_DECLARE_METATYPE(PelkTest::StudioOperationRow)
