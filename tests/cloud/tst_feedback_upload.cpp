// The feedback upload against a real HTTP/1.1 server on the loopback
// interface: what goes over the wire, how each kind of answer (or its
// absence) is reported, and that a report failing its checks never connects.
#include "cloud/PelkFeedbackService.h"

#include "FeedbackTestData.h"
#include "MultipartForm.h"
#include "PelkFakeHttpServer.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

using PelkTest::FeedbackReportBuilder;
using Reply = PelkFakeHttpServer::Reply;

// Drives the feedback service's submit call through a real network stack and checks both the bytes
// that arrive and the result that comes back. A test scripts the server's reply, builds a report,
// passes it to send(), then compares the returned result with what the server recorded. Server and
// client run on one thread, so both advance only while an event loop runs. The metatype
// declarations let these types travel through QVariant, as the columns of the data-driven tests
// need.
Q_DECLARE_METATYPE(PelkFeedbackReport)
Q_DECLARE_METATYPE(PelkFeedbackResult)
Q_DECLARE_METATYPE(PelkFakeHttpServer::Reply)
Q_DECLARE_METATYPE(std::optional<PelkFeedbackError::Kind>)

namespace {

const QString testOS = QStringLiteral("Debian GNU/Linux 12 (bookworm) (x86_64)");
const QString uploadPath = QStringLiteral("/api/v1/feedback");

// Flattens either outcome into one line for failure messages. The receipt pointer is null when the
// result holds an error, so the second return is reached only with an error present. The error
// text is requested in English, whatever the interface language is.
QString describe(const PelkFeedbackResult &result)
{
    if (const auto *r = result.receipt())
        return QStringLiteral("receipt %1 / %2 / %3").arg(r->referenceCode).arg(r->attachmentsCount).arg(r->message);
    return QStringLiteral("error %1: %2").arg(int(result.error()->kind)).arg(result.error()->description(PelkLanguage::en));
}

} // namespace

// One server and one network manager serve all the tests, so a test may rely only on the counters
// that init() resets or on differences it measures itself. Members are destroyed in reverse order,
// so the manager goes before the server it talks to.
class TestFeedbackUpload : public QObject {
    Q_OBJECT

private:
    PelkFakeHttpServer m_server;
    QNetworkAccessManager m_manager;

    // Submits and waits for the completion, which must come exactly once.
    PelkFeedbackResult send(const PelkFeedbackReport &report, int timeoutMs = 25000)
    {
        std::optional<PelkFeedbackResult> result;
        // Counts completions instead of setting a flag, so that a second call can be told apart
        // from the first.
        int calls = 0;
        // A blocking event loop, not a polling wait: the server shares this
        // thread and must read the upload as fast as it arrives.
        QEventLoop loop;
        // The callback captures locals of this frame by reference, so it must not run after send()
        // has returned. On a missing answer qFatal ends the process instead of returning, which
        // keeps a late completion from reaching a dead frame.
        PelkFeedbackService::submit(report, m_manager, [&](const PelkFeedbackResult &r) {
            result = r;
            ++calls;
            loop.quit();
        }, {timeoutMs});
        // Never synchronously, not even when a check fails.
        if (calls != 0)
            qFatal("the completion ran before submit returned");
        // This watchdog fires before the default 25000 ms transfer timeout. A test that expects a
        // timeout must therefore pass a limit well below 15000, or the run ends in qFatal. Using
        // the loop as context drops the timer once the loop is gone.
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        // Still empty here means that the watchdog, not the completion, ended the loop.
        if (!result)
            qFatal("no answer from the upload");
        // Keeps events running a little longer so that a wrongly repeated completion has a chance
        // to arrive before the count is checked.
        QTest::qWait(20);
        if (calls != 1)
            qFatal("the completion ran %d times", calls);
        return *result;
    }

    // The base address ends in a slash here, while the refused-port test passes one without. The
    // wire test expects the target /api/v1/feedback, so joining the two must not double the slash.
    FeedbackReportBuilder toServer() const { return FeedbackReportBuilder().baseURL(m_server.origin() + u'/'); }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the os_info field, which would otherwise differ from one machine to the next.
        PelkFeedbackService::setOSDescriptionOverride(testOS);
        // Supplies a settings path in the temporary directory and a language list holding only
        // English, so the tests don't depend on the languages of the machine they run on.
        PelkLanguage::setEnvironment({QDir::temp().filePath(QStringLiteral("upload-lang.ini")),
                                      [] { return QStringList{QStringLiteral("en")}; }});
        // Calls to description() without an argument follow the interface language, and the tests
        // compare them with English text.
        PelkLanguage::setCurrent(PelkLanguage::en);
        // If listening fails here, Qt Test skips the test functions, as none could get an answer.
        QVERIFY(m_server.listen());
    }

    // Qt Test runs this before each test function and again before each data row, which is why the
    // tests can compare requestCount() with plain 1.
    void init() { m_server.clearRequests(); }

    void whatGoesOverTheWire()
    {
        // These values differ from the built-in fallback receipt, so a match proves that the
        // answer was really read.
        m_server.enqueueReply("POST", uploadPath, Reply::json(201, R"({"reference_code":"FB-2026-001","attachments_count":2,"message":"Got it, thanks"})"));
        const QByteArray png = PelkTest::patternBytes(70000, 3);
        const QByteArray gif = QByteArray("GIF89a\r\n--PelkFeedback-not-a-boundary\r\n", 41) + PelkTest::patternBytes(333, 9);
        // The inputs exercise the rewriting rules. The subject " x " is replaced by one built from
        // the app name and the kind, the empty sender name drops its field, and the quotes vanish
        // from the first file name.
        const PelkFeedbackReport report = toServer()
                                              .appName(QStringLiteral("Pelk Görev"))
                                              .kind(PelkFeedbackKind::newApp)
                                              .subject(QStringLiteral(" x "))
                                              .senderName(QString())
                                              .attach(PelkTest::screenshot(QStringLiteral("ekran \"1\".png"), png))
                                              .attach(PelkTest::screenshot(QStringLiteral("anim.gif"), gif, QStringLiteral("image/gif")))
                                              .build();
        const PelkFeedbackResult result = send(report);
        QVERIFY2(result.succeeded(), qPrintable(describe(result)));
        QCOMPARE(*result.receipt(), (PelkFeedbackReceipt{QStringLiteral("FB-2026-001"), 2, QStringLiteral("Got it, thanks")}));

        QCOMPARE(m_server.requestCount(), 1);
        const PelkFakeHttpServer::Request request = m_server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/api/v1/feedback"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("User-Agent"), QStringLiteral("QuespoOn/Pelk Görev PelkKit").toUtf8());
        // The length must count bytes, not characters, because the body holds UTF-8 text and
        // binary files.
        QCOMPARE(request.header("Content-Length").toLongLong(), request.body.size());
        const QByteArray boundary = PelkTest::multipartBoundary(request.header("Content-Type"));
        // Expects the fixed prefix followed by 36 uppercase hex digits or dashes, the length of a
        // UUID written without braces.
        QVERIFY(QRegularExpression(QStringLiteral("^PelkFeedback-[0-9A-F-]{36}$")).match(QString::fromLatin1(boundary)).hasMatch());

        const PelkTest::MultipartForm form = PelkTest::parseMultipartForm(boundary, request.body);
        QVERIFY2(form.ok(), qPrintable(form.error));
        QStringList fields;
        for (const auto &[name, value] : form.fields())
            fields << QString::fromUtf8(name + '=' + value);
        // Comparing the whole list also pins the order of the fields and shows that no sender_name
        // was sent.
        QCOMPARE(fields, (QStringList{"type=new_app", "program_slug=new_app", "program_name=Pelk Görev",
                                      "email=ada@example.com", "subject=Pelk Görev — New App Idea",
                                      "message=The focus timer stops after a minute.", "app_version=1.4.2",
                                      "os_info=" + testOS, "locale=en", "source=desktop_app"}));
        const QList<PelkTest::MultipartPart> files = form.files();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).name, QByteArray("screenshots[]"));
        // The file name is optional, so a part with no file name at all would not pass for one
        // with an empty name.
        QCOMPARE(files.at(0).filename, std::optional(QStringLiteral("ekran 1.png").toUtf8()));
        QCOMPARE(files.at(0).contentType, QByteArray("image/png"));
        QCOMPARE(files.at(0).data, png);
        QCOMPARE(files.at(1).filename, std::optional(QByteArray("anim.gif")));
        QCOMPARE(files.at(1).contentType, QByteArray("image/gif"));
        QCOMPARE(files.at(1).data, gif);
    }

    // An independent reader of the same body: Python's e-mail package.
    void pythonReadsTheBody()
    {
        const QString python = QStandardPaths::findExecutable(PelkTest::systemPython());
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        m_server.enqueueReply("POST", uploadPath, Reply::json(200, "{}"));
        const QByteArray shot = PelkTest::patternBytes(4096, 5);
        // Turkish text in the message and the file name checks that both survive as UTF-8, and the
        // report's language must show up in the locale field.
        const PelkFeedbackResult result = send(toServer()
                                                   .language(PelkLanguage::tr)
                                                   .message(QStringLiteral("Zamanlayıcı duruyor, çünkü ağ kesik."))
                                                   .attach(PelkTest::screenshot(QStringLiteral("görüntü.png"), shot))
                                                   .build());
        QVERIFY2(result.succeeded(), qPrintable(describe(result)));
        const PelkFakeHttpServer::Request request = m_server.lastRequest();
        // Payloads are printed as hex because JSON cannot carry arbitrary bytes. The defect count
        // exposes malformed structure that the parser would otherwise tolerate silently.
        const QByteArray script = R"PY(
import sys, json, email.parser, email.policy
raw = sys.stdin.buffer.read()
msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(raw)
parts = []
for part in msg.iter_parts():
    parts.append({
        "name": part.get_param("name", header="content-disposition"),
        "filename": part.get_filename(),
        "type": part.get_content_type(),
        "payload": part.get_payload(decode=True).hex(),
    })
print(json.dumps({"multipart": msg.is_multipart(), "defects": len(msg.defects), "parts": parts}))
)PY";
        // The parser expects a complete message, so the header naming the boundary is put back in
        // front of the body, closed by the blank line that ends the headers.
        const QByteArray input = "Content-Type: " + request.header("Content-Type") + "\r\nMIME-Version: 1.0\r\n\r\n" + request.body;
        const PelkTest::ProcessResult run = PelkTest::runProcess(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, {}, input);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // Output that is not JSON yields an empty object, which the multipart check below then
        // turns into a failure.
        const QJsonObject parsed = QJsonDocument::fromJson(run.out).object();
        QVERIFY(parsed.value("multipart").toBool());
        QCOMPARE(parsed.value("defects").toInt(), 0);
        const QJsonArray parts = parsed.value("parts").toArray();
        // Eleven fields and one file. The sender name is left at the builder's default here, so
        // its field is present, unlike in the previous test.
        QCOMPARE(parts.size(), 12);
        QStringList names;
        for (const QJsonValue &part : parts)
            names << part.toObject().value("name").toString();
        // Fixing the order here is what makes the lookups by index 6, 9 and 11 below meaningful.
        QCOMPARE(names, (QStringList{"type", "program_slug", "program_name", "email", "sender_name", "subject", "message",
                                     "app_version", "os_info", "locale", "source", "screenshots[]"}));
        QCOMPARE(QByteArray::fromHex(parts.at(6).toObject().value("payload").toString().toLatin1()),
                 QStringLiteral("Zamanlayıcı duruyor, çünkü ağ kesik.").toUtf8());
        // Compares in hex: "tr" is the bytes 0x74 0x72, so the payload must read 7472.
        QCOMPARE(parts.at(9).toObject().value("payload").toString(), QString::fromLatin1(QByteArray("tr").toHex()));
        const QJsonObject file = parts.at(11).toObject();
        QCOMPARE(file.value("filename").toString(), QStringLiteral("görüntü.png"));
        QCOMPARE(file.value("type").toString(), QStringLiteral("image/png"));
        QCOMPARE(QByteArray::fromHex(file.value("payload").toString().toLatin1()), shot);
    }

    void answers_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<PelkFeedbackResult>("expected");
        const auto receipt = [](QString code, qint64 count, QString message) {
            return PelkFeedbackResult{PelkFeedbackReceipt{std::move(code), count, std::move(message)}};
        };
        // Stands in when the answer has no message. The fallback count of 1 matches the single
        // attachment that answers() sends.
        const QString thanks = QStringLiteral("Thank you! Your feedback has been received.");
        // The server's count of 0 must win, although one file was attached.
        QTest::newRow("2xx full JSON")
            << Reply::json(200, R"({"reference_code":"R-9","attachments_count":0,"message":"Merci"})") << receipt("R-9", 0, "Merci");
        QTest::newRow("2xx empty body") << Reply::text(200, "") << receipt("PELK-FB-OK", 1, thanks);
        QTest::newRow("2xx not JSON") << Reply::text(202, "accepted") << receipt("PELK-FB-OK", 1, thanks);
        // A message that is present but empty is kept as it is, while the missing code and count
        // still take their fallbacks.
        QTest::newRow("2xx empty message") << Reply::json(200, R"({"message":""})") << receipt("PELK-FB-OK", 1, "");
        QTest::newRow("4xx JSON message")
            << Reply::json(422, R"({"message":"Attachment type not allowed"})")
            << PelkFeedbackResult{PelkFeedbackError::serverRejected("Attachment type not allowed")};
        // Qt reports these two statuses as errors of their own kinds.
        QTest::newRow("400 JSON message")
            << Reply::json(400, R"({"message":"The message field is missing"})")
            << PelkFeedbackResult{PelkFeedbackError::serverRejected("The message field is missing")};
        QTest::newRow("407 JSON message")
            << Reply::json(407, R"({"message":"Sign in to the proxy first"})")
            << PelkFeedbackResult{PelkFeedbackError::serverRejected("Sign in to the proxy first")};
        // Without a message field the error falls back to the status code, even though the body is
        // valid JSON.
        QTest::newRow("4xx JSON without message")
            << Reply::json(429, R"({"error":"slow down"})") << PelkFeedbackResult{PelkFeedbackError::serverRejected("HTTP 429")};
        QTest::newRow("5xx not JSON")
            << Reply::text(500, "<h1>Internal Server Error</h1>") << PelkFeedbackResult{PelkFeedbackError::serverRejected("HTTP 500")};
        Reply dropped = Reply::json(200, R"({"reference_code":"never-complete"})");
        dropped.closeAfterBodyBytes = 5;
        // The text in this expected error is not compared: for network failures answers() checks
        // only the kind and the start of the description.
        QTest::newRow("connection dropped mid-answer")
            << dropped << PelkFeedbackResult{PelkFeedbackError::networkFailure("Remote host closed")};
    }
    void answers()
    {
        QFETCH(Reply, reply);
        QFETCH(PelkFeedbackResult, expected);
        m_server.enqueueReply("POST", uploadPath, reply);
        const PelkFeedbackResult result = send(toServer().attachSmall(1).build());
        QCOMPARE(m_server.requestCount(), 1);
        QCOMPARE(result.succeeded(), expected.succeeded());
        if (expected.succeeded()) {
            QCOMPARE(*result.receipt(), *expected.receipt());
            return;
        }
        const PelkFeedbackError &error = *result.error();
        QCOMPARE(error.kind, expected.error()->kind);
        if (error.kind == PelkFeedbackError::Kind::networkFailure)
            QVERIFY2(error.description().startsWith(u"Could not reach quespoon.com ("), qPrintable(error.description()));
        else
            QCOMPARE(error.description(), expected.error()->description());
    }

    // A 200 cut off after five bytes of its body is never a success,
    // whenever the close is seen. Here the server answers while the upload
    // is still under way and closes once all of it is in: the answer is
    // waiting before the client has finished writing, the timing under
    // which the reply can end without an error, every time.
    void answerCutOffIsNeverSent()
    {
        Reply cut = Reply::json(200, R"({"reference_code":"never-complete"})");
        cut.closeAfterBodyBytes = 5;
        // Together with the large upload below, this puts the answer on the wire before the client
        // has finished sending.
        cut.answerBeforeBody = true;
        m_server.enqueueReply("POST", uploadPath, cut);
        // This counter is compared as a difference, so its value from earlier tests doesn't
        // matter.
        const int early = m_server.earlyAnswerCount();
        const PelkFeedbackResult result =
            send(toServer().attach(PelkTest::screenshot("large.png", QByteArray(2 << 20, 'a'))).build());
        // Proves that the intended timing really occurred. Without it the test could pass on an
        // ordinary dropped connection.
        QCOMPARE(m_server.earlyAnswerCount(), early + 1);
        QCOMPARE(m_server.requestCount(), 1);
        QVERIFY2(!result.succeeded(), qPrintable(describe(result)));
        QCOMPARE(result.error()->kind, PelkFeedbackError::Kind::networkFailure);
        QVERIFY2(result.error()->description().startsWith(u"Could not reach quespoon.com ("),
                 qPrintable(result.error()->description()));
    }

    void refusedPortNamesTheSite()
    {
        // Listening without naming a port lets the system pick a free one. Closing the probe
        // leaves that port with no listener, so connecting to it is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // Must be read before close(), since a server that isn't listening reports port 0.
        const quint16 port = probe.serverPort();
        probe.close();
        const PelkFeedbackResult result = send(
            FeedbackReportBuilder().baseURL(QStringLiteral("http://127.0.0.1:%1").arg(port)).language(PelkLanguage::tr).build());
        QVERIFY(!result.succeeded());
        QCOMPARE(result.error()->kind, PelkFeedbackError::Kind::networkFailure);
        // The sentence names the site, not the loopback address actually used, and carries the raw
        // network error in its brackets.
        QCOMPARE(result.error()->description(PelkLanguage::en),
                 "Could not reach quespoon.com (" + result.error()->text
                     + "). You can open the feedback page in your browser instead.");
        QVERIFY2(result.error()->text.contains(u"refused", Qt::CaseInsensitive), qPrintable(result.error()->text));
        // The description follows the interface language, not the report's.
        QVERIFY(result.error()->description().startsWith(u"Could not reach quespoon.com ("));
    }

    void stalledServerTimesOut()
    {
        Reply stalled;
        stalled.hang = true;
        m_server.enqueueReply("POST", uploadPath, stalled);
        QElapsedTimer timer;
        timer.start();
        // The 1000 ms limit has to expire before the 15000 ms watchdog in send().
        const PelkFeedbackResult result = send(toServer().build(), 1000);
        QVERIFY(!result.succeeded());
        QCOMPARE(result.error()->kind, PelkFeedbackError::Kind::networkFailure);
        // The bound is generous for slow machines but still far below the default transfer
        // timeout, so it shows that the limit passed in was the one applied.
        QVERIFY2(timer.elapsed() < 10000, "the transfer timeout did not end the wait");
        // The request did arrive, so the failure comes from the missing answer and not from the
        // connection. It also shows that the upload was not repeated.
        QCOMPARE(m_server.requestCount(), 1);
    }

    void checksComeBeforeAnyConnection_data()
    {
        QTest::addColumn<PelkFeedbackReport>("report");
        QTest::addColumn<std::optional<PelkFeedbackError::Kind>>("error");
        using K = PelkFeedbackError::Kind;
        // An empty optional marks the rows whose report must pass the checks and reach the server.
        const std::optional<K> sent;
        QTest::newRow("e-mail of 4") << toServer().email("a@.b").build() << std::optional(K::invalidEmail);
        QTest::newRow("e-mail of 5") << toServer().email("a@b.c").build() << sent;
        QTest::newRow("message of 9") << toServer().message("123456789").build() << std::optional(K::messageTooShort);
        QTest::newRow("message of 10") << toServer().message("1234567890").build() << sent;
        QTest::newRow("6 files") << toServer().attachSmall(6).build() << std::optional(K::tooManyScreenshots);
        // 5,242,880 is 5 × 1024 × 1024 and is still accepted; the next row adds one byte and is
        // refused.
        QTest::newRow("5,242,880 bytes") << toServer().attach(PelkTest::screenshot("a.png", QByteArray(5242880, 'a'))).build() << sent;
        QTest::newRow("5,242,881 bytes") << toServer().attach(PelkTest::screenshot("a.png", QByteArray(5242881, 'a'))).build()
                                         << std::optional(K::screenshotTooLarge);
        // Breaks three rules at once to pin the order of the checks: the e-mail error is the one
        // reported.
        QTest::newRow("e-mail first") << toServer().email("nope").message("short").attachSmall(6).build()
                                      << std::optional(K::invalidEmail);
        QTest::newRow("unsafe address") << FeedbackReportBuilder().baseURL("file:///tmp").build() << std::optional(K::invalidEndpoint);
    }
    void checksComeBeforeAnyConnection()
    {
        QFETCH(PelkFeedbackReport, report);
        QFETCH(std::optional<PelkFeedbackError::Kind>, error);
        m_server.setReply("POST", uploadPath, Reply::json(200, "{}"));
        // Both counts are taken before sending. A connection opened without a request would move
        // only the first.
        const int connectionsBefore = m_server.connectionCount();
        const int requestsBefore = m_server.requestCount();
        const PelkFeedbackResult result = send(report);
        if (!error) {
            QVERIFY2(result.succeeded(), qPrintable(describe(result)));
            QCOMPARE(m_server.requestCount(), requestsBefore + 1);
            return;
        }
        QVERIFY(!result.succeeded());
        QCOMPARE(result.error()->kind, *error);
        // The server accepts connections on this same thread, so events must run for a moment
        // before an unchanged count means anything.
        QTest::qWait(50);
        QCOMPARE(m_server.connectionCount(), connectionsBefore);
        QCOMPARE(m_server.requestCount(), requestsBefore);
    }
};

// Runs under QCoreApplication, which provides the event loop the network code needs without
// requiring a display.
QTEST_GUILESS_MAIN(TestFeedbackUpload)
#include "tst_feedback_upload.moc"
