/*
 * Helpers for sorting Qt's reply errors, decoding bytes and checking or trimming text for a
 * request. They hold no state.
 */
#include "PelkHttpText.h"

#include <QStringDecoder>

namespace PelkHttpText {

bool isStatusError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    // NoError lands here too, so a caller has to test for success separately.
    default:
        return false;
    }
}

QString utf8OrEmpty(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text;
}

bool isSendableHeaderValue(const QString &value)
{
    for (const QChar c : value) {
        // Tab is refused as well as CR and LF; characters above 0x7F pass.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

QString stripSlashes(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == u'/')
        ++start;
    // Stopping at start makes "//" come out empty; "/v1/" gives start 1, end 3 and "v1".
    while (end > start && text.at(end - 1) == u'/')
        --end;
    return text.mid(start, end - start);
}

} // namespace PelkHttpText
