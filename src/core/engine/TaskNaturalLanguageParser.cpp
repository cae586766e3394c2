#include "TaskNaturalLanguageParser.h"

#include "engine/TaskQuery.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr qint64 kMinEstimate = 5;
constexpr qint64 kMaxEstimate = 960;
constexpr int kDueHour = 17;
constexpr int kMaxPomodoros = 16;

// ---------------------------------------------------------------------------
// Keywords. One table holds every single-word keyword so that a token costs a
// single hash lookup; the rules still apply in their fixed order, and no word
// belongs to two kinds. Keys are stored in the form `normalisedToken` yields.

enum class KeywordKind : quint8 {
    Priority,    // value: TaskPriority::Case
    Recurrence,  // value: TaskRecurrenceRule::Kind
    Energy,      // value: TaskEnergyLevel::Case
    DaysAhead,   // value: days after today, due at 17:00
    Weekday,     // value: 1 = Sunday … 7 = Saturday
    PhraseStart, // first word of a two-word phrase; nothing on its own
};

struct Keyword {
    KeywordKind kind;
    int value;
};

struct KeywordRow {
    const char16_t *text;
    Keyword keyword;
};

constexpr KeywordRow kKeywords[] = {
    {u"!1", {KeywordKind::Priority, TaskPriority::urgent}},
    {u"p1", {KeywordKind::Priority, TaskPriority::urgent}},
    {u"!urgent", {KeywordKind::Priority, TaskPriority::urgent}},
    {u"!acil", {KeywordKind::Priority, TaskPriority::urgent}},
    {u"!2", {KeywordKind::Priority, TaskPriority::high}},
    {u"p2", {KeywordKind::Priority, TaskPriority::high}},
    {u"!high", {KeywordKind::Priority, TaskPriority::high}},
    {u"!yüksek", {KeywordKind::Priority, TaskPriority::high}},
    {u"!yuksek", {KeywordKind::Priority, TaskPriority::high}},
    {u"!3", {KeywordKind::Priority, TaskPriority::medium}},
    {u"p3", {KeywordKind::Priority, TaskPriority::medium}},
    {u"!medium", {KeywordKind::Priority, TaskPriority::medium}},
    {u"!orta", {KeywordKind::Priority, TaskPriority::medium}},
    {u"!4", {KeywordKind::Priority, TaskPriority::low}},
    {u"p4", {KeywordKind::Priority, TaskPriority::low}},
    {u"!low", {KeywordKind::Priority, TaskPriority::low}},
    {u"!düşük", {KeywordKind::Priority, TaskPriority::low}},
    {u"!dusuk", {KeywordKind::Priority, TaskPriority::low}},

    {u"daily", {KeywordKind::Recurrence, TaskRecurrenceRule::daily}},
    {u"günlük", {KeywordKind::Recurrence, TaskRecurrenceRule::daily}},
    {u"gunluk", {KeywordKind::Recurrence, TaskRecurrenceRule::daily}},
    {u"weekdays", {KeywordKind::Recurrence, TaskRecurrenceRule::weekdays}},
    {u"haftaiçi", {KeywordKind::Recurrence, TaskRecurrenceRule::weekdays}},
    {u"haftaici", {KeywordKind::Recurrence, TaskRecurrenceRule::weekdays}},
    {u"weekly", {KeywordKind::Recurrence, TaskRecurrenceRule::weekly}},
    {u"haftalık", {KeywordKind::Recurrence, TaskRecurrenceRule::weekly}},
    {u"haftalik", {KeywordKind::Recurrence, TaskRecurrenceRule::weekly}},
    {u"biweekly", {KeywordKind::Recurrence, TaskRecurrenceRule::biweekly}},
    {u"monthly", {KeywordKind::Recurrence, TaskRecurrenceRule::monthly}},
    {u"aylık", {KeywordKind::Recurrence, TaskRecurrenceRule::monthly}},
    {u"aylik", {KeywordKind::Recurrence, TaskRecurrenceRule::monthly}},

    {u"+deep", {KeywordKind::Energy, TaskEnergyLevel::deep}},
    {u"+derin", {KeywordKind::Energy, TaskEnergyLevel::deep}},
    {u"+light", {KeywordKind::Energy, TaskEnergyLevel::low}},
    {u"+hafif", {KeywordKind::Energy, TaskEnergyLevel::low}},

    {u"today", {KeywordKind::DaysAhead, 0}},
    {u"bugün", {KeywordKind::DaysAhead, 0}},
    {u"bugun", {KeywordKind::DaysAhead, 0}},
    {u"tomorrow", {KeywordKind::DaysAhead, 1}},
    {u"yarın", {KeywordKind::DaysAhead, 1}},
    {u"yarin", {KeywordKind::DaysAhead, 1}},
    {u"haftaya", {KeywordKind::DaysAhead, 7}},

    {u"sun", {KeywordKind::Weekday, 1}},
    {u"sunday", {KeywordKind::Weekday, 1}},
    {u"pazar", {KeywordKind::Weekday, 1}},
    {u"paz", {KeywordKind::Weekday, 1}},
    {u"mon", {KeywordKind::Weekday, 2}},
    {u"monday", {KeywordKind::Weekday, 2}},
    {u"pazartesi", {KeywordKind::Weekday, 2}},
    {u"pzt", {KeywordKind::Weekday, 2}},
    {u"tue", {KeywordKind::Weekday, 3}},
    {u"tuesday", {KeywordKind::Weekday, 3}},
    {u"salı", {KeywordKind::Weekday, 3}},
    {u"sali", {KeywordKind::Weekday, 3}},
    {u"sal", {KeywordKind::Weekday, 3}},
    {u"wed", {KeywordKind::Weekday, 4}},
    {u"wednesday", {KeywordKind::Weekday, 4}},
    {u"çarşamba", {KeywordKind::Weekday, 4}},
    {u"carsamba", {KeywordKind::Weekday, 4}},
    {u"çar", {KeywordKind::Weekday, 4}},
    {u"car", {KeywordKind::Weekday, 4}},
    {u"thu", {KeywordKind::Weekday, 5}},
    {u"thursday", {KeywordKind::Weekday, 5}},
    {u"perşembe", {KeywordKind::Weekday, 5}},
    {u"persembe", {KeywordKind::Weekday, 5}},
    {u"per", {KeywordKind::Weekday, 5}},
    {u"fri", {KeywordKind::Weekday, 6}},
    {u"friday", {KeywordKind::Weekday, 6}},
    {u"cuma", {KeywordKind::Weekday, 6}},
    {u"cum", {KeywordKind::Weekday, 6}},
    {u"sat", {KeywordKind::Weekday, 7}},
    {u"saturday", {KeywordKind::Weekday, 7}},
    {u"cumartesi", {KeywordKind::Weekday, 7}},
    {u"cmt", {KeywordKind::Weekday, 7}},

    {u"her", {KeywordKind::PhraseStart, 0}},
    {u"hafta", {KeywordKind::PhraseStart, 0}},
    {u"every", {KeywordKind::PhraseStart, 0}},
    {u"next", {KeywordKind::PhraseStart, 0}},
    {u"gelecek", {KeywordKind::PhraseStart, 0}},
};

// A two-word phrase sets a recurrence, or (nextWeek) the start of the day a
// week ahead.
struct PhraseRow {
    const char16_t *text;
    TaskRecurrenceRule::Kind recurrence;
    bool nextWeek;
};

constexpr PhraseRow kPhrases[] = {
    {u"her gün", TaskRecurrenceRule::daily, false},
    {u"her gun", TaskRecurrenceRule::daily, false},
    {u"every day", TaskRecurrenceRule::daily, false},
    {u"hafta içi", TaskRecurrenceRule::weekdays, false},
    {u"hafta ici", TaskRecurrenceRule::weekdays, false},
    {u"every weekday", TaskRecurrenceRule::weekdays, false},
    {u"her hafta", TaskRecurrenceRule::weekly, false},
    {u"every week", TaskRecurrenceRule::weekly, false},
    {u"her ay", TaskRecurrenceRule::monthly, false},
    {u"every month", TaskRecurrenceRule::monthly, false},
    {u"next week", TaskRecurrenceRule::none, true},
    {u"gelecek hafta", TaskRecurrenceRule::none, true},
};

QString tableKey(const char16_t *text)
{
    // Whatever form the source file stores the literal in, match on NFC.
    return QString::fromUtf16(text).normalized(QString::NormalizationForm_C);
}

const QHash<QString, Keyword> &keywords()
{
    static const QHash<QString, Keyword> table = [] {
        QHash<QString, Keyword> t;
        for (const KeywordRow &row : kKeywords)
            t.insert(tableKey(row.text), row.keyword);
        return t;
    }();
    return table;
}

const QHash<QString, const PhraseRow *> &phrases()
{
    static const QHash<QString, const PhraseRow *> table = [] {
        QHash<QString, const PhraseRow *> t;
        for (const PhraseRow &row : kPhrases)
            t.insert(tableKey(row.text), &row);
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------------------
// Text helpers.

bool isAscii(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The form keywords are matched in: canonical composition (so a decomposed
// "ü" matches), then "İ" and "I" read as "i" (so HAFTALIK is "haftalik"
// whatever the user's keyboard), then locale-independent lower case.
QString normalisedToken(QStringView raw)
{
    if (isAscii(raw)) {
        QString lower(raw.size(), Qt::Uninitialized);
        QChar *out = lower.data();
        for (QChar c : raw)
            *out++ = (c >= u'A' && c <= u'Z') ? QChar(char16_t(c.unicode() + 32)) : c;
        return lower;
    }
    QString s = raw.toString().normalized(QString::NormalizationForm_C);
    s.replace(QChar(0x0130), QLatin1Char('i'));
    s.replace(QLatin1Char('I'), QLatin1Char('i'));
    // Lower-casing a composed text can leave it uncomposed in rare cases.
    return std::move(s).toLower().normalized(QString::NormalizationForm_C);
}

// True when the token's first character is exactly `sigil` and at least one
// more character follows. Characters are grapheme clusters: "#" followed by
// a combining mark (or the keycap emoji "#️⃣") is not a "#" token.
bool startsWithSigil(QStringView raw, char16_t sigil)
{
    if (raw.size() < 2 || raw.front() != QChar(sigil))
        return false;
    // Nothing below U+0300 can extend the preceding character.
    if (raw[1].unicode() < 0x300)
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, raw.data(), raw.size());
    return finder.toNextBoundary() == 1;
}

bool isPunctuation(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

// Strips characters of the Unicode punctuation categories from both ends,
// code point by code point (punctuation outside the BMP included).
QStringView trimmedOfPunctuation(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end) {
        qsizetype width = 1;
        char32_t cp = s[begin].unicode();
        if (s[begin].isHighSurrogate() && begin + 1 < end && s[begin + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s[begin], s[begin + 1]);
            width = 2;
        }
        if (!isPunctuation(cp))
            break;
        begin += width;
    }
    while (end > begin) {
        qsizetype width = 1;
        char32_t cp = s[end - 1].unicode();
        if (s[end - 1].isLowSurrogate() && end - 2 >= begin && s[end - 2].isHighSurrogate()) {
            cp = QChar::surrogateToUcs4(s[end - 2], s[end - 1]);
            width = 2;
        }
        if (!isPunctuation(cp))
            break;
        end -= width;
    }
    return s.sliced(begin, end - begin);
}

// Splits at `separator`, dropping empty pieces. Fills at most `capacity`
// pieces and returns how many there are, capped at capacity + 1 so a caller
// that wants exactly N pieces can tell "too many".
qsizetype splitPieces(QStringView s, QChar separator, QStringView *out, qsizetype capacity)
{
    qsizetype count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] != separator)
            continue;
        if (i > start) {
            if (count == capacity)
                return capacity + 1;
            out[count++] = s.sliced(start, i - start);
        }
        start = i + 1;
    }
    return count;
}

// A base-10 whole number of ASCII digits only; nothing on overflow.
std::optional<qint64> parseDigits(QStringView s)
{
    if (s.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : s) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// A base-10 whole number with an optional sign.
std::optional<qint64> parseSignedInteger(QStringView s)
{
    if (s.startsWith(u'+'))
        return parseDigits(s.sliced(1));
    if (s.startsWith(u'-')) {
        const auto magnitude = parseDigits(s.sliced(1));
        return magnitude ? std::optional<qint64>(-*magnitude) : std::nullopt;
    }
    return parseDigits(s);
}

// A decimal floating-point number read whole ("1.5", "2", ".5", "1e3", an
// optional sign); no decimal comma, no hexadecimal form. "inf" and "nan"
// read, and the callers refuse them.
std::optional<double> parseDecimal(QStringView s)
{
    if (s.startsWith(u'+'))
        s = s.sliced(1);
    if (s.isEmpty() || !isAscii(s))
        return std::nullopt;
    QVarLengthArray<char, 32> bytes(s.size());
    for (qsizetype i = 0; i < s.size(); ++i)
        bytes[i] = char(s[i].unicode());
    double value = 0;
    const char *last = bytes.data() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.data(), last, value, std::chars_format::general);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

qint64 saturatingMultiply(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return std::numeric_limits<qint64>::max();
    return product;
}

// ---------------------------------------------------------------------------
// Rules.

// What the date rules need to know about `now`, asked of the calendar only
// when a line names a date or a time: zone lookups are the dominant cost of a
// parse, and most lines name neither.
class Today {
public:
    Today(const QDateTime &now, const Calendar &calendar)
        : m_now(now)
        , m_calendar(calendar)
    {
    }
    const Calendar &calendar() const { return m_calendar; }
    const QDateTime &now() const { return m_now; }

    // today0: the calendar's start of the day that contains `now`.
    QDateTime start()
    {
        if (!m_start)
            m_start = m_calendar.startOfDay(m_now);
        return *m_start;
    }
    // The local date and weekday (1 = Sunday … 7 = Saturday) of `now`, which
    // are also those of today0.
    QDate date() { return QDate(parts().year, parts().month, parts().day); }
    int weekday() { return parts().weekday; }

    bool contains(const QDateTime &instant) { return m_calendar.localDate(instant) == date(); }

    // at17(plus(today0, days)). plus() keeps today0's wall clock, so only its
    // date matters, and at17 asks the calendar for 17:00 on that date.
    QDateTime at17(qint64 days) { return m_calendar.instant(date().addDays(days), QTime(kDueHour, 0)); }

private:
    const CalendarDateComponents &parts()
    {
        if (!m_parts)
            m_parts = m_calendar.components(m_now);
        return *m_parts;
    }

    const QDateTime &m_now;
    const Calendar &m_calendar;
    std::optional<CalendarDateComponents> m_parts;
    std::optional<QDateTime> m_start;
};

struct PhraseMatch {
    std::optional<TaskRecurrenceRule> recurrence;
    std::optional<QDateTime> date;
};

std::optional<PhraseMatch> matchTwoWordPhrase(const QString &phrase, Today &today)
{
    const PhraseRow *row = phrases().value(phrase);
    if (!row)
        return std::nullopt;
    PhraseMatch match;
    if (row->nextWeek)
        match.date = today.calendar().addingDays(today.start(), 7);
    else
        match.recurrence = TaskRecurrenceRule(row->recurrence);
    return match;
}

std::optional<TaskPriority> parsePriority(const Keyword *keyword)
{
    if (keyword && keyword->kind == KeywordKind::Priority)
        return TaskPriority(TaskPriority::Case(keyword->value));
    return std::nullopt;
}

std::optional<TaskRecurrenceRule> parseSingleWordRecurrence(const Keyword *keyword)
{
    if (keyword && keyword->kind == KeywordKind::Recurrence)
        return TaskRecurrenceRule(TaskRecurrenceRule::Kind(keyword->value));
    return std::nullopt;
}

std::optional<TaskEnergyLevel> parseEnergy(const Keyword *keyword)
{
    if (keyword && keyword->kind == KeywordKind::Energy)
        return TaskEnergyLevel(TaskEnergyLevel::Case(keyword->value));
    return std::nullopt;
}

// Whole minutes of "~30m", "1.5h", "45dk", "2sa", "10min", "4p"; nothing for
// anything else, including numbers whose minutes do not fit 64 bits (such a
// token then stays in the title).
std::optional<qint64> parseDurationMinutes(QStringView token, qint64 pomodoroMinutes)
{
    if (token.startsWith(u'~'))
        token = token.sliced(1);
    if (token.size() < 2)
        return std::nullopt;

    enum class Unit { Minutes, Hours, Pomodoros };
    static constexpr std::pair<QStringView, Unit> kSuffixes[] = {
        {u"dk", Unit::Minutes}, {u"min", Unit::Minutes}, {u"m", Unit::Minutes},
        {u"sa", Unit::Hours},   {u"h", Unit::Hours},     {u"p", Unit::Pomodoros},
    };
    for (const auto &[suffix, unit] : kSuffixes) {
        if (!token.endsWith(suffix))
            continue;
        const QStringView number = token.chopped(suffix.size());
        if (unit == Unit::Pomodoros) {
            const auto count = parseSignedInteger(number);
            if (!count || *count < 1 || *count > kMaxPomodoros)
                return std::nullopt;
            return saturatingMultiply(*count, std::max(kMinEstimate, pomodoroMinutes));
        }
        const auto value = parseDecimal(number);
        if (!value || !(*value > 0))
            return std::nullopt;
        const double minutes = std::round(unit == Unit::Hours ? *value * 60.0 : *value);
        // 2^63 is the first double past the 64-bit range.
        if (!std::isfinite(minutes) || minutes >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(minutes);
    }
    return std::nullopt;
}

struct TimeOfDay {
    int hour;
    int minute;
};

// "9:30", "09:30", "23:59"; not "9:5", "24:00", "123:45" or "9.30".
std::optional<TimeOfDay> parseTimeOfDay(QStringView token)
{
    if (!std::all_of(token.begin(), token.end(), [](QChar c) { return c == u':' || isAsciiDigit(c); }))
        return std::nullopt;
    QStringView pieces[2];
    if (splitPieces(token, u':', pieces, 2) != 2)
        return std::nullopt;
    if (pieces[0].size() > 2 || pieces[1].size() != 2)
        return std::nullopt;
    const auto hour = parseDigits(pieces[0]);
    const auto minute = parseDigits(pieces[1]);
    if (!hour || !minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    return TimeOfDay{int(*hour), int(*minute)};
}

// "2025-03-14", "2025-1-5"; the year 2000…2100, the day 1…31 whatever the
// month. A day past the month's end runs on into the next month (2025-02-30
// is 2 March), as a lenient calendar conversion does.
std::optional<QDateTime> parseIsoDate(QStringView token, const Calendar &calendar)
{
    if (!std::all_of(token.begin(), token.end(), [](QChar c) { return c == u'-' || isAsciiDigit(c); }))
        return std::nullopt;
    QStringView pieces[3];
    if (splitPieces(token, u'-', pieces, 3) != 3 || pieces[0].size() != 4)
        return std::nullopt;
    const auto year = parseDigits(pieces[0]);
    const auto month = parseDigits(pieces[1]);
    const auto day = parseDigits(pieces[2]);
    if (!year || !month || !day || *year < 2000 || *year > 2100 || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    const QDate date = QDate(int(*year), int(*month), 1).addDays(*day - 1);
    return calendar.instant(date, QTime(kDueHour, 0));
}

struct DateKeyword {
    QDateTime instant;
    // False when the date is known to fall after today: 17:00 on a later day
    // resolves to that day or later, so the zone need not be asked.
    bool mayBeToday;
};

std::optional<DateKeyword> parseDateKeyword(QStringView token, const Keyword *keyword, Today &today)
{
    if (keyword && keyword->kind == KeywordKind::DaysAhead)
        return DateKeyword{today.at17(keyword->value), keyword->value == 0};
    if (keyword && keyword->kind == KeywordKind::Weekday) {
        // Always strictly after today: a week ahead when today is that day.
        int days = keyword->value - today.weekday();
        if (days < 1)
            days += 7;
        return DateKeyword{today.at17(days), false};
    }
    if (auto date = parseIsoDate(token, today.calendar()))
        return DateKeyword{*date, true};
    return std::nullopt;
}

} // namespace

namespace TaskNaturalLanguageParser {

ParsedTaskDraft parse(const QString &text, const QDateTime &now, const Calendar &calendar, qint64 defaultPomodoroMinutes)
{
    const QString trimmed = text.trimmed();
    ParsedTaskDraft draft{
        .title = QStringLiteral(""),
        .tags = {},
        .priority = TaskPriority::medium,
        .energyLevel = TaskEnergyLevel::medium,
        .estimatedMinutes = defaultPomodoroMinutes,
        .recurrence = TaskRecurrenceRule::none,
        .isPinnedToday = false,
    };
    if (trimmed.isEmpty())
        return draft;
    draft.estimatedMinutes = std::max(kMinEstimate, defaultPomodoroMinutes);

    // QString::trimmed and QChar::isSpace agree on what whitespace is: every
    // Unicode separator plus the ASCII and Latin-1 controls that break lines.
    const QStringView input(trimmed);
    QVarLengthArray<QStringView, 16> raw;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= input.size(); ++i) {
        const bool boundary = i == input.size() || input[i].isSpace();
        if (boundary && start >= 0) {
            raw.append(input.sliced(start, i - start));
            start = -1;
        } else if (!boundary && start < 0) {
            start = i;
        }
    }
    const qsizetype count = raw.size();
    QVarLengthArray<QString, 16> tokens;
    for (QStringView r : raw)
        tokens.append(normalisedToken(r));

    Today today(now, calendar);
    QVarLengthArray<QStringView, 16> titleWords;
    QStringList tagKeys; // tags in NFC, so canonically equal tags count once
    std::optional<TimeOfDay> timeOfDay;

    for (qsizetype i = 0; i < count;) {
        const QString &token = tokens[i];
        const QStringView rawToken = raw[i];
        const Keyword *keyword = nullptr;
        if (const auto found = keywords().constFind(token); found != keywords().constEnd())
            keyword = &found.value();

        if (keyword && keyword->kind == KeywordKind::PhraseStart && i + 1 < count) {
            if (const auto match = matchTwoWordPhrase(token % u' ' % tokens[i + 1], today)) {
                if (match->recurrence)
                    draft.recurrence = *match->recurrence;
                if (match->date)
                    draft.dueDate = match->date;
                i += 2;
                continue;
            }
        }
        ++i;

        if (startsWithSigil(rawToken, u'#')) {
            const QStringView name = trimmedOfPunctuation(rawToken.sliced(1));
            if (!name.isEmpty()) {
                draft.projectName = name.toString();
                continue;
            }
            // Only punctuation after "#": an ordinary word, tried against the rules below.
        }
        if (startsWithSigil(rawToken, u'@')) {
            const QString tag = TaskQuery::lowerTag(trimmedOfPunctuation(rawToken.sliced(1)));
            if (!tag.isEmpty()) {
                const QString key = tag.normalized(QString::NormalizationForm_C);
                if (!tagKeys.contains(key)) {
                    tagKeys.append(key);
                    draft.tags.append(tag);
                }
            }
            continue;
        }
        if (const auto priority = parsePriority(keyword)) {
            draft.priority = *priority;
            continue;
        }
        if (const auto minutes = parseDurationMinutes(token, defaultPomodoroMinutes)) {
            draft.estimatedMinutes = std::clamp(*minutes, kMinEstimate, kMaxEstimate);
            continue;
        }
        if (const auto recurrence = parseSingleWordRecurrence(keyword)) {
            draft.recurrence = *recurrence;
            continue;
        }
        if (const auto energy = parseEnergy(keyword)) {
            draft.energyLevel = *energy;
            continue;
        }
        if (const auto time = parseTimeOfDay(token)) {
            timeOfDay = time;
            continue;
        }
        if (const auto date = parseDateKeyword(token, keyword, today)) {
            draft.dueDate = date->instant;
            if (date->mayBeToday && today.contains(date->instant))
                draft.isPinnedToday = true;
            continue;
        }
        titleWords.append(rawToken);
    }

    // The time goes to the last date of the line, wherever the time stood.
    if (timeOfDay) {
        const QDate day = draft.dueDate ? calendar.localDate(*draft.dueDate) : today.date();
        draft.dueDate = calendar.instant(day, QTime(timeOfDay->hour, timeOfDay->minute));
        if (today.contains(*draft.dueDate))
            draft.isPinnedToday = true;
    }

    QString title;
    for (QStringView word : titleWords) {
        if (!title.isEmpty())
            title += u' ';
        title += word;
    }
    title = title.trimmed();
    draft.title = title.isEmpty() ? trimmed : title;
    return draft;
}

} // namespace TaskNaturalLanguageParser
