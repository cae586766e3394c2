#pragma once
// The pieces of the browser sign-in that never leave the manager: the
// proof key, the bilingual result pages and the one-shot HTTP listener on
// the loopback address that waits for the portal to send the browser back.

#include "PelkCreditsError.h"
#include "localization/PelkLanguage.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace PelkPKCECrypto {

// Unpadded base64url of `byteCount` bytes from the system's generator.
QString randomBase64URL(int byteCount);
// Unpadded base64url of the SHA-256 digest of the text's UTF-8 bytes.
QString sha256Base64URL(const QString &text);

} // namespace PelkPKCECrypto

namespace PelkLoopbackPages {

enum class Page { signedIn, redemptionFailed, invalidRequest, declined, mismatch, missingCode };

QString escapeHTML(const QString &text);
// A whole HTTP response carrying the page; `declinedMessage` is the text of
// the declined page, which comes from the portal.
QByteArray response(Page page, PelkLanguage language, const QString &declinedMessage = {});
QByteArray noContentResponse();

} // namespace PelkLoopbackPages

// Answers the browser's requests on 127.0.0.1 until one carries a usable
// code or ends the sign-in, the deadline passes or it is cancelled. Reports
// exactly once, through `onDone`, and closes its port before it does.
class PelkLoopbackListener : public QObject {
    Q_OBJECT
public:
    struct Hit {
        QString code;
        QPointer<QTcpSocket> client;   // still open, for the result page
    };
    using Done = std::function<void(std::optional<Hit>, std::optional<PelkCreditsError>)>;

    static constexpr qsizetype maxRequestBytes = 8192;
    static constexpr int connectionTimeoutMs = 5000;

    PelkLoopbackListener(QString expectedState, PelkLanguage language, QObject *parent = nullptr);
    ~PelkLoopbackListener() override;

    // Binds 127.0.0.1 on a port the system picks.
    std::optional<PelkCreditsError> bindEphemeralLoopback();
    quint16 port() const;
    // At least one second, however small `timeoutSeconds` is.
    void start(double timeoutSeconds, Done onDone);
    void cancel();

    // The result of one request, given its request line's target.
    struct Handling {
        enum Action { keepWaiting, succeed, fail };
        Action action = keepWaiting;
        QByteArray response;             // empty: close without a reply
        QString code;                    // succeed
        std::optional<PelkCreditsError> error;   // fail
    };
    static Handling handleTarget(const QString &target, const QString &expectedState, PelkLanguage language);
    // The request line's target, when the bytes hold one.
    static std::optional<QString> requestTarget(const QByteArray &received);

private:
    void accept();
    void readFrom(QTcpSocket *socket, bool ended);
    void respond(QTcpSocket *socket, const Handling &handling);
    void finish(std::optional<Hit> hit, std::optional<PelkCreditsError> error);

    QString m_expectedState;
    PelkLanguage m_language;
    QTcpServer *m_server = nullptr;
    QTimer m_deadline;
    Done m_onDone;
    bool m_done = false;
};
