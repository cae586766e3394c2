#pragma once
// Sends one system prompt and one user prompt to the back end a PelkAIConfig
// names and returns the model's reply, whole or as a stream of pieces. For
// the credits gateway the wallet balance each reply reports is handed to the
// host's callback, or else to the process's credits account store.
//
// A value without state: copy it freely. Requests run in the network
// manager's thread and nothing ever blocks; each call is one request with
// two messages, never retried.
//
// Credentials: a key or the saved account token travels only over https,
// or over plain http to this machine; the saved token goes only to the
// credits gateway's own origin. Neither is ever logged or put in a text.

#include "PelkAIBillingBalance.h"
#include "PelkAIClientError.h"
#include "PelkAIClientFailure.h"
#include "PelkAIConfig.h"

#include <QByteArray>
#include <QFuture>
#include <QNetworkRequest>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

class PelkAIChatStream;
class PelkCreditsAccountManager;
class QNetworkAccessManager;
class QObject;

class PelkAIClient {
public:
    // Receives the balance of a credits-gateway reply, from the network
    // manager's thread; the client waits for the returned future before it
    // reports the reply.
    using BillingCallback = std::function<QFuture<void>(std::optional<double> availableUSD,
                                                        std::optional<double> creditsAvailable)>;
    using CompletionHandler = std::function<void(const PelkAIClientOutcome &)>;

    static constexpr int wholeReplyTimeoutMs = 90'000;
    static constexpr int streamedReplyTimeoutMs = 180'000;

    // Neither pointer is owned. `accountManager` may be null: the credits
    // gateway then needs a key.
    PelkAIClient(QNetworkAccessManager *session, PelkCreditsAccountManager *accountManager,
                 BillingCallback onBillingUpdate = {});

    QNetworkAccessManager *session() const { return m_session; }
    PelkCreditsAccountManager *accountManager() const { return m_accountManager; }

    // The reply text, trimmed. Cancelling the future aborts the request.
    QFuture<PelkAIClientOutcome> complete(const QString &systemPrompt, const QString &userPrompt, const PelkAIConfig &config,
                                          const std::optional<QString> &apiKey) const;
    // The same, reported to `done` in `context`'s thread (not at all when
    // `context` is gone by then).
    void complete(const QString &systemPrompt, const QString &userPrompt, const PelkAIConfig &config,
                  const std::optional<QString> &apiKey, QObject *context, CompletionHandler done) const;

    // Starts the streamed call and returns its stream at once; the caller
    // owns it. Every outcome, a refused request included, arrives through
    // its signals, from the next turn of the network manager's event loop.
    PelkAIChatStream *completeStreaming(const QString &systemPrompt, const QString &userPrompt, const PelkAIConfig &config,
                                        const std::optional<QString> &apiKey) const;

    // A reply outside 200 to 299 as the client's error.
    static PelkAIClientError parseHTTPError(int statusCode, const QByteArray &data);

    // The default hand-over: a queued call to the main thread's shared
    // credits account store; the future finishes once it has run.
    static QFuture<void> handOverToSharedStore(std::optional<double> availableUSD, std::optional<double> creditsAvailable);

private:
    struct BuiltRequest {
        QNetworkRequest request;
        QByteArray body;
    };
    std::variant<BuiltRequest, PelkAIClientError> buildRequest(const QString &systemPrompt, const QString &userPrompt,
                                                               const PelkAIConfig &config, const std::optional<QString> &apiKey,
                                                               bool stream) const;
    std::optional<QString> savedTokenFor(const QUrl &endpoint) const;
    // The host's callback, else the shared store.
    QFuture<void> notifyBillingUpdate(const PelkAIBillingBalance &balance) const;

    QNetworkAccessManager *m_session = nullptr;
    PelkCreditsAccountManager *m_accountManager = nullptr;
    BillingCallback m_onBillingUpdate;
};
