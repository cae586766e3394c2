/*
 * Pins the fixed vocabularies of tasks and focus sessions: raw texts, labels, ranks, colours and
 * the JSON form of recurrence rules. Raw text is matched exactly, so a change of letter case in a
 * value breaks decoding. The later tests go through Json::write and Json::Document to see that
 * values survive a round trip and that bad input raises Json::DecodeError. No test depends on
 * another, and no event loop or GUI is needed.
 */
#include "models/FocusEnums.h"
#include "models/TaskEnums.h"
#include "models/TaskRecurrenceRule.h"

#include <QtTest>

class EnumsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusVocabulary();
    void rawTextIsExactAndCaseSensitive_data();
    void rawTextIsExactAndCaseSensitive();
    void priorityAndQuadrant();
    void turkishLabelsSurviveUtf8();
    void focusVocabularies();
    void recurrenceDecode_data();
    void recurrenceDecode();
    void recurrenceLabelsAndRoundTrip();
    void enumDecodeInsideRecord();
};

void EnumsTest::statusVocabulary()
{
    QCOMPARE(TaskStatus::allCases().size(), 7);
    // The board shows six of the seven statuses; archived is the one left out.
    const auto board = TaskStatus::boardColumns();
    QCOMPARE(board.size(), 6);
    QVERIFY(!board.contains(TaskStatus::archived));
    for (auto s : TaskStatus::allCases()) {
        // Two statuses count as completed, done and archived, so a caller who means done alone
        // cannot use isCompleted() for it.
        QCOMPARE(s.isCompleted(), s == TaskStatus::done || s == TaskStatus::archived);
        QCOMPARE(TaskStatus::fromRaw(s.rawValue()), std::optional<TaskStatus>(s));
    }
    // Inbox and blocked are neither active nor completed. The two predicates are therefore not
    // opposites, and one must not be written as the negation of the other.
    QVERIFY(!TaskStatus(TaskStatus::inbox).isActiveWork() && !TaskStatus(TaskStatus::inbox).isCompleted());
    QVERIFY(!TaskStatus(TaskStatus::blocked).isActiveWork() && !TaskStatus(TaskStatus::blocked).isCompleted());
    QVERIFY(TaskStatus(TaskStatus::review).isActiveWork());
    QCOMPARE(TaskStatus(TaskStatus::inProgress).rawValue(), QStringLiteral("inProgress"));
    QCOMPARE(TaskStatus(TaskStatus::blocked).symbolName(), QStringLiteral("exclamationmark.octagon.fill"));
}

void EnumsTest::rawTextIsExactAndCaseSensitive_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("exact") << "inProgress" << true;
    QTest::newRow("lower") << "inprogress" << false;
    QTest::newRow("capital") << "InProgress" << false;
    QTest::newRow("spaces") << " inProgress " << false;
    QTest::newRow("empty") << "" << false;
}

void EnumsTest::rawTextIsExactAndCaseSensitive()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(TaskStatus::fromRaw(text).has_value(), valid);
    QString focusText = text;
    // Reuses the status rows for a second enum by swapping in a word of the same letter pattern: "
    // inProgress " becomes " deepWork ". QString::replace is case-sensitive by default, so at most
    // one of the three calls changes a row, and the empty row passes through as it is.
    focusText.replace("inProgress", "deepWork").replace("inprogress", "deepwork").replace("InProgress", "DeepWork");
    QCOMPARE(FocusCategory::fromRaw(focusText).has_value(), valid);
}

void EnumsTest::priorityAndQuadrant()
{
    const TaskPriority low = TaskPriority::low;
    // Rank and short code run in opposite directions: low is rank 1 but P4, urgent is rank 4 but
    // P1. Sorting by the code text would reverse the order given by the rank.
    QCOMPARE(low.sortRank(), 1);
    QCOMPARE(low.shortCode(), QStringLiteral("P4"));
    QCOMPARE(TaskPriority(TaskPriority::urgent).sortRank(), 4);
    QCOMPARE(TaskPriority(TaskPriority::urgent).shortCode(), QStringLiteral("P1"));
    QCOMPARE(TaskPriority(TaskPriority::high).colorHex(), 0xFFB84Du);
    QCOMPARE(EisenhowerQuadrant::forPriority(TaskPriority::high), EisenhowerQuadrant(EisenhowerQuadrant::schedule));
    // Compared with the priority's colour and not with a literal, so the two must change together.
    QCOMPARE(EisenhowerQuadrant(EisenhowerQuadrant::doNow).colorHex(), TaskPriority(TaskPriority::urgent).colorHex());
    QCOMPARE(EisenhowerQuadrant(EisenhowerQuadrant::schedule).colorHex(), 0x47E6C1u);
    QCOMPARE(EisenhowerQuadrant(EisenhowerQuadrant::eliminate).labelEN(), QString::fromUtf8("Q4 · Low Priority / Backlog"));
    QCOMPARE(TaskEnergyLevel(TaskEnergyLevel::low).labelEN(), QStringLiteral("Light / Admin"));
}

void EnumsTest::turkishLabelsSurviveUtf8()
{
    // U+0130 is the dotted capital I, stored in UTF-8 as the bytes C4 B0. If the label were read
    // as Latin-1, the first character would be U+00C4 and this would fail.
    QCOMPARE(TaskStatus(TaskStatus::review).labelTR().at(0), QChar(0x0130));
    const QStringList labels = {TaskStatus(TaskStatus::todo).labelTR(), TaskStatus(TaskStatus::review).labelTR(),
                                TaskStatus(TaskStatus::done).labelTR(), TaskStatus(TaskStatus::archived).labelTR(),
                                TaskPriority(TaskPriority::high).labelTR(), TaskPriority(TaskPriority::low).labelTR()};
    QCOMPARE(labels, QStringList({QString::fromUtf8("Yapılacak"), QString::fromUtf8("İnceleme"), QString::fromUtf8("Tamamlandı"),
                                  QString::fromUtf8("Arşiv"), QString::fromUtf8("P2 · Yüksek"), QString::fromUtf8("P4 · Düşük")}));
    // Sends the same labels through the writer and the parser, so an encoding or escaping error on
    // either side shows up as a different list.
    Json::Node n = Json::Node::object().set("l", labels);
    Json::Document d;
    QVERIFY(d.parse(Json::write(n)));
    QCOMPARE(d.root().toObject().stringList("l"), labels);
}

void EnumsTest::focusVocabularies()
{
    QCOMPARE(FocusCategory(FocusCategory::neutral).labelEN(), QStringLiteral("General"));
    QCOMPARE(FocusCategory(FocusCategory::neutral).labelTR(), QStringLiteral("Genel"));
    // Adds up bools, each true counting as 1, so the sum is the number of productive categories.
    int productive = 0;
    for (auto c : FocusCategory::allCases())
        productive += c.isProductive();
    QCOMPARE(productive, 3);
    QVERIFY(!FocusCategory(FocusCategory::communication).isProductive());
    // Durations are in seconds: 2100 is 35 minutes and 900 is 15 minutes.
    QCOMPARE(FocusSessionMode(FocusSessionMode::custom).durationSeconds(), qint64(2100));
    QCOMPARE(FocusSessionMode(FocusSessionMode::longBreak).durationSeconds(), qint64(900));
    QVERIFY(FocusSessionMode(FocusSessionMode::shortBreak5).isBreak());
    QVERIFY(!FocusSessionMode(FocusSessionMode::custom).isBreak());
    // Pins the position and not just the presence of this mode; reordering the cases would fail
    // here.
    QCOMPARE(AppLockEnforcementMode::allCases().first(), AppLockEnforcementMode(AppLockEnforcementMode::shieldAndHide));
    QCOMPARE(AmbientSoundProfile(AmbientSoundProfile::focusPulse).labelEN(), QStringLiteral("Alpha Focus Hum"));
    QCOMPARE(FocusSessionMode::allCases().size(), 6);
}

void EnumsTest::recurrenceDecode_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("label"); // empty = fails
    // Checked only on rows that must fail. False on such a row means that any DecodeError will do,
    // not that the key count was right.
    QTest::addColumn<bool>("keyCountError");
    QTest::newRow("weekly") << QByteArray(R"({"weekly":{}})") << "Weekly" << false;
    // Unknown keys are left out before the count, so this object has one case key. By the same
    // count the next row has two, and a top-level _0 or a misspelt "Weekly" gives none.
    QTest::newRow("unrecognised extra key ignored") << QByteArray(R"({"weekly":{},"note":"x"})") << "Weekly" << false;
    QTest::newRow("two cases") << QByteArray(R"({"weekly":{},"daily":{}})") << "" << true;
    QTest::newRow("empty object") << QByteArray(R"({})") << "" << true;
    QTest::newRow("only _0") << QByteArray(R"({"_0":14})") << "" << true;
    QTest::newRow("wrong letter case") << QByteArray(R"({"Weekly":{}})") << "" << true;
    // For a case without a value the inner object is not examined, yet it has to be an object: the
    // rows with null and 1 as contents fail.
    QTest::newRow("plain case ignores contents") << QByteArray(R"({"weekly":{"_0":3}})") << "Weekly" << false;
    QTest::newRow("custom without _0") << QByteArray(R"({"customDays":{}})") << "" << false;
    // The count is accepted as stored and the label raises it to at least 1. A fraction such as
    // 1.5 is refused, not rounded.
    QTest::newRow("custom zero") << QByteArray(R"({"customDays":{"_0":0}})") << "Every 1 Days" << false;
    QTest::newRow("custom seven") << QByteArray(R"({"customDays":{"_0":7}})") << "Every 7 Days" << false;
    QTest::newRow("custom fraction") << QByteArray(R"({"customDays":{"_0":1.5}})") << "" << false;
    QTest::newRow("inner null") << QByteArray(R"({"daily":null})") << "" << false;
    QTest::newRow("inner number") << QByteArray(R"({"daily":1})") << "" << false;
    QTest::newRow("not an object") << QByteArray(R"("weekly")") << "" << false;
    QTest::newRow("null") << QByteArray(R"(null)") << "" << false;
}

void EnumsTest::recurrenceDecode()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, label);
    QFETCH(bool, keyCountError);
    Json::Document d;
    QVERIFY(d.parse(json));
    try {
        const TaskRecurrenceRule r = TaskRecurrenceRule::fromJson(d.root());
        QVERIFY2(!label.isEmpty(), "decoded but should fail");
        QCOMPARE(r.labelEN(), label);
    } catch (const Json::DecodeError &e) {
        // A row that should decode but throws reports the decoder's own message.
        QVERIFY2(label.isEmpty(), e.what());
        if (keyCountError) {
            QCOMPARE(e.description(), QStringLiteral("Invalid number of keys found, expected one."));
            QCOMPARE(e.kind(), Json::DecodeError::Kind::TypeMismatch);
        }
    }
}

void EnumsTest::recurrenceLabelsAndRoundTrip()
{
    QCOMPARE(QString::fromStdString(Json::write(TaskRecurrenceRule().toJson(), Json::compact())), QStringLiteral(R"({"none":{}})"));
    // The stored count stays -3 in memory and in JSON; the lower bound of 1 applies when the label
    // is built. Clamping earlier would change the user's data on a round trip.
    QCOMPARE(QString::fromStdString(Json::write(TaskRecurrenceRule::every(-3).toJson(), Json::compact())),
             QStringLiteral(R"({"customDays":{"_0":-3}})"));
    QCOMPARE(TaskRecurrenceRule::every(-3).labelTR(), QString::fromUtf8("Her 1 Günde Bir"));
    QCOMPARE(TaskRecurrenceRule::every(-3).customDayCount(), qint64(-3));
    // Recurrence is decided by the case and not by the count, so an interval of 0 still recurs.
    QVERIFY(TaskRecurrenceRule::every(0).isRecurring());
    QVERIFY(!TaskRecurrenceRule().isRecurring());
    // Rules are equal by case and count, not by the schedule they produce.
    QVERIFY(TaskRecurrenceRule::every(7) != TaskRecurrenceRule(TaskRecurrenceRule::weekly));
    QCOMPARE(TaskRecurrenceRule(TaskRecurrenceRule::weekdays).labelEN(), QString::fromUtf8("Weekdays (Mon–Fri)"));
    const auto standard = TaskRecurrenceRule::standardCases();
    QCOMPARE(standard.size(), 6);
    // The added rule makes sure that one with a count takes the same round trip.
    for (auto rule : standard + QList<TaskRecurrenceRule>{TaskRecurrenceRule::every(14)}) {
        Json::Document d;
        QVERIFY(d.parse(Json::write(rule.toJson())));
        QCOMPARE(TaskRecurrenceRule::fromJson(d.root()), rule);
    }
}

void EnumsTest::enumDecodeInsideRecord()
{
    Json::Document d;
    QVERIFY(d.parse(QByteArray(R"({"status":"Done","p":"high","n":3})")));
    const Json::Object o = d.root().toObject();
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError, o.enumeration<TaskStatus>("status", TaskStatus::todo));
    QCOMPARE(o.enumeration<TaskPriority>("p", TaskPriority::medium), TaskPriority(TaskPriority::high));
    QCOMPARE(o.enumeration<TaskPriority>("missing", TaskPriority::medium), TaskPriority(TaskPriority::medium));
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError, o.enumeration<TaskPriority>("n", TaskPriority::medium));
}

QTEST_GUILESS_MAIN(EnumsTest)
#include "tst_enums.moc"
