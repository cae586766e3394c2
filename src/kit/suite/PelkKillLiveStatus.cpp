/*
 * Holds one snapshot of process counts, names and process IDs and converts it to and from JSON.
 * Values are stored as given, with no clamping on construction or decoding. Decoding is strict:
 * activeFocusProfileName alone may be absent. Freshness and the encoding of lists and records go
 * through PelkLiveRecord.
 */
#include "PelkKillLiveStatus.h"

#include "PelkLiveRecord.h"

// Negative counts pass through unchanged, so a reader that needs a range has to check it itself.
PelkKillLiveStatus::PelkKillLiveStatus(QDateTime timestamp, qint32 senderPID, qint64 totalProcessCount,
                                       qint64 unresponsiveCount, qint64 problematicCount, QStringList unresponsiveAppNames,
                                       qint64 memoryLeakCount, QList<qint32> autoFrozenPIDs,
                                       std::optional<QString> activeFocusProfileName, qint64 reclaimedFocusBytes,
                                       qint64 listeningPortCount)
    : timestamp(std::move(timestamp)), senderPID(senderPID), totalProcessCount(totalProcessCount),
      unresponsiveCount(unresponsiveCount), problematicCount(problematicCount),
      unresponsiveAppNames(std::move(unresponsiveAppNames)), memoryLeakCount(memoryLeakCount),
      autoFrozenPIDs(std::move(autoFrozenPIDs)), activeFocusProfileName(std::move(activeFocusProfileName)),
      reclaimedFocusBytes(reclaimedFocusBytes), listeningPortCount(listeningPortCount)
{
}

bool PelkKillLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return PelkLiveRecord::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<QByteArray> PelkKillLiveStatus::toJson() const
{
    // 11 is the number of keys set below, the optional profile name included.
    Json::Node node = Json::Node::object(11);
    node.set("timestamp", Json::Node(timestamp));
    node.set("senderPID", int(senderPID));
    node.set("totalProcessCount", totalProcessCount);
    node.set("unresponsiveCount", unresponsiveCount);
    node.set("problematicCount", problematicCount);
    node.set("unresponsiveAppNames", Json::Node(unresponsiveAppNames));
    node.set("memoryLeakCount", memoryLeakCount);
    // Written through pidList() and read back through requirePIDList(); the two have to agree on
    // the list's form.
    node.set("autoFrozenPIDs", PelkLiveRecord::pidList(autoFrozenPIDs));
    node.setOptional("activeFocusProfileName", activeFocusProfileName);
    node.set("reclaimedFocusBytes", reclaimedFocusBytes);
    node.set("listeningPortCount", listeningPortCount);
    return PelkLiveRecord::encode(node);
}

std::optional<PelkKillLiveStatus> PelkKillLiveStatus::fromJson(const QByteArray &bytes)
{
    return Json::decodeBytes(bytes, [](const Json::Value &root) {
        const Json::Object o = root.toObject();
        // The order must follow the constructor, where several qint64 counts stand side by side
        // and a swap would compile. There are no defaults for the counts and lists, so a record
        // without autoFrozenPIDs is refused, while an empty list is a value like another. A field
        // added with a require call makes records written before it unreadable; an optional one
        // does not.
        return PelkKillLiveStatus(PelkLiveRecord::requireDate(o, "timestamp"), PelkLiveRecord::requirePID(o, "senderPID"),
                                  o.requireInteger("totalProcessCount"), o.requireInteger("unresponsiveCount"),
                                  o.requireInteger("problematicCount"),
                                  PelkLiveRecord::requireStringList(o, "unresponsiveAppNames"),
                                  o.requireInteger("memoryLeakCount"), PelkLiveRecord::requirePIDList(o, "autoFrozenPIDs"),
                                  o.optionalString("activeFocusProfileName"), o.requireInteger("reclaimedFocusBytes"),
                                  o.requireInteger("listeningPortCount"));
    });
}
