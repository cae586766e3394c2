#pragma once
// ISO 8601 instants as the suite exchanges them: written "yyyy-MM-ddTHH:mm:ssZ"
// in UTC with whole seconds; read with "Z" or a "±hh:mm" offset.

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace IsoDate {

QString format(const QDateTime &instant);
// Appends the 20 characters of format() without going through QString.
void appendUtf8(std::string &out, const QDateTime &instant);
// Accepts "YYYY-MM-DDTHH:MM:SS" followed by optional fractional seconds and
// "Z", "z" or "±hh:mm". Rejects bare dates, missing offsets and anything else.
std::optional<QDateTime> parse(std::string_view text);
std::optional<QDateTime> parse(const QString &text);

} // namespace IsoDate
