#pragma once
// What presenter tests share: the view model's tasks replaced in one turn
// without an undo entry, the event loop turned so queued work lands, and
// Qt's model tester kept on every list model for as long as the test's
// presenters live.

#include "viewmodels/TaskStudioViewModel.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QList>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace PelkTest {

// Puts `tasks` in place of the workspace's tasks; projects and settings stay.
inline void replaceTasks(TaskStudioViewModel &vm, const QList<PelkTaskItem> &tasks)
{
    vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) { w.tasks = tasks; });
}

// Delivers what is queued: presenters' deferred rebuilds, the view model's
// queued notifications.
inline void settle()
{
    QCoreApplication::processEvents();
}

// Qt's model tester on each model handed to it, for as long as this lives.
// QtTest reports a broken model as the running test's failure; Fatal stops
// at once (for tests whose failure would be buried under thousands of rows).
class ModelTesters {
public:
    using Mode = QAbstractItemModelTester::FailureReportingMode;

    explicit ModelTesters(Mode mode = Mode::QtTest)
        : m_mode(mode)
    {
    }

    void watch(QAbstractItemModel *model) { m_testers.emplace_back(std::make_unique<QAbstractItemModelTester>(model, m_mode)); }
    template <typename Model> void watch(std::initializer_list<Model *> models)
    {
        for (Model *model : models)
            watch(model);
    }

private:
    Mode m_mode;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

} // namespace PelkTest
