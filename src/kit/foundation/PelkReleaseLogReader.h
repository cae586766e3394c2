#pragma once
// Reads the release log (JSON lines, oldest release first) and hands the
// records over newest first. Never fails: unreadable input gives an empty list.

#include "PelkBundle.h"
#include "PelkReleaseLogRecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace PelkReleaseLogReader {

// With an application name, only that application's records (letter case ignored).
QList<PelkReleaseLogRecord> load(const QString &filePath, const std::optional<QString> &forApp);
// The bundle's "release-log.jsonl" resource; empty when the bundle has none.
QList<PelkReleaseLogRecord> loadBundled(const std::optional<QString> &forApp, const PelkBundle &bundle);

} // namespace PelkReleaseLogReader
