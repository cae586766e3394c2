/*
 * Converts between instants and ISO 8601 text by integer arithmetic on days and seconds since
 * 1970. Writing floors to whole seconds, clamps to the supported years and splits the result into
 * fields; reading checks each field's place and range, then subtracts the offset to reach UTC. The
 * two day-number helpers must stay exact inverses of each other.
 */
#include "IsoDate.h"

#include <QTimeZone>

#include <algorithm>

namespace IsoDate {

namespace {

void put2(char *p, int v)
{
    p[0] = char('0' + v / 10);
    p[1] = char('0' + v % 10);
}

// Days since 1970-01-01 of a proleptic Gregorian date and back: plain
// integer arithmetic, where going through QDate costs a calendar lookup per
// field on every record of a large workspace.
qint64 daysFromCivil(qint64 y, int m, int d)
{
    // Years are counted from March, which puts the leap day last. For 2024-03-01, era is 5, yoe
    // 24, doy 0 and doe 8766, so the result is 730485 + 8766 - 719468 = 19783.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, qint64 &y, int &m, int &d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    // Leap days are taken out before dividing by 365, so the last day of a leap year stays in its
    // year. With doe 8766 this is (8766 - 6) / 365 = 24.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

bool isLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The table is indexed by month, so m must be 1 to 12; parse() checks that first.
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // Plain division rounds toward zero; one is taken off when the signs differ and a remainder is
    // left, so -1 / 1000 gives -1.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

bool digits(std::string_view s, size_t pos, size_t n, int &out)
{
    // Text that is too short fails here, and `out` is set only on success.
    if (pos + n > s.size())
        return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

} // namespace

namespace {

// "yyyy-MM-ddTHH:mm:ssZ" for a year of four digits.
void appendFields(std::string &out, int year, int month, int day, int hour, int minute, int second)
{
    char buf[20];
    buf[0] = char('0' + year / 1000);
    buf[1] = char('0' + (year / 100) % 10);
    buf[2] = char('0' + (year / 10) % 10);
    buf[3] = char('0' + year % 10);
    buf[4] = '-';
    put2(buf + 5, month);
    buf[7] = '-';
    put2(buf + 8, day);
    buf[10] = 'T';
    put2(buf + 11, hour);
    buf[13] = ':';
    put2(buf + 14, minute);
    buf[16] = ':';
    put2(buf + 17, second);
    buf[19] = 'Z';
    out.append(buf, 20);
}

} // namespace

bool appendUtf8(std::string &out, const QDateTime &instant)
{
    if (!instant.isValid())
        return false;
    // The range parse() accepts, in seconds since the epoch.
    constexpr qint64 kFirst = -62135596800;  // 0001-01-01T00:00:00Z
    constexpr qint64 kLast = 253402300799;   // 9999-12-31T23:59:59Z
    // Flooring writes an instant 1 ms before the epoch as 1969-12-31T23:59:59Z. The clamp also
    // keeps the year within the four digits appendFields() can write.
    const qint64 secs = std::clamp(floorDiv(instant.toMSecsSinceEpoch(), 1000), kFirst, kLast);
    const qint64 days = floorDiv(secs, 86400);
    const int second = int(secs - days * 86400);
    qint64 year;
    int month, day;
    civilFromDays(days, year, month, day);
    appendFields(out, int(year), month, day, second / 3600, second / 60 % 60, second % 60);
    return true;
}

QString format(const QDateTime &instant)
{
    std::string s;
    appendUtf8(s, instant);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

std::optional<QDateTime> parse(std::string_view s)
{
    int y, mo, d, h, mi, se;
    // The length test comes before any direct indexing: 19 characters of date and time plus at
    // least one for the zone.
    if (!digits(s, 0, 4, y) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-'
        || !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, h) || s[13] != ':'
        || !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, se))
        return std::nullopt;
    size_t pos = 19;
    int msec = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        const size_t start = pos;
        // Three digits count; from the fourth on the scale is 0, so ".1239" gives 100 + 20 + 3 =
        // 123 ms, cut off rather than rounded.
        int scale = 100;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            msec += (s[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
    }
    if (pos >= s.size())
        return std::nullopt;
    int offsetSeconds = 0;
    if (s[pos] == 'Z' || s[pos] == 'z') {
        ++pos;
    } else if (s[pos] == '+' || s[pos] == '-') {
        const int sign = s[pos] == '-' ? -1 : 1;
        int oh, om;
        if (!digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !digits(s, pos + 4, 2, om))
            return std::nullopt;
        if (oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = sign * (oh * 3600 + om * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != s.size())
        return std::nullopt;
    // Year 0 does not exist in QDate's calendar: rejected as it always was.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || se > 59)
        return std::nullopt;
    // The offset is subtracted because the fields are local time: 1970-01-01T01:00:00+02:00 gives
    // 3600 - 7200 = -3600, which is 23:00 UTC the day before.
    const qint64 secs = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se - offsetSeconds;
    return QDateTime::fromMSecsSinceEpoch(secs * 1000 + msec, Qt::UTC);
}

std::optional<QDateTime> parse(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace IsoDate
