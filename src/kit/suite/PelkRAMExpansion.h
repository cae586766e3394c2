#pragma once
// What the memory manager adds to the machine's memory and what it frees:
// disk pools, sparse images and RAM disks, and the applications it has
// frozen. Its live status carries these figures and the kit's memory summary
// shows them; both hold them as this one record.

#include "json/Json.h"

#include <QList>
#include <QStringList>

struct PelkRAMExpansion {
    qint64 activeDiskPoolCount = 0;
    qint64 diskPoolVirtualBytes = 0;
    qint64 diskPoolActualDiskBytes = 0;
    QStringList diskPoolNames;
    qint64 mountedSparseDiskCount = 0;
    qint64 sparseDiskVirtualBytes = 0;
    qint64 sparseDiskActualBytes = 0;
    QStringList sparseDiskNames;
    qint64 mountedRAMDiskCount = 0;
    qint64 ramDiskTotalBytes = 0;
    QStringList ramDiskNames;
    qint64 frozenAppCount = 0;
    QList<qint32> frozenPIDs;
    qint64 reclaimedFromFrozenBytes = 0;

    // A pool, a sparse image or a RAM disk is in use.
    bool hasVirtualDiskExpansion() const;

    // The members of the live status's JSON form, in their order there.
    void writeJsonMembers(Json::Node &object) const;
    // Strict: every member present and of its type, no clamp. Throws
    // Json::DecodeError.
    static PelkRAMExpansion fromJsonMembers(const Json::Object &object);

    bool operator==(const PelkRAMExpansion &other) const = default;
};
