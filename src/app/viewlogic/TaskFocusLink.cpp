/*
 * Gathers the two focus sources into one comparable value; each is read separately, so both, one
 * or neither may name a task.
 */
#include "TaskFocusLink.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"

#include "util/CoreFormat.h"

TaskFocusLink TaskFocusLink::of(const TaskFocusBridgeCoordinator &bridge)
{
    TaskFocusLink link;
    if (const auto &status = bridge.pelkFocusLiveStatus(); status && status->activeTaskID)
        link.siblingTaskID = CoreFormat::parseUuid(*status->activeTaskID);
    link.standaloneTaskID = bridge.standaloneTaskID();
    return link;
}
