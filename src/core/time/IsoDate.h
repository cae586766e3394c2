#pragma once
// ISO 8601 instants as the suite exchanges them: written "yyyy-MM-ddTHH:mm:ssZ"
// in UTC with whole seconds; read with "Z" or a "±hh:mm" offset.

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace IsoDate {

// Only an instant parse() reads back is ever written: one before
// 0001-01-01T00:00:00Z or after 9999-12-31T23:59:59Z is written as that
// bound, and an invalid one has no text at all (format() gives an empty
// string; the JSON writers write null, which every lenient reader takes as
// absent).
QString format(const QDateTime &instant);
// Appends the 20 characters of format() without going through QString;
// false, with nothing appended, for an invalid instant.
bool appendUtf8(std::string &out, const QDateTime &instant);
// Accepts "YYYY-MM-DDTHH:MM:SS" followed by optional fractional seconds and
// "Z", "z" or "±hh:mm". Rejects bare dates, missing offsets and anything else.
std::optional<QDateTime> parse(std::string_view text);
std::optional<QDateTime> parse(const QString &text);

} // namespace IsoDate
