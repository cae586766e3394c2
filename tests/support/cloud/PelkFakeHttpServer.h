#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for tests of network clients.
//
// Replies are scripted per method and path (the path without its query).
// Queued replies for a route are used first, in order; then the route's
// standing reply; an unscripted route answers 404. Every request is recorded
// as it arrived on the wire (raw target, headers in order, body), so a test
// can check what a client really sent, percent-encoding included.
//
// The server runs either in the thread that creates it (tests that spin an
// event loop: QSignalSpy::wait, QTRY_*) or on a thread of its own (tests that
// block the calling thread). Scripting and reading the record are safe from
// any thread in both modes.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

class QThread;
class PelkFakeHttpServerWorker;

class PelkFakeHttpServer : public QObject {
    Q_OBJECT
public:
    using Header = QPair<QByteArray, QByteArray>;

    struct Reply {
        int status = 200;
        QList<Header> headers;      // sent as given, after the status line
        QByteArray body;            // the whole body (ignored when `chunks` is not empty)
        // When not empty the body goes out with chunked transfer coding, one
        // chunk per entry, `chunkIntervalMs` apart (a slowly streamed reply).
        QList<QByteArray> chunks;
        int chunkIntervalMs = 0;
        int delayMs = 0;            // wait before the status line
        // When >= 0 the connection is closed after this many body bytes,
        // although the headers announced the whole body.
        int closeAfterBodyBytes = -1;
        // Sent as soon as the request's head is in, while its body is still
        // on the way (a server that answers early); with closeAfterBodyBytes
        // the connection then closes once the whole request has arrived.
        bool answerBeforeBody = false;
        bool hang = false;          // never answer; the client has to give up

        static Reply json(int status, const QByteArray &body);
        static Reply text(int status, const QByteArray &body);
        static Reply redirect(int status, const QString &location);
        static Reply streamed(int status, const QList<QByteArray> &chunks, int intervalMs,
                              const QByteArray &contentType = QByteArrayLiteral("text/event-stream"));
    };

    struct Request {
        QByteArray method;
        QByteArray target;          // as on the request line: path?query, still percent-encoded
        QByteArray path;            // the target up to "?", still percent-encoded
        QByteArray query;           // after "?", still percent-encoded; empty when none
        QList<Header> headers;      // names as sent, in order
        QByteArray body;

        // Case-insensitive header lookup; the first match; empty when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        QUrlQuery queryItems() const;
    };

    enum class ThreadMode { CallerThread, OwnThread };

    explicit PelkFakeHttpServer(ThreadMode mode = ThreadMode::CallerThread, QObject *parent = nullptr);
    ~PelkFakeHttpServer() override;

    // Binds 127.0.0.1 on an ephemeral port. Returns false when binding fails.
    bool listen();
    void close();
    quint16 port() const;
    // "http://127.0.0.1:<port>" with no trailing "/".
    QString origin() const;
    QUrl url(const QString &pathAndQuery) const;

    // The standing reply of a route, used whenever its queue is empty.
    void setReply(const QByteArray &method, const QString &path, const Reply &reply);
    // A one-shot reply, used before the standing one, in the order queued.
    void enqueueReply(const QByteArray &method, const QString &path, const Reply &reply);
    // The reply for requests that match no route (404 when not set).
    void setFallbackReply(const Reply &reply);

    QList<Request> requests() const;
    int requestCount() const;
    Request lastRequest() const;
    void clearRequests();
    // Spins the calling thread's event loop until `count` requests have been
    // recorded or the time is up.
    bool waitForRequests(int count, int timeoutMs = 5000) const;
    // Connections accepted so far (keep-alive makes this smaller than the
    // number of requests).
    int connectionCount() const;
    // Connections that have ended, whichever side closed them.
    int closedConnectionCount() const;
    // Replies sent before the body of their request was in (Reply::answerBeforeBody).
    int earlyAnswerCount() const;

Q_SIGNALS:
    // Emitted in the thread that created the server, once per request.
    void requestReceived();

private:
    friend class PelkFakeHttpServerWorker;
    struct Route {
        QByteArray method;
        QString path;
        QList<Reply> queued;
        std::optional<Reply> standing;
    };
    Reply takeReply(const QByteArray &method, const QByteArray &path);
    // The reply takeReply would give, left in place.
    Reply nextReply(const QByteArray &method, const QByteArray &path);
    // The first route of the request's with a reply to give; under m_mutex.
    Route *routeWithReply(const QByteArray &method, const QByteArray &path);
    void record(const Request &request);
    void noteConnection();
    void noteClosedConnection();
    void noteEarlyAnswer();

    mutable QMutex m_mutex;
    QList<Route> m_routes;
    std::optional<Reply> m_fallback;
    QList<Request> m_requests;
    int m_connections = 0;
    int m_closedConnections = 0;
    int m_earlyAnswers = 0;
    quint16 m_port = 0;

    ThreadMode m_mode;
    QThread *m_thread = nullptr;
    PelkFakeHttpServerWorker *m_worker = nullptr;
};
