/*
 * Builds credit profiles and app budgets with chained setters, and runs a real account manager and
 * store against a fake HTTP server. A test constructs a rig and then signs in, fails a refresh or
 * starts a device sign-in; each of these scripts the server's reply before it calls the store, so
 * the state under test comes out of parsed responses. The rig's clock, recorded waits and opened
 * URLs are shared with the manager and store through lambdas that capture the rig, so the rig has
 * to outlive both.
 */
#pragma once
// Fixture states for the credits views: profiles and budgets built in a line,
// and a rig that runs a real account store against a scripted loopback
// gateway with a pinned clock, so views and presenters see a store that
// reached its state the way the program's does.

#include "CreditsTestSupport.h"
#include "PelkFakeHttpServer.h"
#include "cloud/PelkCreditsAccountManager.h"
#include "cloud/PelkCreditsAccountStore.h"
#include "foundation/PelkBundle.h"
#include "json/Json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPromise>

#include <memory>
#include <vector>

namespace PelkTest {

struct BudgetBuilder {
    PelkAppBudgetStatus b{QStringLiteral("PelkTask"), std::nullopt, std::nullopt, 0, 0, std::nullopt, std::nullopt,
                          false, false, std::nullopt};

    // Nothing is derived from the amounts: daily(10, 9) leaves the ratio empty and nearLimit
    // false, so a test sets those itself. Calling it again without a ratio clears an earlier one.
    BudgetBuilder &daily(std::optional<double> limit, double spent, std::optional<double> ratio = std::nullopt)
    {
        b.dailyLimitCredits = limit; b.spentTodayCredits = spent; b.dailyRatio = ratio; return *this;
    }
    BudgetBuilder &monthly(std::optional<double> limit, double spent, std::optional<double> ratio = std::nullopt)
    {
        b.monthlyLimitCredits = limit; b.spentMonthCredits = spent; b.monthlyRatio = ratio; return *this;
    }
    BudgetBuilder &nearLimit(bool value = true) { b.nearLimit = value; return *this; }
    BudgetBuilder &exceeded(bool value = true) { b.exceeded = value; return *this; }
    PelkAppBudgetStatus build() const { return b; }
};

struct ProfileBuilder {
    PelkCreditAccountProfile p{QStringLiteral("u-1"), QStringLiteral("ada@example.com"), QStringLiteral("Ada"),
                               2'500'000, 0, 2'500'000, 1000, false, QStringLiteral("https://portal.example"),
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt};

    // Available and balance get the same number, and held() changes neither:
    // available(5'000'000).held(1'000'000) gives 5'000'000 for both with 1'000'000 held. Leaving
    // out the unit puts it back to 1000.
    ProfileBuilder &available(qint64 micros, qint64 unit = 1000) { p.availableMicros = micros; p.balanceMicros = micros; p.creditUnitMicros = unit; return *this; }
    ProfileBuilder &held(qint64 micros) { p.heldMicros = micros; return *this; }
    ProfileBuilder &email(std::optional<QString> value) { p.email = std::move(value); return *this; }
    ProfileBuilder &lowBalance(bool value = true) { p.lowBalance = value; return *this; }
    ProfileBuilder &budget(const PelkAppBudgetStatus &budget) { p.currentAppBudget = budget; return *this; }
    ProfileBuilder &warning(const QString &severity, const QString &message)
    {
        // The list is created by the first warning, so a profile without warnings keeps an unset
        // value, not an empty list.
        if (!p.budgetWarnings)
            p.budgetWarnings = QList<PelkBudgetWarning>();
        p.budgetWarnings->append(PelkBudgetWarning(QStringLiteral("daily_cap"), severity, QStringLiteral("PelkTask"), message));
        return *this;
    }
    PelkCreditAccountProfile build() const { return p; }
    QByteArray json() const { return Json::writeBytes(p.toJson(), Json::compact()); }
};

// A store over a loopback gateway. The clock stands still until a test moves
// it; waits (device-code polling) never end, so a sign-in stays pending.
class CreditsRig {
public:
    CreditsRig()
    {
        // The server is listening before its origin goes to the manager, so a request finds an
        // open port.
        server.listen();
        manager = std::make_unique<PelkCreditsAccountManager>(sandbox.filePath(QStringLiteral("account")), std::nullopt,
                                                             server.origin(), &network);
        manager->setURLOpener([this](const QUrl &url) { opened << url; });
        store = std::make_unique<PelkCreditsAccountStore>(
            *manager, [this] { return now; },
            [this](std::chrono::milliseconds) {
                // A QPromise destroyed unfinished cancels its future, so the rig keeps each one;
                // dropping it here would end the wait at once.
                auto promise = std::make_shared<QPromise<void>>();
                promise->start();
                waits.push_back(promise);
                return promise->future();
            });
        PelkBundle::setMain(PelkBundle(QVariantMap{{"CFBundleDisplayName", "PelkTask"}, {"CFBundleShortVersionString", "1.4.2"}}));
        server.setReply("GET", "/v1/ai/models", PelkFakeHttpServer::Reply::json(200, R"({"credit_unit_micros":1000,"aliases":[],"providers":[]})"));
        server.setReply("POST", "/v1/logout", PelkFakeHttpServer::Reply::json(200, "{}"));
    }
    ~CreditsRig()
    {
        // The store holds a reference to the manager and so goes first. Clearing the waits cancels
        // their futures, which happens only once the store is gone. The server and network are
        // members and outlast this body.
        store.reset();
        waits.clear();
        manager.reset();
        PelkBundle::setMain(PelkBundle());
    }

    // Saves a token and loads this profile through a refresh.
    void signIn(const PelkCreditAccountProfile &profile)
    {
        manager->saveToken(QStringLiteral("tok"));
        server.setReply("GET", "/v1/me", PelkFakeHttpServer::Reply::json(200, Json::writeBytes(profile.toJson(), Json::compact())));
        await(store->refresh());
    }
    // A refresh the gateway fails with this status and body.
    void failRefresh(int status, const QByteArray &body)
    {
        // On a new rig this gives a failure with no profile loaded before it; after signIn, a
        // failure that follows a good load.
        manager->saveToken(QStringLiteral("tok"));
        server.setReply("GET", "/v1/me", PelkFakeHttpServer::Reply::text(status, body));
        await(store->refresh());
    }
    // A device sign-in that waits for approval with these addresses.
    void startDeviceSignIn(const QString &complete = QStringLiteral("https://portal.example/d?c=AB-CD"),
                           const QString &plain = QStringLiteral("https://portal.example/d"))
    {
        const QJsonObject start{{"device_code", "dc-1"}, {"user_code", "AB-CD"}, {"verification_uri", plain},
                                {"verification_uri_complete", complete}, {"expires_in", 600}, {"interval", 5}};
        server.setReply("POST", "/v1/device/code",
                        PelkFakeHttpServer::Reply::json(200, QJsonDocument(start).toJson(QJsonDocument::Compact)));
        server.setReply("POST", "/v1/device/token",
                        PelkFakeHttpServer::Reply::json(400, R"({"error":"authorization_pending"})"));
        store->startDeviceSignIn();
        // Runs the event loop for up to five seconds of real time. On a timeout it only warns and
        // returns, so a test that depends on the pending sign-in checks the store itself.
        if (!QTest::qWaitFor([this] { return store->pendingDeviceSignIn().has_value(); }, 5000))
            qWarning("the device sign-in did not start");
    }

    QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
    CreditsSandbox sandbox;
    PelkFakeHttpServer server;
    QNetworkAccessManager network;
    std::unique_ptr<PelkCreditsAccountManager> manager;
    std::unique_ptr<PelkCreditsAccountStore> store;
    // One started promise for each wait the store has asked for, in order; finishing one lets that
    // wait end.
    std::vector<std::shared_ptr<QPromise<void>>> waits;
    QList<QUrl> opened;
};

} // namespace PelkTest
