/*
 * Waits on a temporary port of this computer for the browser's sign-in callback, and makes the
 * random and hashed strings and the HTML pages that go with it. The port exists once
 * bindEphemeralLoopback succeeds, and start then stores the completion and sets the deadline. A
 * connection runs from accept through readFrom and handleTarget to respond, which answers and
 * keeps waiting or ends the sign-in. Timeout, cancel, a declined sign-in and a valid code all meet
 * in finish, where m_done lets only the first one through. On success the browser's socket is
 * handed over unanswered, so its receiver writes the page.
 */
#include "PelkLoopbackSignIn.h"

#include "localization/PelkLocalizationStore.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Uses "-" and "_" where plain Base64 has "+" and "/", and drops the padding, so the text can
// stand in a URL unchanged.
QString base64URL(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The colour goes into the page's style attribute unescaped, so it must stay a fixed literal;
// title and message are escaped by response.
struct PageText {
    int status;
    const char *colour;
    QString title;
    QString message;
};

PageText pageText(PelkLoopbackPages::Page page, PelkLanguage language, const QString &declinedMessage)
{
    using Page = PelkLoopbackPages::Page;
    const auto text = [language](const QString &en, const QString &tr) { return pelkText(en, tr, language); };
    switch (page) {
    case Page::signedIn:
        return {200, "#3ee6a8", text(QStringLiteral("✓ QuespoOn Account Connected"), QStringLiteral("✓ QuespoOn Hesabı Bağlandı")),
                text(QStringLiteral("Your shared credits are ready across all QuespoOn apps. You can close this browser tab."),
                     QStringLiteral("Ortak kredileriniz tüm QuespoOn uygulamalarında kullanıma hazır. Bu tarayıcı sekmesini kapatabilirsiniz."))};
    case Page::redemptionFailed:
        return {400, "#ff647c",
                text(QStringLiteral("Connection code expired or invalid"), QStringLiteral("Bağlantı kodu geçersiz veya süresi doldu")),
                text(QStringLiteral("Please return to your QuespoOn app and click Connect again."),
                     QStringLiteral("Lütfen QuespoOn uygulamanıza dönüp yeniden Bağlan düğmesine tıklayın."))};
    case Page::invalidRequest:
        return {400, "#ff647c", text(QStringLiteral("Invalid request"), QStringLiteral("Geçersiz istek")),
                text(QStringLiteral("You can close this tab and try again."),
                     QStringLiteral("Bu sekmeyi kapatıp yeniden deneyebilirsiniz."))};
    case Page::declined:
        // This message comes from the callback's own query, not from a fixed text, so it depends
        // on the escaping done in response.
        return {400, "#ff647c", text(QStringLiteral("Connection declined"), QStringLiteral("Bağlantı reddedildi")), declinedMessage};
    case Page::mismatch:
        return {400, "#ff647c", text(QStringLiteral("Connection verification failed"), QStringLiteral("Bağlantı doğrulanamadı")),
                text(QStringLiteral("Security state mismatch. Please close this tab and try again."),
                     QStringLiteral("Güvenlik durumu uyuşmadı. Bu sekmeyi kapatıp yeniden deneyebilirsiniz."))};
    case Page::missingCode:
        return {400, "#ffb84d", text(QStringLiteral("Missing authorization code"), QStringLiteral("Yetkilendirme kodu eksik")),
                text(QStringLiteral("You can close this tab and try connecting again."),
                     QStringLiteral("Bu sekmeyi kapatıp yeniden bağlanmayı deneyebilirsiniz."))};
    }
    // Reached when page matches no case above: a 400 page with an empty title and message.
    return {400, "#ff647c", {}, {}};
}

// Query items that carry a value ("a=" has an empty one, "a" none); names
// are case-sensitive and a repeated name keeps its last value.
QHash<QString, QString> queryParameters(const QUrl &url)
{
    QHash<QString, QString> parameters;
    if (!url.hasQuery())
        return parameters;
    // The query is split while still percent-encoded, so an encoded "&" or "=" inside a value is
    // not taken for a separator. "code=a%26b&state=x" gives code "a&b" and state "x".
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString &item : query.split(u'&')) {
        // Only the first "=" separates name from value: "code=ab==" keeps "ab==" as its value.
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0)
            continue;
        parameters.insert(QUrl::fromPercentEncoding(item.left(equals).toUtf8()),
                          QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8()));
    }
    return parameters;
}

} // namespace

// --- Proof key ---------------------------------------------------------------

QString PelkPKCECrypto::randomBase64URL(int byteCount)
{
    QByteArray bytes(byteCount, Qt::Uninitialized);
    // Draws from the operating system's random source. bounded(256) excludes 256, so the values 0
    // to 255 fill a byte exactly. byteCount counts raw bytes, not characters: 32 bytes give 43
    // characters.
    QRandomGenerator *generator = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(generator->bounded(256));
    return base64URL(bytes);
}

QString PelkPKCECrypto::sha256Base64URL(const QString &text)
{
    // A SHA-256 digest has 32 bytes, so the result has 43 characters whatever the input. This is
    // the form PKCE's S256 method uses for the challenge made from a verifier.
    return base64URL(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256));
}

// --- Pages -------------------------------------------------------------------

QString PelkLoopbackPages::escapeHTML(const QString &text)
{
    QString escaped = text;
    // The ampersand must go first: replaced last, it would turn the "&lt;" just written into
    // "&amp;lt;". Single quotes stay as they are, so the result suits element text and
    // double-quoted attributes only.
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    escaped.replace(u'"', QStringLiteral("&quot;"));
    return escaped;
}

QByteArray PelkLoopbackPages::response(Page page, PelkLanguage language, const QString &declinedMessage)
{
    const PageText text = pageText(page, language, declinedMessage);
    const QString title = escapeHTML(text.title);
    const QByteArray html =
        (QStringLiteral("<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>") + title
         + QStringLiteral("</title></head>\n<body style=\"font-family:-apple-system,BlinkMacSystemFont,system-ui,sans-serif;"
                          "background:#0d0e1a;color:#f8fafc;padding:48px;text-align:center;line-height:1.5\">\n"
                          "<div style=\"max-width:460px;margin:0 auto;padding:28px;border-radius:16px;"
                          "background:rgba(255,255,255,0.06);border:1px solid rgba(255,255,255,0.14)\">\n<h2 style=\"color:")
         + QLatin1String(text.colour) + QStringLiteral(";margin:0 0 12px 0\">") + title
         + QStringLiteral("</h2>\n<p style=\"color:rgba(255,255,255,0.78);margin:0\">") + escapeHTML(text.message)
         + QStringLiteral("</p>\n</div>\n</body>\n</html>"))
            .toUtf8();
    // pageText gives only 200 and 400, so two phrases are enough; a page with another status needs
    // its own here.
    const QByteArray reason = text.status == 200 ? QByteArrayLiteral("OK") : QByteArrayLiteral("Bad Request");
    // The length is taken from the UTF-8 bytes, not from the characters: "✓" alone counts as
    // three. A character count would be too small and cut the page short.
    return "HTTP/1.1 " + QByteArray::number(text.status) + ' ' + reason
        + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(html.size())
        + "\r\nConnection: close\r\n\r\n" + html;
}

QByteArray PelkLoopbackPages::noContentResponse()
{
    return QByteArrayLiteral("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
}

// --- Listener ----------------------------------------------------------------

PelkLoopbackListener::PelkLoopbackListener(QString expectedState, PelkLanguage language, QObject *parent)
    : QObject(parent), m_expectedState(std::move(expectedState)), m_language(language)
{
    // The deadline is only prepared here; start sets it running.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { finish(std::nullopt, PelkCreditsError::of(PelkCreditsError::signInTimedOut)); });
}

PelkLoopbackListener::~PelkLoopbackListener() = default;

std::optional<PelkCreditsError> PelkLoopbackListener::bindEphemeralLoopback()
{
    m_server = new QTcpServer(this);
    m_server->setMaxPendingConnections(8);
    // LocalHost keeps the port out of reach of other machines, and port 0 lets the system pick a
    // free one. On failure m_server goes back to null, which port, accept and finish take to mean
    // there is no server.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        delete m_server;
        m_server = nullptr;
        return PelkCreditsError::signInFailure(pelkText(QStringLiteral("Could not bind loopback callback port."),
                                                        QStringLiteral("Yerel geri çağrı portu bağlanamadı."),
                                                        PelkLanguage::current()));
    }
    if (m_server->serverPort() == 0) {
        delete m_server;
        m_server = nullptr;
        return PelkCreditsError::signInFailure(pelkText(QStringLiteral("Could not determine assigned loopback port."),
                                                        QStringLiteral("Atanan yerel port okunamadı."),
                                                        PelkLanguage::current()));
    }
    connect(m_server, &QTcpServer::newConnection, this, &PelkLoopbackListener::accept);
    return std::nullopt;
}

quint16 PelkLoopbackListener::port() const
{
    // Gives 0 before a successful bind and again once finish has closed the server, so it has to
    // be read while the sign-in is still waiting.
    return m_server ? m_server->serverPort() : 0;
}

void PelkLoopbackListener::start(double timeoutSeconds, Done onDone)
{
    // Stored before the deadline starts. A sign-in that ends before this call has no completion to
    // report to.
    m_onDone = std::move(onDone);
    // NaN and negatives count as "no wait"; the floor of one second still holds.
    const double seconds = std::isfinite(timeoutSeconds) ? std::clamp(timeoutSeconds, 1.0, 86400.0 * 20) : 1.0;
    // The upper limit of 20 days is 1,728,000,000 ms, which still fits an int. Infinity gets one
    // second, as NaN does; 2.5 seconds become 2500 ms.
    m_deadline.start(int(std::llround(seconds * 1000)));
}

void PelkLoopbackListener::cancel()
{
    // The completion runs inside this call, not later. Once the sign-in has ended, this does
    // nothing.
    finish(std::nullopt, PelkCreditsError::of(PelkCreditsError::signInCancelled));
}

void PelkLoopbackListener::accept()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        // finish looks for open connections among the listener's direct children, so the socket
        // has to become one.
        socket->setParent(this);
        // A browser that never finishes its request gets no answer.
        auto *timer = new QTimer(socket);
        // The limit covers the whole connection, as new data does not restart it. As a child of
        // the socket, the timer goes when the socket does.
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); socket->deleteLater(); });
        timer->start(connectionTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket, false); });
        connect(socket, &QTcpSocket::readChannelFinished, this, [this, socket] { readFrom(socket, true); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came in before readyRead was connected may bring no further signal, so they
        // are read now.
        if (socket->bytesAvailable() > 0)
            readFrom(socket, false);
    }
}

std::optional<QString> PelkLoopbackListener::requestTarget(const QByteArray &received)
{
    // Only the request line counts; what follows it is never read.
    const qsizetype lineEnd = received.indexOf("\r\n");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString line = decoder.decode(lineEnd < 0 ? received : received.left(lineEnd));
    if (decoder.hasError())
        return std::nullopt;
    // "GET /cb?code=x HTTP/1.1" splits into three pieces, and the second is the target. The method
    // is not looked at.
    const QStringList pieces = line.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    return pieces.at(1);
}

void PelkLoopbackListener::readFrom(QTcpSocket *socket, bool ended)
{
    // The buffer and the handled mark are kept as properties of the socket, so connections do not
    // mix. Both signals connected in accept can arrive for one request, and the mark limits it to
    // one answer.
    if (m_done || socket->property("handled").toBool())
        return;
    QByteArray received = socket->property("received").toByteArray();
    // Reads no more than the room left, so the buffer never grows past maxRequestBytes.
    received += socket->read(maxRequestBytes - received.size());
    socket->setProperty("received", received);
    // Waits for more until the line is complete, the browser stops sending or the cap is reached.
    // In the last two cases the line is judged as far as it came.
    if (!ended && !received.contains("\r\n") && received.size() < maxRequestBytes)
        return;
    // Set before answering, so that later signals from this socket cannot start a second answer.
    socket->setProperty("handled", true);
    const std::optional<QString> target = requestTarget(received);
    if (!target) {
        // A line without a usable target gets no page, and the sign-in goes on waiting.
        socket->abort();
        socket->deleteLater();
        return;
    }
    respond(socket, handleTarget(*target, m_expectedState, m_language));
}

PelkLoopbackListener::Handling PelkLoopbackListener::handleTarget(const QString &target, const QString &expectedState,
                                                                  PelkLanguage language)
{
    using PelkLoopbackPages::Page;
    // The request holds only path and query, so a fixed host is put in front to make a full URL.
    // StrictMode rejects a malformed escape such as "%zz" instead of repairing it.
    const QUrl url(QStringLiteral("http://127.0.0.1") + target, QUrl::StrictMode);
    if (!url.isValid())
        return {Handling::keepWaiting, PelkLoopbackPages::response(Page::invalidRequest, language), {}, std::nullopt};
    const QString path = url.path(QUrl::FullyEncoded);
    // Browsers may ask for these on their own, so they get an empty answer and leave the sign-in
    // alone. Other paths are not told apart: the parameters decide.
    if (path == u"/favicon.ico" || path == u"/robots.txt")
        return {Handling::keepWaiting, PelkLoopbackPages::noContentResponse(), {}, std::nullopt};

    const QHash<QString, QString> parameters = queryParameters(url);
    // Only the received state is trimmed, so the expected one must not begin or end with white
    // space.
    const QString state = parameters.value(QStringLiteral("state")).trimmed();
    // Only a callback carrying this sign-in's own state may end it: anything
    // else could come from any page the browser has open.
    const bool stateMatches = !state.isEmpty() && state == expectedState;
    const QString error = parameters.value(QStringLiteral("error"));
    // Checked before the code, so a callback with both counts as declined.
    if (!error.isEmpty()) {
        if (!stateMatches)
            return {Handling::keepWaiting, PelkLoopbackPages::response(Page::mismatch, language), {}, std::nullopt};
        // Without a description the error itself is shown: "error=access_denied" gives
        // "access_denied", both on the page and in the reported error.
        const QString description = parameters.contains(QStringLiteral("error_description"))
            ? parameters.value(QStringLiteral("error_description"))
            : error;
        return {Handling::fail, PelkLoopbackPages::response(Page::declined, language, description), {},
                PelkCreditsError::signInFailure(description)};
    }
    const QString code = parameters.value(QStringLiteral("code")).trimmed();
    if (code.isEmpty())
        return {Handling::keepWaiting, PelkLoopbackPages::response(Page::missingCode, language), {}, std::nullopt};
    // A code without this sign-in's state is no answer to it: any local
    // process can send one, and ending the sign-in on it would let that
    // process cancel the user's. The real callback may still come.
    if (!stateMatches)
        return {Handling::keepWaiting, PelkLoopbackPages::response(Page::mismatch, language), {}, std::nullopt};
    // The response stays empty because the page depends on whether the code can be redeemed, which
    // is not known yet.
    return {Handling::succeed, {}, code, std::nullopt};
}

void PelkLoopbackListener::respond(QTcpSocket *socket, const Handling &handling)
{
    if (handling.action == Handling::succeed) {
        // The socket is neither written to nor closed here; it goes on to the completion inside
        // the Hit.
        finish(Hit{handling.code, socket}, std::nullopt);
        return;
    }
    // The answer outlives the listener, which may go as soon as it reports.
    socket->setParent(nullptr);
    socket->write(handling.response);
    // Closes only after the buffered answer has been sent, where abort would drop it. The
    // disconnected signal then deletes the socket, as set up in accept.
    socket->disconnectFromHost();
    if (handling.action == Handling::fail)
        finish(std::nullopt, handling.error);
}

void PelkLoopbackListener::finish(std::optional<Hit> hit, std::optional<PelkCreditsError> error)
{
    if (m_done)
        return;
    // Set before any socket is touched, since aborting one can emit signals that lead back into
    // readFrom.
    m_done = true;
    m_deadline.stop();
    if (m_server)
        m_server->close();
    // Connections still reading belong to a sign-in that is over.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
        if (hit && socket == hit->client)
            continue;
        if (socket->property("handled").toBool())
            continue;   // its answer is on its way out
        // Left alone, these would hold their browsers until the connection timer ran out.
        socket->abort();
        socket->deleteLater();
    }
    if (hit && hit->client) {
        // The result page is written by whoever redeems the code; the
        // socket outlives this listener until then.
        hit->client->setParent(nullptr);
        // The timer from accept would otherwise abort the socket while the code is being redeemed.
        // From here on its new owner has to end the connection.
        for (QTimer *timer : hit->client->findChildren<QTimer *>())
            timer->stop();
    }
    // Comes last, so the server is closed and the other connections are dropped before the
    // receiver hears. It gets either a hit or an error, not both.
    if (m_onDone)
        m_onDone(std::move(hit), std::move(error));
}
