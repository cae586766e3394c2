/*
 * Checks how the focus records (settings, activity slices, project rules and the summary) are
 * built, read from JSON and written back. Most tests push JSON text through decode() and look at
 * whether a record came out, then write that record with toJson() and compare it. Settings fill
 * absent keys from their defaults, while slices and rules are refused as soon as one key is
 * absent. The strict tests make their rows by editing one complete sample at a time with with(),
 * so a row differs from a valid record in a single place.
 */
#include "engine/FocusDomainShieldEngine.h"
#include "models/ActivitySlice.h"
#include "models/FocusSettings.h"
#include "models/FocusSummary.h"
#include "models/ProjectRule.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Parses the bytes and hands the root value to T::fromJson. Text that doesn't parse and a record
// that is refused both end in an empty optional, so a test that must tell them apart has to parse
// the text by itself first.
template <typename T>
std::optional<T> decode(const QByteArray &json)
{
    return Json::decodeBytes(json, [](const Json::Value &v) { return T::fromJson(v); });
}

// The trailing Z in the callers' text makes the result UTC, so comparisons don't depend on the
// time zone of the machine.
QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// A complete slice, 15 minutes long, with an empty title to show that empty text is not the same
// as an absent key. Keep each colon directly after its key, without a space, because with()
// searches for exactly that form.
const char *kSlice = R"({"id":"0F5A8C36-1B3E-4C51-9E77-2D1A6B9F0C11","appName":"Kate","bundleIdentifier":"org.kde.kate",)"
                     R"("windowTitle":"","projectName":"Backend","category":"deepWork","isBillable":true,)"
                     R"("startedAt":"2025-03-14T09:30:00Z","endedAt":"2025-03-14T09:45:00Z"})";
const char *kRule = R"({"id":"0F5A8C36-1B3E-4C51-9E77-2D1A6B9F0C12","projectName":"Acme","bundleIDContains":"",)"
                    R"("titleContains":"acme","category":"research","isBillable":false,"hourlyRate":120})";

// The JSON text with one key's value replaced, or removed when `value` is null.
QByteArray with(const char *json, const char *key, const char *value)
{
    QByteArray text(json);
    // Both quotes and the colon belong to the search text, so "id" can't match inside
    // "bundleIdentifier", nor "category" inside a value.
    const QByteArray k = QByteArray("\"") + key + "\":";
    const qsizetype start = text.indexOf(k);
    // The key has to be in the sample. A misspelled one would otherwise leave start at -1 and edit
    // the wrong bytes.
    Q_ASSERT(start >= 0);
    qsizetype end = start + k.size();
    int depth = 0;
    bool inString = false;
    // Walks from just after the colon to the end of the value. Commas and brackets inside a string
    // don't count, and an escaped character is stepped over so that \" doesn't close the string.
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (inString) {
            if (c == '\\')
                ++end;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // At depth 0 this bracket closes the enclosing object, so the value was the last one
            // and ends here. At greater depth it only closes something nested within the value.
            if (depth-- == 0)
                break;
        } else if (c == ',' && depth == 0) {
            break;
        }
    }
    if (!value) {
        // One comma has to go with the key or the text stops being JSON. Removing "id" takes the
        // comma after it; removing "endedAt", the last key, finds none there and takes the one
        // before.
        qsizetype from = start, to = end;
        if (to < text.size() && text[to] == ',')
            ++to;
        else if (from > 0 && text[from - 1] == ',')
            --from;
        return text.remove(from, to - from);
    }
    // The replacement goes in as raw JSON, so text values must bring their own quotes. For
    // "hourlyRate" and 99.5 only the 120 is swapped, and the closing brace stays.
    return text.replace(start + k.size(), end - start - k.size(), value);
}

} // namespace

// Qt Test runs the private slots in this order. A slot ending in _data isn't run as a test but
// fills the table for the slot of the same name, which then runs once per row.
class FocusRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsAreTheDocumentedOnes();
    void settingsDecoding_data();
    void settingsDecoding();
    void settingsClampsOnConstructionAndDecodingOnly();
    void settingsRoundTrip();
    void sliceStrictDecoding_data();
    void sliceStrictDecoding();
    void sliceDuration();
    void ruleStrictDecoding_data();
    void ruleStrictDecoding();
    void focusScore_data();
    void focusScore();
};

void FocusRecordsTest::defaultsAreTheDocumentedOnes()
{
    const FocusSettings s = FocusSettings::defaults();
    QVERIFY(s.autoTrackActivity);
    QCOMPARE(s.idleThresholdSeconds, 180.0);
    QCOMPARE(s.defaultHourlyRate, 75.0);
    QCOMPARE(s.currencySymbol, QStringLiteral("$"));
    QVERIFY(s.shieldEnabledDuringFocus && !s.manualLockActive && !s.strictModeLockUntilTimerEnds);
    QCOMPARE(s.enforcementMode, AppLockEnforcementMode::shieldAndHide);
    QVERIFY(s.lockedApps.isEmpty());
    QCOMPARE(s.blockedAppNames, QStringList({"Discord", "Steam", "TV", "Music", "Messages"}));
    QVERIFY(s.domainShieldEnabled);
    // Compared with the engine's own list instead of a copy of it, so a changed preset needs no
    // edit here.
    QCOMPARE(s.blockedDomains, FocusDomainShieldEngine::builtInPresets(true));
    // The size is checked first because a failed QCOMPARE leaves the function, which keeps first()
    // from being called on an empty list.
    QCOMPARE(s.rules.size(), 1);
    const ProjectRule &r = s.rules.first();
    QCOMPARE(r.projectName, QStringLiteral("QuespoOn"));
    QCOMPARE(r.bundleIDContains, QString());
    QCOMPARE(r.titleContains, QStringLiteral("QuespoOn"));
    QCOMPARE(r.category, FocusCategory::deepWork);
    QVERIFY(r.isBillable);
    QCOMPARE(r.hourlyRate, 90.0);
    QCOMPARE(s.ambientProfile, AmbientSoundProfile::deepOcean);
    QCOMPARE(s.ambientVolume, 0.35);
    QVERIFY(s.showFloatingCountdownHUD && !s.hudCompactMode);
    QVERIFY(!s.hudOriginX && !s.hudOriginY);
    QCOMPARE(s.customDurationMinutes, 35);
    QCOMPARE(s.currentIntention, QStringLiteral("Deep Work Session"));
    QVERIFY(s.autoStartBreak && !s.autoStartNextFocus);
    QCOMPARE(s.longBreakMinutes, 15);
    QCOMPARE(s.longBreakEveryNCycles, 4);
    // The default rule's id is drawn each time, so two default records differ.
    QVERIFY(FocusSettings::defaults().rules.first().id != r.id);
    QVERIFY(!(FocusSettings::defaults() == s));
}

void FocusRecordsTest::settingsDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("key"); // the field the row looks at
    QTest::addColumn<QString>("expected"); // its value as compact JSON
    // Rows that must fail leave key and expected empty, since the test returns before it reads
    // them. The expected text is read as UTF-8 because one row holds a euro sign.
    auto row = [](const char *name, const char *json, bool ok, const char *key = "", const char *expected = "") {
        QTest::newRow(name) << QByteArray(json) << ok << QString::fromLatin1(key) << QString::fromUtf8(expected);
    };
    row("empty object", "{}", true, "longBreakMinutes", "15");
    row("not an object", "[]", false);
    // An empty list is a real value and wipes the default rule, whereas null in the next row
    // counts as absent and leaves that rule in place.
    row("rules empty array replaces the default", R"({"rules":[]})", true, "rules", "[]");
    row("rules null keeps the default", R"({"rules":null})", true, "rules.size", "1");
    row("rule missing hourlyRate", R"({"rules":[{"id":"0F5A8C36-1B3E-4C51-9E77-2D1A6B9F0C12","projectName":"A",)"
                                   R"("bundleIDContains":"","titleContains":"","category":"neutral","isBillable":false}]})", false);
    row("rule with unknown category", R"({"rules":[{"id":"0F5A8C36-1B3E-4C51-9E77-2D1A6B9F0C12","projectName":"A",)"
                                      R"("bundleIDContains":"","titleContains":"","category":"work","isBillable":false,"hourlyRate":1}]})", false);
    // Fields come out in alphabetical order and the writer escapes the slash, hence the \/ in the
    // expected text although the input has a plain one.
    row("locked apps replace the default", R"({"lockedApps":[{"bundleIdentifier":"a.B","displayName":"B","appPath":"/b"}]})",
        true, "lockedApps", R"([{"appPath":"\/b","bundleIdentifier":"a.B","displayName":"B"}])");
    row("locked app without appPath", R"({"lockedApps":[{"bundleIdentifier":"a","displayName":"A"}]})", false);
    row("blocked app names missing keep the default", R"({"autoTrackActivity":false})", true, "blockedAppNames",
        R"(["Discord","Steam","TV","Music","Messages"])");
    row("blocked app names empty", R"({"blockedAppNames":[]})", true, "blockedAppNames", "[]");
    row("blocked app name not text", R"({"blockedAppNames":["A",1]})", false);
    row("blocked domain rule read leniently", R"({"blockedDomains":[{"domain":"WWW.A.test","isEnabled":false}]})", true,
        "blockedDomains.first", R"({"category":"custom","domain":"a.test","isEnabled":false})");
    row("blocked domain bad category", R"({"blockedDomains":[{"category":"social"}]})", false);
    // Out-of-range break settings are pulled to the nearest limit instead of being refused: 1 to
    // 60 for the minutes, 1 to 12 for the cycles.
    row("long break 0 → 1", R"({"longBreakMinutes":0})", true, "longBreakMinutes", "1");
    row("long break 600 → 60", R"({"longBreakMinutes":600})", true, "longBreakMinutes", "60");
    row("cycles -3 → 1", R"({"longBreakEveryNCycles":-3})", true, "longBreakEveryNCycles", "1");
    row("cycles 40 → 12", R"({"longBreakEveryNCycles":40})", true, "longBreakEveryNCycles", "12");
    // No limits apply to the volume or the idle threshold; both come back as they were written.
    row("volume kept unclamped", R"({"ambientVolume":3.5})", true, "ambientVolume", "3.5");
    row("idle threshold kept negative", R"({"idleThresholdSeconds":-1})", true, "idleThresholdSeconds", "-1");
    row("unknown enforcement mode", R"({"enforcementMode":"hideOnly"})", false);
    row("missing enforcement mode", R"({"manualLockActive":true})", true, "enforcementMode", R"("shieldAndHide")");
    row("enforcement mode", R"({"enforcementMode":"terminateLockedApps"})", true, "enforcementMode", R"("terminateLockedApps")");
    row("ambient profile letter case", R"({"ambientProfile":"SoftRain"})", false);
    row("null origin is absent", R"({"hudOriginX":null,"hudOriginY":240.5})", true, "hudOrigin", "-,240.5");
    row("origin x alone", R"({"hudOriginX":12})", true, "hudOrigin", "12,-");
    // A whole-number field goes by the value and not by its spelling: 40.0 is read as 40, but 35.5
    // is refused instead of being rounded.
    row("custom minutes fractional", R"({"customDurationMinutes":35.5})", false);
    row("custom minutes whole float", R"({"customDurationMinutes":40.0})", true, "customDurationMinutes", "40");
    row("custom minutes as text", R"({"customDurationMinutes":"35"})", false);
    row("currency as number", R"({"currencySymbol":5})", false);
    row("boolean as number", R"({"autoStartBreak":1})", false);
    row("unknown key ignored", R"({"somethingNew":{"x":[1,2]},"currencySymbol":"€"})", true, "currencySymbol", R"("€")");
}

void FocusRecordsTest::settingsDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const auto s = decode<FocusSettings>(json);
    QCOMPARE(s.has_value(), ok);
    if (!ok)
        return;
    const Json::Node node = s->toJson();
    QString actual;
    // Three keys are not field names but select a special comparison: a count, the first blocked
    // domain, and the two origins as one pair.
    if (key == "rules.size") {
        actual = QString::number(s->rules.size());
        QCOMPARE(s->rules.first().projectName, QStringLiteral("QuespoOn"));
    } else if (key == "blockedDomains.first") {
        QCOMPARE(s->blockedDomains.size(), 1);
        // Copies just the three fields the row states, in alphabetical order, so that anything
        // else the rule writes stays out of the comparison.
        Json::Node rule = s->blockedDomains.first().toJson();
        rule = Json::Node::object()
                   .set("category", *rule.find("category"))
                   .set("domain", *rule.find("domain"))
                   .set("isEnabled", *rule.find("isEnabled"));
        actual = QString::fromUtf8(Json::writeBytes(rule, Json::compact()));
    } else if (key == "hudOrigin") {
        auto text = [](const std::optional<double> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        actual = text(s->hudOriginX) + u',' + text(s->hudOriginY);
        // An origin that isn't set must be left out of the written object altogether, not written
        // as null.
        QCOMPARE(node.find("hudOriginX") != nullptr, s->hudOriginX.has_value());
        QCOMPARE(node.find("hudOriginY") != nullptr, s->hudOriginY.has_value());
    } else {
        const Json::Node *field = node.find(key.toStdString());
        QVERIFY(field);
        actual = QString::fromUtf8(Json::writeBytes(*field, Json::compact()));
    }
    QCOMPARE(actual, expected);
}

void FocusRecordsTest::settingsClampsOnConstructionAndDecodingOnly()
{
    // Passes a volume of 3.5 and a custom duration of 0 along with the two break values, to show
    // that the constructor limits only the latter.
    auto build = [](qint64 minutes, qint64 cycles) {
        return FocusSettings(true, 180, 75, "$", true, false, false, AppLockEnforcementMode::shieldAndHide, {}, {}, true, {},
                             {}, AmbientSoundProfile::softRain, 3.5, true, false, std::nullopt, 7.0, 0, "", true, false,
                             minutes, cycles);
    };
    QCOMPARE(build(0, -3).longBreakMinutes, 1);
    QCOMPARE(build(0, -3).longBreakEveryNCycles, 1);
    QCOMPARE(build(600, 40).longBreakMinutes, 60);
    QCOMPARE(build(600, 40).longBreakEveryNCycles, 12);
    const FocusSettings kept = build(20, 6);
    QCOMPARE(kept.longBreakMinutes, 20);
    QCOMPARE(kept.ambientVolume, 3.5);
    QCOMPARE(kept.customDurationMinutes, 0);

    FocusSettings s = FocusSettings::defaults();
    // Direct assignment bypasses the limits, and toJson() writes the 0 as it stands. Only reading
    // it back turns 0 into 1 and 99 into 12.
    s.longBreakMinutes = 0;
    s.longBreakEveryNCycles = 99;
    const QByteArray text = Json::writeBytes(s.toJson());
    // Accepts any of three spacings around the colon, so the check doesn't hang on the writer's
    // default layout.
    QVERIFY(text.contains("\"longBreakMinutes\" : 0") || text.contains("\"longBreakMinutes\": 0")
            || text.contains("\"longBreakMinutes\":0"));
    const auto back = decode<FocusSettings>(text);
    QVERIFY(back);
    QCOMPARE(back->longBreakMinutes, 1);
    QCOMPARE(back->longBreakEveryNCycles, 12);
}

void FocusRecordsTest::settingsRoundTrip()
{
    // One object is kept for the whole test, because a second call to defaults() would draw
    // another rule id and never compare equal.
    const FocusSettings defaults = FocusSettings::defaults();
    const QByteArray text = Json::writeBytes(defaults.toJson());
    const auto back = decode<FocusSettings>(text);
    QVERIFY(back);
    QCOMPARE(*back, defaults); // the default rule keeps the id it was written with
    QVERIFY(!text.contains("hudOrigin"));

    const Json::Node node = defaults.toJson();
    // The record has 25 fields, and the two unset origins are left out, which gives 23. Adding a
    // field to the record means raising this number.
    QCOMPARE(node.members().size(), size_t(23));

    // Moves away from the defaults in fields of different kinds: a negative fraction, nested
    // records, non-ASCII text, a toggled preset and an enum.
    FocusSettings s = defaults;
    s.hudOriginX = -0.5;
    s.lockedApps = {LockedAppEntry("com.Example.Game", "Game", "/opt/game")};
    s.rules.append(ProjectRule(QUuid::createUuid(), QString::fromUtf8("Çay"), "kate", "", FocusCategory::design, false, 12.25));
    s.blockedDomains = FocusDomainShieldEngine::togglePreset(FocusDomainPreset::videoStreaming, s.blockedDomains);
    s.enforcementMode = AppLockEnforcementMode::shieldOverlayOnly;
    const auto again = decode<FocusSettings>(Json::writeBytes(s.toJson(), Json::compact()));
    QVERIFY(again);
    QCOMPARE(*again, s);
    QVERIFY(!(*again == defaults));
}

void FocusRecordsTest::sliceStrictDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::newRow("complete, empty title") << QByteArray(kSlice) << true;
    // The replacement closes the value and smuggles in a second key, which the decoder has to
    // ignore.
    QTest::newRow("extra key") << with(kSlice, "appName", R"("Kate","extra":true)") << true;
    // Lists each key of the sample, as none is optional and null is no better than absent.
    for (const char *key : {"id", "appName", "bundleIdentifier", "windowTitle", "projectName", "category", "isBillable",
                            "startedAt", "endedAt"}) {
        QTest::addRow("missing %s", key) << with(kSlice, key, nullptr) << false;
        QTest::addRow("null %s", key) << with(kSlice, key, "null") << false;
    }
    QTest::newRow("category letter case") << with(kSlice, "category", R"("DeepWork")") << false;
    QTest::newRow("id not a uuid") << with(kSlice, "id", R"("1234")") << false;
    QTest::newRow("billable as text") << with(kSlice, "isBillable", R"("true")") << false;
    QTest::newRow("date without zone") << with(kSlice, "startedAt", R"("2025-03-14T09:30:00")") << false;
    // Decoding checks the form of the dates and not their order; durationSeconds() deals with an
    // end that lies before the start.
    QTest::newRow("end before start decodes") << with(kSlice, "endedAt", R"("2025-03-14T09:00:00Z")") << true;
}

void FocusRecordsTest::sliceStrictDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    Json::Document document; // rows must fail on the record, not on the JSON text
    QVERIFY2(document.parse(json), json.constData());
    const auto slice = decode<ActivitySlice>(json);
    QCOMPARE(slice.has_value(), ok);
    if (slice) {
        QCOMPARE(slice->windowTitle, QString());
        // Both sides are optionals, so a second decoding that fails shows up as a mismatch too.
        QCOMPARE(decode<ActivitySlice>(Json::writeBytes(slice->toJson())), slice);
    }
}

void FocusRecordsTest::sliceDuration()
{
    const auto slice = decode<ActivitySlice>(QByteArray(kSlice));
    QVERIFY(slice);
    QCOMPARE(slice->durationSeconds(), 900.0);
    QCOMPARE(slice->category, FocusCategory::deepWork);
    QCOMPARE(slice->startedAt, at("2025-03-14T09:30:00Z"));
    ActivitySlice s = *slice;
    // One second before the start would give -1, but a duration never drops below zero. An invalid
    // end date, tried further down, also gives zero.
    s.endedAt = at("2025-03-14T09:29:59Z");
    QCOMPARE(s.durationSeconds(), 0.0);
    s.endedAt = slice->startedAt.addMSecs(1500);
    QCOMPARE(s.durationSeconds(), 1.5);
    s.endedAt = QDateTime();
    QCOMPARE(s.durationSeconds(), 0.0);
    const QByteArray text = Json::writeBytes(slice->toJson(), Json::compact());
    // Pins the exact bytes: keys in alphabetical order, the id in capitals, and UTC times ending
    // in Z without milliseconds.
    QCOMPARE(text, QByteArray(R"({"appName":"Kate","bundleIdentifier":"org.kde.kate","category":"deepWork",)"
                              R"("endedAt":"2025-03-14T09:45:00Z","id":"0F5A8C36-1B3E-4C51-9E77-2D1A6B9F0C11",)"
                              R"("isBillable":true,"projectName":"Backend","startedAt":"2025-03-14T09:30:00Z","windowTitle":""})"));
}

void FocusRecordsTest::ruleStrictDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::newRow("complete") << QByteArray(kRule) << true;
    QTest::newRow("fractional rate") << with(kRule, "hourlyRate", "99.5") << true;
    for (const char *key : {"id", "projectName", "bundleIDContains", "titleContains", "category", "isBillable", "hourlyRate"})
        QTest::addRow("missing %s", key) << with(kRule, key, nullptr) << false;
    QTest::newRow("unknown category") << with(kRule, "category", R"("work")") << false;
    QTest::newRow("rate as text") << with(kRule, "hourlyRate", R"("120")") << false;
    QTest::newRow("rate as boolean") << with(kRule, "hourlyRate", "true") << false;
}

void FocusRecordsTest::ruleStrictDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    Json::Document document; // rows must fail on the record, not on the JSON text
    QVERIFY2(document.parse(json), json.constData());
    const auto rule = decode<ProjectRule>(json);
    QCOMPARE(rule.has_value(), ok);
    if (rule)
        QCOMPARE(decode<ProjectRule>(Json::writeBytes(rule->toJson())), rule);
}

void FocusRecordsTest::focusScore_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("productive");
    QTest::addColumn<qint64>("score");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("nothing tracked") << 0.0 << 5.0 << qint64(0);
    QTest::newRow("negative total") << -4.0 << 2.0 << qint64(0);
    // 5 of 8 is 62.5 percent, which goes up to 63. A third is 33.3 and goes down to 33; two thirds
    // is 66.7 and goes up to 67.
    QTest::newRow("half rounds up") << 8.0 << 5.0 << qint64(63);
    QTest::newRow("a third") << 3.0 << 1.0 << qint64(33);
    QTest::newRow("two thirds") << 3.0 << 2.0 << qint64(67);
    QTest::newRow("all") << 3600.0 << 3600.0 << qint64(100);
    // A comparison with NaN is false, so a plain test for a total of zero or less would let this
    // row through. Infinity over infinity is NaN as well, and these rows must all score 0.
    QTest::newRow("total not a number") << nan << 5.0 << qint64(0);
    QTest::newRow("productive not a number") << 10.0 << nan << qint64(0);
    QTest::newRow("infinite total") << inf << inf << qint64(0);
}

void FocusRecordsTest::focusScore()
{
    QFETCH(double, total);
    QFETCH(double, productive);
    QFETCH(qint64, score);
    // The score depends on the first two arguments here; the other totals and both lists are left
    // empty.
    const FocusSummary summary(total, productive, 0, 0, 0, {}, {});
    QCOMPARE(summary.focusScorePercent(), score);
}

// Runs on a core application without a GUI. The moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(FocusRecordsTest)
#include "tst_focusrecords.moc"
