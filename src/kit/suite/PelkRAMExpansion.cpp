/*
 * Writes and reads the memory expansion figures as members of a JSON object that the caller owns,
 * so they sit beside the caller's own members and not in a nested object. Both directions use the
 * same fourteen names, and a name changed on one side only makes decoding fail.
 */
#include "PelkRAMExpansion.h"

#include "PelkLiveRecord.h"

bool PelkRAMExpansion::hasVirtualDiskExpansion() const
{
    // Only the counts decide: one mounted RAM disk is enough, while frozen applications alone give
    // false, as do byte totals or names with all three counts at 0.
    return activeDiskPoolCount > 0 || mountedSparseDiskCount > 0 || mountedRAMDiskCount > 0;
}

void PelkRAMExpansion::writeJsonMembers(Json::Node &node) const
{
    node.set("activeDiskPoolCount", activeDiskPoolCount);
    node.set("diskPoolVirtualBytes", diskPoolVirtualBytes);
    node.set("diskPoolActualDiskBytes", diskPoolActualDiskBytes);
    node.set("diskPoolNames", Json::Node(diskPoolNames));
    node.set("mountedSparseDiskCount", mountedSparseDiskCount);
    node.set("sparseDiskVirtualBytes", sparseDiskVirtualBytes);
    node.set("sparseDiskActualBytes", sparseDiskActualBytes);
    node.set("sparseDiskNames", Json::Node(sparseDiskNames));
    node.set("mountedRAMDiskCount", mountedRAMDiskCount);
    node.set("ramDiskTotalBytes", ramDiskTotalBytes);
    node.set("ramDiskNames", Json::Node(ramDiskNames));
    node.set("frozenAppCount", frozenAppCount);
    // Goes through pidList so that the ids form an array of numbers that requirePIDList can read
    // back.
    node.set("frozenPIDs", PelkLiveRecord::pidList(frozenPIDs));
    node.set("reclaimedFromFrozenBytes", reclaimedFromFrozenBytes);
}

PelkRAMExpansion PelkRAMExpansion::fromJsonMembers(const Json::Object &o)
{
    using namespace PelkLiveRecord;
    // Filled member by member; if one is absent or of the wrong type the exception discards this
    // partial value, and the caller has to handle it.
    PelkRAMExpansion e;
    // Counts are taken as written and not compared with the lists, so a count of 2 beside three
    // names is accepted.
    e.activeDiskPoolCount = o.requireInteger("activeDiskPoolCount");
    e.diskPoolVirtualBytes = o.requireInteger("diskPoolVirtualBytes");
    e.diskPoolActualDiskBytes = o.requireInteger("diskPoolActualDiskBytes");
    e.diskPoolNames = requireStringList(o, "diskPoolNames");
    e.mountedSparseDiskCount = o.requireInteger("mountedSparseDiskCount");
    e.sparseDiskVirtualBytes = o.requireInteger("sparseDiskVirtualBytes");
    e.sparseDiskActualBytes = o.requireInteger("sparseDiskActualBytes");
    e.sparseDiskNames = requireStringList(o, "sparseDiskNames");
    e.mountedRAMDiskCount = o.requireInteger("mountedRAMDiskCount");
    e.ramDiskTotalBytes = o.requireInteger("ramDiskTotalBytes");
    e.ramDiskNames = requireStringList(o, "ramDiskNames");
    e.frozenAppCount = o.requireInteger("frozenAppCount");
    e.frozenPIDs = requirePIDList(o, "frozenPIDs");
    e.reclaimedFromFrozenBytes = o.requireInteger("reclaimedFromFrozenBytes");
    return e;
}
