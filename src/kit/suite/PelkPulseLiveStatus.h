/*
 * Declares a snapshot of load, temperature, power and health readings as a plain value. A status
 * is built in full or decoded, then asked for its age or its headline temperature; each answer is
 * computed from the public members when asked.
 */
#pragma once
// The sensor monitor's live status. Decoding is strict; the constructor
// stores every value unchanged.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct PelkPulseLiveStatus {
    // The neighbouring doubles and optional temperatures share types, so a swapped pair compiles
    // silently.
    PelkPulseLiveStatus(QDateTime timestamp, qint32 senderPID, double cpuTotalPercent, double gpuTotalPercent,
                        double memoryUsedPercent, qint64 swapUsedBytes, std::optional<double> cpuTempCelsius,
                        std::optional<double> gpuTempCelsius, std::optional<double> socTempCelsius,
                        std::optional<qint64> fanMaxRPM, std::optional<double> systemWatts, qint64 healthScore,
                        QString thermalState, std::optional<qint64> nvmeHealthPercent);

    QDateTime timestamp;
    qint32 senderPID;
    double cpuTotalPercent;
    double gpuTotalPercent;
    double memoryUsedPercent;
    qint64 swapUsedBytes;
    // Empty means no reading; 0 is a reading like any other.
    std::optional<double> cpuTempCelsius;
    std::optional<double> gpuTempCelsius;
    std::optional<double> socTempCelsius;
    std::optional<qint64> fanMaxRPM;
    std::optional<double> systemWatts;
    qint64 healthScore;
    QString thermalState;
    std::optional<qint64> nvmeHealthPercent;

    // The processor's temperature, else the system-on-chip's, else the
    // graphics processor's.
    std::optional<double> headlineTempCelsius() const;

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    std::optional<QByteArray> toJson() const;
    static std::optional<PelkPulseLiveStatus> fromJson(const QByteArray &bytes);

    // Doubles compare exactly, and NaN differs from itself, so a status holding NaN is unequal
    // even to its own copy.
    bool operator==(const PelkPulseLiveStatus &other) const = default;
};
