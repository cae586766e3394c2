/*
 * Keeps two ways into the progress record apart: the constructor corrects figures handed in by a
 * caller, while decode keeps what the JSON holds. decode still goes through the constructor, with
 * placeholders for the two corrected members, and then sets those two directly. toJsonNode writes
 * the 14 keys that decode requires, so a key changed in one must change in the other.
 */
#include "PelkRAMOffloadLiveProgress.h"

#include "PelkLiveRecord.h"

#include <algorithm>
#include <cmath>

PelkRAMOffloadLiveProgress::PelkRAMOffloadLiveProgress(QDateTime timestamp, bool isRunning, bool isCompletedSummary,
                                                       qint64 stepIndex, qint64 totalSteps, double fractionCompleted,
                                                       QString phaseTitleEN, QString phaseTitleTR, QString detailEN,
                                                       QString detailTR, qint64 allocatedBytes, qint64 targetBytes,
                                                       QStringList frozenAppNames, QString livePressure)
    : timestamp(std::move(timestamp)), isRunning(isRunning), isCompletedSummary(isCompletedSummary), stepIndex(stepIndex),
      totalSteps(std::max<qint64>(totalSteps, 1)),
      fractionCompleted(std::isnan(fractionCompleted) ? 0.0 : std::clamp(fractionCompleted, 0.0, 1.0)),
      phaseTitleEN(std::move(phaseTitleEN)), phaseTitleTR(std::move(phaseTitleTR)), detailEN(std::move(detailEN)),
      detailTR(std::move(detailTR)), allocatedBytes(allocatedBytes), targetBytes(targetBytes),
      frozenAppNames(std::move(frozenAppNames)), livePressure(std::move(livePressure))
{
}

Json::Node PelkRAMOffloadLiveProgress::toJsonNode() const
{
    Json::Node node = Json::Node::object(14);
    node.set("timestamp", Json::Node(timestamp));
    node.set("isRunning", isRunning);
    node.set("isCompletedSummary", isCompletedSummary);
    node.set("stepIndex", stepIndex);
    node.set("totalSteps", totalSteps);
    node.set("fractionCompleted", fractionCompleted);
    node.set("phaseTitleEN", phaseTitleEN);
    node.set("phaseTitleTR", phaseTitleTR);
    node.set("detailEN", detailEN);
    node.set("detailTR", detailTR);
    node.set("allocatedBytes", allocatedBytes);
    node.set("targetBytes", targetBytes);
    node.set("frozenAppNames", Json::Node(frozenAppNames));
    node.set("livePressure", livePressure);
    return node;
}

PelkRAMOffloadLiveProgress PelkRAMOffloadLiveProgress::decode(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    // The literal 1 and 0 lie within the constructor's limits and hold the places of totalSteps
    // and fractionCompleted until the assignments below.
    PelkRAMOffloadLiveProgress p(PelkLiveRecord::requireDate(o, "timestamp"), o.requireBoolean("isRunning"),
                                 o.requireBoolean("isCompletedSummary"), o.requireInteger("stepIndex"), 1, 0,
                                 o.requireString("phaseTitleEN"), o.requireString("phaseTitleTR"),
                                 o.requireString("detailEN"), o.requireString("detailTR"), o.requireInteger("allocatedBytes"),
                                 o.requireInteger("targetBytes"), PelkLiveRecord::requireStringList(o, "frozenAppNames"),
                                 o.requireString("livePressure"));
    // Decoded figures stand as written.
    p.totalSteps = o.requireInteger("totalSteps");
    // Assigned past the constructor's clamp, so a stored 1.7 stays 1.7.
    p.fractionCompleted = o.requireNumber("fractionCompleted");
    return p;
}
