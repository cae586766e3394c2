#pragma once
// The memory manager's sparse-bundle volumes found mounted on disk.

#include <QStringList>

struct PelkMountedSparseDisks {
    qint64 count = 0;
    qint64 totalBytes = 0;
    qint64 usedBytes = 0;
    QStringList names; // in the order found

    bool operator==(const PelkMountedSparseDisks &other) const = default;
};
