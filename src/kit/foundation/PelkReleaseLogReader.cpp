/*
 * Loads the whole file into memory, decodes it line by line and returns the kept records in
 * reverse file order. loadBundled() only finds the path and hands over to load().
 */
#include "PelkReleaseLogReader.h"

#include "PelkJsonLines.h"

#include <QFile>

#include <algorithm>

namespace PelkReleaseLogReader {

QList<PelkReleaseLogRecord> load(const QString &filePath, const std::optional<QString> &forApp)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The encoding is checked once for the whole buffer, so one malformed byte anywhere empties
    // the result instead of costing a single line.
    if (bytes.isEmpty() || !simdjson::validate_utf8(bytes.constData(), size_t(bytes.size())))
        return {};
    const std::optional<QString> wanted = forApp ? std::optional(forApp->toLower()) : std::nullopt;

    QList<PelkReleaseLogRecord> records;
    PelkJsonLines::forEach(bytes, [&](QByteArrayView line) {
        std::optional<PelkReleaseLogRecord> record = PelkReleaseLogRecord::decode(line.toByteArray());
        // A line that decodes to nothing is skipped without ending the read.
        if (!record)
            return;
        if (wanted && record->app.toLower() != *wanted)
            return;
        records.append(std::move(*record));
    });
    // Order comes from line position alone; time stamps are not compared.
    std::reverse(records.begin(), records.end());
    return records;
}

QList<PelkReleaseLogRecord> loadBundled(const std::optional<QString> &forApp, const PelkBundle &bundle)
{
    const std::optional<QString> path = bundle.resourcePath(QStringLiteral("release-log"), QStringLiteral("jsonl"));
    if (!path)
        return {};
    return load(*path, forApp);
}

} // namespace PelkReleaseLogReader
