/*
 * Turns credit amounts, byte counts and budget caps into text, and reads typed caps back. Credits
 * go through ICU in the reader's language, with a fixed one-decimal format as the fallback when
 * ICU fails. Cap fields take no language, and parseLimitInput() accepts both comma and period. Bad
 * input ends in zero, an empty string or an invalid result.
 */
#include "ai/PelkCreditsUIFormatter.h"

#include "cloud/PelkCreditsAccountManager.h"
#include "localization/PelkLocalizationStore.h"
#include "util/CoreFormat.h"

#include <QRegularExpression>
#include <QUrl>

#include <unicode/uloc.h>
#include <unicode/unum.h>

#include <cmath>
#include <memory>

namespace PelkCreditsUIFormatter {

namespace {

// Lets unique_ptr close the ICU handle on every way out of icuDecimal().
struct FormatCloser {
    void operator()(UNumberFormat *format) const { unum_close(format); }
};

// ICU rather than QLocale: QLocale rounds ties away from zero, and the
// credits read ties to even like the gateway's own statements.
std::optional<QString> icuDecimal(double value, const QString &languageCode, int minFraction, int maxFraction)
{
    UErrorCode status = U_ZERO_ERROR;
    char localeId[ULOC_FULLNAME_CAPACITY] = {};
    uloc_forLanguageTag(languageCode.toLatin1().constData(), localeId, sizeof localeId, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::unique_ptr<UNumberFormat, FormatCloser> format(unum_open(UNUM_DECIMAL, nullptr, 0, localeId, nullptr, &status));
    if (U_FAILURE(status) || !format)
        return std::nullopt;
    unum_setAttribute(format.get(), UNUM_ROUNDING_MODE, UNUM_ROUND_HALFEVEN);
    unum_setAttribute(format.get(), UNUM_MIN_FRACTION_DIGITS, minFraction);
    unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, maxFraction);
    UChar buffer[128];
    // A text longer than the buffer sets a failure status, so the caller falls back instead of
    // showing a cut number.
    const int32_t length = unum_formatDouble(format.get(), value, buffer, int32_t(std::size(buffer)), nullptr, &status);
    if (U_FAILURE(status) || length <= 0)
        return std::nullopt;
    return QString(reinterpret_cast<const QChar *>(buffer), length);
}

} // namespace

QString formatCredits(double amount, PelkLanguage language)
{
    const double value = std::isfinite(amount) && amount > 0 ? amount : 0.0;
    // Cents show from 0.005 away from a whole number: in English 12.5 stays "12.5", 12.003 reads
    // "12", and 250.75 becomes "251" because amounts from 100 up have no decimals.
    const bool showsCents = value < 100 && std::abs(value - std::round(value)) >= 0.005;
    const int minFraction = showsCents ? 1 : 0;
    const int maxFraction = showsCents ? 2 : (value < 100 ? 1 : 0);
    if (const auto text = icuDecimal(value, language.rawValue(), minFraction, maxFraction))
        return *text;
    return CoreFormat::fixed(value, 1);
}

QString formatBytes(qint64 bytes)
{
    if (bytes <= 0)
        return {};
    const double gigabytes = double(bytes) / 1073741824.0;
    if (gigabytes >= 1)
        return CoreFormat::fixed(gigabytes, 1) + QStringLiteral(" GB");
    return CoreFormat::fixed(double(bytes) / 1048576.0, 0) + QStringLiteral(" MB");
}

PelkLimitInput parseLimitInput(const QString &text)
{
    QString compact = text.trimmed();
    if (compact.isEmpty())
        return {true, std::nullopt};
    // This category includes the no-break spaces that some languages use for grouping.
    compact.removeIf([](QChar c) { return c.category() == QChar::Separator_Space; });
    // "1,5" reads as 1.5, while "1,234.5" becomes "1.234.5" and fails the pattern below.
    compact.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression decimal(QStringLiteral(R"(\A[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\z)"));
    if (!decimal.match(compact).hasMatch())
        return {false, std::nullopt};
    bool ok = false;
    const double value = compact.toDouble(&ok);
    // The pattern lets "1e999" through; the overflow is caught here.
    if (!ok || !std::isfinite(value) || value < 0)
        return {false, std::nullopt};
    if (value == 0)
        return {true, std::nullopt};
    return {true, value};
}

QString editableNumberText(std::optional<double> limit)
{
    if (!limit || !std::isfinite(*limit) || *limit <= 0)
        return {};
    const double whole = std::round(*limit);
    // 19.996 lies within 0.005 of 20 and is written "20", while 19.99 keeps its decimals.
    if (std::abs(*limit - whole) <= 0.005) {
        // Beyond the 64-bit range the digits come from the double itself.
        if (whole >= 9223372036854775808.0)
            return CoreFormat::fixed(whole, 0);
        return QString::number(qint64(whole));
    }
    return CoreFormat::fixed(*limit, 2);
}

QString creditUnit(PelkLanguage language)
{
    return pelkText(QStringLiteral("cr"), QStringLiteral("kr"), language);
}

QString portalHost()
{
    return QUrl(PelkCreditsAccountManager::defaultPortalURL()).host();
}

} // namespace PelkCreditsUIFormatter
