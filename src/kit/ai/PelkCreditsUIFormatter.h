#pragma once
// Numbers of the credits views: credit amounts in the reader's number format,
// model sizes in binary units, and the budget editor's cap fields read and
// written back. Pure functions; nothing here fails.

#include "localization/PelkLanguage.h"

#include <QString>

#include <optional>

struct PelkLimitInput {
    bool valid = true;
    // Absent: no cap (a blank field, or 0).
    std::optional<double> value;
    bool operator==(const PelkLimitInput &) const = default;
};

namespace PelkCreditsUIFormatter {

// Never negative; up to two decimals below 100 (only where they show), the
// language's separators, ties to even ("0.125" gives "0.12").
QString formatCredits(double amount, PelkLanguage language);
// "1.5 GB" from 2^30 bytes up, else "512 MB"; empty for 0 or less.
QString formatBytes(qint64 bytes);
// A cap field's text: blank or 0 is valid without a value; spaces are
// grouping, "," is the decimal point; anything else must read whole.
PelkLimitInput parseLimitInput(const QString &text);
// What a cap field starts with: empty for no cap, whole numbers bare, else
// two decimals.
QString editableNumberText(std::optional<double> limit);

// "cr" / "kr".
QString creditUnit(PelkLanguage language);
// The account portal's host name, as users know it from the web.
QString portalHost();
// Pasted connection codes start with this.
inline constexpr char connectionCodePrefix[] = "qsp_";

} // namespace PelkCreditsUIFormatter
