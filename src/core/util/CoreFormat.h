#pragma once
// Small value helpers every part of the core shares: UUID text, rounding and
// locale-proof number formatting.

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>

namespace CoreFormat {

// Canonical upper-case text "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (QUuid prints lower case).
QString uuidText(const QUuid &uuid);
// Parses the canonical 36-character form (any letter case); nothing for anything else.
std::optional<QUuid> parseUuid(QStringView text);
// A fresh random (version 4) identifier.
QUuid newUuid();

// Rounds halves away from zero and clamps into the 64-bit range (NaN → 0).
qint64 roundHalfAway(double value);

// "%.Nf" in the C locale: always a point, never a grouping separator.
QString fixed(double value, int decimals);
std::string fixedStd(double value, int decimals);

// printf-style "%0Nd" for non-negative and negative integers.
QString padded(qint64 value, int width);

} // namespace CoreFormat
