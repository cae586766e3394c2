// The account store against a fake gateway, with a pinned clock and waits
// that take no time: refreshes, staleness, health, budgets, live balances,
// the device-code sign-in and the races between sign-ins, refreshes and
// sign-out.
#include "CreditsTestSupport.h"
#include "PelkFakeHttpServer.h"
#include "TestSupport.h"
#include "cloud/PelkCreditsAccountManager.h"
#include "cloud/PelkCreditsAccountStore.h"
#include "foundation/PelkAppLogger.h"
#include "foundation/PelkBundle.h"

#include <QProcess>
#include <QTcpSocket>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using PelkTest::await;
using Reply = PelkFakeHttpServer::Reply;

// Lets the enum travel through QVariant as a test data column. The macro has to stand outside the
// unnamed namespace, at global scope.
Q_DECLARE_METATYPE(PelkCreditsHealthStatus)

namespace {

// The clock returns to this moment before each test, so a sync time equal to it means that nothing
// was synced since the first refresh.
const QDateTime startTime = QDateTime(QDate(2026, 3, 9), QTime(8, 30), Qt::UTC);
// Amounts are in millionths of a dollar, so 5000000 is five dollars, well above the level that
// counts as low.
const QByteArray profileBody = R"({"email":"ada@example.com","balance_micros":5000000,"available_micros":5000000,"portal_url":"https:\/\/portal.example"})";
// One provider with status "ok", which is why the refresh tests expect exactly one active provider
// while a token is present.
const QByteArray modelsBody = R"({"credit_unit_micros":1000,"aliases":[],"providers":[{"id":"p1","name":"One","description":"d",
    "status":"ok","price_multiplier":1.0,"hold_usd":0.1,"models":["m"]}]})";

// The gateway's answer that opens a device sign-in. Both numbers are in seconds, while the
// recorded waits are in milliseconds. The device code contains "SECRET", the word the logging test
// searches for.
QByteArray deviceStart(qint64 expiresIn, qint64 interval, const QString &complete = QStringLiteral("https://portal.example/d?c=AB"))
{
    const QJsonObject start{{"device_code", "dc-SECRET"},
                            {"user_code", "AB-CD"},
                            {"verification_uri", "https://portal.example/d"},
                            {"verification_uri_complete", complete},
                            {"expires_in", expiresIn},
                            {"interval", interval}};
    return QJsonDocument(start).toJson(QJsonDocument::Compact);
}

// In the device flow, "not yet" and "slow down" arrive as errors with status 400, just like a
// denial, so the text in the body decides whether polling goes on.
Reply pollError(const char *code)
{
    return Reply::json(400, QJsonDocument(QJsonObject{{"error", code}}).toJson(QJsonDocument::Compact));
}

// Works on its own copy, so the caller can wrap a temporary reply. The delay opens a window in
// which a test can act while the request is still running.
Reply delayed(Reply reply, int ms)
{
    reply.delayMs = ms;
    return reply;
}

} // namespace

// The network traffic is real but stays on this machine, while time is simulated: nothing moves
// the clock except a test or a wait requested by the store.
class TestCreditsAccountStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Local time then differs from UTC by three hours on whatever machine runs the suite,
        // while the pinned clock stays in UTC.
        qputenv("TZ", "Europe/Istanbul");
    }
    void init()
    {
        m_sandbox = std::make_unique<PelkTest::CreditsSandbox>();
        m_server = std::make_unique<PelkFakeHttpServer>();
        QVERIFY(m_server->listen());
        m_network = std::make_unique<QNetworkAccessManager>();
        // The manager is given the server's address and a plain pointer to the network object, so
        // both have to exist before it and outlive it.
        m_manager = std::make_unique<PelkCreditsAccountManager>(m_sandbox->filePath(QStringLiteral("account")), std::nullopt,
                                                               m_server->origin(), m_network.get());
        m_opened.clear();
        // Records the address and opens nothing, so a browser sign-in stays open until a test ends
        // it or installs an opener that answers.
        m_manager->setURLOpener([this](const QUrl &url) { m_opened << url; });
        m_now = startTime;
        m_sleeps.clear();
        // The store holds the manager by reference and gets its clock and its way of waiting from
        // outside, which lets a sign-in that takes ten minutes finish at once.
        m_store = std::make_unique<PelkCreditsAccountStore>(
            *m_manager, [this] { return m_now; },
            [this](std::chrono::milliseconds duration) {
                // The duration is noted and the clock jumps by the same amount before a finished
                // future is returned. Without the jump, a sign-in whose approval stays pending
                // would never reach its deadline.
                m_sleeps << qint64(duration.count());
                m_now = m_now.addMSecs(duration.count());
                return QtFuture::makeReadyFuture();
            });
        // The display name doubles as the application name in budgets. The health and budget tests
        // rely on "PelkTask" being the current application.
        PelkBundle::setMain(PelkBundle(QVariantMap{{"CFBundleDisplayName", "PelkTask"}, {"CFBundleShortVersionString", "1.4.2"}}));
        // Standing replies, given for as long as they are not replaced. Replies queued with
        // enqueueReply are used up first.
        m_server->setReply("GET", "/v1/me", Reply::json(200, profileBody));
        m_server->setReply("GET", "/v1/ai/models", Reply::json(200, modelsBody));
        m_server->setReply("POST", "/v1/logout", Reply::json(200, "{}"));
    }
    void cleanup()
    {
        // Taken down in the reverse order of init, because the store refers to the manager, and
        // the manager to the network object and the server's address.
        m_store.reset();
        m_manager.reset();
        m_network.reset();
        m_server.reset();
        m_sandbox.reset();
        PelkBundle::setMain(PelkBundle());
    }

    void refreshOutcomes_data()
    {
        QTest::addColumn<bool>("token");
        QTest::addColumn<int>("status");             // of the profile request
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("keepsProfile");
        QTest::addColumn<QString>("error");          // empty: none
        QTest::addColumn<bool>("synced");            // lastSyncedAt moved to now
        // Without a token there is nothing to ask, yet the sync time still moves: being signed out
        // is then the confirmed state.
        QTest::newRow("no token") << false << 200 << false << false << "" << true;
        QTest::newRow("accepted") << true << 200 << true << true << "" << true;
        QTest::newRow("server error keeps the old profile") << true << 503 << true << true << "HTTP 503: down" << false;
        // The 401 ends the signed-in state and removes the profile, but the token stays in the
        // file and the sync time does not move.
        QTest::newRow("unauthorized signs out, token stays") << true << 401 << false << false
                                                             << "Your QuespoOn session expired. Please reconnect your "
                                                                + QUrl(PelkCreditsAccountManager::defaultPortalURL()).host()
                                                                + " account." << false;
    }
    void refreshOutcomes()
    {
        QFETCH(bool, token);
        QFETCH(int, status);
        QFETCH(bool, signedIn);
        QFETCH(bool, keepsProfile);
        QFETCH(QString, error);
        QFETCH(bool, synced);
        m_manager->saveToken(QStringLiteral("tok"));
        // The first refresh establishes a signed-in state at the start time, so the second one has
        // an old profile that it can keep, replace or drop.
        await(m_store->refresh());
        QVERIFY(m_store->isSignedIn());
        QCOMPARE(m_store->activeAIProviders().size(), 1);
        const std::optional<PelkCreditAccountProfile> before = m_store->profile();
        if (!token)
            m_manager->clearLocalToken();
        m_server->setReply("GET", "/v1/me", status == 200 ? Reply::json(200, R"({"available_micros":7})")
                                                          : Reply::text(status, status == 503 ? "down" : "no"));
        // Moving on by 60 seconds separates the two refreshes. Otherwise a sync time that stayed
        // and one that moved would look the same.
        m_now = m_now.addSecs(60);
        QSignalSpy refreshing(m_store.get(), &PelkCreditsAccountStore::isRefreshingChanged);
        await(m_store->refresh());
        QCOMPARE(m_store->isRefreshing(), false);
        // One change when the refresh starts and one when it ends, on failure as well, so a busy
        // indicator cannot get stuck.
        QCOMPARE(refreshing.size(), 2);
        QCOMPARE(m_store->isSignedIn(), signedIn);
        QCOMPARE(m_store->profile().has_value(), keepsProfile);
        if (keepsProfile && status != 200)
            QCOMPARE(m_store->profile(), before);
        QCOMPARE(m_store->lastError().value_or(QString()), error);
        QCOMPARE(m_store->lastSyncedAt(), synced ? m_now : startTime);
        // The provider list is emptied when the token is gone. After a 503 or a 401 it still holds
        // its one entry.
        QCOMPARE(m_store->activeAIProviders().size(), token ? 1 : 0);
        QCOMPARE(m_manager->savedToken().has_value(), token);
    }

    void refreshIfStale_data()
    {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("tokenRemoved");
        QTest::addColumn<bool>("refreshes");
        // "In step" means that the signed-in state agrees with whether a token is saved.
        // Disagreement forces a refresh whatever the age.
        QTest::newRow("299 s, in step") << 299 << false << false;
        // The limit is inclusive: an age of exactly 300 seconds already counts as stale.
        QTest::newRow("300 s") << 300 << false << true;
        QTest::newRow("fresh, token gone") << 10 << true << true;
    }
    void refreshIfStale()
    {
        QFETCH(int, ageSeconds);
        QFETCH(bool, tokenRemoved);
        QFETCH(bool, refreshes);
        m_manager->saveToken(QStringLiteral("tok"));
        await(m_store->refreshIfStale(300));   // never synced: refreshes
        QVERIFY(m_store->isSignedIn());
        if (tokenRemoved)
            m_manager->clearLocalToken();
        // Forgets the requests of the first refresh, so that the count below belongs to the second
        // call alone.
        m_server->clearRequests();
        m_now = m_now.addSecs(ageSeconds);
        await(m_store->refreshIfStale(300));
        QCOMPARE(m_store->lastSyncedAt() == m_now, refreshes);
        // With the token removed, the refresh takes place and moves the sync time but sends
        // nothing, hence the two different expectations.
        QCOMPARE(m_server->requestCount() > 0, refreshes && !tokenRemoved);
    }

    void tokenWhileSignedOutRefreshesAtAnyAge()
    {
        m_manager->saveToken(QStringLiteral("tok"));
        await(m_store->refresh());
        m_server->setReply("GET", "/v1/me", Reply::json(401, "{}"));
        await(m_store->refresh());
        QVERIFY(!m_store->isSignedIn());
        // The rejected refresh did not count as a sync. One second later the data is far younger
        // than 300 seconds, so it is the unused token that triggers the next refresh, not the age.
        QCOMPARE(m_store->lastSyncedAt(), startTime);
        m_server->setReply("GET", "/v1/me", Reply::json(200, profileBody));
        m_now = m_now.addSecs(1);
        await(m_store->refreshIfStale(300));
        QVERIFY(m_store->isSignedIn());
        // Once in step, a second look a second later leaves the gateway alone.
        m_server->clearRequests();
        m_now = m_now.addSecs(1);
        await(m_store->refreshIfStale(300));
        QCOMPARE(m_server->requestCount(), 0);
    }

    void health_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<PelkCreditsHealthStatus>("health");
        // Completes a profile whose budget belongs to the current application. The argument
        // supplies the remaining budget fields, and the balance of nine dollars keeps the
        // low-balance rule out of the result.
        const auto budget = [](const char *rest) -> QByteArray {
            return QByteArray(R"({"available_micros":9000000,"current_app_budget":{"app":"PelkTask",)") + rest + "}}";
        };
        // An available amount of 0 is critical even though the gateway says the balance is not
        // low. A single micro, as in the next row, is enough to avoid that.
        QTest::newRow("empty balance beats everything") << QByteArray(R"({"available_micros":0,"low_balance":false})")
                                                        << PelkCreditsHealthStatus::critical;
        QTest::newRow("one micro, nothing else") << QByteArray(R"({"available_micros":1})") << PelkCreditsHealthStatus::healthy;
        QTest::newRow("low balance, no budget") << QByteArray(R"({"available_micros":1,"low_balance":true})")
                                                << PelkCreditsHealthStatus::warning;
        QTest::newRow("budget exceeded") << budget(R"("exceeded":true)") << PelkCreditsHealthStatus::critical;
        // 80 / 100 is 0.8, which already warns, while 79.9 / 100 is 0.799 and stays healthy. The
        // monthly ratio of 0.8 below meets the same limit.
        QTest::newRow("80 of 100 today") << budget(R"("daily_limit_credits":100,"spent_today_credits":80)")
                                         << PelkCreditsHealthStatus::warning;
        QTest::newRow("79.9 of 100 today") << budget(R"("daily_limit_credits":100,"spent_today_credits":79.9)")
                                           << PelkCreditsHealthStatus::healthy;
        QTest::newRow("monthly ratio") << budget(R"("monthly_ratio":0.8)") << PelkCreditsHealthStatus::warning;
        QTest::newRow("near limit") << budget(R"("near_limit":true)") << PelkCreditsHealthStatus::warning;
        // This profile has no budget marked as current, so the list is searched by application
        // name. "pelktask" has to match "PelkTask", which means that letter case is ignored.
        QTest::newRow("budget found by name") << QByteArray(R"({"available_micros":5,"app_budgets":[{"app":"pelktask","exceeded":true}]})")
                                              << PelkCreditsHealthStatus::critical;
        QTest::newRow("critical warning") << QByteArray(R"({"available_micros":9000000,"budget_warnings":[{"kind":"k","severity":"CRITICAL","message":"m"}]})")
                                          << PelkCreditsHealthStatus::critical;
        // A severity other than critical still gives a warning, even "info".
        QTest::newRow("other warning") << QByteArray(R"({"available_micros":9000000,"budget_warnings":[{"kind":"k","severity":"info","message":"m"}]})")
                                       << PelkCreditsHealthStatus::warning;
    }
    void health()
    {
        QFETCH(QByteArray, profile);
        QFETCH(PelkCreditsHealthStatus, health);
        // Before the first refresh there is no account, so the status is disconnected and not
        // healthy.
        QCOMPARE(m_store->healthStatus(), PelkCreditsHealthStatus::disconnected);
        m_manager->saveToken(QStringLiteral("tok"));
        m_server->setReply("GET", "/v1/me", Reply::json(200, profile));
        await(m_store->refresh());
        QVERIFY(m_store->isSignedIn());
        QCOMPARE(m_store->healthStatus(), health);
        QCOMPARE(m_store->hasWarningOrAlert(), health != PelkCreditsHealthStatus::healthy);
    }

    void liveBalance_data()
    {
        QTest::addColumn<double>("usd");            // NaN: absent
        QTest::addColumn<double>("credits");        // NaN: absent
        QTest::addColumn<qint64>("available");      // -1: nothing changes
        QTest::addColumn<bool>("low");
        const double none = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        // One credit is 1000 micros: 1500 credits make 1,500,000 and count as low, while 2,000,000
        // in the next row no longer does.
        QTest::newRow("1500 credits") << none << 1500.0 << qint64(1'500'000) << true;
        QTest::newRow("2000 credits") << none << 2000.0 << qint64(2'000'000) << false;
        // When both amounts are usable, the dollars decide: 3.5 gives 3,500,000 and the 10 credits
        // are ignored.
        QTest::newRow("dollars win") << 3.5 << 10.0 << qint64(3'500'000) << false;
        // 0.0000025 dollars are 2.5 micros, which round to 3.
        QTest::newRow("half micro rounds away") << 0.0000025 << none << qint64(3) << true;
        QTest::newRow("negative is zero") << -4.0 << none << qint64(0) << true;
        // An infinite amount is treated as absent, so the 2500 credits are used and give
        // 2,500,000.
        QTest::newRow("infinite dollars fall to credits") << inf << 2500.0 << qint64(2'500'000) << false;
        // The amount is finite but far beyond what 64 bits can hold. It has to be limited before
        // the conversion, because converting an out-of-range double to an integer is undefined in
        // C++.
        QTest::newRow("huge dollars saturate") << 1e300 << none << std::numeric_limits<qint64>::max() << false;
        QTest::newRow("both absent") << none << none << qint64(-1) << false;
        QTest::newRow("both non-finite") << inf << -inf << qint64(-1) << false;
    }
    void liveBalance()
    {
        QFETCH(double, usd);
        QFETCH(double, credits);
        QFETCH(qint64, available);
        QFETCH(bool, low);
        // NaN marks an absent value in the table and becomes nullopt here. Infinity is passed on,
        // so the store itself has to reject it.
        const auto given = [](double v) { return std::isnan(v) ? std::nullopt : std::optional(v); };
        QSignalSpy changes(m_store.get(), &PelkCreditsAccountStore::profileChanged);
        m_store->applyLiveBillingBalance(given(usd), given(credits));
        if (available < 0) {
            QCOMPARE(changes.size(), 0);
            QVERIFY(!m_store->isSignedIn());
            QVERIFY(!m_store->lastSyncedAt());
            return;
        }
        // A usable live balance is enough to create a profile and count as signed in, with no
        // token saved and no request made.
        QVERIFY(m_store->isSignedIn());
        QCOMPARE(m_store->lastSyncedAt(), m_now);
        const PelkCreditAccountProfile profile = *m_store->profile();
        QCOMPARE(profile.availableMicros, available);
        QCOMPARE(profile.balanceMicros, available);
        QCOMPARE(profile.lowBalance, low);
        QCOMPARE(profile.portalUrl, PelkCreditsAccountManager::defaultPortalURL());
        QVERIFY(!profile.email && !profile.currentAppBudget);
    }

    void budgetOfBlanksGoesToThisApplication()
    {
        m_manager->saveToken(QStringLiteral("tok"));
        // The delay keeps the first save running long enough for the second call to meet it.
        m_server->setReply("PUT", "/v1/app-budgets", delayed(Reply::json(200, "{}"), 200));
        m_store->applyLiveBillingBalance(1.0, std::nullopt);
        // The returned future is dropped, but the save goes on. Its end is seen through the flag
        // that is awaited further down.
        m_store->saveAppBudget(QStringLiteral("x"), 1.0, 2.0, std::nullopt);   // keeps the flag set for a moment
        QFuture<bool> saving = m_store->saveAppBudget(QStringLiteral("  \t"), 5.0, std::nullopt, std::nullopt);
        // The second save while one runs is refused at once and says nothing.
        QVERIFY(saving.isFinished());
        QCOMPARE(saving.result(), false);
        QVERIFY(!m_store->lastError());
        // The next save would be refused just like the second one if the first were still running.
        QTRY_VERIFY(!m_store->isSavingBudget());

        m_server->clearRequests();
        QCOMPARE(await(m_store->saveAppBudget(QStringLiteral("  \t"), 5.0, std::nullopt, std::nullopt)), true);
        const QJsonObject sent = QJsonDocument::fromJson(m_server->requests().first().body).object();
        // A name made of blanks is replaced by the current application's name, the display name
        // set in init.
        QCOMPARE(sent.value("app").toString(), QStringLiteral("PelkTask"));
        // Saved, then re-read.
        QCOMPARE(m_server->requests().at(1).path, QByteArray("/v1/me"));
        // An absent name stands for the current application as well. After the failed deletion the
        // account is not read again, so the deletion is still the last request below.
        QCOMPARE(await(m_store->deleteAppBudget(std::nullopt)), false);   // no route scripted: 404
        QVERIFY(m_store->lastError()->startsWith("HTTP 404"));
        QCOMPARE(m_server->lastRequest().path, QByteArray("/v1/app-budgets/PelkTask"));
    }

    void manualToken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank") << " \n\t" << false << "Please paste a valid QuespoOn token.";
        QTest::newRow("accepted") << "  pasted\n" << true << "";
    }
    void manualToken()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        // Blank text is refused with a message and nothing is saved. Otherwise the token is saved
        // without its surrounding spaces and a refresh decides whether the sign-in succeeded.
        QCOMPARE(await(m_store->saveManualToken(text)), accepted);
        QCOMPARE(m_store->isSignedIn(), accepted);
        QCOMPARE(m_store->lastError().value_or(QString()), error);
        QCOMPARE(m_manager->savedToken().value_or(QString()), accepted ? QStringLiteral("pasted") : QString());
    }

    void pagesOpenOnlyWebAddresses()
    {
        // There is no profile yet, so the page is built from the built-in portal address. This is
        // the one opening counted at the end.
        m_store->openTopUpPage(PelkLanguage::tr);
        m_store->applyLiveBillingBalance(1.0, std::nullopt);
        m_manager->saveToken(QStringLiteral("tok"));
        // The portal address comes from the gateway's answer, so its scheme has to be checked
        // before it reaches the system's opener. A file address is dropped without opening
        // anything.
        m_server->setReply("GET", "/v1/me", Reply::json(200, R"({"available_micros":5,"portal_url":"file:\/\/\/etc\/passwd"})"));
        await(m_store->refresh());
        m_store->openBudgetsPage(PelkLanguage::en);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().host(), QUrl(PelkCreditsAccountManager::defaultPortalURL()).host());
        QVERIFY(m_opened.first().path().endsWith("/kredi"));
    }

    // --- Device-code sign-in ----------------------------------------------

    void deviceEndings_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QList<QByteArray>>("polls");   // queued before the standing "pending"
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QList<qint64>>("sleeps");
        QTest::addColumn<QString>("error");
        // Twenty waits of 3000 ms add up to exactly 60 seconds, the shortest lifetime the store
        // grants a code.
        QList<qint64> every3sFor60s;
        for (int i = 0; i < 20; ++i)
            every3sFor60s << 3000;
        // The gateway asks for 10 seconds of lifetime and a 1 second interval, which are raised to
        // 60 and 3.
        QTest::newRow("deadline, floors of 60 s and 3 s") << deviceStart(10, 1) << QList<QByteArray>() << false << every3sFor60s
                                                          << "Device approval code expired.";
        QTest::newRow("deadline, Turkish") << deviceStart(10, 1) << QList<QByteArray>() << true << every3sFor60s
                                           << "Onay kodunun süresi doldu.";
        // Each "slow_down" adds 3 seconds up to a limit of 20: 15 becomes 18, then 20 instead of
        // 21, then stays at 20.
        QTest::newRow("slow down thrice, then denied")
            << deviceStart(600, 15) << QList<QByteArray>{"slow_down", "slow_down", "slow_down", "access_denied"} << false
            << QList<qint64>{15000, 18000, 20000, 20000} << "Device connection was denied.";
        QTest::newRow("denied, Turkish") << deviceStart(600, 3) << QList<QByteArray>{"access_denied"} << true
                                         << QList<qint64>{3000} << "Cihaz bağlantısı reddedildi.";
        QTest::newRow("expired") << deviceStart(600, 3) << QList<QByteArray>{"authorization_pending", "expired_token"} << false
                                 << QList<qint64>{3000, 3000} << "Device approval code expired.";
        QTest::newRow("expired, Turkish") << deviceStart(600, 3) << QList<QByteArray>{"expired_token"} << true
                                          << QList<qint64>{3000} << "Onay kodunun süresi doldu.";
        // Three waits of 20 seconds use up 60 of the 61, so the last wait is cut to the remaining
        // 1000 ms. "slow_down" changes nothing because the interval is already at its limit.
        QTest::newRow("never sleeps past the deadline")
            << deviceStart(61, 20) << QList<QByteArray>{"slow_down"} << false << QList<qint64>{20000, 20000, 20000, 1000}
            << "Device approval code expired.";
        // Seconds are limited to the largest 32-bit number, so multiplying by 1000 still fits into
        // 64 bits. The 20 second limit applies to the increase after "slow_down", not to the
        // interval the gateway sends.
        QTest::newRow("huge numbers saturate") << deviceStart(1'000'000'000'000'000'000, 1'000'000'000'000'000'000)
                                               << QList<QByteArray>{"access_denied"} << false
                                               << QList<qint64>{qint64(std::numeric_limits<qint32>::max()) * 1000}
                                               << "Device connection was denied.";
    }
    void deviceEndings()
    {
        QFETCH(QByteArray, start);
        QFETCH(QList<QByteArray>, polls);
        QFETCH(bool, turkish);
        QFETCH(QList<qint64>, sleeps);
        QFETCH(QString, error);
        // Makes Turkish the system language before the sign-in starts, since the store's message
        // texts follow it.
        if (turkish)
            PelkLanguage::setEnvironment({m_sandbox->filePath(QStringLiteral("defaults.ini")), [] { return QStringList{"tr-TR"}; }});
        m_server->setReply("POST", "/v1/device/code", Reply::json(200, start));
        for (const QByteArray &poll : polls)
            m_server->enqueueReply("POST", "/v1/device/token", pollError(poll.constData()));
        // Answers the polls once the queue is empty, so a row without a final error in its queue
        // runs until the deadline.
        m_server->setReply("POST", "/v1/device/token", pollError("authorization_pending"));
        m_store->startDeviceSignIn();
        QVERIFY(m_store->isSigningIn());
        // The waits take no time, but the replies still travel through the event loop, which this
        // macro keeps running.
        QTRY_VERIFY(!m_store->isSigningIn());
        QCOMPARE(m_sleeps, sleeps);
        // One request fetches the code, and each wait is followed by exactly one poll, including
        // the shortened last wait.
        QCOMPARE(m_server->requestCount(), 1 + sleeps.size());
        QCOMPARE(m_store->lastError().value_or(QString()), error);
        QVERIFY(!m_store->pendingDeviceSignIn());
        QVERIFY(!m_store->isSignedIn());
    }

    void deviceApprovalSignsIn()
    {
        m_server->setReply("POST", "/v1/device/code", Reply::json(200, deviceStart(600, 5)));
        m_server->enqueueReply("POST", "/v1/device/token", pollError("authorization_pending"));
        m_server->setReply("POST", "/v1/device/token", Reply::json(200, R"({"access_token":"device-tok"})"));
        QSignalSpy pending(m_store.get(), &PelkCreditsAccountStore::pendingDeviceSignInChanged);
        m_store->startDeviceSignIn();
        QTRY_VERIFY(!m_store->isSigningIn());
        QVERIFY(m_store->isSignedIn());
        QVERIFY(m_store->profile());
        QVERIFY(!m_store->lastError());
        QVERIFY(!m_store->pendingDeviceSignIn());
        QCOMPARE(pending.size(), 2);   // the codes, then absent
        QCOMPARE(m_manager->savedToken(), QStringLiteral("device-tok"));
        // Refreshed after the approval, with the new token.
        QCOMPARE(m_server->lastRequest().path, QByteArray("/v1/ai/models"));
        // The address that already contains the user code is preferred to the plain one.
        QCOMPARE(m_opened, QList<QUrl>{QUrl("https://portal.example/d?c=AB")});
    }

    void deviceVerificationAddressMustBeAWebPage()
    {
        m_server->setReply("POST", "/v1/device/code", Reply::json(200, deviceStart(600, 5, "javascript:alert(1)")));
        m_server->setReply("POST", "/v1/device/token", pollError("access_denied"));
        m_store->startDeviceSignIn();
        QTRY_VERIFY(!m_store->isSigningIn());
        // The complete address is not a web page, so the plain verification address from the same
        // reply is opened instead.
        QCOMPARE(m_opened, QList<QUrl>{QUrl("https://portal.example/d")});
    }

    void browserSignInSignsIn()
    {
        // The portal named by the profile plays the connect page and sends
        // the browser (curl) straight back with a code.
        m_manager->saveToken(QStringLiteral("old"));
        m_server->setReply("GET", "/v1/me", Reply::json(200, QJsonDocument(QJsonObject{{"available_micros", 5}, {"portal_url", m_server->origin()}}).toJson()));
        // Gives the store a profile whose portal is the fake server. Without it, the sign-in would
        // start at the built-in portal.
        await(m_store->refresh());
        m_server->setReply("POST", "/v1/connect/token", Reply::json(200, R"({"access_token":"browser-tok"})"));
        // Shared with the opener, which the manager keeps. The process has to live on after the
        // opener returns and until its output is read.
        auto curl = std::make_shared<QProcess>();
        // The address holds the listener's own address and a state value. Both go into the
        // redirect, and the state has to come back unchanged so that the listener can match the
        // answer to this sign-in.
        m_manager->setURLOpener([this, curl](const QUrl &url) {
            const QUrlQuery query(url);
            m_server->setReply("GET", "/baglan",
                               Reply::redirect(302, query.queryItemValue("redirect_uri", QUrl::FullyDecoded) + "/?code=c1&state="
                                                        + query.queryItemValue("state", QUrl::FullyDecoded)));
            // Started without waiting: the fake server and the listener run in this thread's event
            // loop, and blocking here would keep them from answering curl.
            curl->start(QStringLiteral("curl"), {"-s", "-L", "--max-time", "10", url.toString(QUrl::FullyEncoded)});
        });
        QSignalSpy connectURL(m_store.get(), &PelkCreditsAccountStore::pendingConnectURLChanged);
        m_store->startOneClickSignIn();
        QVERIFY(m_store->isSigningIn());
        // The default limit of five seconds may be short for an external process and several round
        // trips.
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->isSigningIn(), 10000);
        QVERIFY(!m_store->lastError());
        QVERIFY(m_store->isSignedIn());
        QCOMPARE(m_manager->savedToken(), QStringLiteral("browser-tok"));
        QCOMPARE(m_server->lastRequest().header("Authorization"), QByteArray("Bearer browser-tok"));
        QVERIFY(!m_store->pendingConnectURL());
        QCOMPARE(connectURL.size(), 2);   // shown, then gone
        QTRY_COMPARE(curl->state(), QProcess::NotRunning);
        // curl follows the redirect to the end, so its output is the page the listener shows in
        // the browser.
        QVERIFY(curl->readAllStandardOutput().contains("QuespoOn Account Connected"));
    }

    // --- Races ----------------------------------------------------------------

    void olderSignInLeavesTheNewerOneAlone()
    {
        // Nothing answers this browser sign-in because the opener just records the address. It is
        // still waiting when the device sign-in replaces it.
        m_store->startOneClickSignIn();
        QTRY_VERIFY(m_store->pendingConnectURL());
        QCOMPARE(m_opened.size(), 1);
        // Keeps the newer sign-in in its first request while the older one winds down.
        m_server->setReply("POST", "/v1/device/code", delayed(Reply::json(200, deviceStart(600, 5)), 300));
        m_server->setReply("POST", "/v1/device/token", pollError("access_denied"));
        m_store->startDeviceSignIn();
        QVERIFY(!m_store->pendingConnectURL());
        // The browser task's last step runs while the device one waits.
        QTest::qWait(100);
        // If the cancelled browser task cleared the shared flag when it ended, the device sign-in
        // would look finished here.
        QVERIFY(m_store->isSigningIn());
        // Simulated waits are so short that the codes may appear and vanish between two looks, so
        // a finished sign-in is accepted as well.
        QTRY_VERIFY(m_store->pendingDeviceSignIn() || !m_store->isSigningIn());
        QTRY_VERIFY(!m_store->isSigningIn());
        QCOMPARE(m_store->lastError(), QStringLiteral("Device connection was denied."));
        // The browser's listener is gone.
        const quint16 port = QUrl(QUrlQuery(m_opened.first()).queryItemValue("redirect_uri", QUrl::FullyDecoded)).port();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        // The port comes from the redirect address that was opened. A refused connection shows
        // that replacing the sign-in also closed its listener.
        QVERIFY(!socket.waitForConnected(1000));
    }

    void signOutDuringRefreshStaysSignedOut()
    {
        m_manager->saveToken(QStringLiteral("tok"));
        m_server->setReply("GET", "/v1/me", delayed(Reply::json(200, profileBody), 300));
        QFuture<void> refreshing = m_store->refresh();
        // Waits until the request has reached the server, so that the sign-out falls between the
        // question and its delayed answer.
        QVERIFY(m_server->waitForRequests(1));
        QFuture<void> signingOut = m_store->signOut();
        await(signingOut);
        await(refreshing);
        QTRY_VERIFY(!m_store->isRefreshing());
        // The late answer is a valid profile with status 200. It belongs to the account that was
        // just left and must not bring back the profile or the token.
        QVERIFY(!m_store->isSignedIn());
        QVERIFY(!m_store->profile());
        QVERIFY(!m_manager->savedToken());
    }

    void pastedTokenDuringRefreshIsReported()
    {
        m_manager->saveToken(QStringLiteral("old"));
        // The first profile request gets this late 401, meant for the old token. Later requests
        // get the standing 200.
        m_server->enqueueReply("GET", "/v1/me", delayed(Reply::json(401, "{}"), 300));
        m_server->setReply("GET", "/v1/me", Reply::json(200, profileBody));
        m_store->refresh();
        QVERIFY(m_server->waitForRequests(1));
        // The result has to come from a refresh made with the new token. Joining the refresh
        // already running would report the old token's 401 as this one's failure.
        QCOMPARE(await(m_store->saveManualToken(QStringLiteral("new"))), true);
        QVERIFY(m_store->isSignedIn());
        QVERIFY(!m_store->lastError());
        // The loop overwrites this on each match, so it ends with the token used for the latest
        // profile request.
        QByteArray lastProfileAuthorization;
        for (const PelkFakeHttpServer::Request &request : m_server->requests()) {
            if (request.path == "/v1/me")
                lastProfileAuthorization = request.header("Authorization");
        }
        QCOMPARE(lastProfileAuthorization, QByteArray("Bearer new"));
    }

    void deviceFlowLogsNoSecrets()
    {
        PelkTest::TempHome logs;
        // Writes below the temporary folder declared just before it. That order makes the logger
        // go first and the folder after it.
        PelkAppLogger logger(QStringLiteral("PelkTask"), logs.path(), 1 << 20, 2, {}, [](int, const QByteArray &) {});
        m_manager->setLogger(&logger);
        m_server->setReply("POST", "/v1/device/code", Reply::json(200, deviceStart(600, 5)));
        // The error text repeats the device code, so logging the gateway's message as received
        // would put the code into the log.
        m_server->enqueueReply("POST", "/v1/device/token", Reply::json(500, R"({"error":"boom dc-SECRET"})"));
        m_store->startDeviceSignIn();
        QTRY_VERIFY(!m_store->isSigningIn());
        m_server->setReply("POST", "/v1/device/token", Reply::json(200, R"({"access_token":"tok-SECRET"})"));
        // In the second round the approval succeeds but the profile request is rejected, which
        // takes the new token through a failing path too.
        m_server->setReply("GET", "/v1/me", Reply::json(401, "{}"));
        m_store->startDeviceSignIn();
        QTRY_VERIFY(!m_store->isSigningIn());
        // The logger is local to this test while the manager lives until cleanup, so the pointer
        // has to be withdrawn before the logger is destroyed.
        m_manager->setLogger(nullptr);
        QByteArray logged;
        // Searches hidden files and subfolders as well, so it does not depend on how the logger
        // names or splits its files.
        QDirIterator files(logs.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            logged += PelkTest::readFile(files.next());
        // Shows that the failures were logged at all. With an empty log, the next check would pass
        // without proving anything.
        QVERIFY(logged.contains("failed"));
        QVERIFY(!logged.contains("SECRET"));
    }

private:
    // These members are listed in the order in which they depend on each other, and cleanup resets
    // them from the last to the first.
    std::unique_ptr<PelkTest::CreditsSandbox> m_sandbox;
    std::unique_ptr<PelkFakeHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<PelkCreditsAccountManager> m_manager;
    std::unique_ptr<PelkCreditsAccountStore> m_store;
    QList<QUrl> m_opened;
    // The store's clock reads this on each call, so assigning to it moves time for a store that is
    // already running.
    QDateTime m_now;
    // The waits the store asked for, in milliseconds and in order. The device tests compare the
    // whole list, not just the sum.
    QList<qint64> m_sleeps;
};

// Provides the event loop for the network replies without needing a display.
QTEST_GUILESS_MAIN(TestCreditsAccountStore)
#include "tst_credits_account_store.moc"
