/*
 * Holds the state behind the feedback composer: typed fields, kind, attachments, messages and the
 * receipt of a sent report. Setters store a value and signal only when it differs, so the derived
 * texts are current when listeners read them. Pictures come in from the clipboard or from files,
 * under limits on count and size. submitFeedback() gathers everything into a report for the upload
 * function, whose answer ends in finishSubmission() as either a receipt or an error message.
 * Outside actions go through the configured seams.
 */
#include "PelkFeedbackSheetState.h"

#include "design/PelkBrandMark.h"
#include "design/PelkGlassTokens.h"
#include "emblems/PelkAppIdentity.h"
#include "localization/PelkLocalizationStore.h"

#include <QFile>

#include <cmath>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

namespace {

// One fixed label: the key it is stored under in m_texts, with its English and Turkish wording as
// UTF-16.
struct SheetText {
    const char *key;
    const char16_t *en;
    const char16_t *tr;
};

constexpr SheetText sheetTexts[] = {
    {"headerTitle", u"We continuously improve our programs by listening to you",
     u"Sizi dinleyerek programlarımızı sürekli geliştiriyoruz"},
    {"kindSectionTitle", u"What is this about?", u"Konu türü"},
    {"emailLabel", u"Your Email *", u"E-posta Adresiniz *"},
    {"emailPlaceholder", u"name@example.com", u"adiniz@ornek.com"},
    {"nameLabel", u"Name (optional)", u"Adınız (opsiyonel)"},
    {"namePlaceholder", u"Optional", u"Opsiyonel"},
    {"titleLabel", u"Short Title *", u"Kısa Başlık *"},
    {"titlePlaceholder", u"Summarize in one line…", u"Konuyu tek cümlede özetleyin…"},
    {"detailsLabel", u"Details *", u"Detaylar / Fikriniz *"},
    {"screenshotSectionTitle", u"Screenshots (optional, up to 5)", u"Ekran Görüntüleri (opsiyonel, en fazla 5)"},
    {"pasteButton", u"Paste Clipboard", u"Panodan Yapıştır"},
    {"chooseButton", u"Choose Image…", u"Görsel Seç…"},
    {"webPageButton", u"Open in Browser", u"Tarayıcıda Aç"},
    {"receiptTitle", u"Thank you for sharing!", u"Zaman ayırıp yazdığınız için teşekkürler!"},
    {"resetButton", u"Send Another Note", u"Yeni Bildirim Gönder"},
    {"doneButton", u"Done", u"Tamam"},
    // Names for screen readers of the two symbol-only buttons.
    {"closeButton", u"Close", u"Kapat"},
    {"removeButton", u"Remove", u"Kaldır"},
};

// Status hints are chosen at the moment of pasting, so they stay out of the table of fixed labels.
constexpr char16_t pastedEN[] = u"Screenshot pasted from clipboard.";
constexpr char16_t pastedTR[] = u"Panodaki ekran görüntüsü eklendi.";
constexpr char16_t noImageEN[] =
    u"No image found on the clipboard right now. Take a screenshot first, then click Paste.";
constexpr char16_t noImageTR[] =
    u"Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan Yapıştır'a tıklayın.";

QString tooManyText()
{
    return PelkFeedbackError::tooManyScreenshots(PelkFeedbackService::maxScreenshots).description();
}

QString tooLargeText()
{
    // The byte limit is shown in whole mebibytes, rounded down: 8388608 bytes would read as 8.
    return PelkFeedbackError::screenshotTooLarge(int(PelkFeedbackService::maxScreenshotBytes / (1024 * 1024)))
        .description();
}

} // namespace

// The chip model is built from m_config's language and accent, so m_config must be initialised
// before it.
PelkFeedbackSheetState::PelkFeedbackSheetState(Configuration configuration, QObject *parent)
    : QObject(parent),
      m_config(std::move(configuration)),
      m_attachments(new PelkFeedbackAttachmentModel(this)),
      m_kindChips(new PelkFeedbackKindChipModel(m_config.language, m_config.palette.accentColor(), this))
{
    // Fills in missing functions once, so the methods below can call any seam without testing it.
    m_config.seams = m_config.seams.completed();
    // The chip model keeps a selection of its own, which has to start out equal to m_kind.
    m_kindChips->setSelected(m_kind);
    for (const SheetText &t : sheetTexts)
        m_texts.insert(QLatin1String(t.key), text(t.en, t.tr));
    // countChanged comes with every change in the number of attachments. The lambda remembers the
    // last visibility in its own mutable variable, so stripChanged goes out only when the strip
    // appears or disappears.
    connect(m_attachments, &PelkFeedbackAttachmentModel::countChanged, this, [this, shown = false]() mutable {
        if (shown != showsStrip()) {
            shown = showsStrip();
            Q_EMIT stripChanged();
        }
    });
}

PelkFeedbackSheetState::~PelkFeedbackSheetState() = default;

QString PelkFeedbackSheetState::text(const char16_t *en, const char16_t *tr) const
{
    return pelkText(QString::fromUtf16(en), QString::fromUtf16(tr), m_config.language);
}

void PelkFeedbackSheetState::setKind(PelkFeedbackKind kind)
{
    if (kind == m_kind)
        return;
    // Both the kind and the chips are updated before the signal, so a listener never sees them
    // disagree.
    m_kind = kind;
    m_kindChips->setSelected(kind);
    Q_EMIT kindChanged();
}

void PelkFeedbackSheetState::selectKind(const QString &kindId)
{
    // An id that names no kind is ignored and the current choice stays.
    if (const auto kind = PelkFeedbackKind::fromRaw(kindId))
        setKind(*kind);
}

// Defines a text setter that ignores an equal value, so a field that writes back what it has just
// read causes no further signal. The member is assigned before the signal because listeners read
// it at once.
#define PELK_FEEDBACK_SETTER(setter, member, signal) \
    void PelkFeedbackSheetState::setter(const QString &text) \
    { \
        if (text == member) \
            return; \
        member = text; \
        Q_EMIT signal(); \
    }
PELK_FEEDBACK_SETTER(setEmail, m_email, emailChanged)
PELK_FEEDBACK_SETTER(setSenderName, m_senderName, senderNameChanged)
PELK_FEEDBACK_SETTER(setSubject, m_subject, subjectChanged)
PELK_FEEDBACK_SETTER(setMessage, m_message, messageChanged)
#undef PELK_FEEDBACK_SETTER

void PelkFeedbackSheetState::setErrorMessage(const std::optional<QString> &text)
{
    if (text == m_errorMessage)
        return;
    m_errorMessage = text;
    Q_EMIT errorMessageChanged();
}

void PelkFeedbackSheetState::setStatusHint(const std::optional<QString> &text)
{
    if (text == m_statusHint)
        return;
    m_statusHint = text;
    Q_EMIT statusHintChanged();
}

void PelkFeedbackSheetState::setSubmitting(bool submitting)
{
    if (submitting == m_isSubmitting)
        return;
    m_isSubmitting = submitting;
    Q_EMIT isSubmittingChanged();
}

void PelkFeedbackSheetState::setReceipt(const std::optional<PelkFeedbackReceipt> &receipt)
{
    if (receipt == m_receipt)
        return;
    // The receipt's message, reference and attachment lines are read from m_receipt, so it must be
    // stored before the signal.
    m_receipt = receipt;
    Q_EMIT receiptChanged();
}

QColor PelkFeedbackSheetState::errorFill()
{
    QColor fill = PelkGlassTokens::danger();
    fill.setAlphaF(0.22f);
    return fill;
}

QColor PelkFeedbackSheetState::textColorOn(const QColor &fill)
{
    // WCAG relative luminance; above about 0.2 dark text has the better contrast.
    const auto linear = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    // Opacity is ignored; only the colour channels count. Pure red gives 0.2126 and gets dark
    // text, pure blue gives 0.0722 and gets white.
    const float luminance = 0.2126f * linear(fill.redF()) + 0.7152f * linear(fill.greenF()) + 0.0722f * linear(fill.blueF());
    return luminance > 0.2f ? QColor(0x0B, 0x16, 0x30) : QColor(Qt::white);
}

int PelkFeedbackSheetState::brandMarkStyle() const
{
    // Resolves the same name as brandMarkApp(), so the two agree: either App with an identity, or
    // CurrentApp with an empty string.
    return PelkAppIdentity::resolve(m_config.appName) ? PelkBrandMark::App : PelkBrandMark::CurrentApp;
}

QString PelkFeedbackSheetState::brandMarkApp() const
{
    const auto identity = PelkAppIdentity::resolve(m_config.appName);
    return identity ? identity->rawValue() : QString();
}

QString PelkFeedbackSheetState::receiptMessage() const
{
    return m_receipt ? m_receipt->message : QString();
}

QString PelkFeedbackSheetState::referenceLine() const
{
    if (!m_receipt)
        return {};
    return text(u"Reference", u"Takip Kodu") + u": " + m_receipt->referenceCode;
}

QString PelkFeedbackSheetState::attachmentsLine() const
{
    return m_receipt ? u"📷 " + QString::number(m_receipt->attachmentsCount) : QString();
}

bool PelkFeedbackSheetState::showsAttachmentsLine() const
{
    // A receipt with no attachments hides the line, although attachmentsLine() would still give a
    // text with 0.
    return m_receipt && m_receipt->attachmentsCount >= 1;
}

QString PelkFeedbackSheetState::sendButtonText() const
{
    return m_isSubmitting ? text(u"Sending…", u"Gönderiliyor…") : text(u"Send Feedback", u"Geri Bildirimi Gönder");
}

QString PelkFeedbackSheetState::versionLine() const
{
    return m_config.appName + u" v" + m_config.version.shortVersion;
}

QString PelkFeedbackSheetState::subtitle() const
{
    const QString &app = m_config.appName;
    // The application's name stands inside the English sentence but opens the Turkish one, so each
    // language is assembled separately.
    return pelkText(u"Spotted a bug in " + app
                        + u", have a feature wish, or a new app idea? Share your email and an optional screenshot.",
                    app
                        + u" içinde bir hata mı gördünüz, özellik öneriniz ya da yeni bir program fikriniz mi var? "
                          u"E-postanız ve ekran görüntüsüyle bize yazın.",
                    m_config.language);
}

QString PelkFeedbackSheetState::mimeTypeForFileName(const QString &fileName)
{
    // Goes by the last suffix alone, in any letter case, without looking at the content: "a.b.JPG"
    // gives image/jpeg. Any other suffix, or none, counts as PNG.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg")
        return QStringLiteral("image/jpeg");
    if (suffix == u"webp")
        return QStringLiteral("image/webp");
    if (suffix == u"gif")
        return QStringLiteral("image/gif");
    return QStringLiteral("image/png");
}

void PelkFeedbackSheetState::pasteFromClipboard()
{
    setErrorMessage(std::nullopt);
    // Checked before the clipboard is read, so a full list costs no decoding.
    if (screenshots().size() >= PelkFeedbackService::maxScreenshots) {
        setErrorMessage(tooManyText());
        return;
    }
    const std::optional<PelkFeedbackScreenshot> shot = m_config.seams.readClipboard();
    if (!shot) {
        setStatusHint(text(noImageEN, noImageTR));
        return;
    }
    // Measures the bytes that would be sent, which may be a PNG made from another format. A
    // picture of exactly the limit passes.
    if (shot->data.size() > PelkFeedbackService::maxScreenshotBytes) {
        setErrorMessage(tooLargeText());
        return;
    }
    m_attachments->append(*shot);
    setStatusHint(text(pastedEN, pastedTR));
}

void PelkFeedbackSheetState::pickScreenshotsFromDisk()
{
    setErrorMessage(std::nullopt);
    const QStringList paths = m_config.seams.pickFiles();
    // An empty list means the user cancelled; apart from the cleared error message, nothing
    // changes.
    if (!paths.isEmpty())
        addFiles(paths);
}

// Adds files in order until the list is full. Unreadable and empty files are skipped without a
// message, while one that is too large sets the error and the loop goes on. With room for one and
// three good files, the first is added, the second sets the message and ends the loop, and the
// third is never opened. An earlier error is not cleared here; pickScreenshotsFromDisk() does that
// before calling.
void PelkFeedbackSheetState::addFiles(const QStringList &paths)
{
    constexpr qint64 limit = PelkFeedbackService::maxScreenshotBytes;
    for (const QString &path : paths) {
        // Tested for each file, because every append below uses up a place.
        if (screenshots().size() >= PelkFeedbackService::maxScreenshots) {
            setErrorMessage(tooManyText());
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A huge file is refused by its size, never loaded; one byte past the
        // limit is enough to tell a file that grew meanwhile.
        if (file.size() > limit) {
            setErrorMessage(tooLargeText());
            continue;
        }
        const QByteArray bytes = file.read(limit + 1);
        // A failed read can still return some bytes, so the error state is checked as well as the
        // length.
        if (file.error() != QFileDevice::NoError || bytes.isEmpty())
            continue;
        // The read stops at limit + 1 bytes, so a file of exactly the limit is accepted and a
        // longer one shows itself by that extra byte.
        if (bytes.size() > limit) {
            setErrorMessage(tooLargeText());
            continue;
        }
        const QString name = QFileInfo(path).fileName();
        m_attachments->append(PelkFeedbackScreenshot{QUuid::createUuid(), name, mimeTypeForFileName(name), bytes});
    }
}

void PelkFeedbackSheetState::removeScreenshot(const QString &id)
{
    // A malformed id parses to the null QUuid, which createUuid() never gives, so no attachment
    // made here is removed by mistake.
    m_attachments->removeAll(QUuid::fromString(id));
}

void PelkFeedbackSheetState::openInBrowser()
{
    // Passes the current kind and the configuration; what the user has typed is not handed over.
    m_config.seams.openInBrowser(m_config.appName, m_config.version, m_kind, m_config.language, m_config.baseURL);
}

void PelkFeedbackSheetState::submitFeedback()
{
    setErrorMessage(std::nullopt);
    // Set before the upload starts, so the button already reads as sending while the request is
    // out.
    setSubmitting(true);
    // The report takes its own copy of the fields, so later typing doesn't alter it. Nothing is
    // validated here; a rejection arrives through the result like any other failure.
    PelkFeedbackReport report;
    report.appName = m_config.appName;
    report.version = m_config.version;
    report.kind = m_kind;
    report.email = m_email;
    report.senderName = m_senderName;
    report.subject = m_subject;
    report.message = m_message;
    report.screenshots = screenshots();
    report.language = m_config.language;
    report.baseURL = m_config.baseURL;
    // The composer may be gone by the time the answer comes; then nobody is told.
    QPointer<PelkFeedbackSheetState> self(this);
    // The callback holds a QPointer rather than a plain this, because it can outlive the composer.
    m_config.seams.upload(report, [self](const PelkFeedbackResult &result) {
        if (self)
            self->finishSubmission(result);
    });
}

void PelkFeedbackSheetState::finishSubmission(const PelkFeedbackResult &result)
{
    // Cleared first for both outcomes, so the form is usable again when the receipt or the error
    // appears. A failure leaves the fields and attachments in place for another try.
    setSubmitting(false);
    if (const PelkFeedbackReceipt *receipt = result.receipt())
        setReceipt(*receipt);
    else
        setErrorMessage(result.error()->description());
}

// Goes back to an empty form for the same sender: email, name and kind are kept, while title,
// details and attachments are dropped. Clearing the attachments also releases their registered
// thumbnails.
void PelkFeedbackSheetState::sendAnother()
{
    setReceipt(std::nullopt);
    setSubject(QString());
    setMessage(QString());
    m_attachments->clear();
    setErrorMessage(std::nullopt);
}

void PelkFeedbackSheetState::close()
{
    // The close callback is optional and, unlike the seams, gets no default, so it has to be
    // tested before the call.
    if (m_config.onClose)
        m_config.onClose();
}
