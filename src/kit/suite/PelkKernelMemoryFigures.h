#pragma once
// The kernel's side of a memory reading, before the memory manager's record
// is merged in.

#include <QString>

struct PelkKernelMemoryFigures {
    qint64 physicalTotalBytes = 0;
    qint64 physicalUsedBytes = 0;
    qint64 compressedBytes = 0;
    qint64 swapTotalBytes = 0;
    qint64 swapUsedBytes = 0;
    bool swapEncrypted = true;
    QString pressureLevel = QStringLiteral("normal");

    bool operator==(const PelkKernelMemoryFigures &other) const = default;
};
