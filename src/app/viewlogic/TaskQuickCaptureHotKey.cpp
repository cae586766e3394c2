/*
 * Gives the hot key's label only in the registered state; every other state yields an empty
 * string.
 */
#include "TaskQuickCaptureHotKey.h"

#include "design/PelkShortcutLabel.h"

namespace TaskQuickCaptureHotKey {

QString inForce(const TaskDesktopSupport &desktop)
{
    if (desktop.quickCaptureHotKey != TaskDesktopSupport::HotKey::registered)
        return {};
    return PelkShortcutLabel::render(u"⌥⌘T", PelkShortcutLabel::GlobalHotKey);
}

} // namespace TaskQuickCaptureHotKey
