/*
 * Builds one chat POST from two prompts and a configuration, sends it and turns the reply into an
 * outcome. The whole and the streamed call share buildRequest, which does its checks and reads the
 * saved token in the caller's thread before anything is sent. Network work then moves to the
 * session's thread in lambdas that hold a copy of the client, so the original may be gone by then.
 * A credits balance passes through notifyBillingUpdate, and a whole reply is held back until that
 * hand-over has settled.
 */
#include "PelkAIClient.h"

#include "PelkAIChatStream.h"
#include "PelkAIChatWire.h"
#include "PelkCreditsAccountManager.h"
#include "PelkCreditsAccountStore.h"
#include "PelkFutureSettled.h"
#include "PelkGuardedReply.h"
#include "PelkHttpText.h"
#include "foundation/PelkRemoteAddress.h"
#include "json/Json.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QThread>

#include <memory>

namespace {

using Outcome = PelkAIClientOutcome;

// The host is required as well as the scheme: a bare "localhost:1234" parses with "localhost" as
// its scheme and is turned down.
bool isWebURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

// Scheme, host and port, the port filled in from the scheme.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const QString scheme = a.scheme().toLower();
    // With https, a URL without a port equals one that names 443 but not one that names 8443. For
    // other schemes -1 stands for "no port given", so two such URLs still compare equal.
    const int defaultPort = scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1;
    return scheme == b.scheme().toLower() && a.host().toLower() == b.host().toLower()
        && a.port(defaultPort) == b.port(defaultPort);
}

// Runs `work` in the thread of `object`, at once when that is this thread.
void runInThreadOf(QObject *object, std::function<void()> work)
{
    // In the session's own thread the request is posted before complete() returns; from elsewhere
    // it waits until that thread's event loop turns.
    if (QThread::currentThread() == object->thread())
        work();
    else
        QMetaObject::invokeMethod(object, std::move(work), Qt::QueuedConnection);
}

} // namespace

PelkAIClient::PelkAIClient(QNetworkAccessManager *session, PelkCreditsAccountManager *accountManager,
                           BillingCallback onBillingUpdate)
    : m_session(session), m_accountManager(accountManager), m_onBillingUpdate(std::move(onBillingUpdate))
{
}

PelkAIClientError PelkAIClient::parseHTTPError(int statusCode, const QByteArray &data)
{
    return PelkAIChatWire::parseHTTPError(statusCode, data);
}

// An empty result means there is no token for this address, which buildRequest reports as a
// missing key and not as a bad endpoint.
std::optional<QString> PelkAIClient::savedTokenFor(const QUrl &endpoint) const
{
    if (!m_accountManager)
        return std::nullopt;
    // The token belongs to the manager's gateway and goes nowhere else.
    const QUrl gateway(PelkCreditsAccountManager::resolvedGatewayURL(m_accountManager->gatewayURLOverride()),
                       QUrl::StrictMode);
    // The gateway address can be overridden, so it must pass the remote address rule itself before
    // a matching origin counts.
    if (!PelkRemoteAddress::isSafeRemoteURL(gateway) || !sameOrigin(endpoint, gateway))
        return std::nullopt;
    return m_accountManager->savedToken();
}

// The checks run from address to credential, and the first that fails decides the error. The
// request object is created only after all of them have passed.
std::variant<PelkAIClient::BuiltRequest, PelkAIClientError> PelkAIClient::buildRequest(
    const QString &systemPrompt, const QString &userPrompt, const PelkAIConfig &config,
    const std::optional<QString> &apiKey, bool stream) const
{
    // Only web addresses: Qt would also "post" to file: and other schemes.
    const QUrl url(config.endpointURL, QUrl::StrictMode);
    if (config.endpointURL.isEmpty() || !isWebURL(url))
        return PelkAIClientError::invalidEndpoint();

    // An absent key and a blank one both become an empty string, so the cases below need only test
    // isEmpty().
    const QString key = apiKey ? apiKey->trimmed() : QString();
    std::optional<QString> credential;
    switch (config.provider) {
    // A key given for this provider is ignored: no Authorization header is set, and the credential
    // checks below do not apply to the address.
    case PelkAIProvider::ollamaLocal:
        break;
    case PelkAIProvider::openAI:
        // A server on this machine (LM Studio and the like) needs no key.
        if (!key.isEmpty())
            credential = key;
        else if (!PelkRemoteAddress::isLoopbackHost(url))
            return PelkAIClientError::missingAPIKey();
        break;
    case PelkAIProvider::quespoOnCredits:
        // A key from the caller wins and is not tied to the gateway's origin; the saved token is
        // looked up only when there is none.
        credential = !key.isEmpty() ? std::optional(key) : savedTokenFor(url);
        if (!credential)
            return PelkAIClientError::missingAPIKey();
        break;
    }
    if (credential) {
        if (!PelkRemoteAddress::isSafeRemoteURL(url))
            return PelkAIClientError::invalidEndpoint();
        // A value that cannot stand in a header counts as no credential, so the caller gets
        // missingAPIKey before any network traffic.
        if (!PelkHttpText::isSendableHeaderValue(*credential))
            return PelkAIClientError::missingAPIKey();
    }

    QNetworkRequest request(url);
    // Qt counts this as time without any bytes moving, not as total time: a stream that keeps
    // sending may run well past its 180 seconds, while a whole reply may stay silent for 90.
    request.setTransferTimeout(stream ? streamedReplyTimeoutMs : wholeReplyTimeoutMs);
    request.setRawHeader("Content-Type", "application/json");
    if (stream && config.provider != PelkAIProvider::ollamaLocal)
        request.setRawHeader("Accept", "text/event-stream");
    if (credential)
        request.setRawHeader("Authorization", "Bearer " + credential->toUtf8());
    // A redirect is held to the endpoint's rule, and to its origin while the
    // credential rides along.
    PelkGuardedReply::prepare(request);
    if (config.provider == PelkAIProvider::quespoOnCredits)
        request.setRawHeader("X-Quespo-App", PelkCreditsAccountManager::currentAppHeader().toUtf8());

    Json::Node messages = Json::Node::array(2);
    Json::Node system = Json::Node::object(2);
    system.set("role", "system");
    system.set("content", systemPrompt);
    Json::Node user = Json::Node::object(2);
    user.set("role", "user");
    user.set("content", userPrompt);
    messages.push(std::move(system));
    messages.push(std::move(user));
    Json::Node body = Json::Node::object(3);
    body.set("model", config.model);
    body.set("messages", std::move(messages));
    // Ollama streams unless told otherwise, so it needs an explicit false; for the other providers
    // the field is simply left out.
    if (stream)
        body.set("stream", true);
    else if (config.provider == PelkAIProvider::ollamaLocal)
        body.set("stream", false);
    return BuiltRequest{request, Json::writeBytes(body, Json::compact())};
}

QFuture<void> PelkAIClient::handOverToSharedStore(std::optional<double> availableUSD, std::optional<double> creditsAvailable)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is nothing to queue to. The balance is dropped, but the
    // future still finishes, so a waiting reply is delivered.
    if (!app) {
        promise->finish();
        return future;
    }
    // Queued even when the caller is already in the main thread. Blocking on the future there
    // would therefore wait for a call that cannot run.
    QMetaObject::invokeMethod(
        app,
        [promise, availableUSD, creditsAvailable] {
            PelkCreditsAccountStore::shared().applyLiveBillingBalance(availableUSD, creditsAvailable);
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

QFuture<void> PelkAIClient::notifyBillingUpdate(const PelkAIBillingBalance &balance) const
{
    // A host callback replaces the shared store and does not add to it. Its future holds back the
    // reply, so one that never finishes leaves complete() unanswered.
    if (m_onBillingUpdate)
        return m_onBillingUpdate(balance.availableUSD, balance.creditsAvailable);
    return handOverToSharedStore(balance.availableUSD, balance.creditsAvailable);
}

QFuture<PelkAIClientOutcome> PelkAIClient::complete(const QString &systemPrompt, const QString &userPrompt,
                                                    const PelkAIConfig &config, const std::optional<QString> &apiKey) const
{
    // QPromise can only be moved while std::function needs a copyable callable, hence the shared
    // pointer. If its last holder goes away unfinished, for example with a queued call that is
    // dropped, QPromise cancels and finishes the future.
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    auto built = buildRequest(systemPrompt, userPrompt, config, apiKey, false);
    if (const auto *error = std::get_if<PelkAIClientError>(&built)) {
        promise->addResult(Outcome::failed(*error));
        promise->finish();
        return future;
    }
    const BuiltRequest request = std::get<BuiltRequest>(std::move(built));
    const PelkAIClient client = *this;
    const PelkAIProvider provider = config.provider;
    runInThreadOf(m_session, [client, promise, request, provider] {
        // Cancelled while still queued: nothing is posted, and the future finishes without a
        // result.
        if (promise->isCanceled()) {
            promise->finish();
            return;
        }
        QNetworkAccessManager *session = client.m_session;
        QNetworkReply *reply = session->post(request.request, request.body);
        // As a child of the reply the watcher dies with it, and it lives in the session's thread,
        // where abort() has to be called. The signal is connected before setFuture() so that a
        // cancellation is not missed.
        auto *watcher = new QFutureWatcher<Outcome>(reply);
        QObject::connect(watcher, &QFutureWatcherBase::canceled, reply, &QNetworkReply::abort);
        watcher->setFuture(promise->future());
        // The body is read only once it is complete, so it waits in the
        // reply meanwhile: a server that does not stop is cut off.
        const std::shared_ptr<const PelkGuardedReply::State> guard = PelkGuardedReply::watch(reply);
        QObject::connect(reply, &QNetworkReply::finished, session, [client, promise, reply, provider, session, guard] {
            reply->deleteLater();
            const auto deliver = [promise](Outcome outcome) {
                promise->addResult(std::move(outcome));
                promise->finish();
            };
            // This comes first because abort() also ends in finished(), and a cancelled call must
            // not be reported as a network failure.
            if (promise->isCanceled()) {
                promise->finish();
                return;
            }
            // The guard's refusals are tested before the reply's own error, which would otherwise
            // hide the reason the transfer was stopped.
            if (guard->refusal == PelkGuardedReply::Refusal::tooLarge) {
                deliver(Outcome::failed(PelkAIClientError::replyTooLarge(PelkGuardedReply::bodyLimit)));
                return;
            }
            if (guard->refusal == PelkGuardedReply::Refusal::redirect) {
                deliver(Outcome::failed(
                    PelkAIClientFailure::transport(QNetworkReply::InsecureRedirectError, PelkGuardedReply::reason(*guard))));
                return;
            }
            const QNetworkReply::NetworkError error = reply->error();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Qt sets an error for statuses such as 404 too, but those replies have a body worth
            // parsing and go on. A connection lost after a 200 header is a transport failure, so
            // half a body is never parsed as an answer.
            if (!status.isValid() || (error != QNetworkReply::NoError && !PelkHttpText::isStatusError(error))) {
                deliver(error != QNetworkReply::NoError
                            ? Outcome::failed(PelkAIClientFailure::transport(error, reply->errorString()))
                            : Outcome::failed(PelkAIClientError::emptyResponse()));
                return;
            }
            const QByteArray body = reply->readAll();
            if (!PelkHttpText::is2xx(status.toInt())) {
                deliver(Outcome::failed(parseHTTPError(status.toInt(), body)));
                return;
            }
            // Read now: the document lives only in this call.
            Json::Document document;
            std::optional<Json::Object> object;
            if (document.parse(body) && document.root().isObject())
                object = document.root().toObject();
            // A body that is not a JSON object leaves `object` empty and ends as emptyResponse.
            // The billing step still runs then, as the headers alone may carry a balance.
            const std::optional<QString> text = object ? PelkAIChatWire::extractNonStreamingContent(*object) : std::nullopt;
            const Outcome outcome = text ? Outcome::success(*text) : Outcome::failed(PelkAIClientError::emptyResponse());
            if (provider == PelkAIProvider::quespoOnCredits) {
                const PelkAIChatWire::HeaderList headers = reply->rawHeaderPairs();
                const PelkAIBillingBalance balance = PelkAIChatWire::extractBillingBalance(&headers, object);
                // The outcome is already fixed here and is delivered whether or not the hand-over
                // succeeds. The lambda must not touch the reply, which may be deleted by the time
                // it runs.
                if (!balance.isEmpty()) {
                    // The balance reaches its owner before the caller hears of the reply.
                    PelkFutureSettled::onSettled(client.notifyBillingUpdate(balance), session,
                                                 [deliver, outcome](bool) { deliver(outcome); });
                    return;
                }
            }
            deliver(outcome);
        });
    });
    return future;
}

void PelkAIClient::complete(const QString &systemPrompt, const QString &userPrompt, const PelkAIConfig &config,
                            const std::optional<QString> &apiKey, QObject *context, CompletionHandler done) const
{
    // A call that ends without a result, as a cancelled one does, never reaches `done`.
    PelkFutureSettled::onSettled<Outcome>(complete(systemPrompt, userPrompt, config, apiKey), context,
                                          [done = std::move(done)](std::optional<Outcome> outcome) {
                                              if (outcome)
                                                  done(*outcome);
                                          });
}

PelkAIChatStream *PelkAIClient::completeStreaming(const QString &systemPrompt, const QString &userPrompt,
                                                  const PelkAIConfig &config, const std::optional<QString> &apiKey) const
{
    const PelkAIClient client = *this;
    auto *stream = new PelkAIChatStream(config.provider, [client](const PelkAIBillingBalance &balance) {
        return client.notifyBillingUpdate(balance);
    });
    // Must happen here, in the thread that created the stream. An owner in another thread should
    // afterwards dispose of it with deleteLater().
    if (stream->thread() != m_session->thread())
        stream->moveToThread(m_session->thread());
    // Built now, so later changes to the configuration or token do not affect this call. An error
    // travels in the variant to the queued call, as nobody can be listening yet.
    auto built = buildRequest(systemPrompt, userPrompt, config, apiKey, true);
    // The caller may delete the stream before the queued call runs; then nothing is sent.
    QPointer<PelkAIChatStream> target(stream);
    QNetworkAccessManager *session = m_session;
    // Queued, so that the caller has connected to the signals first.
    QMetaObject::invokeMethod(
        stream,
        [target, session, built = std::move(built)] {
            if (!target)
                return;
            if (const auto *error = std::get_if<PelkAIClientError>(&built))
                target->failBeforeSending(*error);
            else
                target->start(session, std::get<BuiltRequest>(built).request, std::get<BuiltRequest>(built).body);
        },
        Qt::QueuedConnection);
    return stream;
}
