/*
 * Turns identifiers and numbers into text and back without consulting the user's locale, with the
 * edges of each range handled explicitly.
 */
#include "CoreFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace CoreFormat {

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(QStringView text)
{
    // The length and the dash positions are checked here because QUuid also accepts other
    // spellings, such as one in braces.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    const QUuid uuid = QUuid::fromString(text);
    // QUuid reports text it cannot parse as the null UUID, so a null result counts only when the
    // text really spells it.
    if (uuid.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return uuid;
}

QUuid newUuid()
{
    return QUuid::createUuid();
}

qint64 roundHalfAway(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::round(value);
    // As a double this constant is 2^63, one past the largest qint64; converting such a value
    // would be undefined, so equality clamps too.
    if (r >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (r <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

std::string fixedStd(double value, int decimals)
{
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc())
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    return std::string(buf, res.ptr);
}

QString fixed(double value, int decimals)
{
    return QString::fromStdString(fixedStd(value, decimals));
}

QString padded(qint64 value, int width)
{
    // Negating the smallest qint64 would overflow, so one is added before negating and again
    // after, unsigned: -5 becomes 4, then 5.
    QString digits = QString::number(value < 0 ? -(value + 1) + 1ULL : quint64(value));
    if (value < 0) {
        // printf pads after the sign: "%03d" of -5 is "-05".
        while (digits.size() < width - 1)
            digits.prepend(u'0');
        return u'-' + digits;
    }
    while (digits.size() < width)
        digits.prepend(u'0');
    return digits;
}

} // namespace CoreFormat
