/*
 * Checks what TaskNaturalLanguageParser::parse makes of one typed line, in English and Turkish,
 * for a given instant, calendar and pomodoro length. Data functions list input lines with their
 * expected results, and the function of the same name parses each row and compares. Expected
 * drafts are built with Draft, which starts from the defaults, so a row states just what its line
 * changes. The instant and zone are passed in and the machine's clock is not read, so date results
 * are fixed. The last two tests use no rows: one pins down draft equality, which the comparisons
 * rest on, and one feeds seeded random lines and checks general rules.
 */
#include "engine/TaskNaturalLanguageParser.h"
#include "models/ParsedTaskDraft.h"
#include "time/Calendar.h"

#include "TestSupport.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>

// Lets a whole draft travel through a QVariant, which addColumn and QFETCH need for the "expected"
// columns. It has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(ParsedTaskDraft)

namespace {

// Both the length passed to the parser in most tests and the default estimate in Draft. Rows count
// on the value: "4p" expects 4 * 25 = 100 minutes.
constexpr qint64 kPomodoro = 25;

Calendar calendarIn(const QByteArray &zone)
{
    return Calendar(PelkTest::zone(zone.constData()));
}

// "2026-12-16T10:00:00+03:00" → the instant.
QDateTime at(const QString &isoWithOffset)
{
    // Text without a valid ISO form gives an invalid QDateTime, so in a debug build a mistyped row
    // stops at the assertion and does not turn into a puzzling comparison failure.
    const QDateTime t = QDateTime::fromString(isoWithOffset, Qt::ISODate);
    Q_ASSERT(t.isValid());
    // UTC drops the written offset but keeps the instant: 10:00+03:00 becomes 07:00Z. The parser
    // therefore has to take the local day from the calendar it is given.
    return t.toUTC();
}

// Istanbul (fixed +03:00), on a Wednesday morning.
const QByteArray kIstanbul("Europe/Istanbul");
// Much of the data depends on this being a Wednesday at 10:00: the weekday distances count from
// it, and 9:30 serves as a time already past.
const QString kIstanbulWednesday = QStringLiteral("2026-12-16T10:00:00+03:00");

// Builds an expected draft from the parser's defaults.
struct Draft {
    // Open to direct use, as in emptyInput, where the macro needs a ParsedTaskDraft and not the
    // builder.
    ParsedTaskDraft d;
    // Designated initialisers must follow the member order of ParsedTaskDraft. projectName and
    // dueDate are left out, so a row that sets neither expects no project and no due date.
    explicit Draft(const QString &title)
        : d{.title = title, .tags = {}, .priority = TaskPriority::medium, .energyLevel = TaskEnergyLevel::medium,
            .estimatedMinutes = kPomodoro, .recurrence = TaskRecurrenceRule::none, .isPinnedToday = false}
    {
    }
    // Each setter changes the builder in place and returns it, so calls chain on a temporary; a
    // second call to the same setter replaces the first value.
    Draft &project(const QString &name) { d.projectName = name; return *this; }
    Draft &tags(const QStringList &list) { d.tags = list; return *this; }
    Draft &priority(TaskPriority::Case p) { d.priority = p; return *this; }
    Draft &energy(TaskEnergyLevel::Case e) { d.energyLevel = e; return *this; }
    Draft &minutes(qint64 m) { d.estimatedMinutes = m; return *this; }
    Draft &repeats(TaskRecurrenceRule::Kind k) { d.recurrence = k; return *this; }
    // Stores the instant in UTC. It does not touch the pinned flag, so a row for today has to call
    // pinned() as well.
    Draft &due(const QString &isoWithOffset) { d.dueDate = at(isoWithOffset); return *this; }
    Draft &pinned() { d.isPinnedToday = true; return *this; }
    // Implicit, and it hands out a copy, so a chain on a temporary Draft can initialise a
    // ParsedTaskDraft that outlives it.
    operator ParsedTaskDraft() const { return d; }
};

// Puts all compared fields on one line for failure messages, with "none" for an absent project or
// due date, which keeps an absent project apart from an empty one.
QString describe(const ParsedTaskDraft &d)
{
    // Tags are percent-encoded so that spellings which look alike on screen can be told apart: a
    // composed é prints as %C3%A9, an e with a combining accent as e%CC%81. The characters @, #
    // and ! stay readable.
    QStringList tagsEscaped;
    for (const QString &t : d.tags)
        tagsEscaped << QString::fromLatin1(t.toUtf8().toPercentEncoding("@#!"));
    // The arg calls depend on their order. The first fills %1 to %5, the number then takes the
    // lowest marker left, %6, and the last call fills %7 to %9.
    return QStringLiteral("{title=\"%1\" project=%2 tags=[%3] priority=%4 energy=%5 minutes=%6 due=%7 repeat=%8 pinned=%9}")
        .arg(d.title, d.projectName ? QLatin1Char('"') + *d.projectName + QLatin1Char('"') : QStringLiteral("none"),
             tagsEscaped.join(QLatin1Char(',')), d.priority.rawValue(), d.energyLevel.rawValue())
        .arg(d.estimatedMinutes)
        .arg(d.dueDate ? d.dueDate->toString(Qt::ISODate) : QStringLiteral("none"), d.recurrence.labelEN(),
             d.isPinnedToday ? QStringLiteral("yes") : QStringLiteral("no"));
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in and reports
// that line; inside a helper the test itself would carry on. Both arguments appear twice, so they
// must be free of side effects.
#define COMPARE_DRAFT(actual, expected)                                                                          \
    QVERIFY2((actual) == (expected),                                                                             \
             qPrintable(QStringLiteral("\n   actual: ") + describe(actual) + QStringLiteral("\n expected: ") + describe(expected)))

// The due date as local wall-clock text with its offset, in the test's zone.
QString localText(const std::optional<QDateTime> &due, const QByteArray &zone)
{
    // No due date gives a null string, which QString treats as equal to the empty "due" text in
    // the rows.
    return due ? due->toTimeZone(PelkTest::zone(zone.constData())).toString(Qt::ISODate) : QString();
}

} // namespace

// Qt Test runs the private slots as tests and finds the rows of a test by its name plus "_data",
// so both must be renamed together. The class has no members, so no state passes from one test to
// the next.
class ParserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyInput_data();
    void emptyInput();
    void fields_data();
    void fields();
    void pomodoroLength_data();
    void pomodoroLength();
    void dates_data();
    void dates();
    void weekdaysFromWednesday_data();
    void weekdaysFromWednesday();
    void wholeLines_data();
    void wholeLines();
    void draftEquality();
    void robustAgainstRandomLines();
};

// Blank input is the one case where the pomodoro length comes back exactly as passed: 2, 0 and -3
// are all kept. With real text a length of 2 is raised to 5, as pomodoroLength_data shows.
void ParserTest::emptyInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("pomodoro");
    // The qint64 casts are needed because a value's type must match its column exactly; a plain 25
    // would be an int.
    QTest::newRow("empty") << QString() << qint64(25);
    QTest::newRow("blanks, default below 5 kept as passed") << QStringLiteral("    ") << qint64(2);
    QTest::newRow("tabs and newlines") << QStringLiteral(" \t\r\n ") << qint64(0);
    // Blank means Unicode white space, not just ASCII: no-break space, em space, ideographic
    // space, line separator and next-line control.
    QTest::newRow("Unicode spaces") << QStringLiteral("\u00a0\u2003\u3000\u2028\u0085") << qint64(-3);
}

void ParserTest::emptyInput()
{
    QFETCH(QString, text);
    QFETCH(qint64, pomodoro);
    const auto draft = TaskNaturalLanguageParser::parse(text, at(kIstanbulWednesday), calendarIn(kIstanbul), pomodoro);
    // Needs its own check, since QString compares a null and an empty string as equal and the
    // draft comparison below would not notice a null title.
    QVERIFY(!draft.title.isNull());
    COMPARE_DRAFT(draft, Draft(QString()).minutes(pomodoro).d);
}

// Every rule but dates, with a 25-minute pomodoro.
void ParserTest::fields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ParsedTaskDraft>("expected");
    using P = TaskPriority;
    using E = TaskEnergyLevel;
    using R = TaskRecurrenceRule;
    // Converts the builder to ParsedTaskDraft explicitly, because the column has that type and a
    // Draft would be stored as a different one.
    const auto row = [](const char *name, const QString &text, const Draft &expected) {
        QTest::newRow(name) << text << ParsedTaskDraft(expected);
    };

    row("plain title", "Buy milk", Draft("Buy milk"));
    // @Finance and @finance fold to a single tag, while the project keeps its capital letter.
    row("project, tags, priority, minutes", "Write report #Clients @Finance @finance !1 45m",
        Draft("Write report").project("Clients").tags({"finance"}).priority(P::urgent).minutes(45));
    row("runs of blanks and a tab join with one space", "Plan   \t  trip", Draft("Plan trip"));
    row("Unicode whitespace splits", QStringLiteral("Plan\u00a0trip\u3000now\u2028ok\u2003!2"),
        Draft("Plan trip now ok").priority(P::high));
    // When keywords use up every word, the title falls back to the whole input, yet the keywords
    // still take effect: urgent and 45 minutes here. "EVERY WEEK" and "09:30" below follow the
    // same rule.
    row("only keywords: whole input is the title", "!1 45m", Draft("!1 45m").priority(P::urgent).minutes(45));

    // Project and tags.
    row("project keeps case, trims punctuation", "#Work, call Ann", Draft("call Ann").project("Work"));
    row("last project wins", "#One x #Two", Draft("x").project("Two"));
    // Trimming punctuation leaves no name here. A project token then goes back to the title
    // unchanged, whereas the tag token in the next row is dropped from it.
    row("punctuation-only project stays in title", "#!! ok", Draft("#!! ok"));
    row("punctuation-only tag vanishes", "@!! ok", Draft("ok"));
    row("lone sigils stay in title", "# @ ok", Draft("# @ ok"));
    // The two marks after # join with it into one visible character, so the token does not begin
    // with a bare sigil and must stay in the title whole.
    row("keycap emoji is not a project", QStringLiteral("#\ufe0f\u20e3 ok"), Draft(QStringLiteral("#\ufe0f\u20e3 ok")));
    row("sigil with combining mark is not a project", QStringLiteral("#\u0301x ok"), Draft(QStringLiteral("#\u0301x ok")));
    // This punctuation mark lies outside the 16-bit range and takes two QChars, so trimming has to
    // look at whole code points; testing single QChars would leave it attached to "Work".
    row("non-BMP punctuation trimmed", QStringLiteral("#\U0001144BWork\U0001144B ok"), Draft("ok").project("Work"));
    row("tags lower-cased, first-appearance order", "@Beta @alpha @BETA x", Draft("x").tags({"beta", "alpha"}));
    // Draft equality treats both spellings as the same, so this row proves that one tag remains,
    // not which spelling is kept.
    row("canonically equal tags count once", QStringLiteral("@caf\u00e9 @cafe\u0301 x"), Draft("x").tags({QStringLiteral("caf\u00e9")}));
    row("tag lower-casing is the plain mapping", "@ÇALIŞMA x", Draft("x").tags({QStringLiteral("çalişma")}));

    // Priority.
    row("P2 upper case", "Fix P2", Draft("Fix").priority(P::high));
    row("!acil", "Fix !ACIL", Draft("Fix").priority(P::urgent));
    row("!yüksek", "Fix !yüksek", Draft("Fix").priority(P::high));
    row("!orta", "Fix !orta", Draft("Fix").priority(P::medium));
    row("!DÜŞÜK", "Fix !DÜŞÜK", Draft("Fix").priority(P::low));
    // Keywords also match when their accents are typed as separate combining marks.
    row("decomposed !düşük", QStringLiteral("Fix !du\u0308s\u0327u\u0308k"), Draft("Fix").priority(P::low));
    row("p4", "Fix p4", Draft("Fix").priority(P::low));
    row("last priority wins", "Fix !1 !low", Draft("Fix").priority(P::low));
    // The numbered levels end before 5, and a token outside the range stays in the title instead
    // of being moved to the nearest level.
    row("p5 and !5 are words", "p5 !5", Draft("p5 !5"));

    // Durations.
    row("~30m", "Read ~30m", Draft("Read").minutes(30));
    // Hours are multiplied before rounding: 1.5 * 60 = 90. Rounding first would give 120.
    row("1.5h", "Read 1.5h", Draft("Read").minutes(90));
    row("1.5H upper case", "Read 1.5H", Draft("Read").minutes(90));
    row("2sa", "Oku 2sa", Draft("Oku").minutes(120));
    row("45dk", "Oku 45dk", Draft("Oku").minutes(45));
    row("10min before m", "Read 10min", Draft("Read").minutes(10));
    // A positive value is accepted even if it rounds to 0, and is then raised to the minimum of 5.
    // An exact 0m is refused and stays a word, as a later row shows.
    row("0.2m rounds to 0, raised to 5", "Read 0.2m", Draft("Read").minutes(5));
    // 2.5 rounds to 3 and is raised to 5, which hides the rounding, so 12.5 follows as the last
    // and winning estimate. It gives 13, where rounding halves to even would give 12.
    row("2.5m rounds half away", "Read 2.5m 12.5m", Draft("Read").minutes(13));
    row("2000m capped at 960", "Read 2000m", Draft("Read").minutes(960));
    row("2m raised to 5", "Read 2m", Draft("Read").minutes(5));
    row("~2h", "Read ~2h", Draft("Read").minutes(120));
    row("exponent reads", "Read 1e3m", Draft("Read").minutes(960));
    row("4p", "Read 4p", Draft("Read").minutes(100));
    row("1p is a pomodoro", "Read 1p", Draft("Read").minutes(25));
    row("+2p", "Read +2p", Draft("Read").minutes(50));
    row("last estimate wins", "Read 2h 15m", Draft("Read").minutes(15));
    row("film and team are words", "film team", Draft("film team"));
    // Refused forms include counts outside the pomodoro range (0p, 17p), zero and negative values,
    // a decimal comma, hexadecimal, a missing number or unit, and a second decimal point. They
    // must leave both the title and the default of 25 untouched.
    row("no duration forms stay words", "0p 17p -5m 0m 1,5h 0x10m ~ ~m m 5 5x 1e 1.5.5h",
        Draft("0p 17p -5m 0m 1,5h 0x10m ~ ~m m 5 5x 1e 1.5.5h"));
    // 1e19 minutes is more than a signed 64-bit integer holds (about 9.22e18), so the token is
    // refused and not capped. 1e18 in the next row still fits and is capped to 960, so the size
    // check has to come before the cap.
    row("infinite and huge numbers stay words", "Read infm 1e300h nanm inFH 1e19m",
        Draft("Read infm 1e300h nanm inFH 1e19m"));
    row("large but 64-bit minutes cap at 960", "Read 1e18m", Draft("Read").minutes(960));

    // Recurrence.
    row("every day", "every day standup", Draft("standup").repeats(R::daily));
    // A recurrence brings no due date with it: these rows expect none, and the whole draft is
    // compared.
    row("EVERY WEEK only keywords", "EVERY WEEK", Draft("EVERY WEEK").repeats(R::weekly));
    row("every weekday", "Gym every weekday", Draft("Gym").repeats(R::weekdays));
    row("every month", "Pay every month", Draft("Pay").repeats(R::monthly));
    row("her gün", "her gün spor", Draft("spor").repeats(R::daily));
    row("HER GÜN", "HER GÜN spor", Draft("spor").repeats(R::daily));
    row("her gun", "spor her gun", Draft("spor").repeats(R::daily));
    row("HAFTA İÇİ", "koşu HAFTA İÇİ", Draft("koşu").repeats(R::weekdays));
    row("hafta ici", "koşu hafta ici", Draft("koşu").repeats(R::weekdays));
    row("Her Hafta", "Her Hafta toplantı", Draft("toplantı").repeats(R::weekly));
    row("her ay", "fatura her ay", Draft("fatura").repeats(R::monthly));
    // "her" and "every" count only together with a fitting next word. "kitap" does not fit and the
    // final "every" has no next word, so both stay in the title.
    row("phrase start without partner is a word", "her kitap every", Draft("her kitap every"));
    row("HAFTALIK", "HAFTALIK toplantı", Draft("toplantı").repeats(R::weekly));
    row("haftalık", "toplantı haftalık", Draft("toplantı").repeats(R::weekly));
    row("günlük", "spor günlük", Draft("spor").repeats(R::daily));
    row("decomposed günlük", QStringLiteral("spor gu\u0308nlu\u0308k"), Draft("spor").repeats(R::daily));
    row("HAFTAİÇİ", "koşu HAFTAİÇİ", Draft("koşu").repeats(R::weekdays));
    row("biweekly", "Review biweekly", Draft("Review").repeats(R::biweekly));
    row("AYLIK", "kira AYLIK", Draft("kira").repeats(R::monthly));
    // One-word and two-word forms share the last-wins rule, and the words that lose still leave
    // the title.
    row("last recurrence wins", "x daily every week monthly", Draft("x").repeats(R::monthly));

    // Energy.
    row("last energy wins", "task +deep +light", Draft("task").energy(E::low));
    row("+derin", "iş +DERIN", Draft("iş").energy(E::deep));
    row("+hafif", "iş +hafif", Draft("iş").energy(E::low));
    // Medium is already the default energy and has no keyword of its own, so the token is ordinary
    // text.
    row("+medium is a word", "iş +medium", Draft("iş +medium"));
}

// Compares the entire draft, so a row also fails if its line changes a field that the row does not
// mention.
void ParserTest::fields()
{
    QFETCH(QString, text);
    QFETCH(ParsedTaskDraft, expected);
    const auto draft = TaskNaturalLanguageParser::parse(text, at(kIstanbulWednesday), calendarIn(kIstanbul), kPomodoro);
    COMPARE_DRAFT(draft, expected);
}

void ParserTest::pomodoroLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("pomodoro");
    QTest::addColumn<qint64>("minutes");
    // The largest qint64: any multiplication by a count above 1 would overflow, which the 16p row
    // relies on.
    constexpr qint64 huge = std::numeric_limits<qint64>::max();
    QTest::newRow("default below 5 raised") << "x" << qint64(2) << qint64(5);
    // The cap of 960 applies to estimates typed in the line, not to the default, which only has
    // the lower limit of 5.
    QTest::newRow("default above 960 kept") << "x" << qint64(2000) << qint64(2000);
    // The default is raised to 5 before it is multiplied: 3 * 5 = 15. Multiplying first would give
    // 3 * 2 = 6.
    QTest::newRow("3p with 2-minute default") << "x 3p" << qint64(2) << qint64(15);
    QTest::newRow("4p with 25-minute default") << "x 4p" << qint64(25) << qint64(100);
    // 16 * 90 = 1440, which is over the cap.
    QTest::newRow("16p capped") << "x 16p" << qint64(90) << qint64(960);
    QTest::newRow("16p with a 64-bit default does not overflow") << "x 16p" << huge << qint64(960);
    QTest::newRow("default huge kept") << "x" << huge << huge;
}

void ParserTest::pomodoroLength()
{
    QFETCH(QString, text);
    QFETCH(qint64, pomodoro);
    QFETCH(qint64, minutes);
    const auto draft = TaskNaturalLanguageParser::parse(text, at(kIstanbulWednesday), calendarIn(kIstanbul), pomodoro);
    QCOMPARE(draft.estimatedMinutes, minutes);
    // The pomodoro token must be gone from the title as well as counted in the estimate.
    QCOMPARE(draft.title, QStringLiteral("x"));
}

// Date keywords, times of day and the pinned flag, in the zone of the row.
void ParserTest::dates_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("due"); // local ISO text with offset; empty = none
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<QString>("title");

    const QByteArray ist = kIstanbul;
    const QString wed = kIstanbulWednesday;
    const auto row = [](const char *name, const QByteArray &zone, const QString &now, const QString &text,
                        const QString &due, bool pinned, const QString &title) {
        QTest::newRow(name) << zone << now << text << due << pinned << title;
    };

    // A named day without a time is due at 17:00 local time, and today also sets the pin.
    row("today", ist, wed, "Pay rent today", "2026-12-16T17:00:00+03:00", true, "Pay rent");
    row("BUGÜN", ist, wed, "Pay rent BUGÜN", "2026-12-16T17:00:00+03:00", true, "Pay rent");
    row("bugun", ist, wed, "Pay rent bugun", "2026-12-16T17:00:00+03:00", true, "Pay rent");
    row("tomorrow", ist, wed, "Call tomorrow", "2026-12-17T17:00:00+03:00", false, "Call");
    row("yarın", ist, wed, "Ara yarın", "2026-12-17T17:00:00+03:00", false, "Ara");
    row("YARIN", ist, wed, "Ara YARIN", "2026-12-17T17:00:00+03:00", false, "Ara");
    row("decomposed yarın", ist, wed, QStringLiteral("Ara yar\u0131n"), "2026-12-17T17:00:00+03:00", false, "Ara");
    row("haftaya", ist, wed, "Ara haftaya", "2026-12-23T17:00:00+03:00", false, "Ara");
    // Both expressions mean seven days ahead, but "next week" is due at the start of that day
    // while "haftaya" above takes the usual 17:00.
    row("next week at midnight", ist, wed, "Plan next week", "2026-12-23T00:00:00+03:00", false, "Plan");
    row("GELECEK HAFTA", ist, wed, "Plan GELECEK HAFTA", "2026-12-23T00:00:00+03:00", false, "Plan");
    // A typed time replaces the midnight of the phrase. It pins nothing here, because a time
    // implies today only when no date is given.
    row("next week 10:00 not pinned", ist, wed, "Plan next week 10:00", "2026-12-23T10:00:00+03:00", false, "Plan");
    row("time alone pins today, even if past", ist, wed, "Standup 9:30", "2026-12-16T09:30:00+03:00", true, "Standup");
    row("09:30", ist, wed, "09:30", "2026-12-16T09:30:00+03:00", true, "09:30");
    row("time before date", ist, wed, "Call 9:30 tomorrow", "2026-12-17T09:30:00+03:00", false, "Call");
    row("time after date", ist, wed, "Call tomorrow 9:30", "2026-12-17T09:30:00+03:00", false, "Call");
    row("last time wins", ist, wed, "Call 14:00 tomorrow 23:59", "2026-12-17T23:59:00+03:00", false, "Call");
    // The later date replaces the earlier one, but the pin set by "today" is not taken back, so a
    // pinned task can be due on another day.
    row("last date wins, pinned stays", ist, wed, "x today tomorrow", "2026-12-17T17:00:00+03:00", true, "x");
    row("today with a time tomorrow", ist, wed, "x today 8:00 tomorrow", "2026-12-17T08:00:00+03:00", true, "x");
    // Minutes need two digits. The token stays in the title and the date keeps its default time.
    row("9:5 is no time", ist, wed, "Call tomorrow 9:5", "2026-12-17T17:00:00+03:00", false, "Call 9:5");
    row("not times", ist, wed, "x 24:00 123:45 9.30 9:60 1:2:3", "", false, "x 24:00 123:45 9.30 9:60 1:2:3");
    row("ISO date", ist, wed, "Ship 2025-03-14", "2025-03-14T17:00:00+03:00", false, "Ship");
    row("ISO date of today pins", ist, wed, "Ship 2026-12-16", "2026-12-16T17:00:00+03:00", true, "Ship");
    row("ISO date, short pieces", ist, wed, "Ship 2025-1-5", "2025-01-05T17:00:00+03:00", false, "Ship");
    row("ISO date, empty piece dropped", ist, wed, "Ship 2025--03-14", "2025-03-14T17:00:00+03:00", false, "Ship");
    row("ISO date with a time", ist, wed, "Ship 2025-03-14 8:15", "2025-03-14T08:15:00+03:00", false, "Ship");
    // The day is not checked against the length of the month: February 2025 has 28 days, so the
    // 30th runs two days on to 2 March. A day of 32 is refused outright, as the next row shows.
    row("ISO date past month end runs on", ist, wed, "Ship 2025-02-30", "2025-03-02T17:00:00+03:00", false, "Ship");
    // Refused for the year (1999, 2101, 25), the month (13, 00), the number of pieces (2025-3) or
    // the day (32). None of them may set a date.
    row("not ISO dates", ist, wed, "1999-12-31 2101-01-01 2025-13-01 2025-00-10 25-03-14 2025-3 2025-01-32",
        "", false, "1999-12-31 2101-01-01 2025-13-01 2025-00-10 25-03-14 2025-3 2025-01-32");
    // Midnight belongs to the "next week" phrase and does not carry over: once "tomorrow" wins,
    // the time is 17:00 again.
    row("phrase date then keyword", ist, wed, "x next week tomorrow", "2026-12-17T17:00:00+03:00", false, "x");

    // New York changes its clocks; dates are calendar-day arithmetic.
    const QByteArray ny("America/New_York");
    // This local day has 23 hours. Adding 24 hours to the current instant would land at 18:30, so
    // the day must be advanced on the calendar and the time set afterwards.
    row("tomorrow across spring-forward", ny, "2026-03-07T17:30:00-05:00", "x tomorrow",
        "2026-03-08T17:00:00-04:00", false, "x");
    // Clocks go from 2:00 straight to 3:00, so 2:30 does not exist. The expected result is 3:00,
    // the first time after the gap, and not 3:30.
    row("time in the gap takes the next existing time", ny, "2026-03-07T17:30:00-05:00", "x tomorrow 2:30",
        "2026-03-08T03:00:00-04:00", false, "x");
    // 1:30 occurs twice on this day, first at -04:00 and an hour later at -05:00, so the offset is
    // what tells the right answer.
    row("repeated time takes the first", ny, "2026-10-31T12:00:00-04:00", "x tomorrow 1:30",
        "2026-11-01T01:30:00-04:00", false, "x");
    row("tomorrow across fall-back", ny, "2026-10-31T12:00:00-04:00", "x tomorrow", "2026-11-01T17:00:00-05:00",
        false, "x");
    row("next week across spring-forward", ny, "2026-03-04T10:00:00-05:00", "x next week",
        "2026-03-11T00:00:00-04:00", false, "x");
    // The instant is already 04:30 on 17 December in UTC, so taking the day from UTC would be one
    // day late.
    row("today is the zone's day, not UTC's", ny, "2026-12-16T23:30:00-05:00", "x today",
        "2026-12-16T17:00:00-05:00", true, "x");
    row("time alone late in the evening", ny, "2026-12-16T23:30:00-05:00", "x 9:30", "2026-12-16T09:30:00-05:00",
        true, "x");
    row("tomorrow late in the evening", ny, "2026-12-16T23:30:00-05:00", "x yarin", "2026-12-17T17:00:00-05:00",
        false, "x");

    // Havana's clocks jump at midnight: a week ahead starts at 01:00.
    row("next week onto a day without midnight", "America/Havana", "2026-03-01T10:00:00-05:00", "x next week",
        "2026-03-08T01:00:00-04:00", false, "x");
}

void ParserTest::dates()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, now);
    QFETCH(QString, text);
    QFETCH(QString, due);
    QFETCH(bool, pinned);
    QFETCH(QString, title);
    const auto draft = TaskNaturalLanguageParser::parse(text, at(now), calendarIn(zone), kPomodoro);
    QCOMPARE(localText(draft.dueDate, zone), due);
    // Rows that expect no date are settled by the text comparison above; at() would assert on
    // their empty string.
    if (draft.dueDate && !due.isEmpty())
        QCOMPARE(*draft.dueDate, at(due)); // the offset too, not only the wall clock
    QCOMPARE(draft.isPinnedToday, pinned);
    QCOMPARE(draft.title, title);
}

// Every weekday word on a Wednesday: always strictly after today, so
// Wednesday itself is a week ahead.
void ParserTest::weekdaysFromWednesday_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("daysAhead");

    // Distances are counted from a Wednesday, so both starting instants below must fall on one.
    // Another weekday there would make all the numbers wrong.
    const QList<QPair<QStringList, int>> table = {
        {{"sun", "sunday", "pazar", "paz", "SUNDAY"}, 4},
        {{"mon", "monday", "pazartesi", "pzt", "PAZARTESİ"}, 5},
        {{"tue", "tuesday", "salı", "sali", "sal", "SALI", "Tue"}, 6},
        {{"wed", "wednesday", "çarşamba", "carsamba", "çar", "car", "ÇARŞAMBA", QStringLiteral("c\u0327ars\u0327amba")}, 7},
        {{"thu", "thursday", "perşembe", "persembe", "per", "PERŞEMBE"}, 1},
        {{"fri", "friday", "cuma", "cum", "CUMA"}, 2},
        {{"sat", "saturday", "cumartesi", "cmt", "CMT"}, 3},
    };
    // New York's Wednesday is four days before its spring-forward Sunday.
    const QList<QPair<QByteArray, QString>> places = {
        {kIstanbul, kIstanbulWednesday},
        {"America/New_York", "2026-03-04T10:00:00-05:00"},
    };
    // Gives every spelling its own row in each zone, so one failing keyword is reported by name
    // and does not hide the others.
    for (const auto &[zone, now] : places)
        for (const auto &[words, days] : table)
            for (const QString &word : words)
                QTest::addRow("%s %s", zone.constData(), qPrintable(word)) << zone << now << word << days;
}

void ParserTest::weekdaysFromWednesday()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, now);
    QFETCH(QString, word);
    QFETCH(int, daysAhead);
    const QTimeZone tz = PelkTest::zone(zone.constData());
    // In New York, "sun" is 8 March, when the offset is already -04:00, so 17:00 there is 21:00Z.
    // A parser that kept the -05:00 of the starting day would be an hour late.
    const QDateTime nowInstant = at(now);
    // Independent of the Calendar: Qt's own conversion of a 17:00 wall clock.
    const QDateTime expected(nowInstant.toTimeZone(tz).date().addDays(daysAhead), QTime(17, 0), tz);
    const auto draft = TaskNaturalLanguageParser::parse(QStringLiteral("Call ") + word, nowInstant, calendarIn(zone), kPomodoro);
    // Has to come before the dereference below; on failure QVERIFY leaves the function.
    QVERIFY(draft.dueDate.has_value());
    QCOMPARE(draft.dueDate->toUTC(), expected.toUTC());
    QVERIFY(!draft.isPinnedToday);
    QCOMPARE(draft.title, QStringLiteral("Call"));
}

// Whole lines, every field at once.
void ParserTest::wholeLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ParsedTaskDraft>("expected");
    // The keywords stand in mixed order behind the title, and 14:00 must attach to "tomorrow"
    // without pinning the task.
    QTest::newRow("English line") << QStringLiteral("Ship API cache #QuespoOn @backend !1 ~50m tomorrow 14:00 weekly")
                                  << ParsedTaskDraft(Draft("Ship API cache")
                                                         .project("QuespoOn")
                                                         .tags({"backend"})
                                                         .priority(TaskPriority::urgent)
                                                         .minutes(50)
                                                         .due("2026-12-17T14:00:00+03:00")
                                                         .repeats(TaskRecurrenceRule::weekly));
    // The recurrence comes first and the energy last, so the title has to be picked out of the
    // middle of the line.
    QTest::newRow("Turkish line") << QStringLiteral("HAFTALIK toplantı yarın 9:30 +derin")
                                  << ParsedTaskDraft(Draft("toplantı")
                                                         .energy(TaskEnergyLevel::deep)
                                                         .due("2026-12-17T09:30:00+03:00")
                                                         .repeats(TaskRecurrenceRule::weekly));
    // "bugün" sets the date and the pin, 16:00 replaces the default time, and "her gün" must be
    // taken as one phrase without leaving a word in the title.
    QTest::newRow("Turkish, pinned") << QStringLiteral("Rapor yaz #Müşteri @iş !acil 2sa bugün 16:00 her gün")
                                     << ParsedTaskDraft(Draft("Rapor yaz")
                                                            .project("Müşteri")
                                                            .tags({"iş"})
                                                            .priority(TaskPriority::urgent)
                                                            .minutes(120)
                                                            .due("2026-12-16T16:00:00+03:00")
                                                            .pinned()
                                                            .repeats(TaskRecurrenceRule::daily));
}

void ParserTest::wholeLines()
{
    QFETCH(QString, text);
    QFETCH(ParsedTaskDraft, expected);
    const auto draft = TaskNaturalLanguageParser::parse(text, at(kIstanbulWednesday), calendarIn(kIstanbul), kPomodoro);
    COMPARE_DRAFT(draft, expected);
}

// COMPARE_DRAFT trusts the equality of ParsedTaskDraft, so a field ignored there would slip
// through the other tests. Fields are changed one at a time here to show that they count.
void ParserTest::draftEquality()
{
    // The two drafts differ in their code units but are canonically equivalent. A plain QString
    // comparison would call them different.
    const ParsedTaskDraft composed = Draft(QStringLiteral("M\u00fcsli")).project(QStringLiteral("\u00c7ay")).tags({QStringLiteral("\u00fc")});
    const ParsedTaskDraft decomposed = Draft(QStringLiteral("Mu\u0308sli")).project(QStringLiteral("C\u0327ay")).tags({QStringLiteral("u\u0308")});
    QVERIFY(composed == decomposed);

    ParsedTaskDraft other = composed;
    other.projectName.reset();
    QVERIFY(!(other == composed));
    other = composed;
    // Same tags in another order: order is part of equality, which the first-appearance row in
    // fields_data depends on.
    other.tags = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    ParsedTaskDraft swapped = composed;
    swapped.tags = QStringList{QStringLiteral("b"), QStringLiteral("a")};
    QVERIFY(!(other == swapped));
    other = composed;
    other.dueDate = at(kIstanbulWednesday);
    QVERIFY(!(other == composed));
    ParsedTaskDraft sameInstant = composed;
    // The same instant expressed in another zone must compare equal. other still holds the UTC
    // form set just before, so it must not be reset between the two checks.
    sameInstant.dueDate = at(kIstanbulWednesday).toTimeZone(PelkTest::zone("America/New_York"));
    QVERIFY(other == sameInstant);
    other = composed;
    other.recurrence = TaskRecurrenceRule::every(3);
    QVERIFY(!(other == composed));

    // A canonically equivalent spelling of a line parses to an equal draft.
    const QDateTime now = at(kIstanbulWednesday);
    const Calendar calendar = calendarIn(kIstanbul);
    // Covers title, project, tag and keyword in one line: the decomposed Ü must be lower-cased and
    // the decomposed günlük recognised.
    QVERIFY(TaskNaturalLanguageParser::parse(QStringLiteral("M\u00fcsli #\u00c7ay @\u00dc g\u00fcnl\u00fck"), now, calendar, 25)
            == TaskNaturalLanguageParser::parse(QStringLiteral("Mu\u0308sli #C\u0327ay @U\u0308 gu\u0308nlu\u0308k"), now, calendar, 25));
}

// Thousands of random and hostile lines: nothing crashes and every draft is
// sane. Seeded, so a failure reproduces.
void ParserTest::robustAgainstRandomLines()
{
    // All lines come from this one sequence, so adding a draw, or changing the vocabulary, changes
    // the lines that follow.
    QRandomGenerator random(20261216);
    // Mixes keywords, halves of two-word phrases, numbers at and beyond the limits, and awkward
    // Unicode, so that random neighbours form both real and broken phrases.
    const QStringList vocabulary = {
        "#", "@", "#!!", "@!!", "~", "~m", "1e300h", "infm", "INFH", "nanm", "1e308m", "1e19m", "-0m", "0.0001h",
        "99999999999999999999p", "+16p", "16p", "!1", "p3", "+deep", "today", "YARIN", "haftaya", "next", "week",
        "every", "her", "gün", "hafta", "içi", "9:30", "23:59", "24:00", "::", "-", "--", "2025-02-30", "2100-12-31",
        "9999-99-99", "…", "!!!", "?¿", "«»", "#️⃣", "👩‍💻", "🇹🇷", "İ", "ı", "I\u0307", "\u0301", "e\u0301\u0301\u0301",
        "\u200d", "\u200b", "\u202e", "\ufeff", "ﬀ", "ǅ", "ß", "ΣΑΣ", "#\U0001144B", "@\U0001F600", "\uFFFF",
    };
    const QList<QChar> spaces = {u' ', u'\t', u'\n', QChar(0x00a0), QChar(0x2028), QChar(0x3000), QChar(0x0085)};
    // Returns a QString because the emoji range needs two QChars. Upper bounds are exclusive, so
    // 0x7f and 0xe000 are not drawn.
    const auto randomChar = [&random]() -> QString {
        switch (random.bounded(6)) {
        case 0: return QString(QChar(char16_t(random.bounded(0x20, 0x7f))));
        case 1: return QString(QChar(char16_t(random.bounded(0x300, 0x370)))); // combining marks
        case 2: return QString::fromUcs4(std::array<char32_t, 1>{char32_t(random.bounded(0x1f300, 0x1fa00))}.data(), 1);
        // Half of a surrogate pair on its own is malformed UTF-16, which a QString can still hold
        // and the parser has to survive.
        case 3: return QString(QChar(char16_t(random.bounded(0xd800, 0xe000)))); // lone surrogates
        case 4: return QString(QChar(char16_t(random.bounded(0x2000, 0x2070)))); // spaces, punctuation, controls
        default: return QString(QChar(char16_t(random.bounded(0x80, 0xd800))));
        }
    };
    // The New York instant is one second before the day on which clocks go forward, so "tomorrow"
    // and bare times meet the gap.
    const QList<QPair<QByteArray, QString>> places = {
        {kIstanbul, kIstanbulWednesday},
        {"America/New_York", "2026-03-07T23:59:59-05:00"},
    };
    // Seven lengths against two places: the counts share no factor, so indexing both by n runs
    // through all 14 pairs.
    const qint64 pomodoros[] = {25, 0, -7, 2, 961, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};

    for (int n = 0; n < 3000; ++n) {
        QString line;
        // Zero tokens are possible, which gives an empty line and exercises the blank-input branch
        // below.
        const int tokens = int(random.bounded(0, 14));
        for (int t = 0; t < tokens; ++t) {
            switch (random.bounded(5)) {
            case 0:
                line += vocabulary.at(random.bounded(vocabulary.size()));
                break;
            case 1: // a very long token
                // Anything from 1000 to 19999 copies of one printable character, with a vocabulary
                // entry glued on without a space.
                line += QString(int(random.bounded(1000, 20000)), QChar(char16_t(random.bounded(0x21, 0x7f))));
                line += vocabulary.at(random.bounded(vocabulary.size()));
                break;
            case 2: // only punctuation
                // The bound of 19 is the number of characters in the literal and has to change
                // with it.
                for (int c = int(random.bounded(1, 8)); c > 0; --c)
                    line += QLatin1Char("!#@~.,;:-_()[]{}?\"'"[random.bounded(19)]);
                break;
            default:
                for (int c = int(random.bounded(1, 12)); c > 0; --c)
                    line += randomChar();
            }
            // One or two separators follow each token, so runs of mixed white space occur too.
            for (int s = int(random.bounded(1, 3)); s > 0; --s)
                line += spaces.at(random.bounded(spaces.size()));
        }
        const auto &[zone, now] = places.at(n % places.size());
        const qint64 pomodoro = pomodoros[n % std::size(pomodoros)];
        const Calendar calendar = calendarIn(zone);
        const auto draft = TaskNaturalLanguageParser::parse(line, at(now), calendar, pomodoro);
        // Percent-encoding keeps control characters and direction marks from garbling the log, and
        // the cut at 200 keeps long lines short. The line number and the seed lead back to the
        // full text.
        const QString context = QStringLiteral("line #%1: %2").arg(n).arg(QString::fromLatin1(line.left(200).toUtf8().toPercentEncoding()));

        QVERIFY2(!draft.title.isNull(), qPrintable(context));
        // Blank lines keep the length as passed, even when negative, so they must skip the checks
        // below, which expect a title and at least 5 minutes.
        if (line.trimmed().isEmpty()) {
            QVERIFY2(draft.title.isEmpty() && draft.estimatedMinutes == pomodoro, qPrintable(context));
            continue;
        }
        QVERIFY2(!draft.title.isEmpty(), qPrintable(context));
        // An estimate is either the default, raised to 5 but without a cap, or a typed one within
        // 5 to 960. With a length of 961, for example, 961 passes as the default although it is
        // over the cap.
        const bool defaultEstimate = draft.estimatedMinutes == std::max<qint64>(5, pomodoro);
        QVERIFY2(defaultEstimate || (draft.estimatedMinutes >= 5 && draft.estimatedMinutes <= 960), qPrintable(context));
        QVERIFY2(!draft.projectName || !draft.projectName->isEmpty(), qPrintable(context));
        // Finds empty tags as well as null ones, since QString compares the two as equal.
        QVERIFY2(!draft.tags.contains(QString()), qPrintable(context));
        // A pin comes from today or from a time that implies today, and both set a date, so a pin
        // without a date would be a contradiction.
        QVERIFY2(!draft.isPinnedToday || draft.dueDate.has_value(), qPrintable(context));
        QVERIFY2(!draft.dueDate || draft.dueDate->isValid(), qPrintable(context));
        // Parsing the same input again must give an equal draft, so nothing may carry over from
        // one call to the next.
        QVERIFY2(draft == TaskNaturalLanguageParser::parse(line, at(now), calendar, pomodoro), qPrintable(context));
    }
}

// Provides main() with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(ParserTest)
#include "tst_parser.moc"
