/*
 * Stores one set of sensor readings and moves it through JSON without altering a value. Readings
 * that a machine may lack are optional and stay empty instead of becoming 0, which lets
 * headlineTempCelsius tell an absent sensor from a cold one. Freshness and the final encoding are
 * left to PelkLiveRecord.
 */
#include "PelkPulseLiveStatus.h"

#include "PelkLiveRecord.h"

// Percentages and the health score are not checked against a range, so code that draws them must
// be ready for values outside the expected scale.
PelkPulseLiveStatus::PelkPulseLiveStatus(QDateTime timestamp, qint32 senderPID, double cpuTotalPercent,
                                         double gpuTotalPercent, double memoryUsedPercent, qint64 swapUsedBytes,
                                         std::optional<double> cpuTempCelsius, std::optional<double> gpuTempCelsius,
                                         std::optional<double> socTempCelsius, std::optional<qint64> fanMaxRPM,
                                         std::optional<double> systemWatts, qint64 healthScore, QString thermalState,
                                         std::optional<qint64> nvmeHealthPercent)
    : timestamp(std::move(timestamp)), senderPID(senderPID), cpuTotalPercent(cpuTotalPercent),
      gpuTotalPercent(gpuTotalPercent), memoryUsedPercent(memoryUsedPercent), swapUsedBytes(swapUsedBytes),
      cpuTempCelsius(cpuTempCelsius), gpuTempCelsius(gpuTempCelsius), socTempCelsius(socTempCelsius),
      fanMaxRPM(fanMaxRPM), systemWatts(systemWatts), healthScore(healthScore), thermalState(std::move(thermalState)),
      nvmeHealthPercent(nvmeHealthPercent)
{
}

std::optional<double> PelkPulseLiveStatus::headlineTempCelsius() const
{
    // Tests for presence, not for size: a processor reading of 0.0 is still returned. With no
    // processor reading, 48.5 for the system-on-chip and 61 for the graphics processor, the result
    // is 48.5, not the highest.
    if (cpuTempCelsius)
        return cpuTempCelsius;
    if (socTempCelsius)
        return socTempCelsius;
    // May itself be empty, which tells the caller that none of the three temperatures is known.
    return gpuTempCelsius;
}

bool PelkPulseLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return PelkLiveRecord::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<QByteArray> PelkPulseLiveStatus::toJson() const
{
    // Fourteen members are set, the optional ones included; a new field needs a line here and one
    // in fromJson.
    Json::Node node = Json::Node::object(14);
    node.set("timestamp", Json::Node(timestamp));
    node.set("senderPID", int(senderPID));
    node.set("cpuTotalPercent", cpuTotalPercent);
    node.set("gpuTotalPercent", gpuTotalPercent);
    node.set("memoryUsedPercent", memoryUsedPercent);
    node.set("swapUsedBytes", swapUsedBytes);
    node.setOptional("cpuTempCelsius", cpuTempCelsius);
    node.setOptional("gpuTempCelsius", gpuTempCelsius);
    node.setOptional("socTempCelsius", socTempCelsius);
    node.setOptional("fanMaxRPM", fanMaxRPM);
    node.setOptional("systemWatts", systemWatts);
    node.set("healthScore", healthScore);
    node.set("thermalState", thermalState);
    node.setOptional("nvmeHealthPercent", nvmeHealthPercent);
    // A NaN or infinite reading is stored without complaint by the constructor and only shows up
    // here, where the whole record comes back as nothing.
    return PelkLiveRecord::encode(node);
}

std::optional<PelkPulseLiveStatus> PelkPulseLiveStatus::fromJson(const QByteArray &bytes)
{
    return Json::decodeBytes(bytes, [](const Json::Value &root) {
        const Json::Object o = root.toObject();
        // The decoded values can go straight through the constructor because it limits nothing.
        // Arguments are matched by position alone, and the temperatures go in as processor,
        // graphics, system-on-chip, which differs from the order headlineTempCelsius tries them
        // in.
        return PelkPulseLiveStatus(PelkLiveRecord::requireDate(o, "timestamp"), PelkLiveRecord::requirePID(o, "senderPID"),
                                   o.requireNumber("cpuTotalPercent"), o.requireNumber("gpuTotalPercent"),
                                   o.requireNumber("memoryUsedPercent"), o.requireInteger("swapUsedBytes"),
                                   o.optionalNumber("cpuTempCelsius"), o.optionalNumber("gpuTempCelsius"),
                                   o.optionalNumber("socTempCelsius"), o.optionalInteger("fanMaxRPM"),
                                   o.optionalNumber("systemWatts"), o.requireInteger("healthScore"),
                                   o.requireString("thermalState"), o.optionalInteger("nvmeHealthPercent"));
    });
}
