// The manager's browser sign-in and the opening of web pages.

#include "PelkCreditsAccountManager.h"
#include "PelkCreditsAccountStore.h"
#include "PelkFutureSettled.h"
#include "PelkHttpText.h"
#include "PelkLoopbackSignIn.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>

namespace {

// Sends the final page to the waiting browser and sees to it that the socket is deleted exactly
// once. The pointer is null when the socket was destroyed while the code was being redeemed; then
// there is nobody left to answer.
void writePageAndClose(const QPointer<QTcpSocket> &client, const QByteArray &response)
{
    if (!client)
        return;
    client->write(response);
    // Closing this way lets the bytes just written go out first, where abort() would drop them. If
    // the socket is unconnected already, no disconnected signal will follow, so the deletion is
    // scheduled directly.
    client->disconnectFromHost();
    if (client->state() == QAbstractSocket::UnconnectedState)
        client->deleteLater();
    else
        QObject::connect(client.data(), &QTcpSocket::disconnected, client.data(), &QObject::deleteLater);
}

} // namespace

bool PelkCreditsAccountManager::isOpenableWebURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

void PelkCreditsAccountManager::openWithXdgOpen(const QUrl &url)
{
    // The address travels as one element of an argument list and not through a shell, so "&" or
    // "?" in its query needs no quoting.
    QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

bool PelkCreditsAccountManager::openWebURL(const QUrl &url) const
{
    if (!isOpenableWebURL(url))
        return false;
    if (m_urlOpener)
        m_urlOpener(url);
    else
        openWithXdgOpen(url);
    // True means the address was handed to the opener, not that a page appeared.
    return true;
}

std::optional<QUrl> PelkCreditsAccountManager::connectPageURL(const QString &portalBase, quint16 port,
                                                            const QString &challenge, const QString &state)
{
    QUrl url(PelkHttpText::stripSlashes(portalBase) + QStringLiteral("/baglan"), QUrl::StrictMode);
    if (!isOpenableWebURL(url))
        return std::nullopt;
    QUrlQuery query;
    // The list form keeps the order of the items. The port has to be the one the listener is bound
    // to, since the browser is sent back there.
    query.setQueryItems({
        {QStringLiteral("redirect_uri"), QStringLiteral("http://127.0.0.1:") + QString::number(port)},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), state},
        {QStringLiteral("client"), currentAppHeader()},
    });
    url.setQuery(query);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QFuture<PelkCreditsOutcome<QString>> PelkCreditsAccountManager::startOneClickSignIn(
    const QString &portalBase, double timeoutSeconds, bool openBrowser, bool syncSharedStore,
    std::function<void(const QUrl &)> onConnectURLReady)
{
    using Outcome = PelkCreditsOutcome<QString>;
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    runInOwnThread([=, this] {
        // Every ending of the sign-in goes through here, once. A cancelled future drops the added
        // result, but finish() is still needed so that whoever waits on it is released.
        const auto settle = [promise](Outcome outcome) {
            promise->addResult(std::move(outcome));
            promise->finish();
        };
        // The caller may cancel between getting the future and this work starting in the manager's
        // thread; then no port is opened.
        if (promise->isCanceled()) {
            settle(PelkCreditsError::of(PelkCreditsError::signInCancelled));
            return;
        }
        // The verifier and the state live only in this sign-in.
        const QString verifier = PelkPKCECrypto::randomBase64URL(32);
        // Only the challenge goes into the page's address. The verifier is held back until
        // redeemConnectCode, which proves that both ends belong to the same sign-in.
        const QString challenge = PelkPKCECrypto::sha256Base64URL(verifier);
        const QString state = PelkPKCECrypto::randomBase64URL(16);

        auto *listener = new PelkLoopbackListener(state, PelkLanguage::current(), this);
        // Binding comes before the address is built, because the port is not known until then.
        if (const std::optional<PelkCreditsError> error = listener->bindEphemeralLoopback()) {
            delete listener;
            settle(*error);
            return;
        }
        const std::optional<QUrl> connectURL = connectPageURL(portalBase, listener->port(), challenge, state);
        if (!connectURL) {
            delete listener;
            settle(PelkCreditsError::of(PelkCreditsError::invalidGatewayURL));
            return;
        }
        // A child of the listener, so it goes when the listener goes. The signal is connected
        // before setFuture so that no cancellation slips past.
        auto *cancelWatch = new QFutureWatcher<Outcome>(listener);
        connect(cancelWatch, &QFutureWatcherBase::canceled, listener, &PelkLoopbackListener::cancel);
        cancelWatch->setFuture(future);

        listener->start(timeoutSeconds, [=, this](std::optional<PelkLoopbackListener::Hit> hit,
                                                  std::optional<PelkCreditsError> error) {
            listener->deleteLater();
            if (!hit) {
                // Without a hit the error is read unchecked: the listener has to pass one or the
                // other.
                settle(*error);
                return;
            }
            const PelkLanguage language = PelkLanguage::current();
            const QPointer<QTcpSocket> client = hit->client;
            PelkFutureSettled::onSettled<Outcome>(
                redeemConnectCode(hit->code, verifier), this,
                [=, this](std::optional<Outcome> redeemed) {
                    if (!redeemed) {
                        if (client)
                            client->abort();
                        settle(PelkCreditsError::of(PelkCreditsError::signInCancelled));
                        return;
                    }
                    if (!redeemed->isSuccess()) {
                        writePageAndClose(client, PelkLoopbackPages::response(PelkLoopbackPages::Page::redemptionFailed, language));
                        settle(*redeemed);
                        return;
                    }
                    // The browser gets its page before the store refreshes, so it does not wait
                    // for further gateway requests.
                    writePageAndClose(client, PelkLoopbackPages::response(PelkLoopbackPages::Page::signedIn, language));
                    if (!syncSharedStore || !QCoreApplication::instance()) {
                        settle(*redeemed);
                        return;
                    }
                    // The store's state has no lock, so its refresh is posted to the store's own
                    // thread. This promise carries the end of it back to the manager's thread,
                    // where the sign-in is reported whether or not the refresh succeeded.
                    auto synced = std::make_shared<QPromise<void>>();
                    synced->start();
                    PelkCreditsAccountStore *store = &PelkCreditsAccountStore::shared();
                    QMetaObject::invokeMethod(store, [store, synced] {
                        PelkFutureSettled::onSettled(store->refreshAfterChange(), store,
                                                     [synced](bool) { synced->finish(); });
                    });
                    PelkFutureSettled::onSettled(synced->future(), this, [settle, redeemed](bool) { settle(*redeemed); });
                });
        });
        // Runs after the listener has started, so a browser that returns quickly finds it waiting.
        if (onConnectURLReady)
            onConnectURLReady(*connectURL);
        if (openBrowser)
            openWebURL(*connectURL);
    });
    return future;
}
