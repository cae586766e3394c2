#pragma once
// One streamed chat reply: `piece` for every non-empty piece of reply text
// as soon as its line has arrived, then exactly one of `finished` and
// `failed`; nothing after that. For the credits gateway the balance is handed
// over before `finished`.
//
// Lives in the network manager's thread. `cancel()`, or deleting the stream,
// aborts the request; use deleteLater() from any other thread.

#include "PelkAIBillingBalance.h"
#include "PelkAIClientFailure.h"
#include "PelkAIProvider.h"
#include "PelkGuardedReply.h"

#include <QByteArray>
#include <QFuture>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class PelkAIChatStream : public QObject {
    Q_OBJECT
public:
    using BalanceHandOver = std::function<QFuture<void>(const PelkAIBillingBalance &)>;

    ~PelkAIChatStream() override;

    // Ends the stream at once: the request is aborted, no more pieces come,
    // and `finished` is emitted unless the stream has ended already. No
    // balance is handed over.
    void cancel();
    // True once `finished` or `failed` has been emitted.
    bool hasEnded() const { return m_reported; }
    // How many bytes have been searched for a line break so far: each byte
    // of the body once, however many reads a long line arrives in.
    qsizetype bytesSearchedForLineBreaks() const { return m_searched; }

Q_SIGNALS:
    void piece(const QString &text);
    void finished();
    void failed(const PelkAIClientFailure &failure);

private:
    friend class PelkAIClient;
    // What Qt may hold unread, and what one read takes.
    static constexpr qint64 readBufferSize = 256 * 1024;
    PelkAIChatStream(PelkAIProvider provider, BalanceHandOver handOver);
    void start(QNetworkAccessManager *session, const QNetworkRequest &request, const QByteArray &body);
    void failBeforeSending(const PelkAIClientError &error);

    bool noteStatus();
    void readAvailable();
    void replyFinished();
    // Appends the next bytes of a success body, failing the stream once
    // the body passes its limit. False once the stream has ended.
    bool take(const QByteArray &bytes);
    bool takeAvailable();
    // Handles the complete lines in the buffer (and, at the end of the
    // body, the last one without a line break); a line, complete or not,
    // past its limit fails the stream. Each byte is searched for a line
    // break once. False once the stream has ended or this object is gone.
    bool handleLines(bool endOfBody);
    bool handleLine(const QByteArray &line);
    void endNormally();
    void endWithFailure(const PelkAIClientFailure &failure);
    void stopReply();
    void report(const std::optional<PelkAIClientFailure> &failure);

    PelkAIProvider m_provider;
    BalanceHandOver m_handOver;
    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<const PelkGuardedReply::State> m_guard;
    std::optional<int> m_status;
    QByteArray m_buffer;            // the error body, or the unread part of a line
    qsizetype m_scanned = 0;        // leading bytes of m_buffer known to hold no line break
    qsizetype m_bodyBytes = 0;      // of a success body, read so far
    qsizetype m_searched = 0;       // see bytesSearchedForLineBreaks()
    PelkAIBillingBalance m_balance;
    bool m_ended = false;           // no more input is handled
    bool m_reported = false;        // the end has been signalled
};
