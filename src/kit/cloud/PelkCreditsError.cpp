/*
 * Turns a credits error into the text a user reads, in English or Turkish. The overload without
 * arguments looks up the current language and delegates to the other, which picks the wording by
 * kind. Only server and sign-in failures use text carried in the error itself.
 */
#include "PelkCreditsError.h"

#include "PelkCreditsAccountManager.h"
#include "localization/PelkLocalizationStore.h"

#include <QUrl>

namespace {

// The portal's host as users know it from the web ("where do I top up?").
QString portalHost()
{
    // Keeps the bare host; scheme, port and path drop out, so it fits inside a sentence.
    return QUrl(PelkCreditsAccountManager::defaultPortalURL()).host();
}

} // namespace

QString PelkCreditsError::errorDescription() const
{
    // Read on each call, so one error object can follow a language change.
    return description(PelkLanguage::current());
}

QString PelkCreditsError::description(PelkLanguage language) const
{
    const auto text = [language](const QString &en, const QString &tr) { return pelkText(en, tr, language); };
    switch (kind) {
    case insufficientCredits:
        return text(u"Insufficient QuespoOn Credits. Top up at " + portalHost()
                        + u" or switch to your own API key / local Ollama.",
                    u"QuespoOn Krediniz yetersiz. " + portalHost()
                        + u" üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz.");
    // Not translated: status 502 with message "Bad gateway" gives "HTTP 502: Bad gateway" in both
    // languages.
    case serverError:
        return u"HTTP " + QString::number(status) + u": " + message;
    // Passed through unchanged, so an empty message gives an empty text.
    case signInFailed:
        return message;
    case invalidGatewayURL:
        return text(QStringLiteral("Invalid QuespoOn API gateway URL."),
                    QStringLiteral("Geçersiz QuespoOn API geçit adresi."));
    case notSignedIn:
        return text(u"Connect your " + portalHost() + u" account first to use QuespoOn Credits.",
                    u"QuespoOn Kredisi kullanmak için önce " + portalHost() + u" hesabınızı bağlayın.");
    case unauthorized:
        return text(u"Your QuespoOn session expired. Please reconnect your " + portalHost() + u" account.",
                    u"QuespoOn oturumunuzun süresi doldu. Lütfen " + portalHost() + u" hesabınızı yeniden bağlayın.");
    case signInTimedOut:
        return text(QStringLiteral("Browser sign-in timed out. Please try connecting again."),
                    QStringLiteral("Tarayıcı bağlantısı zaman aşımına uğradı. Lütfen yeniden bağlanmayı deneyin."));
    case signInCancelled:
        return text(QStringLiteral("Sign-in was cancelled."), QStringLiteral("Hesap bağlantısı iptal edildi."));
    }
    // Reached only when kind matches no case above.
    return {};
}
