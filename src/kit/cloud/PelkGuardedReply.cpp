#include "PelkGuardedReply.h"

#include "foundation/PelkRemoteAddress.h"

#include <QNetworkReply>

namespace PelkGuardedReply {

namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

} // namespace

void prepare(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
}

bool mayFollow(const Hop &hop)
{
    if (!PelkRemoteAddress::isSafeRemoteURL(hop.target))
        return false;
    if (hop.target.scheme().compare(u"http", Qt::CaseInsensitive) == 0) {
        if (!PelkRemoteAddress::isLoopbackHost(hop.first))
            return false;
        if (hop.from.scheme().compare(u"https", Qt::CaseInsensitive) == 0)
            return false;
    }
    if (hop.carriesCredential || hop.resendsBody)
        return sameOrigin(hop.target, hop.first);
    return true;
}

std::shared_ptr<const State> watch(QNetworkReply *reply, Body body)
{
    auto state = std::make_shared<State>();
    const QNetworkRequest &request = reply->request();
    const QUrl first = request.url();
    const bool credential = request.hasRawHeader("Authorization");
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, state, first, credential](const QUrl &to) {
        // Qt hands the Location as the server wrote it; a relative one is
        // resolved against the address it answered for.
        Hop hop{first, reply->url(), reply->url().resolved(to), credential, false};
        // Only these two keep the method and send the body again; Qt turns
        // the others into a GET without one.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkAccessManager::Operation operation = reply->operation();
        hop.resendsBody = (status == 307 || status == 308)
            && (operation == QNetworkAccessManager::PostOperation || operation == QNetworkAccessManager::PutOperation
                || operation == QNetworkAccessManager::CustomOperation);
        const QUrl target = hop.target;
        if (state->refusal == Refusal::none && mayFollow(hop)) {
            emit reply->redirectAllowed();
            return;
        }
        if (state->refusal == Refusal::none) {
            state->refusal = Refusal::redirect;
            state->redirectTarget = target;
        }
        reply->abort();
    });
    // A body waits in the reply until it is read whole: the cap is checked
    // as it arrives, both by what is buffered and by what the server says
    // it will send.
    if (body == Body::countedByReader)
        return state;
    const auto check = [reply, state] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        const bool over =
            reply->bytesAvailable() > bodyLimit || (announced.isValid() && announced.toLongLong() > bodyLimit);
        if (over && state->refusal == Refusal::none) {
            state->refusal = Refusal::tooLarge;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
    return state;
}

QString reason(const State &state)
{
    switch (state.refusal) {
    case Refusal::redirect:
        return QStringLiteral("Refused a redirect to %1: it leads outside the addresses this request may reach")
            .arg(state.redirectTarget.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
    case Refusal::tooLarge:
        return QStringLiteral("The reply is larger than %1 MiB and was not read").arg(bodyLimit >> 20);
    case Refusal::none:
        break;
    }
    return {};
}

} // namespace PelkGuardedReply
