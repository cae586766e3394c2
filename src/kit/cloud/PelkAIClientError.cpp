/*
 * Composes the text of an error when it is asked for, so a stored error follows a later change of
 * language. errorDescription only supplies the current language; localizedDescription picks the
 * sentence and uses the helpers to add the server's detail or the size limit.
 */
#include "PelkAIClientError.h"

#include "PelkAIProvider.h"
#include "foundation/PelkTrimmedText.h"
#include "localization/PelkLocalizationStore.h"

namespace {

// "Limit reached." with the detail "daily cap" becomes "Limit reached. (daily cap)"; an absent or
// blank detail adds no empty brackets.
QString withDetail(const QString &text, const std::optional<QString> &detail)
{
    const std::optional<QString> shown = PelkTrimmedText::nonBlank(detail);
    return shown ? text + u" (" + *shown + u')' : text;
}

// "16 MiB"; the limits are whole mebibytes.
QString mebibytes(qint64 bytes)
{
    // Integer division: 16777216 bytes give 16, but one and a half mebibytes would read as 1 and
    // anything below one as 0.
    return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MiB");
}

} // namespace

QString PelkAIClientError::errorDescription() const
{
    return localizedDescription(PelkLanguage::current());
}

QString PelkAIClientError::localizedDescription(PelkLanguage language) const
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new kind without a text.
    switch (kind) {
    case Kind::invalidEndpoint:
        return pelkText(QStringLiteral("Invalid AI endpoint URL."), QStringLiteral("Geçersiz AI uç noktası adresi."), language);
    case Kind::missingAPIKey:
        return pelkText(QStringLiteral("API key or QuespoOn credit token is required for this provider."),
                        QStringLiteral("Bu sağlayıcı için API anahtarı veya QuespoOn kredi jetonu gereklidir."), language);
    case Kind::emptyResponse:
        return pelkText(QStringLiteral("Provider returned an empty response."), QStringLiteral("Sağlayıcı boş yanıt döndürdü."),
                        language);
    case Kind::lineTooLong:
        return pelkText(u"The AI provider sent a line longer than the " + mebibytes(limitBytes) + u" limit; the reply was stopped.",
                        u"AI sağlayıcısı " + mebibytes(limitBytes) + u" sınırından uzun bir satır gönderdi; yanıt durduruldu.",
                        language);
    case Kind::replyTooLarge:
        return pelkText(u"The AI provider's reply passed the " + mebibytes(limitBytes) + u" limit; the reply was stopped.",
                        u"AI sağlayıcısının yanıtı " + mebibytes(limitBytes) + u" sınırını aştı; yanıt durduruldu.", language);
    case Kind::httpError:
        // The same in every language: the status and the server's own words.
        return u"HTTP " + QString::number(statusCode) + u": " + message;
    // The two languages name different pages on the portal host, so a changed path has to be
    // updated in each text.
    case Kind::insufficientCredits: {
        const QString host = PelkAIProvider::accountPortalHost();
        return withDetail(
            pelkText(u"Insufficient QuespoOn Credits. Top up at " + host
                         + u"/en/credits or switch to your own API key / local Ollama.",
                     u"QuespoOn Krediniz yetersiz. " + host
                         + u"/kredi üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz.",
                     language),
            detail);
    }
    case Kind::appBudgetExceeded: {
        const QString host = PelkAIProvider::accountPortalHost();
        const std::optional<QString> name = PelkTrimmedText::nonBlank(app);
        // Both sentences begin with a space because their subject is put in front below: the app's
        // name, or "This app" and "Bu uygulama" when the name is absent or blank.
        const QString en = u" reached its QuespoOn credit spending limit. Increase or remove the limit from the Credits menu or "
            + host + u"/en/usage, or switch to your own API key / local Ollama.";
        const QString tr = u" için belirlediğiniz QuespoOn kredi harcama limitine ulaşıldı. Üst çubuktaki Kredi menüsünden veya "
            + host + u"/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz.";
        const QString text = name ? pelkText(*name + en, *name + tr, language)
                                  : pelkText(u"This app" + en, u"Bu uygulama" + tr, language);
        return withDetail(text, detail);
    }
    }
    // Reached only by a value that no case names; every enumerator returns above.
    return message;
}
