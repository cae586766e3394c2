// Records of the credits account decoded from gateway replies, their derived
// values, the live balance update and the account's error texts.
#include "cloud/PelkCreditAccountProfile.h"
#include "cloud/PelkCreditsAccountManager.h"
#include "cloud/PelkCreditsError.h"
#include "cloud/PelkDevicePollResult.h"
#include "cloud/PelkDeviceSignInStart.h"
#include "cloud/PelkGatewayAIModelsResponse.h"
#include "localization/PelkLanguage.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Largest 64-bit amount, 9223372036854775807. The saturation rows use it both as input and as the
// value a sum must stop at.
constexpr qint64 maxMicros = std::numeric_limits<qint64>::max();

// Runs the record's own fromJson over raw bytes. An empty optional is how the tests see a refused
// record, so malformedRecordsFail only has to check for emptiness.
template <typename T>
std::optional<T> decode(const QByteArray &json)
{
    return Json::decodeBytes(json, [](const Json::Value &v) { return T::fromJson(v); });
}

// For fixtures that must decode. QVERIFY cannot be used here because on failure it returns without
// a value, which only compiles in a void function.
PelkCreditAccountProfile profileFrom(const QByteArray &json)
{
    const std::optional<PelkCreditAccountProfile> profile = decode<PelkCreditAccountProfile>(json);
    // qFatal ends the whole test program, not just the current row, so the dereference below never
    // meets an empty optional.
    if (!profile)
        qFatal("fixture profile does not decode: %s", json.constData());
    return *profile;
}

// Turns a data column into an optional ratio. A default-built QVariant is invalid and means "no
// ratio expected", which stays distinct from an expected ratio of 0.0.
std::optional<double> optionalDouble(const QVariant &v)
{
    return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

// Takes the host from the manager's default portal address, so the expected error texts follow
// that address instead of repeating it as a literal.
QString portalHost()
{
    return QUrl(PelkCreditsAccountManager::defaultPortalURL()).host();
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestCreditsRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyProfileTakesEveryDefault()
    {
        const PelkCreditAccountProfile p = profileFrom("{}");
        QCOMPARE(p.userId, std::nullopt);
        QCOMPARE(p.email, std::nullopt);
        QCOMPARE(p.name, std::nullopt);
        QCOMPARE(p.balanceMicros, 0);
        QCOMPARE(p.heldMicros, 0);
        QCOMPARE(p.availableMicros, 0);
        // A missing unit means 1000 micros per credit. With a million micros to the dollar, that
        // makes 1000 credits one dollar. A unit that is present but below 1 is handled
        // differently, see profileBalances.
        QCOMPARE(p.creditUnitMicros, 1000);
        QCOMPARE(p.lowBalance, false);
        QCOMPARE(p.portalUrl, PelkCreditsAccountManager::defaultPortalURL());
        QCOMPARE(p.lowBalanceThresholdCredits, std::nullopt);
        // Missing lists stay absent instead of becoming empty lists, so readers must test them
        // before use.
        QVERIFY(!p.appBudgets && !p.currentAppBudget && !p.budgetWarnings);
        // Unknown keys are ignored; null is the same as missing.
        QCOMPARE(profileFrom(R"({"extra":{"a":1},"email":null,"held_micros":null})"), p);
    }

    // In each row credits are available divided by unit, and dollars are available divided by a
    // million. The held amount enters neither figure, only the default total.
    void profileBalances_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<qint64>("held");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("unit");
        QTest::addColumn<double>("credits");
        QTest::addColumn<double>("usd");
        // Total is 5000 + 250 = 5250. Credits are 5000 / 1000 = 5, and dollars are 5000 / 1000000
        // = 0.005.
        QTest::newRow("total defaults to available + held")
            << QByteArray(R"({"available_micros":5000,"held_micros":250})") << qint64(5250) << qint64(250)
            << qint64(5000) << qint64(1000) << 5.0 << 0.005;
        // A reported total is kept even when it disagrees with the parts: 7 stands although
        // available and held add up to 5250.
        QTest::newRow("total given wins") << QByteArray(R"({"available_micros":5000,"held_micros":250,"balance_micros":7})")
                                          << qint64(7) << qint64(250) << qint64(5000) << qint64(1000) << 5.0 << 0.005;
        // Decoding lifts the unit to 1, because creditsAvailable would otherwise divide by zero:
        // 40 / 1 = 40 credits. Dollars do not depend on the unit and stay at 40 / 1000000.
        QTest::newRow("unit 0 becomes 1") << QByteArray(R"({"available_micros":40,"credit_unit_micros":0})")
                                          << qint64(40) << qint64(0) << qint64(40) << qint64(1) << 40.0 << 0.00004;
        // Dividing by -9 would turn a positive balance into negative credits, so negative units
        // are lifted to 1 as well.
        QTest::newRow("negative unit becomes 1") << QByteArray(R"({"available_micros":40,"credit_unit_micros":-9})")
                                                 << qint64(40) << qint64(0) << qint64(40) << qint64(1) << 40.0 << 0.00004;
        QTest::newRow("2.5 dollars") << QByteArray(R"({"available_micros":2500000})") << qint64(2500000) << qint64(0)
                                     << qint64(2500000) << qint64(1000) << 2500.0 << 2.5;
        // A number written with a decimal point passes as long as its value is whole.
        // malformedRecordsFail holds the counterpart, where 2.5 micros is refused.
        QTest::newRow("integral float accepted") << QByteArray(R"({"available_micros":2500000.0})") << qint64(2500000)
                                                 << qint64(0) << qint64(2500000) << qint64(1000) << 2500.0 << 2.5;
        // The default total of two 64-bit maxima stops at the limit instead of
        // wrapping to a negative balance.
        QTest::newRow("sum saturates")
            << QByteArray(R"({"available_micros":9223372036854775807,"held_micros":9223372036854775807})") << maxMicros
            << maxMicros << maxMicros << qint64(1000) << double(maxMicros) / 1000.0 << double(maxMicros) / 1e6;
        // Each input is one above the 64-bit minimum. Their sum is far below it, so the total
        // stops at the minimum itself, one lower than either input.
        QTest::newRow("sum saturates below")
            << QByteArray(R"({"available_micros":-9223372036854775807,"held_micros":-9223372036854775807})")
            << std::numeric_limits<qint64>::min() << -maxMicros << -maxMicros << qint64(1000) << -double(maxMicros) / 1000.0
            << -double(maxMicros) / 1e6;
    }
    // QTEST looks up the expected value by column name, so the names here must match those added
    // in profileBalances_data. Doubles are compared with a relative tolerance, so 0.00004 needs no
    // exact binary match.
    void profileBalances()
    {
        QFETCH(QByteArray, json);
        const PelkCreditAccountProfile p = profileFrom(json);
        QTEST(p.balanceMicros, "balance");
        QTEST(p.heldMicros, "held");
        QTEST(p.availableMicros, "available");
        QTEST(p.creditUnitMicros, "unit");
        QTEST(p.creditsAvailable(), "credits");
        QTEST(p.availableUSD(), "usd");
    }

    // The default portal replaces only a missing or null address. Text that is present is taken as
    // it is, even when empty.
    void profilePortal_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("portal");
        QTest::newRow("missing") << QByteArray("{}") << PelkCreditsAccountManager::defaultPortalURL();
        QTest::newRow("null") << QByteArray(R"({"portal_url":null})") << PelkCreditsAccountManager::defaultPortalURL();
        // QString() is a null string, but Qt treats null and empty strings as equal, so this row
        // matches a decoded "".
        QTest::newRow("empty stays empty") << QByteArray(R"({"portal_url":""})") << QString();
        // JSON allows a slash to be written with or without a backslash. The address mixes both
        // forms, and both must come out as a plain slash.
        QTest::newRow("given") << QByteArray(R"({"portal_url":"https:\/\/p.example/x"})") << QStringLiteral("https://p.example/x");
    }
    void profilePortal()
    {
        QFETCH(QByteArray, json);
        QTEST(profileFrom(json).portalUrl, "portal");
    }

    // Each row gives JSON that must be refused as a whole, and the record column names the type to
    // decode it as.
    void malformedRecordsFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("record");
        // One bad list entry refuses the entire profile. The first budget is valid, yet it is not
        // kept while the second, which lacks its app, is dropped.
        QTest::newRow("profile: budget without app") << QByteArray(R"({"app_budgets":[{"app":"A"},{"spent_today_credits":1}]})") << QByteArray("profile");
        QTest::newRow("profile: bad current budget") << QByteArray(R"({"current_app_budget":{"app":3}})") << QByteArray("profile");
        // A warning must carry a message. Its app may be left out, as the rows in warnings_data
        // show.
        QTest::newRow("profile: warning without message") << QByteArray(R"({"budget_warnings":[{"kind":"k","severity":"s"}]})") << QByteArray("profile");
        // A single budget object is not treated as a list of one.
        QTest::newRow("profile: budgets not a list") << QByteArray(R"({"app_budgets":{"app":"A"}})") << QByteArray("profile");
        // Digits inside quotes are not converted to a number, so an amount sent as text fails
        // instead of being read as 5000 or falling back to 0.
        QTest::newRow("profile: balance as text") << QByteArray(R"({"available_micros":"5000"})") << QByteArray("profile");
        QTest::newRow("profile: fractional micros") << QByteArray(R"({"held_micros":2.5})") << QByteArray("profile");
        QTest::newRow("profile: not an object") << QByteArray("[]") << QByteArray("profile");
        // Flags must be JSON booleans; 1 is not read as true.
        QTest::newRow("budget: low flag as number") << QByteArray(R"({"app":"A","near_limit":1})") << QByteArray("budget");
        // The short verification address does not stand in for the complete one; both are
        // required.
        QTest::newRow("device start: no complete uri")
            << QByteArray(R"({"device_code":"d","user_code":"u","verification_uri":"v","expires_in":600,"interval":5})")
            << QByteArray("device");
        // For a required field null is a failure, whereas in the profile's optional fields null
        // leads to the default.
        QTest::newRow("device start: interval null")
            << QByteArray(R"({"device_code":"d","user_code":"u","verification_uri":"v","verification_uri_complete":"c","expires_in":600,"interval":null})")
            << QByteArray("device");
        QTest::newRow("models: no aliases") << QByteArray(R"({"credit_unit_micros":1000,"providers":[]})") << QByteArray("models");
        // The empty aliases and models lists are acceptable here. What the provider lacks is
        // hold_usd, and that refuses the whole reply, not just this provider.
        QTest::newRow("models: provider without hold")
            << QByteArray(R"({"credit_unit_micros":1000,"aliases":[],"providers":[{"id":"a","name":"A","description":"","status":"ok","price_multiplier":1,"models":[]}]})")
            << QByteArray("models");
    }
    void malformedRecordsFail()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, record);
        // Any tag without its own branch ends up in the last one and is decoded as a models reply.
        // A new record type therefore needs a branch here along with its rows.
        if (record == "profile")
            QVERIFY(!decode<PelkCreditAccountProfile>(json));
        else if (record == "budget")
            QVERIFY(!decode<PelkAppBudgetStatus>(json));
        else if (record == "device")
            QVERIFY(!decode<PelkDeviceSignInStart>(json));
        else
            QVERIFY(!decode<PelkGatewayAIModelsResponse>(json));
    }

    // Decodes a full example of each record, checks chosen fields, then writes it with toJson and
    // decodes it again. Equality after that trip shows that writer and reader agree on key names
    // and values.
    void completeRecordsDecodeAndRoundTrip()
    {
        // The line breaks inside the raw strings fall between JSON tokens, where white space has
        // no meaning. Moving one into a quoted value would change the fixture.
        const QByteArray profileJson = R"({"user_id":"u1","email":"a@b.example","name":"Ada","available_micros":10,
            "held_micros":2,"balance_micros":12,"credit_unit_micros":1,"low_balance":true,"portal_url":"https:\/\/p.example",
            "low_balance_threshold_credits":50,"app_budgets":[{"app":"PelkTask","daily_limit_credits":100,
            "spent_today_credits":85,"near_limit":true}],"current_app_budget":{"app":"PelkTask","exceeded":true},
            "budget_warnings":[{"kind":"cap","severity":"CRITICAL","app":"PelkTask","message":"Cap reached"}]})";
        const PelkCreditAccountProfile p = profileFrom(profileJson);
        QCOMPARE(p.userId, QStringLiteral("u1"));
        QCOMPARE(p.appBudgets->size(), 1);
        // No daily_ratio is given, so the ratio is worked out from the amounts: 85 / 100 = 0.85.
        QCOMPARE(p.appBudgets->first().effectiveDailyRatio(), 0.85);
        QVERIFY(p.currentAppBudget->exceeded);
        QVERIFY(p.budgetWarnings->first().isCritical());
        // An optional is compared with a plain profile here, so the check also fails if the
        // written JSON does not decode at all.
        QCOMPARE(decode<PelkCreditAccountProfile>(Json::writeBytes(p.toJson())), p);
        // Absent optionals are left out, defaults are not written back.
        const PelkCreditAccountProfile bare = profileFrom("{}");
        const QByteArray bareJson = Json::writeBytes(bare.toJson(), Json::compact());
        QVERIFY(!bareJson.contains("user_id") && !bareJson.contains("app_budgets"));
        // Decoding fills the left-out values in again, so omitting them loses nothing.
        QCOMPARE(decode<PelkCreditAccountProfile>(bareJson), bare);

        const QByteArray startJson = R"({"device_code":"dc","user_code":"ABCD-EFGH","verification_uri":"https:\/\/p.example/device",
            "verification_uri_complete":"https:\/\/p.example/device?code=ABCD-EFGH","expires_in":600,"interval":5,"extra":1})";
        const std::optional<PelkDeviceSignInStart> start = decode<PelkDeviceSignInStart>(startJson);
        // Must come before the round trip below. Two empty optionals compare equal, so without
        // this check a failed decode could look like a match there.
        QVERIFY(start);
        QCOMPARE(start->userCode, QStringLiteral("ABCD-EFGH"));
        QCOMPARE(start->interval, 5);
        // The unknown key "extra" was dropped on decoding and takes no part in this comparison.
        QCOMPARE(decode<PelkDeviceSignInStart>(Json::writeBytes(start->toJson())), start);

        const QByteArray modelsJson = R"({"credit_unit_micros":0,"aliases":["fast","smart"],"providers":[{"id":"open",
            "name":"Open","description":"General","status":"online","price_multiplier":1.25,"hold_usd":0.05,"models":["m1","m2"]}]})";
        const std::optional<PelkGatewayAIModelsResponse> models = decode<PelkGatewayAIModelsResponse>(modelsJson);
        QVERIFY(models);
        // The profile would lift this 0 to 1, but the models reply keeps it, so code that divides
        // by this unit has to check it first.
        QCOMPARE(models->creditUnitMicros, 0);   // taken as reported
        // Models must keep the order in which the gateway listed them.
        QCOMPARE(models->providers.first().models, QStringList({"m1", "m2"}));
        QCOMPARE(models->providers.first().holdUSD, 0.05);
        QCOMPARE(decode<PelkGatewayAIModelsResponse>(Json::writeBytes(models->toJson())), models);
    }

    // The ratio columns are QVariant so that a row can leave one empty to expect no ratio. Note
    // that hasAnyLimit and the ratios are separate answers and can differ.
    void budgetDerivedValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("daily");
        QTest::addColumn<QVariant>("monthly");
        QTest::addColumn<bool>("hasAnyLimit");
        QTest::newRow("only app") << QByteArray(R"({"app":"A"})") << QVariant() << QVariant() << false;
        // Spent divided by cap gives 85 / 100 = 0.85. The monthly side has no cap and no reported
        // ratio, so it stays absent.
        QTest::newRow("spent over daily cap") << QByteArray(R"({"app":"A","daily_limit_credits":100,"spent_today_credits":85})")
                                              << QVariant(0.85) << QVariant() << true;
        // A cap of 0 gives no ratio rather than a division by zero, and it does not count as a
        // limit.
        QTest::newRow("zero cap is no cap") << QByteArray(R"({"app":"A","daily_limit_credits":0,"spent_today_credits":85})")
                                            << QVariant() << QVariant() << false;
        QTest::newRow("negative cap is no cap") << QByteArray(R"({"app":"A","monthly_limit_credits":-5,"spent_month_credits":1})")
                                                << QVariant() << QVariant() << false;
        // The amounts alone would give 100 / 1000 = 0.1, but the reported 0.5 takes precedence
        // over the computed value.
        QTest::newRow("gateway ratio wins")
            << QByteArray(R"({"app":"A","monthly_limit_credits":1000,"spent_month_credits":100,"monthly_ratio":0.5})")
            << QVariant() << QVariant(0.5) << true;
        // A reported ratio is passed on even without a cap, while hasAnyLimit looks at caps only.
        // A budget can thus have a ratio and still no limit.
        QTest::newRow("ratio without cap") << QByteArray(R"({"app":"A","daily_ratio":0.9})") << QVariant(0.9) << QVariant() << false;
    }
    void budgetDerivedValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, daily);
        QFETCH(QVariant, monthly);
        const std::optional<PelkAppBudgetStatus> b = decode<PelkAppBudgetStatus>(json);
        QVERIFY(b);
        QCOMPARE(b->effectiveDailyRatio(), optionalDouble(daily));
        QCOMPARE(b->effectiveMonthlyRatio(), optionalDouble(monthly));
        QTEST(b->hasAnyLimit(), "hasAnyLimit");
        // The app name serves as the id, so two budgets for the same app share one id.
        QCOMPARE(b->id(), QStringLiteral("A"));
    }

    // Missing fields fall into two groups: some stay absent, others become 0 or false. The
    // expected value is built by position, so this call must follow any change to the
    // constructor's parameter order.
    void onlyAppBudgetTakesDefaults()
    {
        const std::optional<PelkAppBudgetStatus> b = decode<PelkAppBudgetStatus>(R"({"app":"PelkTask"})");
        QCOMPARE(b, PelkAppBudgetStatus(QStringLiteral("PelkTask"), std::nullopt, std::nullopt, 0, 0, std::nullopt,
                                        std::nullopt, false, false, std::nullopt));
    }

    // The id joins kind, severity, app and message with bars. Severity keeps its original letter
    // case there, although isCritical ignores case.
    void warnings_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("critical");
        QTest::addColumn<QString>("id");
        QTest::newRow("capitals") << QByteArray(R"({"kind":"cap","severity":"CRITICAL","app":"A","message":"m"})") << true
                                  << "cap|CRITICAL|A|m";
        // A missing app leaves its place empty, which gives two bars in a row and keeps the other
        // parts in position.
        QTest::newRow("mixed case") << QByteArray(R"({"kind":"cap","severity":"Critical","message":"m"})") << true
                                    << "cap|Critical||m";
        QTest::newRow("warning") << QByteArray(R"({"kind":"low","severity":"warning","message":"Top up"})") << false
                                 << "low|warning||Top up";
        // The severity must match the whole word, so "critical!" is not critical. A bar inside the
        // message is not escaped, so an id serves for comparison and cannot be split back into its
        // parts.
        QTest::newRow("critical-ish") << QByteArray(R"({"kind":"k","severity":"critical!","app":null,"message":"x|y"})")
                                      << false << "k|critical!||x|y";
    }
    void warnings()
    {
        QFETCH(QByteArray, json);
        const std::optional<PelkBudgetWarning> w = decode<PelkBudgetWarning>(json);
        QVERIFY(w);
        QTEST(w->isCritical(), "critical");
        QTEST(w->id(), "id");
    }

    // The new available amount comes from dollars times a million, or else from credits times the
    // unit, and the total becomes that amount plus held. A double column cannot be empty, so NaN
    // marks an argument that is not passed.
    void updatingBalance_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("usd");       // NaN: absent
        QTest::addColumn<double>("credits");   // NaN: absent
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<qint64>("unit");
        QTest::addColumn<bool>("low");
        const double absent = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        // The old available amount of 9 is replaced and must not show in any result, while the 100
        // held is added to every new total.
        const QByteArray base = R"({"available_micros":9,"held_micros":100})";
        // 1.5 dollars are 1500000 micros, or 1500 credits at unit 1000, and count as low. The next
        // row's 2500 credits do not, so the default threshold lies between the two.
        QTest::newRow("1.5 dollars is low") << base << 1.5 << absent << qint64(1500000) << qint64(1500100) << qint64(1000) << true;
        QTest::newRow("2.5 dollars is not") << base << 2.5 << absent << qint64(2500000) << qint64(2500100) << qint64(1000) << false;
        // One credit would have given 1000 micros. With both values usable, the credits are
        // ignored.
        QTest::newRow("dollars win over credits") << base << 2.5 << 1.0 << qint64(2500000) << qint64(2500100) << qint64(1000) << false;
        // 2.5 credits at unit 1 are 2.5 micros, which become 3.
        QTest::newRow("rounds half away") << QByteArray(R"({"credit_unit_micros":1})") << absent << 2.5 << qint64(3)
                                          << qint64(3) << qint64(1) << true;
        // A negative amount is raised to 0, so the total is just the 100 held.
        QTest::newRow("negative dollars") << base << -4.0 << absent << qint64(0) << qint64(100) << qint64(1000) << true;
        QTest::newRow("credits times unit") << base << absent << 3000.0 << qint64(3000000) << qint64(3000100) << qint64(1000) << false;
        // Infinity counts as unusable, not as a huge amount, so the credits are used: 2 * 1000 =
        // 2000 micros.
        QTest::newRow("infinite dollars fall to credits") << base << inf << 2.0 << qint64(2000) << qint64(2100) << qint64(1000) << true;
        // 0.15 dollars are 150 credits. That would be low by default but lies above this profile's
        // own threshold of 100.
        QTest::newRow("own threshold") << QByteArray(R"({"held_micros":0,"low_balance_threshold_credits":100})") << 0.15
                                       << absent << qint64(150000) << qint64(150000) << qint64(1000) << false;
        // 5000 micros are only half a cent, yet not low: the threshold is measured in credits,
        // here 5000 at unit 1, and not in dollars.
        QTest::newRow("unit below 1 taken as 1") << QByteArray(R"({"credit_unit_micros":0})") << absent << 5000.0
                                                 << qint64(5000) << qint64(5000) << qint64(1) << false;
        // Absurd amounts pin at the 64-bit limit instead of wrapping.
        QTest::newRow("1e300 dollars") << base << 1e300 << absent << maxMicros << maxMicros << qint64(1000) << false;
        // 1000000 plus the held maximum would overflow, so the total stops at the limit. The low
        // flag looks at the available 1000 credits, so a huge held amount does not hide a low
        // balance.
        QTest::newRow("held at the limit") << QByteArray(R"({"held_micros":9223372036854775807})") << 1.0 << absent
                                           << qint64(1000000) << maxMicros << qint64(1000) << true;
    }
    void updatingBalance()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, usd);
        QFETCH(double, credits);
        // Only NaN becomes an absent argument. Infinity is passed through, so updatingBalance
        // itself has to refuse it.
        const auto arg = [](double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); };
        const PelkCreditAccountProfile before = profileFrom(json);
        const PelkCreditAccountProfile after = before.updatingBalance(arg(usd), arg(credits));
        QTEST(after.availableMicros, "available");
        QTEST(after.balanceMicros, "balance");
        QTEST(after.creditUnitMicros, "unit");
        QTEST(after.lowBalance, "low");
        // The update touches only amounts and the low flag; the held amount, portal and threshold
        // carry over from the earlier profile.
        QCOMPARE(after.heldMicros, before.heldMicros);
        QCOMPARE(after.portalUrl, before.portalUrl);
        QCOMPARE(after.lowBalanceThresholdCredits, before.lowBalanceThresholdCredits);
    }

    // When neither argument is a finite number the profile must come back equal to the original,
    // with its low flag not worked out again.
    void updatingBalanceWithoutUsableValuesChangesNothing_data()
    {
        QTest::addColumn<double>("usd");
        QTest::addColumn<double>("credits");
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        // Here NaN reaches updatingBalance as a real value, unlike in updatingBalance above, where
        // it is turned into an absent argument first.
        QTest::newRow("both NaN") << nan << nan;
        QTest::newRow("infinities") << inf << -inf;
    }
    void updatingBalanceWithoutUsableValuesChangesNothing()
    {
        QFETCH(double, usd);
        QFETCH(double, credits);
        // Unit 0 stays 0: an untouched profile is returned as it was.
        const PelkCreditAccountProfile p(std::nullopt, std::nullopt, std::nullopt, 7, 2, 5, 0, true, QStringLiteral("x"),
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        // The profile is built through the constructor because decoding would already have lifted
        // its unit of 0 to 1. If the update normalised the unit before finding nothing to apply,
        // this comparison would fail.
        QCOMPARE(p.updatingBalance(usd, credits), p);
        QCOMPARE(p.updatingBalance(std::nullopt, std::nullopt), p);
    }

    // Two approved results are equal only if their text matches too. For a pending result the text
    // plays no part in equality.
    void pollResultEquality()
    {
        using R = PelkDevicePollResult;
        QCOMPARE(R::approvedWith("a"), R::approvedWith("a"));
        QVERIFY(!(R::approvedWith("a") == R::approvedWith("b")));
        // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas inside them would split the macro's arguments.
        QCOMPARE((R{R::pending, QStringLiteral("ignored")}), (R{R::pending, {}}));
        // Both texts are empty, so only the differing status can make these unequal.
        QVERIFY(!(R{R::denied, {}} == R{R::expired, {}}));
    }

    // Each row pairs an error with its full English and Turkish text. Texts that mention the
    // portal are built with portalHost, so a changed default address needs no edit here.
    void errorTexts_data()
    {
        QTest::addColumn<PelkCreditsError>("error");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        const QString host = portalHost();
        QTest::newRow("insufficient") << PelkCreditsError::insufficient(123456)
                                      << u"Insufficient QuespoOn Credits. Top up at " + host + u" or switch to your own API key / local Ollama."
                                      << u"QuespoOn Krediniz yetersiz. " + host
                                             + u" üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz.";
        // One string serves for both languages: the status code and the reported message are shown
        // without translation.
        const QString server = QStringLiteral("HTTP 503: Service down");
        QTest::newRow("server") << PelkCreditsError::server(503, QStringLiteral("Service down")) << server << server;
        // The reason given for a failed sign-in is passed through unchanged in either language.
        QTest::newRow("sign-in failed") << PelkCreditsError::signInFailure(QStringLiteral("State mismatch."))
                                        << "State mismatch." << "State mismatch.";
        QTest::newRow("invalid gateway") << PelkCreditsError::of(PelkCreditsError::invalidGatewayURL)
                                         << "Invalid QuespoOn API gateway URL." << "Geçersiz QuespoOn API geçit adresi.";
        QTest::newRow("not signed in") << PelkCreditsError::of(PelkCreditsError::notSignedIn)
                                       << u"Connect your " + host + u" account first to use QuespoOn Credits."
                                       << u"QuespoOn Kredisi kullanmak için önce " + host + u" hesabınızı bağlayın.";
        QTest::newRow("unauthorized") << PelkCreditsError::of(PelkCreditsError::unauthorized)
                                      << u"Your QuespoOn session expired. Please reconnect your " + host + u" account."
                                      << u"QuespoOn oturumunuzun süresi doldu. Lütfen " + host + u" hesabınızı yeniden bağlayın.";
        QTest::newRow("timed out") << PelkCreditsError::of(PelkCreditsError::signInTimedOut)
                                   << "Browser sign-in timed out. Please try connecting again."
                                   << "Tarayıcı bağlantısı zaman aşımına uğradı. Lütfen yeniden bağlanmayı deneyin.";
        QTest::newRow("cancelled") << PelkCreditsError::of(PelkCreditsError::signInCancelled) << "Sign-in was cancelled."
                                   << "Hesap bağlantısı iptal edildi.";
    }
    void errorTexts()
    {
        QFETCH(PelkCreditsError, error);
        QFETCH(QString, english);
        QFETCH(QString, turkish);
        QCOMPARE(error.description(PelkLanguage::en), english);
        QCOMPARE(error.description(PelkLanguage::tr), turkish);
        // The amount given to the insufficient error must not show in its text. Checking the
        // expected string is enough, because the comparison above has already found it equal to
        // the real one.
        QVERIFY(!english.contains(QStringLiteral("123456")));
    }

    // errorDescription takes no language and must look up the current one at each call. One error
    // object is used throughout to show that the text is not fixed when the error is created.
    void errorDescriptionFollowsTheCurrentLanguage()
    {
        QTemporaryDir dir;
        // The settings path points into a fresh, empty folder, so the en-US list is the only
        // language hint given here, and the first text must be English.
        PelkLanguage::setEnvironment({dir.filePath(QStringLiteral("defaults.ini")), [] { return QStringList{"en-US"}; }});
        const PelkCreditsError error = PelkCreditsError::of(PelkCreditsError::signInCancelled);
        QCOMPARE(error.errorDescription(), QStringLiteral("Sign-in was cancelled."));
        PelkLanguage::setCurrent(PelkLanguage::tr);
        QCOMPARE(error.errorDescription(), QStringLiteral("Hesap bağlantısı iptal edildi."));
        // The environment is set through a static call and outlives this test. It is reset because
        // the folder behind its settings path is deleted when dir goes out of scope.
        PelkLanguage::setEnvironment({});
    }

    // Guards the expectations in errorTexts. QUrl gives an empty host for an address it cannot
    // read, and the expected and real texts could then agree while both lack the name.
    void portalHostIsTheBuiltInPortal()
    {
        // The texts above name a real host, never an empty one.
        QVERIFY(!portalHost().isEmpty());
        QVERIFY(PelkCreditsAccountManager::defaultPortalURL().startsWith(QStringLiteral("https://")));
    }
};

// Runs the tests with a core application, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestCreditsRecords)
#include "tst_credits_records.moc"
