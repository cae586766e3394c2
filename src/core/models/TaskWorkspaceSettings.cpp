/*
 * Keeps the task settings within their ranges and converts them to and from JSON. The long
 * constructor is where the clamping happens, and fromJson builds its result through it, so values
 * read from a document obey the same limits as values passed in by code. Fields set directly
 * afterwards are not clamped again. Members that were not recognised are attached after
 * construction and go out again with the known ones.
 */
#include "TaskWorkspaceSettings.h"

#include "json/JsonNodeBuilder.h"
#include "models/RecordJson.h"

#include <algorithm>

namespace {

// Limits the volume to 0.05…1.0: 0 becomes 0.05 and 3 becomes 1.0. NaN fails both comparisons and
// comes back unchanged, so it is left to writeJson to refuse it.
double clampVolume(double v)
{
    if (v <= 0.05)
        v = 0.05;
    if (v > 1.0)
        v = 1.0;
    return v;
}

} // namespace

// Members are initialised in the order the struct declares them, and the end hour reads the start
// hour already clamped, so workdayStartHour must stay declared before workdayEndHour. Start 20 and
// end 10 give 14 and max(10, 16) = 16; start 9 and end 30 give 9 and 23. The start is at most 14,
// so the lower bound for the end never passes 16 and cannot cross the upper bound of 23.
TaskWorkspaceSettings::TaskWorkspaceSettings(qint64 capacity, qint64 pomodoro, qint64 wip, bool launchFocus,
                                             bool switchToMini, bool shieldUrgent, bool syncRules, bool breakBuffer,
                                             qint64 startHour, qint64 endHour, bool hideDock, bool menuBarOnly,
                                             AmbientSoundProfile ambient, double volume, std::optional<double> originX,
                                             std::optional<double> originY, bool compact)
    : dailyCapacityMinutes(std::clamp<qint64>(capacity, 60, 960))
    , defaultPomodoroMinutes(std::clamp<qint64>(pomodoro, 5, 120))
    , wipLimitInProgress(std::clamp<qint64>(wip, 1, 12))
    , autoLaunchPelkFocus(launchFocus)
    , autoSwitchToMiniOnFocus(switchToMini)
    , autoEngageShieldForUrgent(shieldUrgent)
    , autoSyncProjectsToFocusRules(syncRules)
    , autoCreateBreakBufferInTimebox(breakBuffer)
    , workdayStartHour(std::clamp<qint64>(startHour, 5, 14))
    , workdayEndHour(std::min<qint64>(std::max<qint64>(endHour, workdayStartHour + 2), 23))
    , hideDockIcon(hideDock)
    , startInMenuBarOnly(menuBarOnly)
    , standaloneAmbientProfile(ambient)
    , standaloneAmbientVolume(clampVolume(volume))
    , miniPanelOriginX(originX)
    , miniPanelOriginY(originY)
    , miniPanelCompact(compact)
{
}

TaskWorkspaceSettings TaskWorkspaceSettings::fromJson(const Json::Value &value)
{
    // The calls below name keys by their position here. Inserting a key in the middle shifts every
    // later index, and a wrong index between two keys of the same type would still compile.
    static constexpr std::array<std::string_view, 17> kKeys{
        "dailyCapacityMinutes", "defaultPomodoroMinutes", "wipLimitInProgress", "autoLaunchPelkFocus",
        "autoSwitchToMiniOnFocus", "autoEngageShieldForUrgent", "autoSyncProjectsToFocusRules",
        "autoCreateBreakBufferInTimebox", "workdayStartHour", "workdayEndHour", "hideDockIcon", "startInMenuBarOnly",
        "standaloneAmbientProfile", "standaloneAmbientVolume", "miniPanelOriginX", "miniPanelOriginY", "miniPanelCompact"};
    const RecordJson::Fields<17> f(value, kKeys);
    // Supplies the defaults from the member initialisers for the numbers; the switches and the
    // sound profile repeat theirs as literals below, so a changed default has to be changed there
    // too.
    const TaskWorkspaceSettings d;
    // Missing keys take the defaults, which already lie in range, so passing
    // them through the clamping constructor leaves them unchanged.
    TaskWorkspaceSettings decoded(
        f.integer(0, d.dailyCapacityMinutes), f.integer(1, d.defaultPomodoroMinutes), f.integer(2, d.wipLimitInProgress),
        f.boolean(3, true), f.boolean(4, true), f.boolean(5, true), f.boolean(6, true), f.boolean(7, true),
        f.integer(8, d.workdayStartHour), f.integer(9, d.workdayEndHour), f.boolean(10, false), f.boolean(11, false),
        f.enumeration<AmbientSoundProfile>(12, AmbientSoundProfile::deepOcean, "AmbientSoundProfile"),
        f.number(13, d.standaloneAmbientVolume), f.optionalNumber(14), f.optionalNumber(15), f.boolean(16, false));
    // The constructor has no parameter for these, so they are attached here; without this step the
    // next save would drop them.
    decoded.unknownMembers = f.unknown();
    return decoded;
}

Json::Node TaskWorkspaceSettings::toJson() const
{
    return Json::toNode(*this);
}

// Members go out in ascending key order, which matches the sorted form of the workspace document;
// put a new one at its sorted place.
void TaskWorkspaceSettings::writeJson(Json::Sink &sink) const
{
    sink.beginObject(unknownMembers);
    sink.member("autoCreateBreakBufferInTimebox", autoCreateBreakBufferInTimebox);
    sink.member("autoEngageShieldForUrgent", autoEngageShieldForUrgent);
    sink.member("autoLaunchPelkFocus", autoLaunchPelkFocus);
    sink.member("autoSwitchToMiniOnFocus", autoSwitchToMiniOnFocus);
    sink.member("autoSyncProjectsToFocusRules", autoSyncProjectsToFocusRules);
    sink.member("dailyCapacityMinutes", dailyCapacityMinutes);
    sink.member("defaultPomodoroMinutes", defaultPomodoroMinutes);
    sink.member("hideDockIcon", hideDockIcon);
    sink.member("miniPanelCompact", miniPanelCompact);
    sink.optionalMember("miniPanelOriginX", miniPanelOriginX);
    sink.optionalMember("miniPanelOriginY", miniPanelOriginY);
    sink.member("standaloneAmbientProfile", RecordJson::rawText(standaloneAmbientProfile));
    sink.member("standaloneAmbientVolume", standaloneAmbientVolume);
    sink.member("startInMenuBarOnly", startInMenuBarOnly);
    sink.member("wipLimitInProgress", wipLimitInProgress);
    sink.member("workdayEndHour", workdayEndHour);
    sink.member("workdayStartHour", workdayStartHour);
    sink.endObject();
}
