// Requests to the credits gateway against a loopback server: what goes on
// the wire, how replies and failures come back, where the token may go.
#include "CreditsTestSupport.h"
#include "cloud/PelkCreditsAccountManager.h"
#include "PelkFakeHttpServer.h"
#include "TestSupport.h"
#include "foundation/PelkAppLogger.h"
#include "foundation/PelkBundle.h"
#include "foundation/PelkRemoteAddress.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>
#include <memory>
#include <thread>

using PelkTest::await;
using Reply = PelkFakeHttpServer::Reply;

// Lets a whole Reply travel through a QtTest data column, as the rows of
// repliesOutsideTheRulesAreRefused need. The macro has to stand outside any namespace, which is
// why it comes before the anonymous one.
Q_DECLARE_METATYPE(PelkFakeHttpServer::Reply)

namespace {

// Distinctive on purpose of searching: theTokenReachesNoLogAndNoErrorText looks for this exact
// text in logs and messages, so it must not be a word that could turn up there by chance.
const QString savedTokenText = QStringLiteral("saved-SECRET-7f3a");

// The available and held amounts differ so that their sum is recognisable: 2500000 + 10 gives the
// 2500010 that repliesThatDecode expects as the balance.
const QByteArray profileBody = R"({"email":"ada@example.com","available_micros":2500000,"held_micros":10})";
const QByteArray modelsBody = R"({"credit_unit_micros":1000,"aliases":["fast"],"providers":[]})";
// The \/ pairs are JSON escapes for a plain slash, since a raw string leaves them untouched, and
// the line break falls between two members, where JSON allows blanks.
const QByteArray startBody = R"({"device_code":"dc","user_code":"AB-CD","verification_uri":"https:\/\/p.example/d",
    "verification_uri_complete":"https:\/\/p.example/d?c=AB-CD","expires_in":600,"interval":5})";
// Spending 85 of a daily limit of 100 gives the ratio 0.85 that budgetReplies checks. The tests
// there also wrap this text in outer objects, so it has to stay a complete object.
const QByteArray budgetBody = R"({"app":"PelkTask","daily_limit_credits":100,"spent_today_credits":85})";

// Comparing parsed objects makes the tests independent of member order and spacing. Text that does
// not parse, or whose top level is not an object, comes back as an empty object.
QJsonObject jsonObject(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// Any operation's outcome reduced to what the tables compare.
struct Seen {
    bool ok = false;
    // Filled in on failure only; after a success it keeps its default value, so look at ok before
    // reading it.
    PelkCreditsFailure failure;
};

// Outcomes of different value types cannot share a table or a list. Dropping the value and keeping
// the success flag and the failure gives them one type, which run() and the mixed loops below rely
// on.
template <typename T>
Seen seen(const PelkCreditsOutcome<T> &outcome)
{
    Seen s;
    s.ok = outcome.isSuccess();
    if (!s.ok)
        s.failure = outcome.failure();
    return s;
}

} // namespace

// QtTest runs init() before and cleanup() after each test function, and again for each row of its
// _data function. Every row therefore starts with a new server, account sandbox and request
// record, and counts such as requestCount() begin at zero. Most tables name an operation as text,
// which run() turns into a call on m_manager.
class TestCreditsGateway : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order matters: makeManager() takes its account path from the sandbox and a raw pointer
    // from m_network, and the server must be listening before its origin is asked for.
    void init()
    {
        m_sandbox = std::make_unique<PelkTest::CreditsSandbox>();
        m_server = std::make_unique<PelkFakeHttpServer>();
        QVERIFY(m_server->listen());
        m_network = std::make_unique<PelkTest::RecordingNetworkAccessManager>();
        m_manager = makeManager(m_server->origin());
        // The main bundle supplies the name and version in the X-Quespo-App header: these two
        // values produce the "PelkTask/1.4.2 Linux" that endpoints() expects.
        PelkBundle::setMain(PelkBundle(QVariantMap{{"CFBundleDisplayName", "PelkTask"}, {"CFBundleShortVersionString", "1.4.2"}}));
    }
    void cleanup()
    {
        // The manager goes first because it was given a raw pointer to m_network, and the sandbox
        // goes last because the manager was given a path inside it.
        m_manager.reset();
        m_network.reset();
        m_server.reset();
        m_sandbox.reset();
        // The main bundle is set through a static call and is not owned by this object, so it is
        // put back to an empty one rather than left for the next test.
        PelkBundle::setMain(PelkBundle());
    }

    void endpoints_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("timeoutMs");
        // True where the request has to carry the saved session. The device and connect calls are
        // how a session is obtained, so they go without one.
        QTest::addColumn<bool>("authorized");
        QTest::addColumn<QByteArray>("body");   // empty: none
        QTest::newRow("device code") << "deviceCode" << QByteArray("POST") << QByteArray("/v1/device/code") << 15000 << false
                                     << QByteArray(R"({"client":"PelkTask Linux"})");
        QTest::newRow("device token") << "deviceToken" << QByteArray("POST") << QByteArray("/v1/device/token") << 15000 << false
                                      << QByteArray(R"({"device_code":"dc-1"})");
        QTest::newRow("connect token") << "connect" << QByteArray("POST") << QByteArray("/v1/connect/token") << 15000 << false
                                       << QByteArray(R"({"code":"c-1","code_verifier":"v-1"})");
        QTest::newRow("profile") << "profile" << QByteArray("GET") << QByteArray("/v1/me") << 12000 << true << QByteArray();
        // The body shows how run("budgetSave") is translated: " PelkTask " is trimmed, a daily cap
        // of 0.0 becomes null, 500.0 stays a number, and the threshold, passed as nullopt, leaves
        // no member at all.
        QTest::newRow("budget save") << "budgetSave" << QByteArray("PUT") << QByteArray("/v1/app-budgets") << 15000 << true
                                     << QByteArray(R"({"app":"PelkTask","daily_limit_credits":null,"monthly_limit_credits":500})");
        QTest::newRow("budget delete") << "budgetDelete" << QByteArray("DELETE") << QByteArray("/v1/app-budgets/PelkTask")
                                       << 15000 << true << QByteArray();
        QTest::newRow("AI providers") << "models" << QByteArray("GET") << QByteArray("/v1/ai/models") << 12000 << true << QByteArray();
        QTest::newRow("sign-out") << "signOut" << QByteArray("POST") << QByteArray("/v1/logout") << 8000 << true << QByteArray();
    }
    // Runs one operation per row and checks it from two sides: the server's record shows what went
    // over the wire, and the recording network manager shows request settings that never reach the
    // wire, such as the timeout.
    void endpoints()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, timeoutMs);
        QFETCH(bool, authorized);
        QFETCH(QByteArray, body);
        // A token is saved for the unauthorized rows too. The empty Authorization header they
        // expect then proves that the token was withheld, not that there was none to send.
        m_manager->saveToken(savedTokenText);
        m_server->setReply("POST", "/v1/device/code", Reply::json(200, startBody));
        // A pending authorization arrives as HTTP 400 and still counts as a successful poll, so
        // run("deviceToken") reports ok here although the status is an error.
        m_server->setReply("POST", "/v1/device/token", Reply::json(400, R"({"error":"authorization_pending"})"));
        m_server->setReply("POST", "/v1/connect/token", Reply::json(200, R"({"access_token":"new"})"));
        m_server->setReply("GET", "/v1/me", Reply::json(200, profileBody));
        m_server->setReply("PUT", "/v1/app-budgets", Reply::json(200, budgetBody));
        m_server->setReply("DELETE", "/v1/app-budgets/PelkTask", Reply::json(204, {}));
        m_server->setReply("GET", "/v1/ai/models", Reply::json(200, modelsBody));
        m_server->setReply("POST", "/v1/logout", Reply::json(200, "{}"));

        QVERIFY2(run(operation).ok, qPrintable(operation));
        // Exactly one request: an operation that retried, or made a second call of its own, would
        // fail here.
        QCOMPARE(m_server->requestCount(), 1);
        const PelkFakeHttpServer::Request r = m_server->lastRequest();
        QCOMPARE(r.method, method);
        QCOMPARE(r.path, path);
        QCOMPARE(r.query, QByteArray());
        QCOMPARE(r.header("Authorization"), authorized ? "Bearer " + savedTokenText.toUtf8() : QByteArray());
        // The application header goes with the token: calls without a session send neither, so
        // they do not name the application and version in this header.
        QCOMPARE(r.header("X-Quespo-App"), authorized ? QByteArray("PelkTask/1.4.2 Linux") : QByteArray());
        // A request without a body must not announce a content type either, which covers the GET
        // and DELETE rows as well as the sign-out POST.
        QCOMPARE(r.header("Content-Type"), body.isEmpty() ? QByteArray() : QByteArray("application/json"));
        if (body.isEmpty())
            QCOMPARE(r.body, QByteArray());
        else
            QCOMPARE(jsonObject(r.body), jsonObject(body));

        QCOMPARE(m_network->requests.size(), 1);
        const QNetworkRequest sent = m_network->requests.first();
        // The server cannot see the timeout, so it is read from the recorded request. The values
        // differ by operation: 12000 ms for the two reads, 8000 ms for sign-out and 15000 ms for
        // the rest.
        QCOMPARE(sent.transferTimeout(), timeoutMs);
        // Every redirect is put to the kit's own check (the address rule, and
        // the origin while the token rides along), whether or not it is sent.
        QCOMPARE(sent.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::UserVerifiedRedirectPolicy));
    }

    // Separates the three things a budget member can be on the wire: a number, null or absent. The
    // caps are always present, and null when not given or not above zero. The threshold is absent
    // when not given and null when given as zero.
    void budgetMembers_data()
    {
        QTest::addColumn<QVariant>("daily");
        QTest::addColumn<QVariant>("monthly");
        QTest::addColumn<QVariant>("threshold");
        QTest::addColumn<QByteArray>("expected");
        // An invalid QVariant stands for an argument that was not given; the opt lambda in the
        // test turns it into nullopt.
        const QVariant none;
        QTest::newRow("zero cap null, threshold absent") << QVariant(0.0) << QVariant(500.0) << none
                                                         << QByteArray(R"({"app":"A","daily_limit_credits":null,"monthly_limit_credits":500})");
        QTest::newRow("absent caps null") << none << none << none
                                          << QByteArray(R"({"app":"A","daily_limit_credits":null,"monthly_limit_credits":null})");
        // A negative cap is handled like zero: -3 becomes null, while the fraction in 12.5
        // survives. The threshold was given, so its member appears, with null as its value.
        QTest::newRow("threshold 0 is null") << QVariant(-3.0) << QVariant(12.5) << QVariant(0.0)
                                             << QByteArray(R"({"app":"A","daily_limit_credits":null,"monthly_limit_credits":12.5,"low_balance_threshold_credits":null})");
        QTest::newRow("all given") << QVariant(100.0) << QVariant(2000.0) << QVariant(250.0)
                                   << QByteArray(R"({"app":"A","daily_limit_credits":100,"monthly_limit_credits":2000,"low_balance_threshold_credits":250})");
    }
    void budgetMembers()
    {
        QFETCH(QVariant, daily);
        QFETCH(QVariant, monthly);
        QFETCH(QVariant, threshold);
        QFETCH(QByteArray, expected);
        // Tests validity, not value, so that a given 0.0 reaches the manager as an optional
        // holding zero and is not mistaken for a missing argument.
        const auto opt = [](const QVariant &v) { return v.isValid() ? std::optional(v.toDouble()) : std::nullopt; };
        m_server->setReply("PUT", "/v1/app-budgets", Reply::json(200, {}));
        // The blank and the line break around A must be gone from the body, as the expected
        // objects all have "A". No token is saved in this test, so the one passed last is what
        // lets the call go out.
        const auto outcome = await(m_manager->saveAppBudget(QStringLiteral(" A\n"), opt(daily), opt(monthly), opt(threshold),
                                                            QStringLiteral("override")));
        QVERIFY(outcome.isSuccess());
        const QJsonObject sent = jsonObject(m_server->lastRequest().body);
        // Compared key by key: null and absent are different answers.
        QCOMPARE(sent.keys(), jsonObject(expected).keys());
        // Checks the values after the names. A cap sent as 0 in place of null has the right key
        // and is caught here.
        QCOMPARE(sent, jsonObject(expected));
    }

    // The application name becomes the last segment of the URL path. A slash, question mark or
    // hash left unescaped would end the segment and make the request address something else.
    void deletedBudgetNameStaysOnePathSegment_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QByteArray>("path");
        // The outer blanks are trimmed before escaping, the inner one becomes %20, and the slash
        // becomes %2F so that it does not start another segment.
        QTest::newRow("blank and slash") << " My App/Beta " << QByteArray("/v1/app-budgets/My%20App%2FBeta");
        QTest::newRow("query and fragment marks") << "a?b#c" << QByteArray("/v1/app-budgets/a%3Fb%23c");
        // The percent sign itself is escaped to %25, or the server would read it as the start of
        // an escape. Other letters are escaped byte by byte from UTF-8: Ü is the two bytes C3 9C
        // and ü is C3 BC.
        QTest::newRow("percent and unicode") << "100% Ünlü" << QByteArray("/v1/app-budgets/100%25%20%C3%9Cnl%C3%BC");
        // These characters are legal inside a path segment, so they are sent as they are.
        QTest::newRow("sub-delimiters kept") << "a+b:c@d" << QByteArray("/v1/app-budgets/a+b:c@d");
    }
    void deletedBudgetNameStaysOnePathSegment()
    {
        QFETCH(QString, app);
        QFETCH(QByteArray, path);
        // The reply is registered under the escaped path, so the server matches it against the
        // text as it arrives and not against a decoded form.
        m_server->setReply("DELETE", QString::fromLatin1(path), Reply::json(200, {}));
        QVERIFY(await(m_manager->deleteAppBudget(app, QStringLiteral("tok"))).isSuccess());
        QCOMPARE(m_server->lastRequest().path, path);
    }

    // A name that is empty once trimmed is answered with a 400 error made by the manager itself.
    // The zero request count shows that the gateway was not asked, so callers meet the same kind
    // of failure as for a reply from the server.
    void blankApplicationIsRefusedLocally()
    {
        const auto save = await(m_manager->saveAppBudget(QStringLiteral(" \n"), 1.0, 1.0, std::nullopt, QStringLiteral("tok")));
        const auto remove = await(m_manager->deleteAppBudget(QString(), QStringLiteral("tok")));
        for (const Seen &s : {seen(save), seen(remove)}) {
            QVERIFY(!s.ok);
            QCOMPARE(s.failure, PelkCreditsFailure::credits(PelkCreditsError::server(400, QStringLiteral("Missing app identifier."))));
        }
        QCOMPARE(m_server->requestCount(), 0);
    }

    // Maps status and body to the expected error. With a session, 401 becomes unauthorized; the
    // other rows become a server error that keeps the status and the body text, including 200
    // replies that lack what the operation needs.
    void statusClassification_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<PelkCreditsError>("error");
        const auto unauthorized = PelkCreditsError::of(PelkCreditsError::unauthorized);
        // 401 means a stale session only where a session was sent.
        for (const char *op : {"profile", "budgetSave", "budgetDelete", "models"})
            QTest::addRow("%s 401", op) << op << 401 << QByteArray("expired") << unauthorized;
        QTest::newRow("device code 401") << "deviceCode" << 401 << QByteArray("no") << PelkCreditsError::server(401, "no");
        QTest::newRow("connect 401") << "connect" << 401 << QByteArray("no") << PelkCreditsError::server(401, "no");
        QTest::newRow("device token 401") << "deviceToken" << 401 << QByteArray("no") << PelkCreditsError::server(401, "no");
        QTest::newRow("profile 503") << "profile" << 503 << QByteArray("down for maintenance")
                                     << PelkCreditsError::server(503, "down for maintenance");
        QTest::newRow("models 404") << "models" << 404 << QByteArray("{\"error\":\"nope\"}")
                                    << PelkCreditsError::server(404, "{\"error\":\"nope\"}");
        // FF and FE cannot occur in UTF-8, so the body is not text. The error then has an empty
        // message and still keeps the status 500.
        QTest::newRow("body not UTF-8") << "budgetDelete" << 500 << QByteArray("\xff\xfe bad") << PelkCreditsError::server(500, "");
        // Redeeming a code succeeds only with a token that is not empty, so a 200 can still fail,
        // and the error then carries that 200 with the whole body.
        QTest::newRow("connect 200 without token") << "connect" << 200 << QByteArray(R"({"access_token":""})")
                                                   << PelkCreditsError::server(200, R"({"access_token":""})");
        QTest::newRow("connect 200 not an object") << "connect" << 200 << QByteArray("[1]") << PelkCreditsError::server(200, "[1]");
        // The status is judged before the body: a token that arrives with a 400 is neither used
        // nor saved.
        QTest::newRow("connect 400 with token") << "connect" << 400 << QByteArray(R"({"access_token":"x"})")
                                                << PelkCreditsError::server(400, R"({"access_token":"x"})");
    }
    void statusClassification()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(PelkCreditsError, error);
        m_manager->saveToken(savedTokenText);
        // The fallback answers whatever path the row's operation asks for, so the table does not
        // need to repeat the paths from endpoints_data().
        m_server->setFallbackReply(Reply::text(status, body));
        const Seen s = run(operation);
        QVERIFY(!s.ok);
        QCOMPARE(s.failure, PelkCreditsFailure::credits(error));
        QCOMPARE(m_manager->savedToken(), savedTokenText);   // no failure touches the file
    }

    // Polling reads the body's error code as an answer, not as a failure: the known codes become
    // poll results whatever the status, and anything else becomes a server error. The last column
    // holds the expected kind as a number, since -1 has to fit in as well.
    void deviceTokenOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("poll");         // -1: a server error
        using R = PelkDevicePollResult;
        QTest::newRow("pending") << 400 << QByteArray(R"({"error":"authorization_pending"})") << int(R::pending);
        QTest::newRow("slow down") << 400 << QByteArray(R"({"error":"slow_down"})") << int(R::slowDown);
        QTest::newRow("denied") << 403 << QByteArray(R"({"error":"access_denied"})") << int(R::denied);
        QTest::newRow("expired") << 400 << QByteArray(R"({"error":"expired_token"})") << int(R::expired);
        // Two different codes lead to the same result: a grant that is no longer valid is handled
        // like an expired one, and the sign-in has to start over.
        QTest::newRow("invalid grant") << 400 << QByteArray(R"({"error":"invalid_grant"})") << int(R::expired);
        QTest::newRow("error on a 200") << 200 << QByteArray(R"({"error":"slow_down"})") << int(R::slowDown);
        // An empty token is no approval, so the error member beside it decides. Without such a
        // member the same empty token is a server error, as the "empty token" row shows.
        QTest::newRow("empty token, pending") << 200 << QByteArray(R"({"access_token":"","error":"authorization_pending"})")
                                              << int(R::pending);
        QTest::newRow("other code") << 400 << QByteArray(R"({"error":"unsupported_grant_type"})") << -1;
        QTest::newRow("empty token") << 200 << QByteArray(R"({"access_token":""})") << -1;
        QTest::newRow("token not text") << 200 << QByteArray(R"({"access_token":42})") << -1;
        QTest::newRow("error not text") << 400 << QByteArray(R"({"error":7})") << -1;
        QTest::newRow("not JSON") << 502 << QByteArray("<html>bad gateway</html>") << -1;
        // Approval takes a success status as well as a token. This body has no error code to fall
        // back on, so the reply ends as a server error.
        QTest::newRow("token on a 400") << 400 << QByteArray(R"({"access_token":"t"})") << -1;
    }
    void deviceTokenOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, poll);
        m_server->setReply("POST", "/v1/device/token", Reply::json(status, body));
        const auto outcome = await(m_manager->pollDeviceSignIn(QStringLiteral("dc")));
        if (poll < 0) {
            QVERIFY(!outcome.isSuccess());
            QCOMPARE(outcome.failure(), PelkCreditsFailure::credits(PelkCreditsError::server(status, QString::fromUtf8(body))));
        } else {
            QVERIFY(outcome.isSuccess());
            // The second member is empty because none of these results brings a token. The extra
            // parentheses keep the comma between the braces from splitting the macro's arguments.
            QCOMPARE(outcome.value(), (PelkDevicePollResult{PelkDevicePollResult::Kind(poll), {}}));
        }
        // No row is an approval, so none may leave a token behind, not even the ones whose body
        // contains one.
        QCOMPARE(m_manager->savedToken(), std::nullopt);
    }

    // A caller that reacts to the finished future may at once start an authorized call, which
    // needs the saved token. The token therefore has to be stored before the future finishes, not
    // soon after.
    void approvedTokenIsSavedBeforeTheCallerHears()
    {
        m_server->setReply("POST", "/v1/device/token", Reply::json(200, R"({"access_token":" fresh-token ","token_type":"bearer"})"));
        std::optional<QString> onDiskWhenDone;
        // The saved token is read inside the continuation, at the moment the result is delivered.
        // Reading it after the wait would also pass if saving came late.
        QFuture<void> done = m_manager->pollDeviceSignIn(QStringLiteral("dc")).then([this, &onDiskWhenDone](const auto &) {
            onDiskWhenDone = m_manager->savedToken();
        });
        QVERIFY(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
        QCOMPARE(onDiskWhenDone, QStringLiteral("fresh-token"));
        // Returned as received; stored trimmed.
        m_server->setReply("POST", "/v1/device/token", Reply::json(200, R"({"access_token":"t2"})"));
        QCOMPARE(await(m_manager->pollDeviceSignIn(QStringLiteral("dc"))).value(), PelkDevicePollResult::approvedWith("t2"));

        // A 201 is accepted like a 200 when a code is redeemed. The token replaces "t2" from the
        // poll above, so both ways of signing in end in the same saved token.
        m_server->setReply("POST", "/v1/connect/token", Reply::json(201, R"({"access_token":"connected"})"));
        const auto redeemed = await(m_manager->redeemConnectCode(QStringLiteral("c"), QStringLiteral("v")));
        QCOMPARE(redeemed.value(), QStringLiteral("connected"));
        QCOMPARE(m_manager->savedToken(), QStringLiteral("connected"));
    }

    void repliesThatDecode()
    {
        m_manager->saveToken(savedTokenText);
        m_server->setReply("POST", "/v1/device/code", Reply::json(200, startBody));
        m_server->setReply("GET", "/v1/me", Reply::json(200, profileBody));
        m_server->setReply("GET", "/v1/ai/models", Reply::json(200, modelsBody));
        QCOMPARE(await(m_manager->startDeviceSignIn(QStringLiteral("PelkTask"))).value().userCode, QStringLiteral("AB-CD"));
        const auto profile = await(m_manager->fetchProfile());
        QCOMPARE(profile.value().email, QStringLiteral("ada@example.com"));
        // The balance is not a member of the reply but the sum of the available and held amounts,
        // here 2500000 + 10.
        QCOMPARE(profile.value().balanceMicros, 2500010);
        QCOMPARE(await(m_manager->fetchAvailableAIProviders()).value().aliases, QStringList{"fast"});
    }

    // The replies have status 200, so the status check lets them through and the failure comes
    // from decoding. It has a kind of its own, apart from server errors, and must bring a message.
    void repliesThatDoNotDecodePassTheDecoderError_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("body");
        // A member of the wrong type fails, whereas a missing one does not:
        // overrideTokenWinsOverTheSavedOne gets a successful profile from "{}".
        QTest::newRow("profile wrong type") << "profile" << QByteArray(R"({"available_micros":"lots"})");
        QTest::newRow("profile empty body") << "profile" << QByteArray();
        QTest::newRow("device code incomplete") << "deviceCode" << QByteArray(R"({"device_code":"d"})");
        QTest::newRow("models without aliases") << "models" << QByteArray(R"({"credit_unit_micros":1,"providers":[]})");
    }
    void repliesThatDoNotDecodePassTheDecoderError()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, body);
        m_manager->saveToken(savedTokenText);
        m_server->setFallbackReply(Reply::json(200, body));
        const Seen s = run(operation);
        QVERIFY(!s.ok);
        QCOMPARE(s.failure.kind, PelkCreditsFailure::Kind::decoding);
        QVERIFY(!s.failure.message.isEmpty());
    }

    // Once the gateway has accepted a budget, the save counts as done even if the reply cannot be
    // read. The outcome then succeeds with no record, so callers must check has_value() before
    // using it.
    void budgetReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasBudget");
        QTest::newRow("the record") << 200 << budgetBody << true;
        QTest::newRow("wrapped in budget") << 200 << QByteArray("{\"budget\":" + budgetBody + "}") << true;
        QTest::newRow("wrapped in app_budget") << 201 << QByteArray("{\"app_budget\":" + budgetBody + "}") << true;
        // The two records name different applications, so reading the wrong one would show up as
        // "Other" in the comparison of app.
        QTest::newRow("budget wins over app_budget")
            << 200 << QByteArray("{\"budget\":" + budgetBody + ",\"app_budget\":{\"app\":\"Other\"}}") << true;
        QTest::newRow("empty body") << 200 << QByteArray() << false;
        QTest::newRow("no content") << 204 << QByteArray() << false;
        QTest::newRow("unrelated object") << 200 << QByteArray(R"({"ok":true})") << false;
        // The inner record lacks its app member and does not decode. That gives no budget at all,
        // not one with a blank name.
        QTest::newRow("malformed inner record") << 200 << QByteArray(R"({"budget":{"daily_limit_credits":5}})") << false;
        QTest::newRow("not JSON") << 200 << QByteArray("saved") << false;
    }
    void budgetReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hasBudget);
        m_server->setReply("PUT", "/v1/app-budgets", Reply::json(status, body));
        const auto outcome = await(m_manager->saveAppBudget(QStringLiteral("PelkTask"), 100.0, std::nullopt, std::nullopt,
                                                            QStringLiteral("tok")));
        QVERIFY(outcome.isSuccess());   // a 2xx never fails
        QCOMPARE(outcome.value().has_value(), hasBudget);
        if (hasBudget) {
            QCOMPARE(outcome.value()->app, QStringLiteral("PelkTask"));
            // The ratio is spent over limit, 85 / 100. No monthly figures are in the reply, and
            // they are not needed for it.
            QCOMPARE(outcome.value()->effectiveDailyRatio(), 0.85);
        }
    }

    void overrideTokenWinsOverTheSavedOne()
    {
        m_manager->saveToken(savedTokenText);
        // An empty object is enough for a profile, so this test depends on the request headers and
        // not on the reply.
        m_server->setReply("GET", "/v1/me", Reply::json(200, "{}"));
        QVERIFY(await(m_manager->fetchProfile(QStringLiteral("override-token"))).isSuccess());
        QCOMPARE(m_server->lastRequest().header("Authorization"), QByteArray("Bearer override-token"));
        // The second call shows that the override held for one call and did not replace the saved
        // token.
        QVERIFY(await(m_manager->fetchProfile()).isSuccess());
        QCOMPARE(m_server->lastRequest().header("Authorization"), "Bearer " + savedTokenText.toUtf8());
    }

    // Fixes the order of the local checks: the session comes before the application name and
    // before the gateway address. Each call here has at least two things wrong, and the result
    // tells which check ran first.
    void notSignedInComesFirst()
    {
        // Building a manager with an unusable address does not fail; the address is judged when an
        // operation is about to send.
        auto badGateway = makeManager(QStringLiteral("ftp://127.0.0.1/"));
        const auto expectFailure = [](const Seen &s, PelkCreditsError::Kind kind) {
            QVERIFY(!s.ok);
            QVERIFY2(s.failure.isCredits(kind), qPrintable(s.failure.description()));
        };
        expectFailure(seen(await(badGateway->fetchProfile())), PelkCreditsError::notSignedIn);
        // The blank name would give the 400 error of blankApplicationIsRefusedLocally, and the
        // address is wrong too, yet the missing session is what gets reported.
        expectFailure(seen(await(badGateway->saveAppBudget(" ", 1.0, 1.0, 1.0))), PelkCreditsError::notSignedIn);
        expectFailure(seen(await(badGateway->deleteAppBudget(" "))), PelkCreditsError::notSignedIn);
        expectFailure(seen(await(badGateway->fetchAvailableAIProviders())), PelkCreditsError::notSignedIn);
        badGateway->saveToken(QStringLiteral("t"));
        expectFailure(seen(await(badGateway->fetchProfile())), PelkCreditsError::invalidGatewayURL);
        // Starting a device sign-in needs no session, so the address check is the one it meets.
        expectFailure(seen(await(badGateway->startDeviceSignIn("x"))), PelkCreditsError::invalidGatewayURL);
        QCOMPARE(m_server->requestCount(), 0);
        QCOMPARE(m_network->requests.size(), 0);
    }

    // https may go to any named host, while plain http is allowed to loopback alone. The refused
    // rows sit close to the allowed ones, so that a loose comparison of the host would be noticed.
    void addressPolicy_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("sendable");
        QTest::newRow("https") << "https://credits.example.com/v1/me" << true;
        QTest::newRow("HTTPS capitals") << "HTTPS://credits.example.com" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8787/v1/me" << true;
        QTest::newRow("http 127.5.6.7") << "http://127.5.6.7/v1/me" << true;
        QTest::newRow("http [::1]") << "http://[::1]:9000/v1/me" << true;
        QTest::newRow("http localhost") << "http://localhost:9000/v1/me" << true;
        QTest::newRow("http LOCALHOST") << "http://LOCALHOST/v1/me" << true;
        QTest::newRow("http elsewhere") << "http://credits.example.com/v1/me" << false;
        QTest::newRow("http private address") << "http://192.168.1.10/v1/me" << false;
        QTest::newRow("http 128.0.0.1") << "http://128.0.0.1/" << false;
        // A check that looked only at how the host begins would accept this name, which can belong
        // to any machine.
        QTest::newRow("http localhost lookalike") << "http://localhost.example.com/" << false;
        QTest::newRow("http 0.0.0.0") << "http://0.0.0.0:8787/" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/v1/me" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "/v1/me" << false;
        // Three slashes leave the host empty, so the right scheme alone is not enough.
        QTest::newRow("no host") << "https:///v1/me" << false;
    }
    void addressPolicy()
    {
        QFETCH(QString, url);
        QTEST(PelkRemoteAddress::isSafeRemoteURL(QUrl(url)), "sendable");
    }

    void plainHttpToAnotherHostIsNeverSent()
    {
        // A refused address fails before any lookup or connection is made.
        auto remote = makeManager(QStringLiteral("http://credits.example.com"));
        remote->saveToken(savedTokenText);
        QVERIFY(seen(await(remote->fetchProfile())).failure.isCredits(PelkCreditsError::invalidGatewayURL));
        // Polling carries no session token, but the device code in its body is a secret as well,
        // so the address rule holds for it too.
        QVERIFY(seen(await(remote->pollDeviceSignIn("dc"))).failure.isCredits(PelkCreditsError::invalidGatewayURL));
        // Signing out with an address that may not be used sends nothing and still forgets the
        // token, as the next two checks show.
        await(remote->signOut());
        QCOMPARE(m_network->requests.size(), 0);
        QCOMPARE(remote->savedToken(), std::nullopt);
    }

    void redirectsNeverCarryTheTokenAway()
    {
        // The second server is on loopback too, so its address passes the address rule. What
        // differs is the port, and with it the origin, so the refusal must come from the origin
        // check.
        PelkFakeHttpServer elsewhere;
        QVERIFY(elsewhere.listen());
        elsewhere.setFallbackReply(Reply::json(200, "{}"));
        m_server->setReply("GET", "/v1/me", Reply::redirect(302, elsewhere.url(QStringLiteral("/v1/me")).toString()));
        m_manager->saveToken(savedTokenText);
        const Seen s = seen(await(m_manager->fetchProfile()));
        QVERIFY(!s.ok);
        QCOMPARE(s.failure.kind, PelkCreditsFailure::Kind::transport);
        // The failure may be reported before a stray second request would arrive, so the test
        // gives one time to show up before it looks at what the other server received.
        QTest::qWait(50);
        for (const PelkFakeHttpServer::Request &r : elsewhere.requests())
            QVERIFY(!r.hasHeader("Authorization"));

        // Within the same origin a redirect is followed, token and all.
        m_server->setReply("GET", "/v1/me", Reply::redirect(307, m_server->url(QStringLiteral("/v2/me")).toString()));
        m_server->setReply("GET", "/v2/me", Reply::json(200, profileBody));
        QVERIFY(await(m_manager->fetchProfile()).isSuccess());
        QCOMPARE(m_server->lastRequest().path, QByteArray("/v2/me"));
        QCOMPARE(m_server->lastRequest().header("Authorization"), "Bearer " + savedTokenText.toUtf8());
    }

    // A call without the token (the device code) is held to the address
    // rule at every hop all the same, and no gateway reply is read past the
    // kit's cap: each ends as a transport failure that says why.
    void repliesOutsideTheRulesAreRefused_data()
    {
        QTest::addColumn<PelkFakeHttpServer::Reply>("reply");
        QTest::addColumn<int>("networkError");
        QTest::addColumn<QString>("reason");
        QTest::newRow("redirect to plain http elsewhere")
            << Reply::redirect(302, QStringLiteral("http://192.0.2.10:8080/v1/device/code")) << int(QNetworkReply::InsecureRedirectError)
            << QStringLiteral("Refused a redirect to http://192.0.2.10:8080/v1/device/code");
        // Twenty pieces of 1 MiB make 20971520 bytes, past the 16777216 of the cap. The body is
        // all blanks, but it is refused for its size and never gets as far as the decoder.
        QTest::newRow("body past the cap")
            << Reply::streamed(200, QList<QByteArray>(20, QByteArray(1 << 20, ' ')), 0, "application/json")
            << int(QNetworkReply::UnknownContentError) << QStringLiteral("The reply is larger than 16 MiB");
    }
    void repliesOutsideTheRulesAreRefused()
    {
        QFETCH(PelkFakeHttpServer::Reply, reply);
        QFETCH(int, networkError);
        QFETCH(QString, reason);
        m_server->setReply("POST", "/v1/device/code", reply);
        const Seen s = seen(await(m_manager->startDeviceSignIn(QStringLiteral("Pelk Task"))));
        QVERIFY(!s.ok);
        QCOMPARE(s.failure.kind, PelkCreditsFailure::Kind::transport);
        QCOMPARE(int(s.failure.networkError), networkError);
        QVERIFY2(s.failure.message.startsWith(reason), qPrintable(s.failure.message));
    }

    // A 307 or 308 keeps the method and sends the body again: without a
    // token riding along, it is still held to the first address's origin,
    // or the body would go where it was not meant to.
    void aBodyIsNeverSentAgainToAnotherOrigin_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("307") << 307;
        QTest::newRow("308") << 308;
    }
    void aBodyIsNeverSentAgainToAnotherOrigin()
    {
        QFETCH(int, status);
        // Again a loopback address on another port: the address rule would allow it, so this
        // refusal can only rest on the origin.
        PelkFakeHttpServer elsewhere;
        QVERIFY(elsewhere.listen());
        elsewhere.setFallbackReply(Reply::json(200, "{}"));
        const QString target = elsewhere.url(QStringLiteral("/v1/device/code")).toString();
        m_server->setReply("POST", "/v1/device/code", Reply::redirect(status, target));
        const Seen s = seen(await(m_manager->startDeviceSignIn(QStringLiteral("Pelk Task"))));
        QVERIFY(!s.ok);
        QCOMPARE(s.failure.kind, PelkCreditsFailure::Kind::transport);
        QVERIFY2(s.failure.message.startsWith(QStringLiteral("Refused a redirect to ") + target), qPrintable(s.failure.message));
        // Here the count itself must be zero. Checking headers would not do, as there is no token
        // in this call and the body is what must not arrive.
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    // A line break inside a header value would end the header and start another, here X-Injected.
    // Such a token is treated as an unusable session and nothing is sent.
    void tokensThatWouldSplitAHeaderAreNotSent()
    {
        const Seen s = seen(await(m_manager->fetchProfile(QStringLiteral("abc\r\nX-Injected: 1"))));
        QVERIFY(s.failure.isCredits(PelkCreditsError::unauthorized));
        QCOMPARE(m_server->requestCount(), 0);
    }

    void transportFailuresPassThrough()
    {
        Reply broken = Reply::json(200, profileBody);
        // The connection closes after 10 bytes, in the middle of the JSON. This has to surface as
        // a transport failure, not as a decoding failure of the part that did arrive.
        broken.closeAfterBodyBytes = 10;
        m_server->setReply("GET", "/v1/me", broken);
        const Seen s = seen(await(m_manager->fetchProfile(QStringLiteral("tok"))));
        QVERIFY(!s.ok);
        QCOMPARE(s.failure.kind, PelkCreditsFailure::Kind::transport);
        QCOMPARE(s.failure.networkError, QNetworkReply::RemoteHostClosedError);
        QVERIFY(!s.failure.message.isEmpty());
        QCOMPARE(s.failure.description(), s.failure.message);

        // The manager keeps the origin it was built with, so its next call goes to a port where
        // nobody listens any more. A refused connection keeps its own network error code.
        m_server->close();
        const Seen refused = seen(await(m_manager->startDeviceSignIn(QStringLiteral("PelkTask"))));
        QCOMPARE(refused.failure.networkError, QNetworkReply::ConnectionRefusedError);
    }

    void cancellingAbortsTheRequest()
    {
        Reply hang;
        hang.hang = true;
        m_server->setReply("GET", "/v1/me", hang);
        QFuture<PelkCreditsOutcome<PelkCreditAccountProfile>> future = m_manager->fetchProfile(QStringLiteral("tok"));
        // Waits until the server has the request, so that the cancel meets one that is under way
        // and not one still waiting to be sent.
        QVERIFY(m_server->waitForRequests(1));
        future.cancel();
        // The limit of 3000 ms is well below the 12000 ms timeout of a profile request, so a
        // future that finishes in time did so because of the cancel.
        QVERIFY(QTest::qWaitFor([&] { return future.isFinished(); }, 3000));
        QVERIFY(future.isCanceled());
        // A cancelled future finishes without any outcome, not with a failure. Code that waits for
        // one must check isCanceled() before it takes a result.
        QVERIFY(future.results().isEmpty());
        // The connection was dropped, so the server can take the next one.
        m_server->setReply("GET", "/v1/me", Reply::json(200, "{}"));
        QVERIFY(await(m_manager->fetchProfile(QStringLiteral("tok"))).isSuccess());
    }

    void operationsMayStartOnAnotherThread()
    {
        m_server->setReply("GET", "/v1/me", Reply::json(200, profileBody));
        m_manager->saveToken(savedTokenText);
        QFuture<PelkCreditsOutcome<PelkCreditAccountProfile>> future;
        // The starting thread has ended before the reply is awaited, so the request cannot depend
        // on that thread or on an event loop in it. The join also makes sure that future has been
        // assigned before it is read.
        std::thread([&] { future = m_manager->fetchProfile(); }).join();
        QVERIFY(await(future).isSuccess());
    }

    void signOut()
    {
        m_manager->saveToken(savedTokenText);
        // A logout that the gateway answers with 500 must still sign the user out locally.
        m_server->setReply("POST", "/v1/logout", Reply::json(500, "boom"));
        await(m_manager->signOut());
        // The token has to be read for the request before it is cleared; both happened, as this
        // header and the next check show.
        QCOMPARE(m_server->lastRequest().header("Authorization"), "Bearer " + savedTokenText.toUtf8());
        QCOMPARE(m_manager->savedToken(), std::nullopt);

        // Not signed in: nothing is sent.
        m_server->clearRequests();
        await(m_manager->signOut());
        QCOMPARE(m_server->requestCount(), 0);
    }

    void signOutWithTheGatewayDownStillClears()
    {
        m_manager->saveToken(savedTokenText);
        m_server->close();
        await(m_manager->signOut());
        QCOMPARE(m_manager->savedToken(), std::nullopt);
        // Looks at the raw bytes of the file as well, since savedToken() could report nothing
        // while the text was still there.
        QVERIFY(!PelkTest::readFile(m_manager->primaryAccountFile()).contains(savedTokenText.toUtf8()));
    }

    // Drives as many failure paths as it can with one known token, collecting error texts and log
    // output on the way, and searches all of it at the end: statuses, replies that do not decode,
    // an approval, a closed server and a refused address.
    void theTokenReachesNoLogAndNoErrorText()
    {
        QTemporaryDir logs;
        // Filled by the logger's last argument, so lines handed to the system log are searched
        // along with the files.
        QByteArray systemLog;
        PelkAppLogger logger(QStringLiteral("PelkTask"), logs.path(), 1 << 20, 2, [] { return PelkAppVersion(); },
                             [&systemLog](int, const QByteArray &line) { systemLog += line + '\n'; });
        m_manager->setLogger(&logger);
        QStringList errors;
        // Takes each form in which a failure can reach a user or a log: its own description, the
        // translated description of the inner error, and the bare message.
        const auto note = [&errors](const Seen &s) {
            if (!s.ok)
                errors << s.failure.description() << s.failure.error.description(PelkLanguage::tr) << s.failure.message;
        };
        const QString token = savedTokenText;
        m_manager->saveToken(QStringLiteral("  ") + token + QStringLiteral("\n"));
        m_server->setFallbackReply(Reply::json(401, "denied"));
        // Sign-out is not in the list because it gives no outcome to note; it is called on its own
        // below, where its log lines still count.
        for (const char *op : {"profile", "budgetSave", "budgetDelete", "models", "deviceCode", "deviceToken", "connect"})
            note(run(op));
        m_server->setFallbackReply(Reply::json(200, R"({"available_micros":"x"})"));
        for (const char *op : {"profile", "models", "deviceCode"})
            note(run(op));
        // This reply contains the token itself, so a logger that wrote out reply bodies would be
        // caught here.
        m_server->setReply("POST", "/v1/device/token", Reply::json(200, "{\"access_token\":\"" + token.toUtf8() + "\"}"));
        note(run("deviceToken"));
        note(seen(await(m_manager->fetchProfile(token + QStringLiteral("\n")))));
        await(m_manager->signOut());
        m_server->close();
        // The sign-out above cleared the token. Without saving it again, the next profile call
        // would stop at notSignedIn and never reach the closed server.
        m_manager->saveToken(token);
        note(run("profile"));
        await(m_manager->signOut());
        auto remote = makeManager(QStringLiteral("http://example.com"));
        remote->setLogger(&logger);
        remote->saveToken(token);
        note(seen(await(remote->fetchProfile())));

        // Without this check the search below would also pass if no failure had been noted at all.
        QVERIFY(!errors.isEmpty());
        for (const QString &text : std::as_const(errors))
            QVERIFY2(!text.contains(token), qPrintable(text));
        QByteArray logged;
        QDirIterator files(logs.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            logged += PelkTest::readFile(files.next());
        // Proves that the failures were really logged; otherwise empty log files would satisfy the
        // search for the token. One text comes from a credits error and the other from an HTTP
        // status.
        QVERIFY2(logged.contains("me failed: credits error") && logged.contains("failed: HTTP 401"), logged.constData());
        QVERIFY(!logged.contains(token.toUtf8()));
        QVERIFY(!systemLog.contains(token.toUtf8()));
        // The logger is local while m_manager lives on until cleanup(), so the pointer is taken
        // back before the logger goes out of scope.
        m_manager->setLogger(nullptr);
    }

private:
    // All managers of one test share the account path and the recording network manager, so
    // m_network->requests covers a second manager too. The network manager is passed as a raw
    // pointer and has to outlive what is returned.
    std::unique_ptr<PelkCreditsAccountManager> makeManager(const QString &gateway)
    {
        return std::make_unique<PelkCreditsAccountManager>(m_sandbox->filePath(QStringLiteral("account")), std::nullopt,
                                                           gateway, m_network.get());
    }

    // The arguments are fixed and belong to the bodies and paths listed in endpoints_data(), such
    // as "dc-1" and "c-1"; change both together. It uses the saved token, so tests of authorized
    // operations save one first.
    Seen run(const QString &operation)
    {
        PelkCreditsAccountManager &m = *m_manager;
        if (operation == u"deviceCode")
            return seen(await(m.startDeviceSignIn(QStringLiteral("PelkTask"))));
        if (operation == u"deviceToken")
            return seen(await(m.pollDeviceSignIn(QStringLiteral("dc-1"))));
        if (operation == u"connect")
            return seen(await(m.redeemConnectCode(QStringLiteral("c-1"), QStringLiteral("v-1"))));
        if (operation == u"profile")
            return seen(await(m.fetchProfile()));
        if (operation == u"budgetSave")
            return seen(await(m.saveAppBudget(QStringLiteral(" PelkTask "), 0.0, 500.0, std::nullopt)));
        if (operation == u"budgetDelete")
            return seen(await(m.deleteAppBudget(QStringLiteral("PelkTask"))));
        if (operation == u"models")
            return seen(await(m.fetchAvailableAIProviders()));
        // Signing out has no outcome that could fail, so finishing counts as success.
        if (operation == u"signOut") {
            await(m.signOut());
            return Seen{true, {}};
        }
        // A misspelt operation in a table stops the whole run at once. The call does not return,
        // so no value is needed after it.
        qFatal("unknown operation");
    }

    // Members are destroyed in reverse order, so this declaration order also takes the manager
    // down before the network manager and the sandbox if cleanup() has not done so.
    std::unique_ptr<PelkTest::CreditsSandbox> m_sandbox;
    std::unique_ptr<PelkFakeHttpServer> m_server;
    std::unique_ptr<PelkTest::RecordingNetworkAccessManager> m_network;
    std::unique_ptr<PelkCreditsAccountManager> m_manager;
};

// The guiless main creates a QCoreApplication, which gives the network code its event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestCreditsGateway)
#include "tst_credits_gateway.moc"
