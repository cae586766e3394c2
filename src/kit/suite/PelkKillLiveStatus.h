/*
 * Holds one snapshot of process figures as a plain value that a sender fills in and a reader gets
 * back from JSON. Members are public and can change after construction, so nothing here ties a
 * count to the length of a list.
 */
#pragma once
// The process manager's live status. Decoding is strict; the constructor
// stores every value unchanged.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct PelkKillLiveStatus {
    // Three qint64 counts stand side by side, so the compiler accepts swapped arguments; follow
    // the member order.
    PelkKillLiveStatus(QDateTime timestamp, qint32 senderPID, qint64 totalProcessCount, qint64 unresponsiveCount,
                       qint64 problematicCount, QStringList unresponsiveAppNames, qint64 memoryLeakCount,
                       QList<qint32> autoFrozenPIDs, std::optional<QString> activeFocusProfileName,
                       qint64 reclaimedFocusBytes, qint64 listeningPortCount);

    QDateTime timestamp;
    qint32 senderPID;
    qint64 totalProcessCount;
    qint64 unresponsiveCount;
    qint64 problematicCount;
    QStringList unresponsiveAppNames;
    qint64 memoryLeakCount;
    QList<qint32> autoFrozenPIDs;
    std::optional<QString> activeFocusProfileName;
    qint64 reclaimedFocusBytes;
    qint64 listeningPortCount;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    std::optional<QByteArray> toJson() const;
    static std::optional<PelkKillLiveStatus> fromJson(const QByteArray &bytes);

    // Compares every member, so two snapshots with equal figures but different timestamps are
    // unequal.
    bool operator==(const PelkKillLiveStatus &other) const = default;
};
