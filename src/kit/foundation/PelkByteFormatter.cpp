/*
 * Turns sizes, rates and durations into short texts, works out savings and quotes CSV fields. The
 * functions share no state, and each result follows from the arguments alone. Sizes and rates are
 * compared with the largest unit limits they have not yet ruled out, and the unit is fixed before
 * the number is rounded.
 */
#include "PelkByteFormatter.h"

#include "util/CoreFormat.h"

#include <algorithm>

namespace PelkByteFormatter {

QString format(qint64 bytes)
{
    const qint64 b = std::max<qint64>(bytes, 0);
    const double value = double(b);
    // The exact count picks the unit: 999,999 is still in KB, 1,000,000 is in MB.
    if (b >= 1'000'000'000'000)
        return CoreFormat::fixed(value / 1e12, 2) + u" TB";
    if (b >= 1'000'000'000)
        return CoreFormat::fixed(value / 1e9, 2) + u" GB";
    if (b >= 1'000'000)
        return CoreFormat::fixed(value / 1e6, 1) + u" MB";
    if (b >= 1'000)
        return CoreFormat::fixed(value / 1e3, 1) + u" KB";
    return QString::number(b) + u" B";
}

QString formatRate(double bytesPerSecond)
{
    // Written so that NaN also falls to 0.
    const double r = bytesPerSecond >= 0 ? bytesPerSecond : 0;
    if (r < 1000)
        return QString::number(CoreFormat::roundHalfAway(r)) + u" B/s";
    if (r < 1e6)
        return CoreFormat::fixed(r / 1000, 1) + u" KB/s";
    if (r < 1e9)
        return CoreFormat::fixed(r / 1e6, 1) + u" MB/s";
    return CoreFormat::fixed(r / 1e9, 2) + u" GB/s";
}

QString formatDuration(double seconds)
{
    // Non-finite input: NaN counts as 0, infinities clamp to the 64-bit range.
    const qint64 n = CoreFormat::roundHalfAway(seconds);
    const qint64 t = std::max<qint64>(n, 0);
    // For 3725 seconds: 1 hour, then 125 left over gives 2 minutes, and 5 seconds remain, so the
    // text is 1:02:05.
    const qint64 hours = t / 3600;
    const qint64 minutes = (t % 3600) / 60;
    const qint64 secs = t % 60;
    if (n < 3600)
        return CoreFormat::padded(minutes, 2) + u':' + CoreFormat::padded(secs, 2);
    return QString::number(hours) + u':' + CoreFormat::padded(minutes, 2) + u':' + CoreFormat::padded(secs, 2);
}

double savingsPercent(qint64 original, qint64 optimized)
{
    // Keeps the division below from meeting a zero original size.
    if (original <= 0)
        return 0;
    // As original is above 0 here, only a negative optimized size can overflow. From 200 to 150
    // gives 25, from 200 to 250 gives -25.
    qint64 saved = 0;
    // Extreme sizes whose difference leaves the 64-bit range subtract in double.
    const double difference = __builtin_sub_overflow(original, optimized, &saved)
                                  ? double(original) - double(optimized)
                                  : double(saved);
    return difference / double(original) * 100;
}

QString csvSafeField(const QString &text)
{
    QString out;
    // Room for the two quotes and a possible apostrophe; doubled quotes may still make it grow.
    out.reserve(text.size() + 3);
    out.append(u'"');
    if (!text.isEmpty()) {
        const QChar first = text.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            out.append(u'\'');
    }
    for (QChar c : text) {
        // A quote inside the field is doubled, so a"b becomes "a""b".
        if (c == u'"')
            out.append(u'"');
        out.append(c);
    }
    out.append(u'"');
    return out;
}

} // namespace PelkByteFormatter
