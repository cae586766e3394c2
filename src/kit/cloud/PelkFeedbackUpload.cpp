// The network half of the feedback service: one POST per report, answered
// on the thread of the caller's network manager.
#include "PelkFeedbackService.h"
#include "PelkGuardedReply.h"
#include "PelkHttpText.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace PelkFeedbackService {

namespace {

void deliverLater(QNetworkAccessManager &manager, const SubmitCompletion &completion, PelkFeedbackResult result)
{
    QTimer::singleShot(0, &manager, [completion, result = std::move(result)] { completion(result); });
}

QByteArray headerText(const QString &text)
{
    QString clean = text;
    clean.remove(u'\r');
    clean.remove(u'\n');
    return clean.toUtf8();
}

} // namespace

void submit(const PelkFeedbackReport &report, QNetworkAccessManager &manager, SubmitCompletion completion,
            const SubmitOptions &options)
{
    if (auto error = validate(report)) {
        deliverLater(manager, completion, {*error});
        return;
    }
    const std::optional<QUrl> endpoint = uploadEndpoint(report.baseURL);
    if (!endpoint) {
        deliverLater(manager, completion, {PelkFeedbackError::invalidEndpoint()});
        return;
    }

    const QString boundary = newBoundary();
    const QByteArray body = buildMultipartBody(boundary, formFields(report), report.screenshots);

    QNetworkRequest request(*endpoint);
    request.setRawHeader("Content-Type", headerText(u"multipart/form-data; boundary=" + boundary));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", headerText(u"QuespoOn/" + report.appName + u" PelkKit"));
    request.setTransferTimeout(options.transferTimeoutMs);
    PelkGuardedReply::prepare(request);

    QNetworkReply *reply = manager.post(request, body);
    const std::shared_ptr<const PelkGuardedReply::State> guard = PelkGuardedReply::watch(reply);
    const qsizetype attachments = report.screenshots.size();
    const PelkLanguage language = report.language;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, guard, completion, attachments, language] {
        reply->deleteLater();
        if (guard->refusal != PelkGuardedReply::Refusal::none) {
            completion({PelkFeedbackError::networkFailure(PelkGuardedReply::reason(*guard))});
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An error Qt derives from an HTTP status still leaves the answer to
        // read; any other means no usable answer arrived.
        if (reply->error() != QNetworkReply::NoError && !PelkHttpText::isStatusError(reply->error())) {
            completion({PelkFeedbackError::networkFailure(reply->errorString())});
            return;
        }
        if (!status.isValid()) {
            completion({PelkFeedbackError::networkFailure(QStringLiteral("Invalid HTTP response"))});
            return;
        }
        // A connection closed part-way through the body can end the reply
        // without an error, depending on when the close is seen: an answer
        // shorter than it said it was is no answer, whatever its status.
        const QByteArray body = reply->readAll();
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && body.size() < declared.toLongLong()) {
            completion({PelkFeedbackError::networkFailure(
                QStringLiteral("The answer was cut off after %1 of %2 bytes").arg(body.size()).arg(declared.toLongLong()))});
            return;
        }
        completion(interpretAnswer(status.toInt(), body, attachments, language));
    });
}

} // namespace PelkFeedbackService
