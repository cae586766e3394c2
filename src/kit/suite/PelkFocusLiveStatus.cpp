/*
 * Holds one snapshot of a focus session and converts it to and from JSON. New and decoded
 * snapshots go through the same constructor, which brings the numbers into range before progress()
 * or toJson() uses them. The keys written by toJson() are the ones fromJson() looks up, so a
 * renamed key has to change in both. The freshness test, the final encoding and the reading of the
 * two required keys are left to PelkLiveRecord.
 */
#include "PelkFocusLiveStatus.h"

#include "PelkLiveRecord.h"

#include <algorithm>

// Out-of-range numbers are corrected, not refused: -5 remaining seconds become 0, a total of 0
// becomes 1, a score of 140 becomes 100. The test on todayProductiveSeconds is false for NaN,
// which therefore becomes 0; std::max with NaN as its first argument would keep it. Remaining is
// not limited to the total. The fields are public, so a later assignment skips these clamps.
PelkFocusLiveStatus::PelkFocusLiveStatus(QDateTime timestamp, qint32 senderPID, bool isRunning, bool isBreak,
                                         QString sessionModeRaw, qint64 remainingSeconds, qint64 totalSeconds,
                                         QString currentIntention, std::optional<QString> activeTaskID,
                                         std::optional<QString> activeTaskTitle, std::optional<QString> activeProjectName,
                                         bool isShieldActive, qint64 lockedAppsCount, qint64 blockedDomainsCount,
                                         bool isStrictMode, bool isAmbientPlaying, qint64 focusScorePercent,
                                         qint64 completedSessionsToday, qint64 currentStreakDays,
                                         double todayProductiveSeconds, bool isDockedInsidePelkTask)
    : timestamp(std::move(timestamp)), senderPID(senderPID), isRunning(isRunning), isBreak(isBreak),
      sessionModeRaw(std::move(sessionModeRaw)), remainingSeconds(std::max<qint64>(remainingSeconds, 0)),
      totalSeconds(std::max<qint64>(totalSeconds, 1)), currentIntention(std::move(currentIntention)),
      activeTaskID(std::move(activeTaskID)), activeTaskTitle(std::move(activeTaskTitle)),
      activeProjectName(std::move(activeProjectName)), isShieldActive(isShieldActive),
      lockedAppsCount(std::max<qint64>(lockedAppsCount, 0)), blockedDomainsCount(std::max<qint64>(blockedDomainsCount, 0)),
      isStrictMode(isStrictMode), isAmbientPlaying(isAmbientPlaying),
      focusScorePercent(std::clamp<qint64>(focusScorePercent, 0, 100)),
      completedSessionsToday(std::max<qint64>(completedSessionsToday, 0)),
      currentStreakDays(std::max<qint64>(currentStreakDays, 0)),
      todayProductiveSeconds(todayProductiveSeconds > 0 ? todayProductiveSeconds : 0),
      isDockedInsidePelkTask(isDockedInsidePelkTask)
{
}

double PelkFocusLiveStatus::progress() const
{
    // With 600 of 1500 seconds left this is 1 - 0.4 = 0.6. With 1800 left of 1500 it is -0.2,
    // which the clamp turns into 0. The lower bound of 1 is repeated here because totalSeconds can
    // be assigned after construction, and a zero would divide by zero.
    const double spent = 1.0 - double(remainingSeconds) / double(std::max<qint64>(totalSeconds, 1));
    return std::clamp(spent, 0.0, 1.0);
}

// The caller supplies the current time, so several records can be judged against the same instant.
bool PelkFocusLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return PelkLiveRecord::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<QByteArray> PelkFocusLiveStatus::toJson() const
{
    // 21 is the number of keys set below, the three optional ones included; a new field changes
    // both.
    Json::Node node = Json::Node::object(21);
    node.set("timestamp", Json::Node(timestamp));
    node.set("senderPID", int(senderPID));
    node.set("isRunning", isRunning);
    node.set("isBreak", isBreak);
    node.set("sessionModeRaw", sessionModeRaw);
    node.set("remainingSeconds", remainingSeconds);
    node.set("totalSeconds", totalSeconds);
    node.set("currentIntention", currentIntention);
    // These three may hold no value; fromJson() reads them with optionalString(), so an absent
    // task stays distinct from an empty title.
    node.setOptional("activeTaskID", activeTaskID);
    node.setOptional("activeTaskTitle", activeTaskTitle);
    node.setOptional("activeProjectName", activeProjectName);
    node.set("isShieldActive", isShieldActive);
    node.set("lockedAppsCount", lockedAppsCount);
    node.set("blockedDomainsCount", blockedDomainsCount);
    node.set("isStrictMode", isStrictMode);
    node.set("isAmbientPlaying", isAmbientPlaying);
    node.set("focusScorePercent", focusScorePercent);
    node.set("completedSessionsToday", completedSessionsToday);
    node.set("currentStreakDays", currentStreakDays);
    node.set("todayProductiveSeconds", todayProductiveSeconds);
    node.set("isDockedInsidePelkTask", isDockedInsidePelkTask);
    return PelkLiveRecord::encode(node);
}

std::optional<PelkFocusLiveStatus> PelkFocusLiveStatus::fromJson(const QByteArray &bytes)
{
    return Json::decodeBytes(bytes, [](const Json::Value &root) {
        const Json::Object o = root.toObject();
        // The arguments are positional and many neighbours share a type, so two swapped lines
        // would still compile: keep the constructor's order. Defaults apply per key: a record with
        // 3000 remaining seconds and no total gets 1500 as its total, and progress() then gives 0.
        return PelkFocusLiveStatus(
            PelkLiveRecord::requireDate(o, "timestamp"), PelkLiveRecord::requirePID(o, "senderPID"),
            o.boolean("isRunning", false), o.boolean("isBreak", false),
            o.string("sessionModeRaw", QStringLiteral("pomodoro25")), o.integer("remainingSeconds", 1500),
            o.integer("totalSeconds", 1500), o.string("currentIntention", QString()), o.optionalString("activeTaskID"),
            o.optionalString("activeTaskTitle"), o.optionalString("activeProjectName"), o.boolean("isShieldActive", false),
            o.integer("lockedAppsCount", 0), o.integer("blockedDomainsCount", 0), o.boolean("isStrictMode", false),
            o.boolean("isAmbientPlaying", false), o.integer("focusScorePercent", 0),
            o.integer("completedSessionsToday", 0), o.integer("currentStreakDays", 0),
            o.number("todayProductiveSeconds", 0), o.boolean("isDockedInsidePelkTask", false));
    });
}
