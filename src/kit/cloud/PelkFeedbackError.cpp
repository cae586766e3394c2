/*
 * Builds the user-facing sentence for a feedback failure by switching on its kind, with the
 * English and Turkish wordings side by side and the stored limit or text filled in at the time of
 * the call.
 */
#include "PelkFeedbackError.h"

#include "PelkFeedbackService.h"
#include "localization/PelkLocalizationStore.h"

QString PelkFeedbackError::description() const
{
    return description(PelkLanguage::current());
}

QString PelkFeedbackError::description(PelkLanguage language) const
{
    // Matters for the two screenshot kinds only; the other factories leave the limit at 0 and
    // their sentences do not use it.
    const QString n = QString::number(limit);
    switch (kind) {
    case Kind::tooManyScreenshots:
        return pelkText(u"You can attach up to " + n + u" screenshots.",
                        u"En fazla " + n + u" ekran görüntüsü ekleyebilirsiniz.", language);
    case Kind::screenshotTooLarge:
        return pelkText(u"Each screenshot must be smaller than " + n + u" MB.",
                        u"Her ekran görüntüsü en fazla " + n + u" MB olabilir.", language);
    // Passed through in whatever language the server wrote it, so the language argument has no
    // effect here.
    case Kind::serverRejected:
        return text;
    case Kind::networkFailure: {
        // This is the host of the built-in origin, so a report sent to an overridden base URL
        // still names the built-in domain.
        const QString domain = PelkFeedbackService::feedbackDomain();
        return pelkText(u"Could not reach " + domain + u" (" + text
                            + u"). You can open the feedback page in your browser instead.",
                        domain + u" adresine ulaşılamadı (" + text
                            + u"). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz.",
                        language);
    }
    case Kind::invalidEndpoint:
        return pelkText(QStringLiteral("Feedback server address could not be resolved."),
                        QStringLiteral("Geri bildirim sunucu adresi çözümlenemedi."), language);
    case Kind::invalidEmail:
        return pelkText(QStringLiteral("Please enter a valid email address."),
                        QStringLiteral("Lütfen geçerli bir e-posta adresi girin."), language);
    case Kind::messageTooShort:
        return pelkText(QStringLiteral("Please write a bit more detail (at least 10 characters)."),
                        QStringLiteral("Lütfen en az 10 karakterlik kısa bir açıklama yazın."), language);
    }
    return text;
}
