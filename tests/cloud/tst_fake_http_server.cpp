// The loopback HTTP server that the network clients' tests talk to: it must
// answer real Qt clients the way a real server would, and record exactly
// what they sent.
#include "PelkFakeHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using Reply = PelkFakeHttpServer::Reply;

namespace {

// Waits for a reply to finish; the server runs in this thread, so the wait
// must spin the event loop.
bool finish(QNetworkReply *reply, int timeoutMs = 5000)
{
    // A reply that finished earlier will not emit the signal again, so without this check the spy
    // would wait out the whole time-out and report failure.
    if (reply->isFinished())
        return true;
    // No event loop runs between the check above and this connection, so the signal cannot slip
    // through the gap. On time-out wait() returns false, and the callers' QVERIFY turns that into
    // a failed test.
    QSignalSpy spy(reply, &QNetworkReply::finished);
    return spy.wait(timeoutMs);
}

} // namespace

// Most tests script a route on the server, send a real request through the client, spin the loop
// in finish(), then compare both what the client got and what the server recorded. Two tests also
// start a local server of their own, and the last one replaces the Qt client with a raw socket.
class TestFakeHttpServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so routes, queued replies and counters
    // start empty every time.
    void init()
    {
        m_server = std::make_unique<PelkFakeHttpServer>();
        QVERIFY(m_server->listen());
        m_network = std::make_unique<QNetworkAccessManager>();
    }
    void cleanup()
    {
        // The client goes first, so that its kept-alive connections close while the server still
        // exists.
        m_network.reset();
        m_server.reset();
    }

    void bindsLoopbackOnAnEphemeralPort()
    {
        QVERIFY(m_server->port() > 0);
        QCOMPARE(m_server->origin(), QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()));
        // Both servers listen at the same moment in one process, which works only if neither
        // insists on a fixed port.
        PelkFakeHttpServer second;
        QVERIFY(second.listen());
        QVERIFY(second.port() != m_server->port());
    }

    void recordsTheRequestAsSent()
    {
        // The route is given in its encoded form and without a query, yet it has to match a
        // request that carries one. Were the path decoded first, %2F would become a slash and
        // split "a b/c" into two segments.
        m_server->setReply("PUT", QStringLiteral("/v1/things/a%20b%2Fc"), Reply::json(201, R"({"ok":true})"));
        QNetworkRequest request(m_server->url(QStringLiteral("/v1/things/a%20b%2Fc?x=1&y=two%20words")));
        request.setRawHeader("Authorization", "Bearer abc");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(m_network->put(request, QByteArrayLiteral(R"({"app":"PelkTask"})")));
        QVERIFY(finish(reply.get()));

        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        QCOMPARE(reply->readAll(), QByteArrayLiteral(R"({"ok":true})"));
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("application/json"));

        QCOMPARE(m_server->requestCount(), 1);
        const PelkFakeHttpServer::Request seen = m_server->lastRequest();
        QCOMPARE(seen.method, QByteArrayLiteral("PUT"));
        QCOMPARE(seen.path, QByteArrayLiteral("/v1/things/a%20b%2Fc"));
        QCOMPARE(seen.query, QByteArrayLiteral("x=1&y=two%20words"));
        QCOMPARE(seen.queryItems().queryItemValue(QStringLiteral("y"), QUrl::FullyDecoded), QStringLiteral("two words"));
        // Header names are looked up without regard to case: sent as "Authorization" and found as
        // "authorization", and likewise for the content type below.
        QCOMPARE(seen.header("authorization"), QByteArrayLiteral("Bearer abc"));
        QCOMPARE(seen.header("CONTENT-TYPE"), QByteArrayLiteral("application/json"));
        QVERIFY(!seen.hasHeader("X-Absent"));
        QCOMPARE(seen.body, QByteArrayLiteral(R"({"app":"PelkTask"})"));
    }

    void routesByMethodAndPathWithQueuedRepliesFirst()
    {
        // The standing reply is set before the queued ones on purpose: the queue must still be
        // used up first, whatever the order of the set-up calls.
        m_server->setReply("GET", QStringLiteral("/v1/me"), Reply::json(200, "standing"));
        m_server->enqueueReply("GET", QStringLiteral("/v1/me"), Reply::json(503, "first"));
        m_server->enqueueReply("GET", QStringLiteral("/v1/me"), Reply::json(200, "second"));

        const QList<QPair<QByteArray, QString>> calls = {
            {"GET", "/v1/me"}, {"GET", "/v1/me?fresh=1"}, {"GET", "/v1/me"}, {"POST", "/v1/me"}, {"GET", "/other"}};
        // Call by call: the first two GETs take the queued replies in order, the second despite
        // its query, since the query is not part of the route. The third finds the queue empty and
        // gets the standing reply. The POST has the right path but the wrong method, and /other
        // has no route, so both get 404.
        const QList<QPair<int, QByteArray>> expected = {
            {503, "first"}, {200, "second"}, {200, "standing"}, {404, {}}, {404, {}}};
        for (qsizetype i = 0; i < calls.size(); ++i) {
            QNetworkRequest request(m_server->url(calls[i].second));
            std::unique_ptr<QNetworkReply> reply(m_network->sendCustomRequest(request, calls[i].first, QByteArray()));
            QVERIFY(finish(reply.get()));
            // The status is compared rather than error(), since 503 and 404 are expected answers
            // here that Qt reports as errors.
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), expected[i].first);
            if (!expected[i].second.isEmpty())
                QCOMPARE(reply->readAll(), expected[i].second);
        }
        // Requests without a route are recorded too: three answered plus two 404s make five.
        QCOMPARE(m_server->requestCount(), 5);

        m_server->setFallbackReply(Reply::text(418, "teapot"));
        std::unique_ptr<QNetworkReply> reply(m_network->get(QNetworkRequest(m_server->url(QStringLiteral("/nowhere")))));
        QVERIFY(finish(reply.get()));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 418);
    }

    void streamsChunksSlowly()
    {
        m_server->setReply("POST", QStringLiteral("/stream"),
                           Reply::streamed(200, {"data: one\n\n", "data: two\n\n", "data: [DONE]\n\n"}, 60));
        std::unique_ptr<QNetworkReply> reply(m_network->post(QNetworkRequest(m_server->url(QStringLiteral("/stream"))),
                                                             QByteArrayLiteral("{}")));
        QList<QByteArray> pieces;
        // Connected before finish() spins the loop, so no read is missed. Each signal drains the
        // reply, and the joined pieces must equal the whole stream, so a lost or repeated byte
        // shows up.
        connect(reply.get(), &QNetworkReply::readyRead, this, [&] { pieces.append(reply->readAll()); });
        QVERIFY(finish(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(pieces.join(), QByteArrayLiteral("data: one\n\ndata: two\n\ndata: [DONE]\n\n"));
        // Paced chunks arrive as separate reads, as a streaming client sees them.
        QVERIFY2(pieces.size() >= 3, QByteArray::number(pieces.size()).constData());
    }

    // One row per way a server can be slow or fail. In the rows with -1 the connection is not cut.
    // The last row sends 5 of the 19 body bytes and then closes, which the client must report as
    // an error and not as a short success.
    void delaysHangsAndBreaksOff_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<int>("closeAfter");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("expectedError");
        QTest::newRow("delay within time-out") << 150 << false << -1 << 3000 << int(QNetworkReply::NoError);
        QTest::newRow("delay beyond time-out") << 2000 << false << -1 << 200 << int(QNetworkReply::OperationCanceledError);
        QTest::newRow("never answers") << 0 << true << -1 << 200 << int(QNetworkReply::OperationCanceledError);
        QTest::newRow("closed mid-body") << 0 << false << 5 << 3000 << int(QNetworkReply::RemoteHostClosedError);
    }
    void delaysHangsAndBreaksOff()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, hang);
        QFETCH(int, closeAfter);
        QFETCH(int, timeoutMs);
        QFETCH(int, expectedError);
        Reply scripted = Reply::json(200, R"({"complete":"body"})");
        scripted.delayMs = delayMs;
        scripted.hang = hang;
        scripted.closeAfterBodyBytes = closeAfter;
        m_server->setReply("GET", QStringLiteral("/slow"), scripted);
        QNetworkRequest request(m_server->url(QStringLiteral("/slow")));
        // When this limit runs out, Qt aborts the transfer, which shows as OperationCanceledError
        // and not as a time-out error.
        request.setTransferTimeout(timeoutMs);
        std::unique_ptr<QNetworkReply> reply(m_network->get(request));
        // Longer than the largest transfer time-out in the table (3000), so that the client's own
        // verdict is what ends the wait.
        QVERIFY(finish(reply.get(), 6000));
        QCOMPARE(int(reply->error()), expectedError);
        if (expectedError == QNetworkReply::NoError)
            QCOMPARE(reply->readAll(), QByteArrayLiteral(R"({"complete":"body"})"));
    }

    void redirectsToAnotherServer()
    {
        PelkFakeHttpServer target;
        QVERIFY(target.listen());
        target.setReply("GET", QStringLiteral("/landing"), Reply::text(200, "arrived"));
        m_server->setReply("GET", QStringLiteral("/moved"), Reply::redirect(302, target.url(QStringLiteral("/landing")).toString()));
        QNetworkRequest request(m_server->url(QStringLiteral("/moved")));
        // The two servers differ in port and so in origin; a same-origin policy would refuse to
        // follow. Going from http to http is no less safe, so this policy allows it.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(m_network->get(request));
        QVERIFY(finish(reply.get()));
        QCOMPARE(reply->readAll(), QByteArrayLiteral("arrived"));
        // The client may resend on a kept-alive connection the server had
        // already closed, so the first server can see the request twice.
        QVERIFY(m_server->requestCount() >= 1);
        QCOMPARE(m_server->lastRequest().path, QByteArrayLiteral("/moved"));
        QCOMPARE(target.requestCount(), 1);
        QCOMPARE(target.lastRequest().path, QByteArrayLiteral("/landing"));
    }

    void servesKeepAliveRequestsOnOneConnection()
    {
        m_server->setReply("GET", QStringLiteral("/ping"), Reply::text(200, "pong"));
        QSignalSpy received(m_server.get(), &PelkFakeHttpServer::requestReceived);
        // One request at a time, each finished before the next starts. Parallel requests would
        // make the client open further connections, and the count of one below would fail.
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<QNetworkReply> reply(m_network->get(QNetworkRequest(m_server->url(QStringLiteral("/ping")))));
            QVERIFY(finish(reply.get()));
            QCOMPARE(reply->readAll(), QByteArrayLiteral("pong"));
        }
        QCOMPARE(received.count(), 3);
        QCOMPARE(m_server->connectionCount(), 1);
    }

    void ownThreadServesABlockingCaller()
    {
        // The calling thread blocks in socket waits and never returns to its
        // event loop; only a server on its own thread can answer it.
        PelkFakeHttpServer server(PelkFakeHttpServer::ThreadMode::OwnThread);
        QVERIFY(server.listen());
        server.setReply("POST", QStringLiteral("/echo"), Reply::text(200, "done"));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(3000));
        // The body comes as chunks of 3 and 2 bytes and a closing chunk of 0, which the server
        // must join to "abcde". "Connection: close" makes it hang up after the answer, which ends
        // the read loop below without waiting for the time-out.
        socket.write("POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                     "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
        QByteArray received;
        while (socket.waitForReadyRead(3000))
            received += socket.readAll();
        QVERIFY2(received.startsWith("HTTP/1.1 200 OK\r\n"), received.constData());
        QVERIFY(received.endsWith("\r\n\r\ndone"));
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.lastRequest().body, QByteArrayLiteral("abcde"));
        QVERIFY(server.waitForRequests(1, 10));
    }

private:
    std::unique_ptr<PelkFakeHttpServer> m_server;
    // Declared after the server, so it is destroyed first even where cleanup() has not run.
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// A core application is enough: the tests need an event loop but no display.
QTEST_GUILESS_MAIN(TestFakeHttpServer)
#include "tst_fake_http_server.moc"
