#pragma once
// What the cloud clients share when they write an HTTP request or read its reply.

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

namespace PelkHttpText {

// Qt turns some HTTP statuses into reply errors; those replies still are
// complete HTTP answers and are classified by their status.
bool isStatusError(QNetworkReply::NetworkError error);

// A success status (2xx).
inline bool is2xx(int status)
{
    return status >= 200 && status <= 299;
}

// The bytes as UTF-8, or the empty text when they are not valid UTF-8.
QString utf8OrEmpty(const QByteArray &bytes);

// A header value never carries a line break or other control character:
// it would end the header and let the rest pose as headers of its own.
bool isSendableHeaderValue(const QString &value);

// The text without "/" at either end, so a base address and a path join
// with exactly one slash.
QString stripSlashes(const QString &text);

} // namespace PelkHttpText
