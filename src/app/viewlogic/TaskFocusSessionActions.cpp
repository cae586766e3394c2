/*
 * Forwards the focus controls to the sibling, asking the presenter for its view model on every
 * call instead of keeping one. Three of them go through TaskFocusSessionControl with its default
 * of not launching the sibling.
 */
#include "TaskFocusSessionActions.h"

#include "presenters/StudioPresenter.h"
#include "TaskFocusSessionControl.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"

TaskFocusSessionActions::TaskFocusSessionActions(StudioPresenter *owner) : QObject(owner), m_owner(owner) {}

void TaskFocusSessionActions::playPause()
{
    TaskFocusSessionControl::send(m_owner->viewModel(), PelkSuiteCommandKind::focusTogglePause);
}

void TaskFocusSessionActions::addFiveMinutes()
{
    TaskFocusSessionControl::send(m_owner->viewModel(), PelkSuiteCommandKind::focusAddFiveMinutes);
}

void TaskFocusSessionActions::toggleAmbient()
{
    TaskFocusSessionControl::send(m_owner->viewModel(), PelkSuiteCommandKind::focusToggleAmbient);
}

// The shield goes through the bridge, which knows whether the sibling runs.
void TaskFocusSessionActions::toggleShield()
{
    // This path does not use `send`, which has its own null check, so the view model is tested
    // here.
    if (TaskStudioViewModel *viewModel = m_owner->viewModel())
        viewModel->focusBridge()->toggleShieldInPelkFocus();
}
