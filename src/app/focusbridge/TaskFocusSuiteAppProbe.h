#pragma once
// The sibling probe over the suite's application catalogue and the session bus.

#include "TaskFocusSiblingProbe.h"

#include "suite/PelkSuiteApp.h"

class TaskFocusSuiteAppProbe final : public TaskFocusSiblingProbe {
public:
    explicit TaskFocusSuiteAppProbe(PelkSuiteApp app = PelkSuiteApp::pelkFocus) : m_app(app) {}

    bool isInstalled() const override { return m_app.isInstalled(); }
    bool isRunning() const override { return m_app.isRunning(); }
    std::optional<qint32> busOwnerPID() const override;

private:
    PelkSuiteApp m_app;
};
