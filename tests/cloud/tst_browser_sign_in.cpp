// The browser sign-in: the proof key, the listener on the loopback address
// as a real browser (curl) and raw sockets meet it, and the whole round trip
// through a fake portal and gateway.
#include "CreditsTestSupport.h"
#include "PelkFakeHttpServer.h"
#include "TestSupport.h"
#include "cloud/PelkCreditsAccountManager.h"
#include "cloud/PelkLoopbackSignIn.h"
#include "foundation/PelkAppLogger.h"
#include "foundation/PelkBundle.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using PelkTest::await;
using Reply = PelkFakeHttpServer::Reply;
using Outcome = PelkCreditsOutcome<QString>;

namespace {

// Letters, digits and hyphens only, so the rows below can append it to a query without
// percent-encoding.
const QString expectedState = QStringLiteral("state-0123456789abcdefgh");

// What came back on one raw connection: the status (0 when the listener
// closed without a reply), the headers and the body.
struct Answer {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// Splits at the first blank line. Input without one gives a default Answer, so an empty reply and
// a head that was cut off both read as status 0.
Answer parseAnswer(const QByteArray &raw)
{
    Answer answer;
    const qsizetype split = raw.indexOf("\r\n\r\n");
    if (raw.isEmpty() || split < 0)
        return answer;
    // The head stops before the blank line, so its last header has no trailing CRLF. A check of
    // the form "\r\nName: value\r\n" therefore matches only a header that has another one after
    // it.
    answer.head = raw.left(split);
    answer.body = raw.mid(split + 4);
    // "HTTP/1.1 400 Bad Request" splits into four words and the second, "400", is the status.
    // value(1) gives an empty array when there is no second word, and toInt() turns that into 0.
    const QList<QByteArray> statusLine = answer.head.left(answer.head.indexOf("\r\n")).split(' ');
    answer.status = statusLine.value(1).toInt();
    return answer;
}

// Sends one request and reads until the other side closes, which works because the listener and
// the fake server are expected to close after each reply. A failed connection returns a default
// Answer, the same status 0 as a close without a reply.
Answer exchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return {};
    // The write is only buffered here. The bytes go out once qWaitFor runs the event loop, which
    // also lets objects living in this thread answer.
    socket.write(request);
    QByteArray raw;
    (void)QTest::qWaitFor([&] {
        raw += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, 7000);
    // Takes what is still buffered when the wait ends. After the 7 second limit the partial input
    // is parsed like any other, so a timeout shows up as a wrong answer and not as an error of its
    // own.
    raw += socket.readAll();
    return parseAnswer(raw);
}

// The dot does not match a newline, so the title must stand on one line. Without a match the
// result is a null string, which compares equal to the empty title of the rows that expect no
// page.
QString pageTitle(const QByteArray &body)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("<title>(.*)</title>")).match(QString::fromUtf8(body));
    return match.captured(1);
}

// Finds the message by its styled paragraph and returns it as it stands in the HTML, entities
// included. Changing the page so that the paragraph loses its style attribute would make this
// return nothing.
QString pageMessage(const QByteArray &body)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("<p style=\"[^\"]*\">(.*)</p>")).match(QString::fromUtf8(body));
    return match.captured(1);
}

} // namespace

// Tests the sign-in at two levels: callbackRequests drives a bare listener with raw bytes, while
// the later tests go through the account manager with the fake server acting as both portal and
// gateway. QtTest runs init() and cleanup() around each data row, so rows share no account file,
// server or recorded requests.
class TestBrowserSignIn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the first test so that the machine's own time zone cannot change local times.
        // Child processes such as curl inherit it.
        qputenv("TZ", "UTC");
    }
    // Builds the fixture in dependency order: the manager is given a path in the sandbox, the
    // server's origin and a bare pointer to the network object, so all three must exist first.
    void init()
    {
        m_sandbox = std::make_unique<PelkTest::CreditsSandbox>();
        m_server = std::make_unique<PelkFakeHttpServer>();
        // A failure here makes QtTest skip the test function, so no test runs against a server
        // that is not listening.
        QVERIFY(m_server->listen());
        m_network = std::make_unique<QNetworkAccessManager>();
        m_manager = std::make_unique<PelkCreditsAccountManager>(m_sandbox->filePath(QStringLiteral("account")), std::nullopt,
                                                               m_server->origin(), m_network.get());
        // The name and version set here come back in the connect page's client item, "Pelk
        // Task/1.4.2 Linux", which signsInThroughTheBrowser compares exactly.
        PelkBundle::setMain(PelkBundle(QVariantMap{{"CFBundleDisplayName", "Pelk Task"}, {"CFBundleShortVersionString", "1.4.2"}}));
    }
    // Tears down in reverse order. The manager goes first because it was given a pointer to the
    // network object, which this class owns.
    void cleanup()
    {
        m_manager.reset();
        m_network.reset();
        m_server.reset();
        m_sandbox.reset();
        // setMain() is static, so the bundle from init() would otherwise outlive the test.
        PelkBundle::setMain(PelkBundle());
    }

    void proofKeyFollowsTheStandard()
    {
        // The verifier and challenge pair from the PKCE standard's own example. A fixed pair
        // catches errors that a round trip through the same function would hide, such as padding
        // left on or the wrong base64 alphabet.
        QCOMPARE(PelkPKCECrypto::sha256Base64URL(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
        // The URL variant of base64 without "=" padding, so the values can stand in a query
        // unescaped.
        const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]+$"));
        const QString verifier = PelkPKCECrypto::randomBase64URL(32);
        const QString state = PelkPKCECrypto::randomBase64URL(16);
        // Base64 carries 6 bits per character: 32 bytes are 256 bits and need 43 characters, 16
        // bytes are 128 bits and need 22. Padding would make them 44 and 24.
        QCOMPARE(verifier.size(), 43);
        QCOMPARE(state.size(), 22);
        QVERIFY(alphabet.match(verifier).hasMatch());
        QVERIFY(alphabet.match(state).hasMatch());
        // Two draws of 256 random bits do not collide in practice, so equal values would mean the
        // generator repeats itself.
        QVERIFY(verifier != PelkPKCECrypto::randomBase64URL(32));
    }

    void connectPageRefusesWhatIsNoWebPage_data()
    {
        QTest::addColumn<QString>("portal");
        QTest::addColumn<QString>("expected");   // empty: refused
        // The trailing slash must go before "/baglan" is appended, or the path would start with
        // two slashes. The next row shows that a path already in the portal address, "/tr", is
        // kept.
        QTest::newRow("slashes stripped") << "http://127.0.0.1:9000/" << "http://127.0.0.1:9000/baglan";
        QTest::newRow("https with path") << "https://portal.example/tr/" << "https://portal.example/tr/baglan";
        QTest::newRow("file scheme") << "file:///etc" << "";
        QTest::newRow("script scheme") << "javascript:alert(1)" << "";
        QTest::newRow("no host") << "http://" << "";
        QTest::newRow("blank") << "  " << "";
    }
    void connectPageRefusesWhatIsNoWebPage()
    {
        QFETCH(QString, portal);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = PelkCreditsAccountManager::connectPageURL(portal, 4711, "ch", "st");
        // An empty expectation stands for a refusal, so a URL must come back exactly when the row
        // names one.
        QCOMPARE(url.has_value(), !expected.isEmpty());
        // The query is cut off because only the page address matters here;
        // signsInThroughTheBrowser checks the query items and their order.
        if (url)
            QCOMPARE(url->adjusted(QUrl::RemoveQuery).toString(), expected);
    }

    void callbackRequests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");          // 0: closed without a reply
        QTest::addColumn<QString>("title");       // English page title; empty: no page
        QTest::addColumn<QString>("message");     // escaped, as in the page; empty: not checked
        QTest::addColumn<bool>("keepsWaiting");
        QTest::addColumn<QString>("failure");     // the sign-in's error text when it ends
        const QString mismatch = QStringLiteral("Connection verification failed");
        const QString mismatchText = QStringLiteral("Security state mismatch. Please close this tab and try again.");
        // Puts the target into the request line unchanged, so each row must do its own
        // percent-encoding.
        const auto get = [](const QByteArray &target) -> QByteArray { return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; };
        const QByteArray state = expectedState.toUtf8();

        // Browsers ask for such files on their own. They get an empty reply and must not count as
        // a callback, or the sign-in would end before the user has finished.
        QTest::newRow("favicon") << get("/favicon.ico") << 204 << "" << "" << true << "";
        QTest::newRow("robots") << get("/robots.txt") << 204 << "" << "" << true << "";
        // A forged callback (any local process can send one) is refused and
        // leaves the sign-in waiting for the real one.
        QTest::newRow("code, no state") << get("/?code=abc") << 400 << mismatch << mismatchText << true << "";
        QTest::newRow("code, wrong state") << get("/?code=abc&state=WRONG") << 400 << mismatch << mismatchText << true << "";
        QTest::newRow("code, empty state") << get("/?code=abc&state=") << 400 << mismatch << mismatchText << true << "";
        // Only an error that carries the right state ends the sign-in. Its description appears on
        // the page and also becomes the failure text.
        QTest::newRow("error, right state, description")
            << get("/?error=access_denied&error_description=Not%20today&state=" + state) << 400 << "Connection declined"
            << "Not today" << false << "Not today";
        // Without a description the error code itself, "access_denied", takes its place in both
        // the page and the failure.
        QTest::newRow("error, right state, no description")
            << get("/?error=access_denied&state=" + state) << 400 << "Connection declined" << "access_denied" << false
            << "access_denied";
        // A description that is present but empty does not fall back to the error code: the
        // sign-in ends with an empty failure text. The empty message column means that the page
        // text goes unchecked in this row.
        QTest::newRow("error, right state, empty description")
            << get("/?error=access_denied&error_description=&state=" + state) << 400 << "Connection declined" << "" << false << "";
        // The state is checked before the error is believed, so the sender's description "x" must
        // not reach the page.
        QTest::newRow("error, wrong state, description")
            << get("/?error=access_denied&error_description=x&state=other") << 400 << mismatch << mismatchText << true << "";
        QTest::newRow("error, wrong state") << get("/?error=access_denied&state=other") << 400 << mismatch << mismatchText
                                            << true << "";
        QTest::newRow("error, no state") << get("/?error=access_denied") << 400 << mismatch << mismatchText << true << "";
        QTest::newRow("error, no state, description") << get("/?error=access_denied&error_description=x") << 400 << mismatch
                                                      << mismatchText << true << "";
        // "%20" decodes to a single space, which counts as no code. The right state does not help,
        // but the sign-in goes on waiting.
        QTest::newRow("empty code") << get("/?code=%20&state=" + state) << 400 << "Missing authorization code"
                                    << "You can close this tab and try connecting again." << true << "";
        // The description decodes to a&b<c>d"e. The page must show it with entities, so that it
        // cannot add markup, while the failure text keeps the plain characters.
        QTest::newRow("description escaped")
            << get("/?error=x&error_description=a%26b%3Cc%3Ed%22e&state=" + state) << 400 << "Connection declined"
            << "a&amp;b&lt;c&gt;d&quot;e" << false << "a&b<c>d\"e";
        QTest::newRow("unparseable target") << get("/%zz?code=1") << 400 << "Invalid request"
                                            << "You can close this tab and try again." << true << "";
        // The query has neither code nor state, and the expected page complains about the code. A
        // missing code is thus reported ahead of a missing state.
        QTest::newRow("request line over 8 KiB") << "GET /?" + QByteArray(9000, 'a') + " HTTP/1.1\r\n\r\n" << 400
                                                 << "Missing authorization code" << "" << true << "";
        // The length is given because the bytes contain a zero: 3 raw bytes, 7 letters and 4
        // line-end characters make 14. Without it the array would stop after the second byte.
        QTest::newRow("garbage") << QByteArray("\xff\xfe\x00garbage\r\n\r\n", 14) << 0 << "" << "" << true << "";
        QTest::newRow("no target") << QByteArray("HELLO\r\n\r\n") << 0 << "" << "" << true << "";
    }
    // Sends the row's request to a bare listener, checks the reply, then checks either how the
    // sign-in ended or that a real callback still gets through afterwards.
    void callbackRequests()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, keepsWaiting);
        QFETCH(QString, failure);
        PelkLoopbackListener listener(expectedState, PelkLanguage::en);
        // The result is true-like on failure, hence the negation. Binding comes before start() and
        // before port() is read.
        QVERIFY(!listener.bindEphemeralLoopback());
        // Two levels tell three cases apart: outer empty means the callback has not run, inner
        // empty means it ran without an error, and otherwise the inner value is the error.
        std::optional<std::optional<PelkCreditsError>> ended;
        QString code;
        listener.start(30, [&ended, &code](std::optional<PelkLoopbackListener::Hit> hit, std::optional<PelkCreditsError> error) {
            // This fills the outer optional even when error is empty, which is what marks the
            // sign-in as ended.
            ended = error;
            if (hit)
                code = hit->code;
        });
        const Answer answer = exchange(listener.port(), request);
        QCOMPARE(answer.status, status);
        QCOMPARE(pageTitle(answer.body), title);
        if (!message.isEmpty())
            QCOMPARE(pageMessage(answer.body), message);
        if (status == 400) {
            QVERIFY(answer.head.contains("\r\nContent-Type: text/html; charset=utf-8\r\n"));
            // The length must count the bytes of the UTF-8 body, not its characters.
            QVERIFY(answer.head.contains(QByteArray("\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n")));
            QVERIFY(answer.head.startsWith("HTTP/1.1 400 Bad Request\r\n"));
        }
        // Comparing the whole head also rules out extra headers, such as a content type for a body
        // that does not exist.
        if (status == 204)
            QCOMPARE(answer.head, QByteArray("HTTP/1.1 204 No Content\r\nConnection: close"));
        // Checked as soon as the connection has closed, so an ending must have been reported by
        // then.
        QCOMPARE(ended.has_value(), !keepsWaiting);
        if (ended) {
            QVERIFY(ended->has_value());
            QCOMPARE((*ended)->kind, PelkCreditsError::signInFailed);
            QCOMPARE((*ended)->message, failure);
        } else {
            // Still listening: the next request is answered, and the real
            // callback, coming after it, signs in.
            QCOMPARE(exchange(listener.port(), "GET /favicon.ico HTTP/1.1\r\n\r\n").status, 204);
            // Only sends, and waits for the callback rather than for a page. What the browser sees
            // after a good callback depends on the gateway's answer, and no gateway takes part
            // here.
            QTcpSocket browser;
            browser.connectToHost(QHostAddress::LocalHost, listener.port());
            QVERIFY(browser.waitForConnected(30000));
            browser.write("GET /?code=real&state=" + expectedState.toUtf8() + " HTTP/1.1\r\n\r\n");
            QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 30000);
            // The inner optional must be empty: the sign-in ended through a hit and not through an
            // error.
            QVERIFY(!ended->has_value());
            QCOMPARE(code, QStringLiteral("real"));
        }
    }

    void pagesAreExactInBothLanguages_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("English") << int(PelkLanguage::en) << "✓ QuespoOn Account Connected"
                                 << "Your shared credits are ready across all QuespoOn apps. You can close this browser tab.";
        QTest::newRow("Turkish") << int(PelkLanguage::tr) << "✓ QuespoOn Hesabı Bağlandı"
                                 << "Ortak kredileriniz tüm QuespoOn uygulamalarında kullanıma hazır. Bu tarayıcı sekmesini kapatabilirsiniz.";
    }
    void pagesAreExactInBothLanguages()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // The title appears twice, in the head and as the heading, and lang stays "en" for Turkish
        // as well. Encoding comes before size() is taken: "✓" is one character but three bytes, so
        // a length in characters would be too short.
        const QByteArray page =
            (QStringLiteral("<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>") + title
             + QStringLiteral("</title></head>\n<body style=\"font-family:-apple-system,BlinkMacSystemFont,system-ui,sans-serif;"
                              "background:#0d0e1a;color:#f8fafc;padding:48px;text-align:center;line-height:1.5\">\n<div style=\""
                              "max-width:460px;margin:0 auto;padding:28px;border-radius:16px;background:rgba(255,255,255,0.06);"
                              "border:1px solid rgba(255,255,255,0.14)\">\n<h2 style=\"color:#3ee6a8;margin:0 0 12px 0\">")
             + title + QStringLiteral("</h2>\n<p style=\"color:rgba(255,255,255,0.78);margin:0\">") + message
             + QStringLiteral("</p>\n</div>\n</body>\n</html>"))
                .toUtf8();
        // Compared byte for byte, so header order, line ends and inline styles all count. A change
        // to the page template must be repeated here.
        QCOMPARE(PelkLoopbackPages::response(PelkLoopbackPages::Page::signedIn, PelkLanguage::Case(language)),
                 "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(page.size())
                     + "\r\nConnection: close\r\n\r\n" + page);
    }

    void signsInThroughTheBrowser_data()
    {
        QTest::addColumn<bool>("turkish");
        QTest::newRow("English") << false;
        QTest::newRow("Turkish") << true;
    }
    void signsInThroughTheBrowser()
    {
        QFETCH(bool, turkish);
        // Must be in place before the sign-in starts. The settings file lies in the sandbox, so
        // the user's own language choice plays no part.
        if (turkish)
            PelkLanguage::setEnvironment({m_sandbox->filePath(QStringLiteral("defaults.ini")), [] { return QStringList{"tr-TR"}; }});
        m_server->setReply("POST", "/v1/connect/token", Reply::json(200, R"({"access_token":"tok-SECRET-91"})"));
        PelkTest::TempHome logs;
        PelkAppLogger logger(QStringLiteral("PelkTask"), logs.path(), 1 << 20, 2, {}, [](int, const QByteArray &) {});
        m_manager->setLogger(&logger);
        const QByteArray curlOut = runBrowserFlow();
        // With -i and -L curl prints the head of the portal's redirect and then that of the
        // listener's reply, so the last "HTTP/1.1 " starts the page the user ends up on. If curl
        // printed nothing, the status is 0 and the next check fails.
        const Answer answer = parseAnswer(curlOut.mid(curlOut.lastIndexOf("HTTP/1.1 ")));
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.head.contains(QByteArray("\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n")));
        QCOMPARE(pageTitle(answer.body), turkish ? QStringLiteral("✓ QuespoOn Hesabı Bağlandı")
                                                 : QStringLiteral("✓ QuespoOn Account Connected"));
        QVERIFY(m_outcome && m_outcome->isSuccess());
        QCOMPARE(m_outcome->value(), QStringLiteral("tok-SECRET-91"));
        QCOMPARE(m_manager->savedToken(), QStringLiteral("tok-SECRET-91"));

        // The connect page: five items in order, the listener's port as the way back.
        QCOMPARE(m_connectURL.path(), QStringLiteral("/baglan"));
        // Order matters here: the checks below pick items by position, 1 being the challenge and 3
        // the state.
        const QList<QPair<QString, QString>> items = QUrlQuery(m_connectURL).queryItems(QUrl::FullyDecoded);
        QStringList names;
        for (const auto &item : items)
            names << item.first;
        QCOMPARE(names, QStringList({"redirect_uri", "code_challenge", "code_challenge_method", "state", "client"}));
        // The pattern wants the numeric address and a port that does not start with 0, so an
        // unbound port 0 would fail.
        QVERIFY(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:[1-9][0-9]*$")).match(items.at(0).second).hasMatch());
        QCOMPARE(items.at(2).second, QStringLiteral("S256"));
        QCOMPARE(items.at(4).second, QStringLiteral("Pelk Task/1.4.2 Linux"));
        // The encoded form is checked separately: spaces must become "%20" and not "+", and the
        // slash stays as it is.
        QVERIFY(m_connectURL.toString(QUrl::FullyEncoded).endsWith("&client=Pelk%20Task/1.4.2%20Linux"));

        // The gateway got the verifier whose S256 challenge the portal saw.
        const QList<PelkFakeHttpServer::Request> requests = m_server->requests();
        // curl's visit to the portal and the manager's token request. The redirected callback goes
        // to the listener on its own port and so is not recorded here.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).path, QByteArray("/baglan"));
        QCOMPARE(requests.at(1).path, QByteArray("/v1/connect/token"));
        const QJsonObject redeemed = QJsonDocument::fromJson(requests.at(1).body).object();
        QCOMPARE(redeemed.value("code").toString(), QStringLiteral("one-time-code"));
        const QString verifier = redeemed.value("code_verifier").toString();
        QCOMPARE(verifier.size(), 43);
        // Hashing the verifier that the gateway received must give the challenge that the portal
        // saw earlier, which ties both requests to one sign-in.
        QCOMPARE(PelkPKCECrypto::sha256Base64URL(verifier), items.at(1).second);

        // Nothing secret in the log.
        m_manager->setLogger(nullptr);
        QByteArray logged;
        // Hidden files and subfolders are included, so the search does not depend on how the
        // logger names or arranges its files.
        QDirIterator files(logs.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            logged += PelkTest::readFile(files.next());
        for (const QString &secret : {QStringLiteral("tok-SECRET-91"), verifier, items.at(3).second})
            QVERIFY(!logged.contains(secret.toUtf8()));
    }

    // The browser's page has to wait for the gateway: the code and state are good, yet the refused
    // redemption must give a 400 page. An account that was already saved must survive the failed
    // attempt.
    void rejectedRedemptionShowsTheFailurePage()
    {
        m_manager->saveToken(QStringLiteral("before"));
        const QByteArray fileBefore = PelkTest::readFile(m_manager->primaryAccountFile());
        m_server->setReply("POST", "/v1/connect/token", Reply::json(400, R"({"error":"invalid_grant"})"));
        const QByteArray curlOut = runBrowserFlow();
        const Answer answer = parseAnswer(curlOut.mid(curlOut.lastIndexOf("HTTP/1.1 ")));
        QCOMPARE(answer.status, 400);
        QCOMPARE(pageTitle(answer.body), QStringLiteral("Connection code expired or invalid"));
        QVERIFY(m_outcome && !m_outcome->isSuccess());
        // The failure carries the gateway's status and its body word for word.
        QCOMPARE(m_outcome->failure(),
                 PelkCreditsFailure::credits(PelkCreditsError::server(400, QStringLiteral(R"({"error":"invalid_grant"})"))));
        // Comparing file contents shows more than reading the token back would: the file must not
        // have been rewritten in any way.
        QCOMPARE(PelkTest::readFile(m_manager->primaryAccountFile()), fileBefore);
    }

    void unsafePortalIsNeverOpened()
    {
        QList<QUrl> opened;
        m_manager->setURLOpener([&opened](const QUrl &url) { opened << url; });
        // The third argument is true, as in runBrowserFlow, where the opener does get called. An
        // empty list therefore means that the address was refused, not that opening was switched
        // off.
        const Outcome outcome = await(m_manager->startOneClickSignIn(QStringLiteral("file:///etc/passwd"), 5, true, false));
        QVERIFY(outcome.failure().isCredits(PelkCreditsError::invalidGatewayURL));
        QVERIFY(opened.isEmpty());
    }

    // A limit of 0 must not fail at once: it is raised to about one second.
    void shortLimitTimesOutAfterASecond()
    {
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = await(m_manager->startOneClickSignIn(m_server->origin(), 0, false, false));
        const qint64 elapsed = clock.elapsed();
        QVERIFY(outcome.failure().isCredits(PelkCreditsError::signInTimedOut));
        // The lower bound is 950 and not 1000 because timers may fire slightly early. The upper
        // one leaves room for a slow machine.
        QVERIFY2(elapsed >= 950 && elapsed < 4000, qPrintable(QString::number(elapsed)));
    }

    void cancellingEndsTheWaitAndFreesThePort()
    {
        QUrl connectURL;
        QFuture<Outcome> signIn = m_manager->startOneClickSignIn(m_server->origin(), 60, false, false,
                                                                 [&connectURL](const QUrl &url) { connectURL = url; });
        // The address arrives through the callback and contains the redirect address, so the
        // listener's port can be read from it.
        QTRY_VERIFY(connectURL.isValid());
        const quint16 port = QUrl(QUrlQuery(connectURL).queryItemValue("redirect_uri", QUrl::FullyDecoded)).port();
        QVERIFY(port > 0);
        QElapsedTimer clock;
        clock.start();
        signIn.cancel();
        // The 2 seconds only keep the test from hanging. The real demand is the 200 ms checked
        // next, far below the limit of 60 given to the sign-in.
        QVERIFY(QTest::qWaitFor([&] { return signIn.isFinished(); }, 2000));
        QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(signIn.isCanceled());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!socket.waitForConnected(1000));
        // A refusal, unlike a timeout, shows that nothing listens on the port any more.
        QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
    }

private:
    // Plays the user: the opener scripts the portal to send the browser back
    // with a code and this sign-in's state, then runs curl as the browser.
    QByteArray runBrowserFlow()
    {
        // Shared with the opener, which the manager holds on to after this method returns, so
        // neither side may be the only owner.
        auto curl = std::make_shared<QProcess>();
        m_manager->setURLOpener([this, curl](const QUrl &url) {
            m_connectURL = url;
            const QUrlQuery query(url);
            const QString back = query.queryItemValue("redirect_uri", QUrl::FullyDecoded) + QStringLiteral("/?code=one-time-code&state=")
                + query.queryItemValue("state", QUrl::FullyDecoded);
            // Scripted only now because the port and state are not known until the sign-in hands
            // over its address, and before curl starts, so that the reply is ready when the
            // request comes.
            m_server->setReply("GET", "/baglan", Reply::redirect(302, back));
            // start() returns at once, which keeps the event loop free to serve curl. The options
            // -i and -L put the heads and the redirected reply into the output that the callers
            // parse.
            curl->start(QStringLiteral("curl"), {"-s", "-i", "-L", "--max-time", "10", url.toString(QUrl::FullyEncoded)});
        });
        // QtTest uses one object for all tests and init() leaves this member alone, so an older
        // outcome could otherwise be mistaken for this one.
        m_outcome.reset();
        m_outcome = await(m_manager->startOneClickSignIn(m_server->origin(), 20, true, false), 15000);
        (void)QTest::qWaitFor([&curl] { return curl->state() == QProcess::NotRunning; }, 10000);
        // Read only after the wait for curl to exit, since the sign-in may finish while curl is
        // still receiving the page.
        return curl->readAllStandardOutput();
    }

    // Declared in the order init() fills them. Members are destroyed in reverse, so the manager
    // would go before the network object even without cleanup().
    std::unique_ptr<PelkTest::CreditsSandbox> m_sandbox;
    std::unique_ptr<PelkFakeHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<PelkCreditsAccountManager> m_manager;
    QUrl m_connectURL;
    std::optional<Outcome> m_outcome;
};

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBrowserSignIn)
#include "tst_browser_sign_in.moc"
