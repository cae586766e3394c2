#include "IsoDate.h"

#include <QTimeZone>

namespace IsoDate {

namespace {

void put2(char *p, int v)
{
    p[0] = char('0' + v / 10);
    p[1] = char('0' + v % 10);
}

bool digits(std::string_view s, size_t pos, size_t n, int &out)
{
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

void appendUtf8(std::string &out, const QDateTime &instant)
{
    const QDateTime utc = instant.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    char buf[32];
    int year = d.year();
    if (year < 0 || year > 9999) {
        out += QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", year, d.month(), d.day(), t.hour(), t.minute(), t.second()).toStdString();
        return;
    }
    buf[0] = char('0' + year / 1000);
    buf[1] = char('0' + (year / 100) % 10);
    buf[2] = char('0' + (year / 10) % 10);
    buf[3] = char('0' + year % 10);
    buf[4] = '-';
    put2(buf + 5, d.month());
    buf[7] = '-';
    put2(buf + 8, d.day());
    buf[10] = 'T';
    put2(buf + 11, t.hour());
    buf[13] = ':';
    put2(buf + 14, t.minute());
    buf[16] = ':';
    put2(buf + 17, t.second());
    buf[19] = 'Z';
    out.append(buf, 20);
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
    if (!digits(s, 0, 4, y) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-'
        || !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, h) || s[13] != ':'
        || !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, se))
        return std::nullopt;
    size_t pos = 19;
    int msec = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        const size_t start = pos;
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
    const QDate date(y, mo, d);
    if (!date.isValid() || h > 23 || mi > 59 || se > 59)
        return std::nullopt;
    QDateTime dt(date, QTime(h, mi, se, msec), Qt::UTC);
    return dt.addSecs(-offsetSeconds);
}

std::optional<QDateTime> parse(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace IsoDate
