/*
 * Answers HTTP/1.1 requests from a script and keeps a record of what arrived. A worker object
 * handles the sockets, in the caller's thread or in one of its own, while the facade keeps routes,
 * record and counters under one mutex, through which both sides share them. Incoming bytes gather
 * in a buffer per connection; serveNext() takes a request off it, records it, fetches a reply and
 * has it written, and finish() returns to serveNext() for whatever is still buffered. listen() has
 * to succeed before the port and the URLs are of use.
 */
#include "PelkFakeHttpServer.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Ignores case, so a scripted "content-length" also keeps writeReply() from adding its own.
bool hasHeaderIn(const QList<PelkFakeHttpServer::Header> &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// What is known about one connection while its requests are read.
struct Connection {
    // Bytes not yet consumed: possibly part of a request, or several requests sent back to back.
    QByteArray buffer;
    bool busy = false;      // a reply is being written (or withheld)
    bool answeredEarly = false; // the reply went out before the request's body was in
};

} // namespace

// Lives in the server's thread; owns the listening socket and every
// connection. The facade holds the script and the record under its mutex.
class PelkFakeHttpServerWorker : public QObject {
public:
    explicit PelkFakeHttpServerWorker(PelkFakeHttpServer *owner) : m_owner(owner) {}

    bool listen()
    {
        // A repeat call reports success and keeps the port; QTcpServer itself refuses to listen
        // while it is already listening.
        if (m_server.isListening())
            return true;
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            return false;
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { acceptAll(); });
        return true;
    }

    quint16 port() const { return m_server.serverPort(); }

    void close()
    {
        m_server.close();
        // Finds the connections through the parent set in acceptAll(). Each abort() drops unsent
        // data and triggers the disconnected handler, which calls the owner, so the owner must
        // still be alive here.
        const auto sockets = findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets)
            socket->abort();
    }

private:
    void acceptAll()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            m_owner->noteConnection();
            // Shared by the handlers and by delayed replies, so it lives as long as the last of
            // them.
            auto state = std::make_shared<Connection>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, state] {
                state->buffer += socket->readAll();
                serveNext(socket, state);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                m_owner->noteClosedConnection();
                socket->deleteLater();
            });
        }
    }

    // Parses one complete request from the buffer; false when more bytes are needed.
    static bool parseRequest(QByteArray &buffer, PelkFakeHttpServer::Request &request)
    {
        // Nothing is removed from the buffer until the whole request is in. After a false result
        // the next call parses again from the first byte.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // value() yields an empty array for a missing piece, so a malformed request line gives an
        // empty method or target instead of an out-of-range access.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request = {};
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        const qsizetype question = request.target.indexOf('?');
        request.path = question < 0 ? request.target : request.target.left(question);
        request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        qsizetype bodyStart = headerEnd + 4;
        // Chunked encoding is looked at first; when it applies, a Content-Length header is
        // ignored.
        if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
            QByteArray body;
            qsizetype at = bodyStart;
            for (;;) {
                const qsizetype lineEnd = buffer.indexOf("\r\n", at);
                if (lineEnd < 0)
                    return false;
                bool ok = false;
                // The size is hexadecimal and may be followed by an extension: "1A;x=y" gives 26.
                const qsizetype size = buffer.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok)
                    return false;
                at = lineEnd + 2;
                if (size == 0) {
                    // The zero-size chunk is followed by one more line, blank when there are no
                    // trailers. It is consumed too, so that the next request starts at the front
                    // of the buffer.
                    const qsizetype trailerEnd = buffer.indexOf("\r\n", at);
                    if (trailerEnd < 0)
                        return false;
                    at = trailerEnd + 2;
                    break;
                }
                // The two extra bytes are the CRLF behind the data. For "5\r\nhello\r\n" at the
                // start of the body, the data begins at offset 3 and ten bytes are needed before
                // the chunk is taken.
                if (buffer.size() < at + size + 2)
                    return false;
                body += buffer.mid(at, size);
                at += size + 2;
            }
            request.body = body;
            buffer.remove(0, at);
            return true;
        }
        // A missing header converts to 0, so a request without a body is complete at its blank
        // line.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < bodyStart + length)
            return false;
        request.body = buffer.mid(bodyStart, length);
        // Removes this request alone; bytes of a following one stay for the next call.
        buffer.remove(0, bodyStart + length);
        return true;
    }

    void serveNext(QTcpSocket *socket, const std::shared_ptr<Connection> &state)
    {
        // Bytes that arrive while a reply is pending wait in the buffer until finish() calls
        // again, which keeps replies in the order of the requests.
        if (state->busy)
            return;
        PelkFakeHttpServer::Request request;
        // Comes before the full parse because an early reply needs only the head. Once one has
        // gone out the check is skipped, or the same head could use up a second reply.
        if (!state->answeredEarly && answerEarly(socket, state))
            return;
        if (!parseRequest(state->buffer, request))
            return;
        // Recorded before an ordinary reply goes out, so a test that has the answer also finds the
        // request. An early answer is different: its request is recorded only when the body has
        // arrived.
        m_owner->record(request);
        if (std::exchange(state->answeredEarly, false)) {
            // Answered already: the whole request is in, so the connection closes.
            state->busy = true;
            socket->disconnectFromHost();
            return;
        }
        const PelkFakeHttpServer::Reply reply = m_owner->takeReply(request.method, request.path);
        // A withheld reply leaves the connection open and busy, so later requests on it are not
        // read either. The request is recorded by now, and a queued reply has been used up.
        if (reply.hang) {
            state->busy = true;
            return;
        }
        state->busy = true;
        const bool closeAfter = request.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
        auto send = [this, socket, state, reply, closeAfter, head = request.method == "HEAD"] {
            writeReply(socket, state, reply, closeAfter, head);
        };
        // The socket is the timer's context: if it is deleted during the delay, the send is
        // dropped instead of reaching a dangling pointer.
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, send);
        else
            send();
    }

    // A reply scripted to go out before the request's body: sent once its
    // head is in. True when it went out and the body is still on the way.
    bool answerEarly(QTcpSocket *socket, const std::shared_ptr<Connection> &state)
    {
        const qsizetype headEnd = state->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        const QList<QByteArray> requestLine = state->buffer.left(state->buffer.indexOf("\r\n")).split(' ');
        const QByteArray method = requestLine.value(0);
        QByteArray path = requestLine.value(1);
        // Routes match on the path alone, so "/a?b=1" is looked up as "/a".
        path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
        // Only peeks, since an ordinary queued reply must still be there when serveNext() takes it
        // after the full parse.
        if (!m_owner->nextReply(method, path).answerBeforeBody)
            return false;
        PelkFakeHttpServer::Request whole;
        // parseRequest() removes a complete request from the buffer it is given, and serveNext()
        // still needs these bytes, so a copy is tried.
        QByteArray copy = state->buffer;
        if (parseRequest(copy, whole))
            return false; // all of it is in already: answered as usual
        // Set before writing, because finish() re-enters serveNext(), which would otherwise
        // examine the same head again.
        state->answeredEarly = true;
        m_owner->noteEarlyAnswer();
        // Goes out at once: delayMs and hang are not consulted on this path, and closing is left
        // to serveNext() when the rest of the request is in.
        writeReply(socket, state, m_owner->takeReply(method, path), false, false);
        return true;
    }

    void writeReply(QTcpSocket *socket, const std::shared_ptr<Connection> &state,
                    const PelkFakeHttpServer::Reply &reply, bool closeAfter, bool head)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        for (const auto &header : reply.headers)
            out += header.first + ": " + header.second + "\r\n";
        // A reply with chunks is sent from them alone; its body is then ignored.
        const bool chunked = !reply.chunks.isEmpty();
        if (chunked) {
            if (!hasHeaderIn(reply.headers, "Transfer-Encoding"))
                out += "Transfer-Encoding: chunked\r\n";
        } else if (!hasHeaderIn(reply.headers, "Content-Length")) {
            // Also sent for HEAD, where it states the length of a body that does not follow. A
            // scripted Content-Length takes precedence, so a test can announce a length that
            // differs from what is sent.
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        }
        if (closeAfter)
            out += "Connection: close\r\n";
        out += "\r\n";

        if (head) {
            socket->write(out);
            finish(socket, state, closeAfter);
            return;
        }
        // Zero or more cuts the reply short after that many body bytes, not counting the headers.
        // For chunked replies the framing counts: a limit of 4 on the chunk "hello" sends
        // "5\r\nh".
        if (reply.closeAfterBodyBytes >= 0) {
            const QByteArray whole = chunked ? encodeChunks(reply.chunks) : reply.body;
            socket->write(out + whole.left(reply.closeAfterBodyBytes));
            socket->flush();
            // After an early answer the connection stays open so the client can go on sending its
            // body. In the ordinary case it closes, and busy stays set because finish() is not
            // called.
            if (!reply.answerBeforeBody)
                socket->disconnectFromHost();
            return;
        }
        if (!chunked) {
            socket->write(out + reply.body);
            finish(socket, state, closeAfter);
            return;
        }
        socket->write(out);
        writeChunk(socket, state, reply, 0, closeAfter);
    }

    static QByteArray encodeChunk(const QByteArray &chunk)
    {
        // The size line is hexadecimal: 26 bytes are announced as "1a".
        return QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }

    static QByteArray encodeChunks(const QList<QByteArray> &chunks)
    {
        QByteArray out;
        for (const QByteArray &chunk : chunks) {
            if (!chunk.isEmpty())
                out += encodeChunk(chunk);
        }
        return out + "0\r\n\r\n";
    }

    void writeChunk(QTcpSocket *socket, const std::shared_ptr<Connection> &state,
                    const PelkFakeHttpServer::Reply &reply, qsizetype index, bool closeAfter)
    {
        // With an interval, the end mark waits its turn as well: two chunks paced at 50 ms go out
        // at about 0 and 50 ms, and the end mark at about 100 ms or later.
        if (index >= reply.chunks.size()) {
            socket->write("0\r\n\r\n");
            finish(socket, state, closeAfter);
            return;
        }
        // An empty chunk would end the body early, so it is skipped.
        if (!reply.chunks.at(index).isEmpty())
            socket->write(encodeChunk(reply.chunks.at(index)));
        socket->flush();
        if (reply.chunkIntervalMs > 0)
            writeWhenSent(socket, state, reply, index + 1, closeAfter);
        else
            writeChunk(socket, state, reply, index + 1, closeAfter);
    }

    // A paced server writes the next chunk once the last one has left, as a
    // real one does: a client that stops reading holds the server back
    // instead of piling the rest up in the server's own write buffer.
    void writeWhenSent(QTcpSocket *socket, const std::shared_ptr<Connection> &state,
                       const PelkFakeHttpServer::Reply &reply, qsizetype index, bool closeAfter)
    {
        QTimer::singleShot(reply.chunkIntervalMs, socket, [this, socket, state, reply, index, closeAfter] {
            // While bytes are still waiting, another interval passes with the same index, so no
            // chunk is skipped or sent twice.
            if (socket->bytesToWrite() > 0)
                writeWhenSent(socket, state, reply, index, closeAfter);
            else
                writeChunk(socket, state, reply, index, closeAfter);
        });
    }

    void finish(QTcpSocket *socket, const std::shared_ptr<Connection> &state, bool closeAfter)
    {
        socket->flush();
        // Has to be cleared before serveNext(), which returns at once while the connection is busy
        // and would leave a buffered request unanswered.
        state->busy = false;
        if (closeAfter) {
            // Unlike abort(), this lets data still in the write buffer leave first.
            socket->disconnectFromHost();
            return;
        }
        serveNext(socket, state);
    }

    PelkFakeHttpServer *m_owner;
    QTcpServer m_server;
};

PelkFakeHttpServer::Reply PelkFakeHttpServer::Reply::json(int status, const QByteArray &body)
{
    Reply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body = body;
    return reply;
}

PelkFakeHttpServer::Reply PelkFakeHttpServer::Reply::text(int status, const QByteArray &body)
{
    Reply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    reply.body = body;
    return reply;
}

PelkFakeHttpServer::Reply PelkFakeHttpServer::Reply::redirect(int status, const QString &location)
{
    Reply reply;
    reply.status = status;
    reply.headers = {{"Location", location.toUtf8()}};
    return reply;
}

PelkFakeHttpServer::Reply PelkFakeHttpServer::Reply::streamed(int status, const QList<QByteArray> &chunks,
                                                              int intervalMs, const QByteArray &contentType)
{
    Reply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", contentType}};
    // An empty list makes writeReply() send an ordinary reply with a Content-Length, and the
    // interval then has no effect.
    reply.chunks = chunks;
    reply.chunkIntervalMs = intervalMs;
    return reply;
}

QByteArray PelkFakeHttpServer::Request::header(const QByteArray &name) const
{
    // The first of several equal names wins. A missing header and an empty one both give an empty
    // array; hasHeader() tells them apart.
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

bool PelkFakeHttpServer::Request::hasHeader(const QByteArray &name) const
{
    return hasHeaderIn(headers, name);
}

QUrlQuery PelkFakeHttpServer::Request::queryItems() const
{
    return QUrlQuery(QString::fromUtf8(query));
}

PelkFakeHttpServer::PelkFakeHttpServer(ThreadMode mode, QObject *parent) : QObject(parent), m_mode(mode)
{
    // Created without a parent, because moveToThread() refuses objects that have one; its deletion
    // is therefore arranged by hand in both modes.
    m_worker = new PelkFakeHttpServerWorker(this);
    if (m_mode == ThreadMode::OwnThread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("PelkFakeHttpServer"));
        m_worker->moveToThread(m_thread);
        // Has the worker deleted in its own thread as that thread ends, before wait() returns in
        // the destructor.
        QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread->start();
    }
}

PelkFakeHttpServer::~PelkFakeHttpServer()
{
    if (m_thread) {
        // Blocks until the connections are closed, while the facade that their handlers call is
        // still whole. Running this from the worker's own thread would deadlock.
        QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->close(); }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    } else {
        m_worker->close();
        delete m_worker;
    }
}

bool PelkFakeHttpServer::listen()
{
    bool ok = false;
    quint16 port = 0;
    // Captures locals by reference, which works across threads because the queued call below
    // blocks until it has run.
    auto start = [&] {
        ok = m_worker->listen();
        port = m_worker->port();
    };
    if (m_thread)
        QMetaObject::invokeMethod(m_worker, start, Qt::BlockingQueuedConnection);
    else
        start();
    // Locked only after the worker has answered; holding the mutex during the blocking call could
    // deadlock with a worker that is waiting for it.
    QMutexLocker lock(&m_mutex);
    m_port = ok ? port : 0;
    return ok;
}

void PelkFakeHttpServer::close()
{
    // The stored port is left alone, so port() and url() still give the old address after closing.
    if (m_thread)
        QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->close(); }, Qt::BlockingQueuedConnection);
    else
        m_worker->close();
}

quint16 PelkFakeHttpServer::port() const
{
    QMutexLocker lock(&m_mutex);
    return m_port;
}

QString PelkFakeHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QUrl PelkFakeHttpServer::url(const QString &pathAndQuery) const
{
    // Plain concatenation: the argument has to bring its own leading slash.
    return QUrl(origin() + pathAndQuery);
}

void PelkFakeHttpServer::setReply(const QByteArray &method, const QString &path, const Reply &reply)
{
    QMutexLocker lock(&m_mutex);
    for (Route &route : m_routes) {
        if (route.method == method && route.path == path) {
            // Replaces the standing reply only; queued replies of the route stay and are used up
            // first.
            route.standing = reply;
            return;
        }
    }
    Route route;
    route.method = method;
    route.path = path;
    route.standing = reply;
    m_routes.append(route);
}

void PelkFakeHttpServer::enqueueReply(const QByteArray &method, const QString &path, const Reply &reply)
{
    QMutexLocker lock(&m_mutex);
    for (Route &route : m_routes) {
        if (route.method == method && route.path == path) {
            // Queued replies serve one request each, in order. With a 429 queued and a standing
            // 200, the first request gets the 429 and later ones the 200.
            route.queued.append(reply);
            return;
        }
    }
    Route route;
    route.method = method;
    route.path = path;
    route.queued.append(reply);
    m_routes.append(route);
}

void PelkFakeHttpServer::setFallbackReply(const Reply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_fallback = reply;
}

// The caller must hold the mutex for as long as it uses the pointer, which leads into m_routes and
// may dangle once a route is appended. A route with an empty queue and no standing reply counts as
// no match, so the fallback applies.
PelkFakeHttpServer::Route *PelkFakeHttpServer::routeWithReply(const QByteArray &method, const QByteArray &path)
{
    const QString pathText = QString::fromUtf8(path);
    for (Route &route : m_routes)
        if (route.method == method && route.path == pathText && (!route.queued.isEmpty() || route.standing))
            return &route;
    return nullptr;
}

PelkFakeHttpServer::Reply PelkFakeHttpServer::nextReply(const QByteArray &method, const QByteArray &path)
{
    QMutexLocker lock(&m_mutex);
    if (const Route *route = routeWithReply(method, path))
        return route->queued.isEmpty() ? *route->standing : route->queued.first();
    return m_fallback.value_or(Reply());
}

PelkFakeHttpServer::Reply PelkFakeHttpServer::takeReply(const QByteArray &method, const QByteArray &path)
{
    QMutexLocker lock(&m_mutex);
    // Lookup and removal happen under one lock, so a queued reply cannot be handed out twice.
    if (Route *route = routeWithReply(method, path))
        return route->queued.isEmpty() ? *route->standing : route->queued.takeFirst();
    if (m_fallback)
        return *m_fallback;
    return Reply::text(404, "no scripted reply for " + method + ' ' + path);
}

void PelkFakeHttpServer::record(const Request &request)
{
    {
        // The inner scope releases the mutex before the signal; a slot that runs directly and
        // calls requests() needs to lock it again.
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
    }
    // Emits in the facade's thread: directly when the worker shares it, otherwise through that
    // thread's event loop, possibly after the reply has already gone out.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT requestReceived(); });
}

void PelkFakeHttpServer::noteConnection()
{
    QMutexLocker lock(&m_mutex);
    ++m_connections;
}

void PelkFakeHttpServer::noteClosedConnection()
{
    QMutexLocker lock(&m_mutex);
    ++m_closedConnections;
}

int PelkFakeHttpServer::closedConnectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_closedConnections;
}

int PelkFakeHttpServer::earlyAnswerCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_earlyAnswers;
}

void PelkFakeHttpServer::noteEarlyAnswer()
{
    QMutexLocker lock(&m_mutex);
    ++m_earlyAnswers;
}

QList<PelkFakeHttpServer::Request> PelkFakeHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    // A copy, which requests arriving later do not change.
    return m_requests;
}

int PelkFakeHttpServer::requestCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_requests.size());
}

PelkFakeHttpServer::Request PelkFakeHttpServer::lastRequest() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.isEmpty() ? Request() : m_requests.constLast();
}

void PelkFakeHttpServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    // The connection and early-answer counters keep running; waitForRequests() counts from zero
    // again.
    m_requests.clear();
}

int PelkFakeHttpServer::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

bool PelkFakeHttpServer::waitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // The count is checked before the deadline, so a number already reached succeeds even with a
    // time-out of zero.
    while (requestCount() < count) {
        if (deadline.hasExpired())
            return false;
        // Processes events while waiting. When the worker shares this thread, that is what lets it
        // accept and read at all; a plain sleep would run into the time-out.
        QTest::qWait(5);
    }
    return true;
}
