/*
 * Builds, writes and reads the task application's status record. The constructor is the one place
 * where counts and minutes are limited, and fromJson goes through it, so a decoded record keeps
 * the same lower bounds as one built in code. toJson and fromJson share their key names only by
 * spelling, so a key has to be changed in both. Freshness and the outer encoding are left to
 * PelkLiveRecord.
 */
#include "PelkTaskLiveStatus.h"

#include "PelkLiveRecord.h"

#include <algorithm>

// Raises low numbers to their floor instead of rejecting them: a count of -3 becomes 0, a daily
// capacity of 10 becomes 30 and a next task of 2 minutes becomes 5. The limits hold at
// construction only, since the fields are public and can be assigned later. The parameters hide
// the members of the same name, and several have been moved from by the time the body runs.
PelkTaskLiveStatus::PelkTaskLiveStatus(QDateTime timestamp, qint32 senderPID, qint64 openTodayCount,
                                       qint64 completedTodayCount, qint64 overdueCount, qint64 inProgressCount,
                                       qint64 plannedMinutesToday, qint64 dailyCapacityMinutes,
                                       std::optional<QString> nextBestTaskID, std::optional<QString> nextBestTaskTitle,
                                       qint64 nextBestTaskMinutes, std::optional<PelkScreenRect> miniPanelFrame,
                                       std::optional<PelkScreenRect> studioWindowFrame, bool isFocusDockedInside)
    : timestamp(std::move(timestamp)), senderPID(senderPID), openTodayCount(std::max<qint64>(openTodayCount, 0)),
      completedTodayCount(std::max<qint64>(completedTodayCount, 0)), overdueCount(std::max<qint64>(overdueCount, 0)),
      inProgressCount(std::max<qint64>(inProgressCount, 0)),
      plannedMinutesToday(std::max<qint64>(plannedMinutesToday, 0)),
      dailyCapacityMinutes(std::max<qint64>(dailyCapacityMinutes, 30)), nextBestTaskID(std::move(nextBestTaskID)),
      nextBestTaskTitle(std::move(nextBestTaskTitle)), nextBestTaskMinutes(std::max<qint64>(nextBestTaskMinutes, 5)),
      miniPanelFrame(std::move(miniPanelFrame)), studioWindowFrame(std::move(studioWindowFrame)),
      isFocusDockedInside(isFocusDockedInside)
{
}

bool PelkTaskLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return PelkLiveRecord::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<QByteArray> PelkTaskLiveStatus::toJson() const
{
    // Fourteen is the number of keys set below when every optional value is present.
    Json::Node node = Json::Node::object(14);
    node.set("timestamp", Json::Node(timestamp));
    node.set("senderPID", int(senderPID));
    node.set("openTodayCount", openTodayCount);
    node.set("completedTodayCount", completedTodayCount);
    node.set("overdueCount", overdueCount);
    node.set("inProgressCount", inProgressCount);
    node.set("plannedMinutesToday", plannedMinutesToday);
    node.set("dailyCapacityMinutes", dailyCapacityMinutes);
    node.setOptional("nextBestTaskID", nextBestTaskID);
    node.setOptional("nextBestTaskTitle", nextBestTaskTitle);
    node.set("nextBestTaskMinutes", nextBestTaskMinutes);
    // A missing frame leaves its key out, which fromJson reads back as no frame.
    if (miniPanelFrame)
        node.set("miniPanelFrame", miniPanelFrame->toJsonNode());
    if (studioWindowFrame)
        node.set("studioWindowFrame", studioWindowFrame->toJsonNode());
    node.set("isFocusDockedInside", isFocusDockedInside);
    return PelkLiveRecord::encode(node);
}

std::optional<PelkTaskLiveStatus> PelkTaskLiveStatus::fromJson(const QByteArray &bytes)
{
    return Json::decodeBytes(bytes, [](const Json::Value &root) {
        const Json::Object o = root.toObject();
        // An absent key gives no frame, while a present one is handed to PelkScreenRect to decode.
        // The lambda holds the object by reference and is used only inside this call.
        auto frame = [&o](std::string_view key) -> std::optional<PelkScreenRect> {
            if (auto v = o.get(key))
                return PelkScreenRect::decode(*v);
            return std::nullopt;
        };
        // Defaults come before limits: an absent dailyCapacityMinutes becomes 360, while a stored
        // 10 is passed on and raised to 30 by the constructor. The arguments go by position and
        // many share a type, so their order must follow the constructor's.
        return PelkTaskLiveStatus(PelkLiveRecord::requireDate(o, "timestamp"), PelkLiveRecord::requirePID(o, "senderPID"),
                                  o.integer("openTodayCount", 0), o.integer("completedTodayCount", 0),
                                  o.integer("overdueCount", 0), o.integer("inProgressCount", 0),
                                  o.integer("plannedMinutesToday", 0), o.integer("dailyCapacityMinutes", 360),
                                  o.optionalString("nextBestTaskID"), o.optionalString("nextBestTaskTitle"),
                                  o.integer("nextBestTaskMinutes", 25), frame("miniPanelFrame"),
                                  frame("studioWindowFrame"), o.boolean("isFocusDockedInside", false));
    });
}
