// The chat client against a loopback server: what each provider puts on the
// wire, which requests are refused before anything is sent, whole replies,
// streamed replies over a real socket, failures, and balance hand-overs;
// and against a real OpenAI-compatible server from npm.
#include "CreditsTestSupport.h"
#include "PeerProcess.h"
#include "PelkFakeHttpServer.h"
#include "cloud/PelkAIChatStream.h"
#include "cloud/PelkAIClient.h"
#include "cloud/PelkCreditsAccountManager.h"
#include "cloud/PelkCreditsAccountStore.h"
#include "foundation/PelkBundle.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QtTest>

#include <malloc.h>
#include <memory>
#include <thread>

using PelkTest::await;
using Reply = PelkFakeHttpServer::Reply;

namespace {

using HeaderPairs = QList<PelkFakeHttpServer::Header>;
// Kept in the sandboxed manager and compared with the Authorization header. The refusal rows also
// search the error texts for it, so it has to be a string that no error message would contain by
// chance.
const QString savedToken = QStringLiteral("saved-SECRET-7f3a");
// The content has two leading spaces and a trailing newline on purpose: tests expect exactly
// "Fine, thanks.", which holds only if the client trims a whole reply.
const QByteArray okReply = R"({"choices":[{"message":{"role":"assistant","content":"  Fine, thanks.\n"}}]})";

// Wraps one text in the event shape of an OpenAI stream. Compact JSON matters: the payload must
// stay on a single data line, and the blank line after it closes the event. sse("ok") gives data:
// {"choices":[{"delta":{"content":"ok"},"index":0}]} and two line feeds.
QByteArray sse(const QString &piece)
{
    QJsonObject delta{{"content", piece}};
    QJsonObject choice{{"index", 0}, {"delta", delta}};
    QJsonObject event{{"choices", QJsonArray{choice}}};
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
}

// Everything a stream said, in order, with the balance hand-overs of the
// host callback in the same log.
struct StreamLog {
    // Entries are "piece:" plus the text, "finished" or "failed"; one test adds "balance:" entries
    // from its host callback. One list for all of them makes the order between signals and
    // hand-overs comparable with a single QCOMPARE.
    QStringList events;
    std::optional<PelkAIClientFailure> failure;
    // Counts finished and failed together, so a stream that ends twice, or ends both ways, shows
    // as 2.
    int ends = 0;

    // The stream is also the context object, so the connections go when it is deleted. The lambdas
    // hold this log's address: the log must stay where it is for as long as the stream can still
    // emit. Tests that connect slots of their own do so after this call, because direct slots run
    // in connection order and the log is then already up to date.
    void attach(PelkAIChatStream *stream)
    {
        QObject::connect(stream, &PelkAIChatStream::piece, stream, [this](const QString &text) { events << "piece:" + text; });
        QObject::connect(stream, &PelkAIChatStream::finished, stream, [this] {
            events << QStringLiteral("finished");
            ++ends;
        });
        QObject::connect(stream, &PelkAIChatStream::failed, stream, [this](const PelkAIClientFailure &f) {
            events << QStringLiteral("failed");
            failure = f;
            ++ends;
        });
    }
    QString joinedPieces() const
    {
        QString joined;
        // The prefix "piece:" is six characters long, hence mid(6). Other entries are skipped, so
        // a trailing "finished" does not end up in the text.
        for (const QString &event : events)
            if (event.startsWith(u"piece:"))
                joined += event.mid(6);
        return joined;
    }
};

// The process's resident memory now ("VmRSS") or at its peak since the
// peak was last reset ("VmHWM"), in KiB.
qint64 residentKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:", a tab and "  12345 kB" is cut after the colon, trimmed to "12345
    // kB" and split at the space, which leaves 12345. The colon belongs to the prefix so that a
    // longer field name with the same start cannot match.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Sets VmHWM back to the current resident size, so that a later reading shows the peak of what ran
// in between. False means that the allocator or the kernel refused, and the caller must then not
// measure. The malloc settings are made once and hold for the rest of the process.
bool resetPeakMemory()
{
    // Resident memory only tells what is held if freed buffers leave it: a
    // fixed threshold keeps every large buffer in its own mapping, returned
    // when freed, instead of glibc's moving one, which lets the network
    // thread's arena keep megabytes freed long ago under load.
    static const bool fixedThresholds = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1 && mallopt(M_TRIM_THRESHOLD, 256 * 1024) == 1;
    if (!fixedThresholds)
        return false;
    // Writing "5" to clear_refs is the kernel's request to reset the peak. QFile buffers the byte,
    // and closing the file on return pushes it out, so the reset is done before the caller starts
    // its stream.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// Lets addColumn and QFETCH carry an optional key through the test table, where no key and a blank
// key are different inputs. The macro specialises a Qt template and so has to stand outside the
// anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestAIClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and again before each data row, so rows share no server,
    // recorded requests or saved token. The order is fixed: the server must listen before its
    // origin, port included, can serve as the gateway, and the manager takes a pointer to the
    // network manager created just before it.
    void init()
    {
        m_sandbox = std::make_unique<PelkTest::CreditsSandbox>();
        m_server = std::make_unique<PelkFakeHttpServer>();
        QVERIFY(m_server->listen());
        m_network = std::make_unique<PelkTest::RecordingNetworkAccessManager>();
        m_manager = makeManager(m_server->origin());
        m_balances.clear();
        // The display name and version set here are what requestShapes expects back in the
        // X-Quespo-App header, as "PelkTask/1.4.2 Linux".
        PelkBundle::setMain(PelkBundle(QVariantMap{{"CFBundleDisplayName", "PelkTask"}, {"CFBundleShortVersionString", "1.4.2"}}));
    }
    // The npm server is shared by the rows of realOpenAICompatibleServer, so it is stopped once at
    // the very end and not in cleanup(), which runs after every row.
    void cleanupTestCase() { m_mockLLM.reset(); }
    // Takes things down in the reverse order of init(): the account manager holds a raw pointer to
    // the network manager and has to go first. The bundle is global to the process, so it is set
    // back to an empty one here.
    void cleanup()
    {
        m_manager.reset();
        m_network.reset();
        m_server.reset();
        m_sandbox.reset();
        PelkBundle::setMain(PelkBundle());
    }

    // An empty authorization means that the header must be absent, not just blank. The streamKey
    // column has three states: Ollama rows expect an explicit true or false, while the other
    // providers expect the key only when streaming.
    void requestShapes_data()
    {
        QTest::addColumn<PelkAIProvider>("provider");
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<bool>("stream");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<bool>("appHeader");
        QTest::addColumn<QByteArray>("accept");
        QTest::addColumn<QVariant>("streamKey");   // invalid: absent
        const std::optional<QString> none;
        const QByteArray noAuth;
        // A key is supplied and must not reach the wire. The body must say "stream": false
        // outright, since Ollama streams by default and leaving the key out would turn a whole
        // reply into a stream.
        QTest::newRow("Ollama ignores a key") << PelkAIProvider(PelkAIProvider::ollamaLocal) << "/api/chat"
                                              << std::optional<QString>("sk-ignored") << false << noAuth << false << QByteArray()
                                              << QVariant(false);
        QTest::newRow("Ollama streamed") << PelkAIProvider(PelkAIProvider::ollamaLocal) << "/api/chat" << none << true << noAuth
                                         << false << QByteArray() << QVariant(true);
        QTest::newRow("OpenAI key trimmed") << PelkAIProvider(PelkAIProvider::openAI) << "/v1/chat/completions"
                                            << std::optional<QString>("  sk-test \n") << false << QByteArray("Bearer sk-test")
                                            << false << QByteArray() << QVariant();
        QTest::newRow("OpenAI streamed") << PelkAIProvider(PelkAIProvider::openAI) << "/v1/chat/completions"
                                         << std::optional<QString>("sk-test") << true << QByteArray("Bearer sk-test") << false
                                         << QByteArray("text/event-stream") << QVariant(true);
        // A key of blanks counts as no key. That is accepted here only because the endpoint is on
        // loopback; refusedBeforeSending has the same blank key with a LAN address, and there it
        // is an error.
        QTest::newRow("local OpenAI server without key") << PelkAIProvider(PelkAIProvider::openAI) << "/v1/chat/completions"
                                                         << std::optional<QString>("   ") << false << noAuth << false
                                                         << QByteArray() << QVariant();
        // The blank key falls through to the saved token. The token may go out because the
        // endpoint has the same origin as the gateway the manager was made with, namely the
        // loopback server.
        QTest::newRow("credits with saved token") << PelkAIProvider(PelkAIProvider::quespoOnCredits) << "/v1/ai/chat/completions"
                                                  << std::optional<QString>(" ") << false << "Bearer " + savedToken.toUtf8()
                                                  << true << QByteArray() << QVariant();
        QTest::newRow("credits key before token") << PelkAIProvider(PelkAIProvider::quespoOnCredits) << "/v1/ai/chat/completions"
                                                  << std::optional<QString>("own") << true << QByteArray("Bearer own") << true
                                                  << QByteArray("text/event-stream") << QVariant(true);
    }
    void requestShapes()
    {
        QFETCH(PelkAIProvider, provider);
        QFETCH(QString, path);
        QFETCH(std::optional<QString>, key);
        QFETCH(bool, stream);
        QFETCH(QByteArray, authorization);
        QFETCH(bool, appHeader);
        QFETCH(QByteArray, accept);
        QFETCH(QVariant, streamKey);
        m_manager->saveToken(savedToken);
        // The Ollama row uses a line with "response" instead of "message", which the client must
        // read as well. That one line carries both text and done: true, so the piece has to be
        // delivered before the stream finishes.
        if (stream)
            m_server->setReply("POST", path, Reply::streamed(200, {provider == PelkAIProvider::ollamaLocal
                                                                       ? QByteArray(R"({"response":"ok","done":true})" "\n")
                                                                       : sse("ok") + "data: [DONE]\n\n"}, 0));
        else
            m_server->setReply("POST", path, Reply::json(200, okReply));

        const PelkAIConfig config(provider, m_server->origin() + path, QStringLiteral("model-x"));
        PelkAIClient client = makeClient();
        if (stream) {
            // The user prompt is a null QString in both calls. The messages check further down
            // expects it on the wire as a user message with empty content, not left out.
            const StreamLog log = runStream(client.completeStreaming("Be brief.", QString(), config, key));
            QCOMPARE(log.events, (QStringList{"piece:ok", "finished"}));
        } else {
            const PelkAIClientOutcome outcome = await(client.complete("Be brief.", QString(), config, key));
            QCOMPARE(outcome.text, std::optional<QString>("Fine, thanks."));
        }

        QCOMPARE(m_server->requestCount(), 1);
        const PelkFakeHttpServer::Request r = m_server->lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, path.toUtf8());
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r.header("Authorization"), authorization);
        // header() gives an empty value for a missing header too, so the comparison above cannot
        // tell an empty Authorization header from none. This line can.
        QCOMPARE(r.hasHeader("Authorization"), !authorization.isEmpty());
        QCOMPARE(r.header("X-Quespo-App"), appHeader ? QByteArray("PelkTask/1.4.2 Linux") : QByteArray());
        // Only whether the accept column is empty counts here: rows that expect event-stream look
        // for it anywhere in the header, and the others require that it does not occur.
        QCOMPARE(r.header("Accept").contains("text/event-stream"), !accept.isEmpty());

        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        QStringList keys = body.keys();
        keys.sort();
        // The exact key set is compared, so an extra field in the body fails the row just as a
        // missing one does.
        QCOMPARE(keys, streamKey.isValid() ? QStringList({"messages", "model", "stream"}) : QStringList({"messages", "model"}));
        QCOMPARE(body.value("model").toString(), QStringLiteral("model-x"));
        if (streamKey.isValid())
            QCOMPARE(body.value("stream"), QJsonValue(streamKey.toBool()));
        const QJsonArray expectedMessages{QJsonObject{{"role", "system"}, {"content", "Be brief."}},
                                          QJsonObject{{"role", "user"}, {"content", ""}}};
        QCOMPARE(body.value("messages").toArray(), expectedMessages);

        QCOMPARE(m_network->requests.size(), 1);
        const QNetworkRequest sent = m_network->requests.first();
        // Milliseconds: three minutes for a stream, a minute and a half for a whole reply. Qt's
        // transfer timeout measures time without any bytes moving, not the length of the whole
        // request, so a long stream that keeps sending is not cut off by it.
        QCOMPARE(sent.transferTimeout(), stream ? 180000 : 90000);
        // Every redirect is put to the kit's own check.
        QCOMPARE(sent.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::UserVerifiedRedirectPolicy));
    }

    // Refused before anything is sent, whole and streamed alike. The
    // addresses are not this machine's, so a fault here would show as
    // traffic in the recording manager.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<PelkAIProvider>("provider");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<QString>("gateway");   // empty: the loopback server
        QTest::addColumn<PelkAIClientError>("expected");
        const std::optional<QString> none;
        const std::optional<QString> key("sk-live");
        const auto openAI = PelkAIProvider(PelkAIProvider::openAI);
        const auto credits = PelkAIProvider(PelkAIProvider::quespoOnCredits);
        const auto ollama = PelkAIProvider(PelkAIProvider::ollamaLocal);
        const auto invalid = PelkAIClientError::invalidEndpoint();
        const auto missing = PelkAIClientError::missingAPIKey();
        // Both faults are present, the empty address and the missing key. The expected error fixes
        // the order of the checks: the address is looked at first.
        QTest::newRow("empty endpoint before missing key") << openAI << "" << none << "" << invalid;
        QTest::newRow("unparsable endpoint") << openAI << "http://exa mple.com/v1" << none << "" << invalid;
        QTest::newRow("relative endpoint") << credits << "/v1/ai/chat/completions" << key << "" << invalid;
        QTest::newRow("file address") << ollama << "file:///etc/passwd" << none << "" << invalid;
        QTest::newRow("ftp address") << openAI << "ftp://files.example/chat" << key << "" << invalid;
        QTest::newRow("OpenAI without key") << openAI << "https://api.example.com/v1/chat/completions" << none << "" << missing;
        // The counterpart of the loopback row in requestShapes: a private network address does not
        // excuse a missing key. The address is plain http as well, and still the missing key is
        // what gets reported, unlike in the next rows, where a key is present.
        QTest::newRow("OpenAI blank key, LAN server") << openAI << "http://192.168.1.20:1234/v1/chat/completions"
                                                      << std::optional<QString>(" ") << "" << missing;
        // With a usable key the plain http address itself becomes the error, because the key would
        // travel unencrypted. The loopback server in the other tests is http too and is accepted,
        // so the rule spares loopback, though not the LAN address in the next row.
        QTest::newRow("key over plain http") << openAI << "http://api.example.com/v1/chat/completions" << key << "" << invalid;
        QTest::newRow("key over plain http to LAN") << openAI << "http://10.0.0.5:8080/v1/chat/completions" << key << "" << invalid;
        // A CR LF inside the value would end the Authorization header and start another one. The
        // break sits in the middle, where trimming does not remove it, and the key is then treated
        // as missing.
        QTest::newRow("key with a line break") << openAI << "https://api.example.com/v1" << std::optional<QString>("sk\r\nX: y")
                                               << "" << missing;
        QTest::newRow("credits key over plain http") << credits << "http://gw.example/v1/ai/chat/completions" << key << ""
                                                     << invalid;
        // No gateway is named, so the manager keeps the loopback origin from init(). The endpoint
        // is https and valid in itself; only the differing origin withholds the token, which
        // leaves the request without any key.
        QTest::newRow("token not for another origin") << credits << "https://other.example/v1/ai/chat/completions" << none << ""
                                                      << missing;
        // Same host and scheme, but 8443 against the default https port 443: the port is part of
        // the origin, so the token stays back.
        QTest::newRow("token not for another port") << credits << "https://gw.example:8443/v1/ai/chat/completions" << none
                                                    << "https://gw.example" << missing;
        QTest::newRow("token not for another scheme") << credits << "http://gw.example/v1/ai/chat/completions" << none
                                                      << "https://gw.example" << missing;
        // Here the endpoint and the gateway do share an origin, so the origin rule alone would
        // release the token. It is withheld because the gateway is plain http and not loopback.
        QTest::newRow("token not to an unsafe gateway") << credits << "http://gw.example/v1/ai/chat/completions" << none
                                                        << "http://gw.example" << missing;
    }
    void refusedBeforeSending()
    {
        QFETCH(PelkAIProvider, provider);
        QFETCH(QString, endpoint);
        QFETCH(std::optional<QString>, key);
        QFETCH(QString, gateway);
        QFETCH(PelkAIClientError, expected);
        // The manager has to be replaced before makeClient(), which hands the client a raw pointer
        // to the current one, and before the token is saved, so that the token belongs to the new
        // gateway.
        if (!gateway.isEmpty())
            m_manager = makeManager(gateway);
        m_manager->saveToken(savedToken);
        // Guards the token rows: without a stored token they would report missingAPIKey for the
        // wrong reason and prove nothing about origins.
        QVERIFY(m_manager->savedToken());
        PelkAIClient client = makeClient();
        const PelkAIConfig config(provider, endpoint, QStringLiteral("m"));

        const PelkAIClientOutcome whole = await(client.complete("s", "u", config, key));
        QVERIFY(!whole.isSuccess());
        QCOMPARE(whole.failure->kind, PelkAIClientFailure::Kind::client);
        QCOMPARE(whole.failure->error, expected);

        const StreamLog log = runStream(client.completeStreaming("s", "u", config, key));
        QCOMPARE(log.events, QStringList{"failed"});
        QCOMPARE(log.failure->error, expected);

        // Checked after both the whole and the streamed call. The recording manager would also
        // show a request to a foreign host, which the loopback server's own counter cannot see.
        QCOMPARE(m_network->requests.size(), 0);
        QCOMPARE(m_server->requestCount(), 0);
        // Neither the key nor the token reaches an error text.
        for (const PelkLanguage language : {PelkLanguage::en, PelkLanguage::tr}) {
            const QString text = expected.localizedDescription(language);
            QVERIFY(!text.contains(savedToken) && !text.contains(u"sk-live"));
        }
    }

    void noAccountManagerNeedsAKey()
    {
        PelkAIClient client(m_network.get(), nullptr);
        // The endpoint is a loopback address, so nothing is wrong with it. With a null account
        // manager there is no saved token to fall back on, and the missing key becomes an ordinary
        // failed outcome.
        const PelkAIConfig config(PelkAIProvider::quespoOnCredits, m_server->url("/v1/ai/chat/completions").toString());
        QCOMPARE(await(client.complete("s", "u", config, std::nullopt)).failure->error, PelkAIClientError::missingAPIKey());
    }

    // 402 and other error statuses, whole and streamed: the same errors,
    // with no piece and no balance.
    void errorReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<PelkAIClientError>("expected");
        // The code is in capitals here and in lower case in the last row, and both must give
        // appBudgetExceeded. App name and message come from the JSON; the last row is no JSON, so
        // both are absent there.
        QTest::newRow("402 budget") << 402
                                    << QByteArray(R"({"error":{"code":"APP_BUDGET_EXCEEDED","message":"Daily cap","app":"PelkTask"}})")
                                    << PelkAIClientError::appBudgetExceeded(QStringLiteral("PelkTask"), QStringLiteral("Daily cap"));
        QTest::newRow("402 insufficient credits") << 402 << QByteArray(R"({"error":{"code":"insufficient_credits","message":"Top up"}})")
                                                  << PelkAIClientError::insufficientCredits(QStringLiteral("Top up"));
        QTest::newRow("401") << 401 << QByteArray(R"({"error":{"message":"Invalid API key","type":"invalid_request_error"}})")
                             << PelkAIClientError::httpError(401, "Invalid API key");
        QTest::newRow("503 empty") << 503 << QByteArray() << PelkAIClientError::httpError(503, {});
        // Only the first 8,192 bytes of a streamed error body are read; a
        // whole reply reads all of it. The rows differ there.
        QTest::newRow("9,000 bytes, code after the cut")
            << 402 << QByteArray(8500, ' ') + "app_budget_exceeded" + QByteArray(481, ' ')
            << PelkAIClientError::appBudgetExceeded(std::nullopt, std::nullopt);
    }
    void errorReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(PelkAIClientError, expected);
        Reply reply = Reply::json(status, body);
        // A balance header goes with every error row on purpose. The empty m_balances at the end
        // then shows that the client disregards balances on error replies, rather than that there
        // was none to find.
        reply.headers.append(PelkFakeHttpServer::Header("X-Quespo-Credits-Available", "99"));
        m_server->setReply("POST", "/v1/ai/chat/completions", reply);
        PelkAIClient client = makeClient();
        const PelkAIConfig config(PelkAIProvider::quespoOnCredits, m_server->url("/v1/ai/chat/completions").toString());

        const PelkAIClientOutcome whole = await(client.complete("s", "u", config, QStringLiteral("k")));
        QCOMPARE(whole.failure->error, expected);

        const StreamLog log = runStream(client.completeStreaming("s", "u", config, QStringLiteral("k")));
        QCOMPARE(log.events, QStringList{"failed"});
        // In the 9,000-byte row the code starts at byte 8,500. The whole reply finds it, while the
        // streamed one sees 8,192 spaces and falls back to what a 402 without a known code means:
        // insufficient credits, with no message.
        const bool cutChangesIt = body.size() > 8192;
        QCOMPARE(log.failure->error, cutChangesIt ? PelkAIClientError::insufficientCredits(std::nullopt) : expected);
        QVERIFY(m_balances.isEmpty());
    }

    void longErrorBodyIsCutBeforeParsing()
    {
        // A cut JSON body is no object any more: the text is the raw start.
        const QByteArray body = "{\"error\":{\"message\":\"" + QByteArray(9000, 'x') + "\"}}";
        // Read in full, this body is valid JSON with a message. Cut at 8,192 bytes it no longer
        // parses, so the error text becomes the first 300 characters of the raw body: the 21
        // characters up to the opening quote of the message, then 279 times x.
        m_server->setReply("POST", "/v1/chat/completions", Reply::json(500, body));
        const PelkAIConfig config(PelkAIProvider::openAI, m_server->url("/v1/chat/completions").toString());
        const StreamLog log = runStream(makeClient().completeStreaming("s", "u", config, QStringLiteral("k")));
        QCOMPARE(log.failure->error, PelkAIClientError::httpError(500, QString::fromLatin1(body.left(300))));
    }

    void wholeReplies_data()
    {
        QTest::addColumn<PelkAIProvider>("provider");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<HeaderPairs>("headers");
        QTest::addColumn<std::optional<QString>>("text");   // none: emptyResponse
        QTest::addColumn<QString>("balances");
        // Both headers also go with the OpenAI row, where the expected balances are empty: only
        // the credits provider's replies may hand over a balance.
        const HeaderPairs balanceHeaders{{"X-Quespo-Available-Usd", "4"}, {"X-Quespo-Credits-Available", "4000"}};
        QTest::newRow("OpenAI") << PelkAIProvider(PelkAIProvider::openAI) << okReply << balanceHeaders
                                << std::optional<QString>("Fine, thanks.") << "";
        QTest::newRow("Ollama chat") << PelkAIProvider(PelkAIProvider::ollamaLocal)
                                     << QByteArray(R"({"message":{"role":"assistant","content":" Hi "},"done":true})")
                                     << HeaderPairs() << std::optional<QString>("Hi") << "";
        // Body and headers disagree on the dollars. The body's 2500000 micros, 2.5 dollars, win
        // over the header's 4, while the credits, which only the headers give, are still taken:
        // one hand-over of "2.5/4000".
        QTest::newRow("credits, body and headers") << PelkAIProvider(PelkAIProvider::quespoOnCredits)
                                                   << QByteArray(R"({"choices":[{"message":{"content":"ok"}}],"quespoon_billing":{"available_micros":2500000}})")
                                                   << balanceHeaders << std::optional<QString>("ok") << "2.5/4000";
        QTest::newRow("credits, no balance") << PelkAIProvider(PelkAIProvider::quespoOnCredits) << okReply
                                             << HeaderPairs() << std::optional<QString>("Fine, thanks.")
                                             << "";
        // The balance does not depend on the reply being usable: the outcome is emptyResponse, yet
        // "4/4000" is handed over, since the request may have been charged all the same.
        QTest::newRow("credits, balance despite empty reply") << PelkAIProvider(PelkAIProvider::quespoOnCredits)
                                                              << QByteArray("not json") << balanceHeaders
                                                              << std::optional<QString>() << "4/4000";
        QTest::newRow("no reply shape") << PelkAIProvider(PelkAIProvider::openAI) << QByteArray(R"({"id":"x"})")
                                        << HeaderPairs() << std::optional<QString>() << "";
    }
    void wholeReplies()
    {
        QFETCH(PelkAIProvider, provider);
        QFETCH(QByteArray, body);
        QFETCH(HeaderPairs, headers);
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, balances);
        Reply reply = Reply::json(200, body);
        reply.headers += headers;
        m_server->setFallbackReply(reply);
        const PelkAIConfig config(provider, m_server->url("/chat").toString());
        const PelkAIClientOutcome outcome = await(makeClient().complete("s", "u", config, QStringLiteral("k")));
        QCOMPARE(outcome.text, text);
        if (!text)
            QCOMPARE(outcome.failure->error, PelkAIClientError::emptyResponse());
        // Joining with a comma also checks the count: a second hand-over would show as
        // "4/4000,4/4000". An empty string means that the callback did not run.
        QCOMPARE(m_balances.join(u','), balances);
    }

    void wholeReplyThroughCallback()
    {
        m_server->setReply("POST", "/v1/chat/completions", Reply::json(200, okReply));
        const PelkAIConfig config(PelkAIProvider::openAI, m_server->url("/v1/chat/completions").toString());
        QObject context;
        std::optional<PelkAIClientOutcome> seen;
        // The client is a temporary and is destroyed at the end of this statement, before the
        // event loop has run. The outcome must still arrive, so a request under way may not rely
        // on the client object.
        makeClient().complete("s", "u", config, QStringLiteral("k"), &context,
                              [&seen](const PelkAIClientOutcome &outcome) { seen = outcome; });
        QTRY_VERIFY(seen.has_value());
        QCOMPARE(seen->text, std::optional<QString>("Fine, thanks."));
    }

    // Calls from another thread run in the network manager's thread; the
    // caller's thread never waits on the network.
    void callsFromAnotherThread()
    {
        m_server->setReply("POST", "/v1/chat/completions", Reply::json(200, okReply));
        m_server->setReply("POST", "/stream", Reply::streamed(200, {sse("a"), "data: [DONE]\n\n"}, 0));
        const PelkAIClient client = makeClient();
        const PelkAIConfig whole(PelkAIProvider::openAI, m_server->url("/v1/chat/completions").toString());
        const PelkAIConfig streamed(PelkAIProvider::openAI, m_server->url("/stream").toString());
        QFuture<PelkAIClientOutcome> future;
        PelkAIChatStream *stream = nullptr;
        // join() blocks the main thread, which is also the network manager's thread. A call that
        // waited for that thread would therefore hang here. The join also orders the writes to
        // future and stream before the reads below.
        std::thread([&] {
            future = client.complete("s", "u", whole, QStringLiteral("k"));
            stream = client.completeStreaming("s", "u", streamed, QStringLiteral("k"));
        }).join();
        // The stream lives in the manager's thread although another thread asked for it, so its
        // signals arrive here and the log needs no lock.
        QCOMPARE(stream->thread(), m_network->thread());
        // Nothing has been said yet: the stream starts in the manager's thread.
        QCOMPARE(runStream(stream).events, (QStringList{"piece:a", "finished"}));
        QCOMPARE(await(future).text, std::optional<QString>("Fine, thanks."));
    }

    void transportFailures()
    {
        const PelkAIConfig config(PelkAIProvider::openAI, m_server->url("/v1/chat/completions").toString());
        // The address is taken first, while the server still has its port. Closing it afterwards
        // leaves a loopback port that nobody listens on, which the system refuses at once, so the
        // test needs no timeout.
        m_server->close();
        const PelkAIClientOutcome whole = await(makeClient().complete("s", "u", config, QStringLiteral("k")));
        QCOMPARE(whole.failure->kind, PelkAIClientFailure::Kind::transport);
        QCOMPARE(whole.failure->networkError, QNetworkReply::ConnectionRefusedError);
        const StreamLog log = runStream(makeClient().completeStreaming("s", "u", config, QStringLiteral("k")));
        QCOMPARE(log.events, QStringList{"failed"});
        QCOMPARE(log.failure->networkError, QNetworkReply::ConnectionRefusedError);
    }

    void cancellingAWholeReplyAbortsIt()
    {
        Reply reply;
        reply.hang = true;
        m_server->setReply("POST", "/v1/chat/completions", reply);
        const PelkAIConfig config(PelkAIProvider::openAI, m_server->url("/v1/chat/completions").toString());
        QFuture<PelkAIClientOutcome> future = makeClient().complete("s", "u", config, QStringLiteral("k"));
        // Cancelling earlier could come before there is a connection, and the server would then
        // have no close to count.
        QVERIFY(m_server->waitForRequests(1));
        future.cancel();
        QTRY_COMPARE(m_server->closedConnectionCount(), 1);
    }

    // A reply of pieces five characters long, sent in several chunks with
    // lines split across them and CR LF endings: each piece as it arrives,
    // joined they give the whole text.
    void streamedPiecesJoinToTheWhole()
    {
        const QString whole = QStringLiteral("Streaming works, ğüşıöç 👍🏽!");
        QByteArray body = ": keep-alive\r\nevent: message\r\nid: 1\r\nretry: 100\r\n";
        QStringList expected;
        // Indexing at + 4 is capped at the last character. Five-unit steps reach 20, where unit 24
        // is the first half of the thumbs-up sign, so that piece takes six units, 20 to 25. The
        // next starts at 26 and holds the last three units: the skin tone and the exclamation
        // mark.
        for (qsizetype at = 0, length = 5; at < whole.size(); at += length) {
            // Five code units, but never half a surrogate pair.
            length = whole.at(std::min(at + 4, whole.size() - 1)).isHighSurrogate() ? 6 : 5;
            const QString piece = whole.mid(at, length);
            // Compact JSON escapes line breaks inside strings, so this changes only the two that
            // end the event, and each becomes CR LF.
            body += sse(piece).replace("\n", "\r\n");
            expected << "piece:" + piece;
        }
        // The event after [DONE] holds valid text. It must not show up as a piece, because the
        // marker ends the stream even when more data is waiting.
        body += "data: [DONE]\r\n\r\ndata: {\"choices\":[{\"delta\":{\"content\":\"after done\"}}]}\n";
        QList<QByteArray> chunks;
        // Cuts every 37 bytes without regard to content, so breaks can fall inside a JSON payload,
        // between CR and LF, or inside a UTF-8 sequence. The client has to put bytes back together
        // before it decodes them.
        for (qsizetype at = 0; at < body.size(); at += 37)
            chunks << body.mid(at, 37);
        m_server->setReply("POST", "/v1/chat/completions", Reply::streamed(200, chunks, 0));
        // A local OpenAI-compatible server (LM Studio) takes no key.
        const PelkAIConfig config(PelkAIProvider::openAI, m_server->url("/v1/chat/completions").toString());
        const StreamLog log = runStream(makeClient().completeStreaming("s", "u", config, std::nullopt));
        QCOMPARE(log.events, expected << "finished");
        QCOMPARE(log.joinedPieces(), whole);
        QVERIFY(!m_server->lastRequest().hasHeader("Authorization"));
    }

    // A long line that arrives over many reads is searched for its end once,
    // not again from its start on every read: that would make a line of
    // a megabyte cost a quadratic scan.
    void longLineIsSearchedOnce()
    {
        // The event line comes to about 200 KiB and the body to 204,870 bytes, sent in 401 chunks.
        // If each chunk were one read and each read searched from the line's start, the scan would
        // cover some 41 million bytes.
        const QString text(200 * 1024, u'x');
        const QByteArray body = sse(text) + "data: [DONE]\n\n";
        QList<QByteArray> chunks;
        for (qsizetype at = 0; at < body.size(); at += 512)
            chunks << body.mid(at, 512);
        // Paced, so the line comes in many reads rather than one.
        m_server->setReply("POST", "/v1/chat/completions", Reply::streamed(200, chunks, 1));
        const PelkAIConfig config(PelkAIProvider::openAI, m_server->url("/v1/chat/completions").toString());
        qsizetype searched = 0;
        const StreamLog log = runStream(makeClient().completeStreaming("s", "u", config, std::nullopt), &searched);
        QCOMPARE(log.events, (QStringList{"piece:" + text, "finished"}));
        // The bound is the body's own size: each byte may be looked at once in the search for line
        // ends. Fewer is fine, since the client may stop at [DONE].
        QVERIFY2(searched <= body.size(), qPrintable(QStringLiteral("%1 bytes searched in a body of %2").arg(searched).arg(body.size())));
    }

    // A server that never ends a line, or never ends its reply, is cut off
    // at the limit. A line that never ends is not kept whole meanwhile: the
    // client's memory grows by little more than the line's limit.
    void endlessStreamsAreCutOff_data()
    {
        QTest::addColumn<QByteArray>("mebibyte"); // sent 20 times
        QTest::addColumn<PelkAIClientError>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("measured");
        QTest::addColumn<int>("paceMs");
        // Twenty such chunks make a 20 MiB line against a limit of 1 MiB. This is the one row that
        // measures memory: it is paced, so the data does not pile up in the server within the same
        // process.
        QTest::newRow("no line break") << QByteArray(1 << 20, 'a') << PelkAIClientError::lineTooLong(1 << 20)
                                       << "The AI provider sent a line longer than the 1 MiB limit; the reply was stopped."
                                       << true << 2;
        // A client that fell behind finds all of it waiting at once; the
        // overlong line is still what it reports, not the body's limit.
        QTest::newRow("no line break, all at once")
            << QByteArray(1 << 20, 'a') << PelkAIClientError::lineTooLong(1 << 20)
            << "The AI provider sent a line longer than the 1 MiB limit; the reply was stopped." << false << 0;
        QByteArray comments;
        // Lines of 13 bytes do not fill a MiB evenly, so the final cut leaves nine bytes of a
        // comment, which run on into the next chunk's first line. That line is still short and
        // still a comment, so only the total of 16 MiB can stop this row.
        while (comments.size() < (1 << 20))
            comments += ": keep-alive\n";
        QTest::newRow("short lines without end") << comments.left(1 << 20) << PelkAIClientError::replyTooLarge(16 << 20)
                                                 << "The AI provider's reply passed the 16 MiB limit; the reply was stopped."
                                                 << false << 2;
    }
    void endlessStreamsAreCutOff()
    {
        QFETCH(QByteArray, mebibyte);
        QFETCH(PelkAIClientError, error);
        QFETCH(QString, text);
        QFETCH(bool, measured);
        QFETCH(int, paceMs);
        // One proper event comes first: a piece received before the limit is hit must still be
        // delivered, and the stream then fails instead of finishing.
        QList<QByteArray> chunks{sse("Hi")};
        for (int i = 0; i < 20; ++i)
            chunks << mebibyte;
        // Paced, so the server's own buffers stay small and do not hide the client's.
        m_server->setReply("POST", "/v1/chat/completions", Reply::streamed(200, chunks, paceMs));
        const PelkAIConfig config(PelkAIProvider::openAI, m_server->url("/v1/chat/completions").toString());
        // Taken after the reply has been built and given to the server, so the test data counts in
        // the baseline and not as growth. The peak is reset right after, before the stream starts.
        const qint64 before = residentKiB("VmRSS");
        QVERIFY(resetPeakMemory());
        const StreamLog log = runStream(makeClient().completeStreaming("s", "u", config, QStringLiteral("k")));
        const qint64 peakGrowthKiB = residentKiB("VmHWM") - before;
        QCOMPARE(log.events, (QStringList{"piece:Hi", "failed"}));
        QCOMPARE(log.failure->error, error);
        QCOMPARE(log.failure->error.localizedDescription(PelkLanguage::en), text);
        QVERIFY2(log.failure->error.localizedDescription(PelkLanguage::tr).contains(u" MiB sınır"),
                 qPrintable(log.failure->error.localizedDescription(PelkLanguage::tr)));
        // Holding the whole line would add about 20 MiB. The bound of 8 MiB leaves room for the
        // permitted 1 MiB line and for network buffers, and still tells the two cases apart.
        if (measured)
            QVERIFY2(peakGrowthKiB < 8 * 1024, qPrintable(QString::number(peakGrowthKiB) + " KiB more at the peak"));
        // A paced server is still sending when the client drops it; one that
        // wrote everything at once may have nothing left to notice it with.
        if (paceMs > 0)
            QTRY_COMPARE(m_server->closedConnectionCount(), 1);
    }

    // A whole reply is read at its end, so it may not grow without bound meanwhile.
    void oversizedWholeReplyIsCutOff()
    {
        // Spaces after the JSON value are valid, so this body would parse as the usual reply. Its
        // size alone makes it fail.
        m_server->setFallbackReply(Reply::json(200, okReply + QByteArray((16 << 20) + 1, ' ')));
        const PelkAIConfig config(PelkAIProvider::openAI, m_server->url("/chat").toString());
        const PelkAIClientOutcome outcome = await(makeClient().complete("s", "u", config, QStringLiteral("k")));
        QVERIFY(!outcome.isSuccess());
        QCOMPARE(outcome.failure->error, PelkAIClientError::replyTooLarge(16 << 20));
        // Just under the limit is still a reply.
        m_server->setFallbackReply(Reply::json(200, okReply + QByteArray((16 << 20) - okReply.size(), ' ')));
        // okReply and the padding add up to exactly 16 << 20 bytes, so the limit itself is still
        // accepted and only a larger body is cut off.
        QCOMPARE(await(makeClient().complete("s", "u", config, QStringLiteral("k"))).text,
                 std::optional<QString>(QStringLiteral("Fine, thanks.")));
    }

    void bodyEndingWithoutDoneFinishes()
    {
        // The last line has no line break; a bare [DONE] is no end marker.
        m_server->setReply("POST", "/v1/chat/completions",
                           Reply::streamed(200, {sse("a"), "[DONE]\n", "data: {\"choices\":[{\"delta\":{\"content\":\"b\"}}]}"}, 0));
        const PelkAIConfig config(PelkAIProvider::openAI, m_server->url("/v1/chat/completions").toString());
        const StreamLog log = runStream(makeClient().completeStreaming("s", "u", config, QStringLiteral("k")));
        // Piece "b" comes from a line that only the end of the body closes, so the client must
        // process what it still holds before it reports the end. A body that ends properly without
        // [DONE] counts as finished; compare connectionClosedMidStream, where the body breaks off.
        QCOMPARE(log.events, (QStringList{"piece:a", "piece:b", "finished"}));
    }

    // The HTTP status is 200 and text has already been delivered, yet an error event turns the
    // stream into a failure. Its numeric code, 503, takes the place of the status, and the event
    // after it is not delivered.
    void errorEventAfterPiecesFails()
    {
        m_server->setReply("POST", "/v1/ai/chat/completions",
                           Reply::streamed(200, {"data: {\"quespoon_billing\":{\"available_usd\":3}}\n\n", sse("Hel"),
                                                 "data: {\"error\":{\"message\":\"Upstream overloaded\",\"code\":503}}\n\n", sse("lost")},
                                           0));
        const PelkAIConfig config(PelkAIProvider::quespoOnCredits, m_server->url("/v1/ai/chat/completions").toString());
        const StreamLog log = runStream(makeClient().completeStreaming("s", "u", config, QStringLiteral("k")));
        QCOMPARE(log.events, (QStringList{"piece:Hel", "failed"}));
        QCOMPARE(log.failure->error, PelkAIClientError::httpError(503, "Upstream overloaded"));
        // The first event did carry a balance of 3 dollars. It was not handed over when it
        // arrived, and the failure drops it.
        QVERIFY(m_balances.isEmpty());
    }

    void connectionClosedMidStream()
    {
        // The first event is 59 bytes, 3b in hex, so its chunk takes 2 + 2 + 59 + 2 = 65 bytes on
        // the wire. The ten bytes added to that are the second chunk's size line and "data: ", so
        // the cut falls before any of its JSON.
        Reply reply = Reply::streamed(200, {sse("one"), sse("two"), sse("three")}, 0);
        // Chunk framing of the first event plus a few bytes of the second.
        reply.closeAfterBodyBytes = int(QByteArray::number(sse("one").size(), 16).size() + 2 + sse("one").size() + 2 + 10);
        m_server->setReply("POST", "/v1/chat/completions", reply);
        const PelkAIConfig config(PelkAIProvider::openAI, m_server->url("/v1/chat/completions").toString());
        const StreamLog log = runStream(makeClient().completeStreaming("s", "u", config, QStringLiteral("k")));
        QCOMPARE(log.events, (QStringList{"piece:one", "failed"}));
        QCOMPARE(log.failure->kind, PelkAIClientFailure::Kind::transport);
    }

    void ollamaStopsAtDone()
    {
        // One JSON object per line, all in one chunk. The line with done: true still carries text,
        // "lo", which must be delivered; the line after it is already in the client's hands and
        // must be ignored.
        const QByteArray body = R"({"message":{"content":"Hel"},"done":false})" "\n"
                                R"({"message":{"content":"lo"},"done":true})" "\n"
                                R"({"message":{"content":"never"},"done":false})" "\n";
        m_server->setReply("POST", "/api/chat", Reply::streamed(200, {body}, 0, "application/x-ndjson"));
        const PelkAIConfig config(PelkAIProvider::ollamaLocal, m_server->url("/api/chat").toString());
        const StreamLog log = runStream(makeClient().completeStreaming("s", "u", config, QStringLiteral("ignored")));
        QCOMPARE(log.events, (QStringList{"piece:Hel", "piece:lo", "finished"}));
    }

    // Headers give 120 credits, a later event 0.5 dollars: one hand-over
    // with both, and the stream finishes only once it has completed.
    void streamedBalanceHandedOverBeforeFinished()
    {
        Reply reply = Reply::streamed(200, {sse("Hi"), "data: {\"quespoon_billing\":{\"available_usd\":0.5}}\n\n", "data: [DONE]\n\n"}, 0);
        reply.headers.append(PelkFakeHttpServer::Header("X-Quespo-Credits-Available", "120"));
        m_server->setReply("POST", "/v1/ai/chat/completions", reply);
        const PelkAIConfig config(PelkAIProvider::quespoOnCredits, m_server->url("/v1/ai/chat/completions").toString());

        StreamLog log;
        std::shared_ptr<QPromise<void>> pending;
        // Stands in for a host that needs time to store a balance: the returned future stays open
        // until the test finishes it. Both optionals may be dereferenced because this reply
        // provides dollars and credits.
        PelkAIClient client(m_network.get(), m_manager.get(),
                            [&log, &pending](std::optional<double> usd, std::optional<double> credits) {
                                log.events << QStringLiteral("balance:%1/%2").arg(*usd).arg(*credits);
                                // The promise is kept outside the callback because destroying an
                                // unfinished QPromise cancels its future, which would release the
                                // stream too early.
                                pending = std::make_shared<QPromise<void>>();
                                pending->start();
                                return pending->future();
                            });
        // The store is one instance for the whole process and may already hold a profile from
        // another test. That is why its state is noted here and compared afterwards instead of
        // being expected empty.
        const PelkCreditsAccountStore &shared = PelkCreditsAccountStore::shared();
        const auto sharedProfile = shared.profile();
        const bool sharedSignedIn = shared.isSignedIn();
        std::unique_ptr<PelkAIChatStream> stream(client.completeStreaming("s", "u", config, QStringLiteral("k")));
        log.attach(stream.get());
        QTRY_VERIFY(pending);
        // Gives a wrongly early "finished" the chance to arrive. Without this pass over the event
        // loop, the check below could succeed merely because it came too soon.
        QCoreApplication::processEvents();
        QCOMPARE(log.events, (QStringList{"piece:Hi", "balance:0.5/120"}));
        pending->finish();
        QTRY_COMPARE(log.ends, 1);
        QCOMPARE(log.events, (QStringList{"piece:Hi", "balance:0.5/120", "finished"}));
        // A host callback keeps the shared store out of it.
        QCOMPARE(shared.profile().has_value(), sharedProfile.has_value());
        if (sharedProfile)
            QCOMPARE(shared.profile()->availableMicros, sharedProfile->availableMicros);
        QCOMPARE(shared.isSignedIn(), sharedSignedIn);
    }

    void defaultHandOverReachesTheSharedStore_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("whole") << false;
        QTest::newRow("streamed") << true;
    }
    void defaultHandOverReachesTheSharedStore()
    {
        QFETCH(bool, streamed);
        // The rows use different amounts, so the second cannot pass on what the first left in the
        // shared store. Both are exact in binary, which makes the conversion to micros exact too:
        // 0.75 gives 750,000 and 1.25 gives 1,250,000.
        const double usd = streamed ? 0.75 : 1.25;
        Reply reply = streamed ? Reply::streamed(200, {sse("x"), "data: [DONE]\n\n"}, 0) : Reply::json(200, okReply);
        reply.headers.append(PelkFakeHttpServer::Header("X-Quespo-Available-Usd", QByteArray::number(usd)));
        m_server->setReply("POST", "/v1/ai/chat/completions", reply);
        const PelkAIConfig config(PelkAIProvider::quespoOnCredits, m_server->url("/v1/ai/chat/completions").toString());
        // No callback is passed, which is what selects the default hand-over to the shared store;
        // makeClient() would install one and bypass it.
        PelkAIClient client(m_network.get(), m_manager.get());
        const PelkCreditsAccountStore &shared = PelkCreditsAccountStore::shared();
        std::optional<qint64> seenAtEnd;
        if (streamed) {
            std::unique_ptr<PelkAIChatStream> stream(client.completeStreaming("s", "u", config, QStringLiteral("k")));
            // Reads the store inside the finished slot: the new balance must already be there when
            // listeners hear of the end, not some event loop passes later. -1 marks a missing
            // profile and cannot equal an expected amount.
            QObject::connect(stream.get(), &PelkAIChatStream::finished, stream.get(),
                             [&] { seenAtEnd = shared.profile() ? shared.profile()->availableMicros : -1; });
            QTRY_VERIFY(seenAtEnd.has_value());
        } else {
            QVERIFY(await(client.complete("s", "u", config, QStringLiteral("k"))).isSuccess());
            seenAtEnd = shared.profile() ? shared.profile()->availableMicros : -1;
        }
        QCOMPARE(*seenAtEnd, qint64(usd * 1'000'000));
        QVERIFY(shared.isSignedIn());
    }

    void droppingTheStreamClosesTheConnection_data()
    {
        QTest::addColumn<bool>("cancel");   // else deleted
        QTest::newRow("deleted") << false;
        QTest::newRow("cancelled") << true;
    }
    void droppingTheStreamClosesTheConnection()
    {
        QFETCH(bool, cancel);
        QList<QByteArray> chunks;
        // Forty events at 50 ms apart take about two seconds, so the server is still sending when
        // the first piece makes the test drop the stream, and it can notice the closed connection.
        for (int i = 0; i < 40; ++i)
            chunks << sse(QString::number(i));
        m_server->setReply("POST", "/v1/chat/completions", Reply::streamed(200, chunks, 50));
        const PelkAIConfig config(PelkAIProvider::openAI, m_server->url("/v1/chat/completions").toString());
        // A plain pointer, because in one row the slot below deletes the stream itself and an
        // owning pointer would delete it again.
        auto *stream = makeClient().completeStreaming("s", "u", config, QStringLiteral("k"));
        StreamLog log;
        log.attach(stream);
        // Runs inside the emission of piece. In the deleting row the stream is gone when the slot
        // returns, so its code may not touch its own members after emitting. The log was attached
        // first and has "piece:0" by then.
        QObject::connect(stream, &PelkAIChatStream::piece, stream, [stream, cancel] {
            if (cancel)
                stream->cancel();
            else
                delete stream;
        });
        QTRY_COMPARE(m_server->closedConnectionCount(), 1);
        // Cancelling counts as a regular end and emits finished once; deleting says nothing more.
        // No second piece arrives in either case.
        QCOMPARE(log.events, cancel ? QStringList({"piece:0", "finished"}) : QStringList({"piece:0"}));
        if (cancel) {
            QVERIFY(stream->hasEnded());
            delete stream;
        }
    }

    void pieceArrivesBeforeThePauseEnds()
    {
        m_server->setReply("POST", "/v1/chat/completions", Reply::streamed(200, {sse("first"), sse("second")}, 500));
        const PelkAIConfig config(PelkAIProvider::openAI, m_server->url("/v1/chat/completions").toString());
        std::unique_ptr<PelkAIChatStream> stream(makeClient().completeStreaming("s", "u", config, QStringLiteral("k")));
        StreamLog log;
        log.attach(stream.get());
        QStringList atFirstPiece;
        // Connected after the log, so the copy already holds the first piece. Only the first call
        // copies; the second piece comes 500 ms later and leaves the snapshot alone.
        QObject::connect(stream.get(), &PelkAIChatStream::piece, stream.get(), [&] {
            if (atFirstPiece.isEmpty())
                atFirstPiece = log.events;
        });
        QTRY_COMPARE(log.ends, 1);
        // A client that waited for the body would have had both pieces and
        // the end at once.
        QCOMPARE(atFirstPiece, QStringList{"piece:first"});
        QCOMPARE(log.events, (QStringList{"piece:first", "piece:second", "finished"}));
    }

    // The mock server's rules (tests/support/mock-llm/chat-rules.yaml): an
    // echo, the Authorization header as a reply, and a rejected key, which
    // a stream gets as an error event after a 200.
    void realOpenAICompatibleServer_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<QStringList>("events");   // whole replies: "reply:<text>" or "failed"
        QTest::addColumn<QVariant>("error");       // a PelkAIClientError when it fails
        const QString greeting = QStringLiteral("Merhaba, dünya! Pieces of five arrive one by one.");
        QStringList pieces;
        // The text is 49 characters long, which gives nine pieces of five and a last one of four,
        // "one.". None of its characters needs a surrogate pair, so plain steps of five units do
        // not split one.
        for (qsizetype at = 0; at < greeting.size(); at += 5)
            pieces << "piece:" + greeting.mid(at, 5);
        // Both rejected rows expect the same message and differ only in the status: 401 from the
        // HTTP reply, 500 for the event in the stream.
        const auto rejected = [](int status) {
            return QVariant::fromValue(PelkAIClientError::httpError(status, QStringLiteral("Incorrect API key provided.")));
        };
        QTest::newRow("echo") << false << greeting << std::optional<QString>("sk-mock") << QStringList{"reply:" + greeting}
                              << QVariant();
        QTest::newRow("key sent as Bearer") << false << "show-authorization" << std::optional<QString>(" sk-mock-7 ")
                                            << QStringList{"reply:Bearer sk-mock-7"} << QVariant();
        // Loopback and no key: the header is absent, which the template
        // renders as null.
        QTest::newRow("no key, no header") << false << "show-authorization" << std::optional<QString>()
                                           << QStringList{"reply:null"} << QVariant();
        QTest::newRow("streamed echo") << true << greeting << std::optional<QString>("sk-mock") << (pieces << "finished")
                                       << QVariant();
        QTest::newRow("401") << false << "error-401" << std::optional<QString>("sk-bad") << QStringList{"failed"}
                             << rejected(401);
        // The event's code is a text, not a status: 500.
        QTest::newRow("error event in the stream") << true << "error-401" << std::optional<QString>("sk-bad")
                                                   << QStringList{"failed"} << rejected(500);
    }
    void realOpenAICompatibleServer()
    {
        QFETCH(bool, stream);
        QFETCH(QString, prompt);
        QFETCH(std::optional<QString>, key);
        QFETCH(QStringList, events);
        QFETCH(QVariant, error);
        // Started once for every row; CI installs the server, so a missing
        // one is a failure there rather than a skip.
        if (!m_mockLLM) {
            // The server moves into the member only once it has started. After a failed start the
            // member stays null, so the next row tries again instead of talking to a server that
            // is not running.
            auto server = std::make_unique<PelkTest::MockLLMServer>();
            if (!server->start(QStringLiteral(PELK_SOURCE_DIR "/tests/support/mock-llm/chat-rules.yaml")))
                QFAIL(qPrintable(server->error()));
            m_mockLLM = std::move(server);
        }
        const PelkAIConfig config(PelkAIProvider::openAI, m_mockLLM->url("/v1/chat/completions"), QStringLiteral("gpt-mock"));
        PelkAIClient client = makeClient();
        if (stream) {
            const StreamLog log = runStream(client.completeStreaming("Be brief.", prompt, config, key));
            QCOMPARE(log.events, events);
            if (log.failure)
                QCOMPARE(log.failure->error, error.value<PelkAIClientError>());
        } else {
            const PelkAIClientOutcome outcome = await(client.complete("Be brief.", prompt, config, key));
            // Turns a whole outcome into the list form of the events column, so both kinds of row
            // share it. The text may be dereferenced only on success.
            QCOMPARE(outcome.isSuccess() ? QStringList{"reply:" + *outcome.text} : QStringList{"failed"}, events);
            if (outcome.failure)
                QCOMPARE(outcome.failure->error, error.value<PelkAIClientError>());
        }
        QVERIFY(m_balances.isEmpty());
    }

private:
    // The gateway decides which endpoints may receive the saved token. The manager shares the
    // recording network manager, so requests of its own would also show up in the recorded list.
    std::unique_ptr<PelkCreditsAccountManager> makeManager(const QString &gateway)
    {
        return std::make_unique<PelkCreditsAccountManager>(m_sandbox->path(), std::nullopt, gateway, m_network.get());
    }
    PelkAIClient makeClient()
    {
        // Each hand-over is logged as "usd/credits", with "-" for a value the reply did not give.
        // The future returned is already complete, so a stream need not wait for it. The lambda
        // holds this test object, which therefore has to outlive the client.
        return PelkAIClient(m_network.get(), m_manager.get(), [this](std::optional<double> usd, std::optional<double> credits) {
            m_balances << QStringLiteral("%1/%2").arg(usd ? QString::number(*usd) : "-", credits ? QString::number(*credits) : "-");
            return QtFuture::makeReadyFuture();
        });
    }
    // Runs a stream to its end and checks that it ended exactly once.
    StreamLog runStream(PelkAIChatStream *raw, qsizetype *bytesSearched = nullptr)
    {
        // Takes ownership: the stream is deleted on return, so callers must not use their pointer
        // afterwards.
        std::unique_ptr<PelkAIChatStream> stream(raw);
        StreamLog log;
        log.attach(stream.get());
        // Waits in the event loop for up to eight seconds. qFatal stands in for QVERIFY, whose
        // plain return does not compile in a function that returns a log; it ends the whole run
        // rather than one row.
        if (!QTest::qWaitFor([&] { return log.ends > 0; }, 8000))
            qFatal("stream did not end");
        // One more pass over the event loop, so that a second, queued end would be counted before
        // the check.
        QCoreApplication::processEvents();
        if (log.ends != 1)
            qFatal("stream ended %d times", log.ends);
        // The counter has to be read here, while the stream still exists.
        if (bytesSearched)
            *bytesSearched = stream->bytesSearchedForLineBreaks();
        return log;
    }

    std::unique_ptr<PelkTest::CreditsSandbox> m_sandbox;
    std::unique_ptr<PelkFakeHttpServer> m_server;
    std::unique_ptr<PelkTest::RecordingNetworkAccessManager> m_network;
    std::unique_ptr<PelkCreditsAccountManager> m_manager;
    // Filled by the callback from makeClient() and emptied in init(), so it covers one row at a
    // time.
    QStringList m_balances;
    // Started by the first row that needs it and kept across rows, unlike the members above, which
    // init() makes anew.
    std::unique_ptr<PelkTest::MockLLMServer> m_mockLLM;
};

// The guiless main provides a QCoreApplication, whose event loop the sockets and the waiting
// macros need, without requiring a display. The moc include below it is needed because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestAIClient)
#include "tst_ai_client.moc"
