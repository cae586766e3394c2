/*
 * Prepares a feedback report for sending and reads the answer, keeping no state but the
 * operating-system text override, which a mutex guards. The resolved base URL feeds both the web
 * page link and the upload endpoint. For an upload, validate() checks the raw report, formFields()
 * trims it and fills gaps, and buildMultipartBody() writes fields and pictures around a boundary
 * such as newBoundary() makes. interpretAnswer() turns the status and body into a receipt or an
 * error. validate() and formFields() each trim the texts themselves, so they must keep trimming
 * alike.
 */
#include "PelkFeedbackService.h"

#include "PelkHttpText.h"

#include "foundation/PelkRemoteAddress.h"
#include "foundation/PelkTrimmedText.h"
#include "json/Json.h"
#include "localization/GraphemeText.h"
#include "localization/PelkLocalizationStore.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSettings>
#include <QSysInfo>
#include <QUuid>
#include <QVariant>

#include <cerrno>
#include <cstring>

#ifndef PELK_FEEDBACK_BASE_URL
#define PELK_FEEDBACK_BASE_URL "https://quespoon.com"
#endif

namespace PelkFeedbackService {

namespace {

QMutex &overrideMutex()
{
    static QMutex m;
    return m;
}

// Hands out a bare reference, so callers hold overrideMutex() for as long as they read or write
// it.
std::optional<QString> &osOverride()
{
    static std::optional<QString> value;
    return value;
}

std::optional<QString> settingsBaseURL()
{
    // A fresh object per call: QSettings is not safe to share across threads.
    QSettings settings(QStringLiteral("QuespoOn"), QCoreApplication::applicationName());
    const QVariant value = settings.value(QLatin1String(baseURLDefaultsKey));
    // A stored value of another type counts as unset; it is not converted to text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return PelkTrimmedText::nonBlank(value.toString());
}

// Everything but RFC 3986's unreserved characters and the sub-delimiters a
// query value may carry as they are; "+", "&", "=" and "#" are always encoded.
QByteArray encodedQueryValue(const QString &value)
{
    // Works on the UTF-8 bytes: "C++ & Qt" becomes C%2B%2B%20%26%20Qt.
    return QUrl::toPercentEncoding(value, QByteArrayLiteral("!$'()*,;:@/?"));
}

// --- multipart body -------------------------------------------------------

enum class Strip { none, lineBreaks, fileName };

bool stripped(char16_t c, Strip strip)
{
    switch (strip) {
    case Strip::none:
        return false;
    case Strip::lineBreaks:
        return c == u'\r' || c == u'\n';
    case Strip::fileName:
        return c == u'\r' || c == u'\n' || c == u'"';
    }
    return false;
}

// Exact UTF-8 size; an unpaired surrogate becomes U+FFFD.
qsizetype utf8Size(QStringView text, Strip strip)
{
    qsizetype size = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            size += stripped(c, strip) ? 0 : 1;
        } else if (c < 0x800) {
            size += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            size += 4;
            ++i;
        } else {
            // Covers the rest of the basic plane and also a lone surrogate, because U+FFFD takes
            // three bytes too.
            size += 3;
        }
    }
    return size;
}

// Writes at `out` and returns the position just past the last byte, so calls can be chained. No
// terminator is added, and the caller must have reserved the room with utf8Size().
char *putUtf8(char *out, QStringView text, Strip strip)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            if (!stripped(char16_t(c), strip))
                *out++ = char(c);
            continue;
        }
        // For "é" (U+00E9) this gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
            continue;
        }
        // Complete pairs were handled above, so a surrogate that gets here stands alone and has no
        // valid UTF-8 form.
        if (QChar::isSurrogate(c))
            c = 0xFFFD;
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

// N includes the literal's closing null, which must not reach the body, hence N - 1 here and in
// len().
template <qsizetype N>
char *putLiteral(char *out, const char (&text)[N])
{
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

constexpr char crlf[] = "\r\n";
constexpr char dashes[] = "--";
constexpr char dispositionPrefix[] = "Content-Disposition: form-data; name=\"";
// Closes the quoted name, ends the header line and adds the blank line that separates a part's
// headers from its content.
constexpr char fieldSuffix[] = "\"\r\n\r\n";
constexpr char fileDisposition[] = "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"";
constexpr char fileNameSuffix[] = "\"\r\nContent-Type: ";
constexpr char headerEnd[] = "\r\n\r\n";

template <qsizetype N>
constexpr qsizetype len(const char (&)[N])
{
    return N - 1;
}

} // namespace

QString currentProcessName()
{
    // A GNU C library global: the part of argv[0] after the last slash.
    return QString::fromLocal8Bit(program_invocation_short_name);
}

QString resolvedCurrentAppName(const PelkBundle &bundle, const QString &fallback)
{
    return resolvedCurrentAppName(bundle, fallback, currentProcessName());
}

QString resolvedCurrentAppName(const PelkBundle &bundle, const QString &fallback, const QString &processName)
{
    for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
        const QVariant value = bundle.object(QLatin1String(key));
        if (value.typeId() != QMetaType::QString)
            continue;
        if (auto name = PelkTrimmedText::nonBlank(value.toString()))
            return *name;
    }
    if (auto name = PelkTrimmedText::nonBlank(processName))
        return *name;
    return fallback;
}

QString defaultBaseURL()
{
    return QStringLiteral(PELK_FEEDBACK_BASE_URL);
}

QString feedbackDomain()
{
    // An origin built in without a scheme parses as a bare path with an empty host; the whole text
    // is then returned.
    const QString host = QUrl(defaultBaseURL()).host();
    return host.isEmpty() ? defaultBaseURL() : host;
}

QString resolvedBaseURL(const std::optional<QString> &override)
{
    // All three candidates are computed before the choice, so the settings are read even when the
    // override wins. A blank override does not block the later sources.
    const auto winner = PelkTrimmedText::firstNonBlank(
        {override, qEnvironmentVariable(baseURLEnvironmentVariable), settingsBaseURL()});
    // The paths appended to this value begin with a slash, so one left at the end would be
    // doubled. The built-in origin is returned as it stands and must already end without one.
    return winner ? PelkHttpText::stripSlashes(*winner) : defaultBaseURL();
}

QString normalizedAppSlug(const QString &appName)
{
    // Dropped characters leave no separator behind: "My App 2.0" becomes "myapp20", and a name
    // made of symbols alone gives an empty slug.
    const QString lower = appName.toLower();
    QString slug;
    slug.reserve(lower.size());
    const qsizetype n = lower.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = lower.at(i).unicode();
        qsizetype units = 1;
        // A character outside the basic plane is classified as a whole; its halves taken singly
        // are in the surrogate category and would both be dropped.
        if (QChar::isHighSurrogate(c) && i + 1 < n && lower.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), lower.at(i + 1).unicode());
            units = 2;
        }
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            slug.append(lower.mid(i, units));
            break;
        default:
            break;
        }
        // The loop header adds the remaining one, so a pair advances by two units in total.
        i += units - 1;
    }
    return slug;
}

QString osDescription(const QString &prettyProductName, const QString &cpuArchitecture)
{
    return prettyProductName + u" (" + cpuArchitecture + u')';
}

QString currentOSDescription()
{
    {
        // The override is copied out under the lock, and the inner block releases it before the
        // system is queried.
        QMutexLocker locker(&overrideMutex());
        if (osOverride())
            return *osOverride();
    }
    return osDescription(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture());
}

void setOSDescriptionOverride(const std::optional<QString> &description)
{
    QMutexLocker locker(&overrideMutex());
    osOverride() = description;
}

QString feedbackPagePath(PelkLanguage language)
{
    if (language == PelkLanguage::tr)
        return QStringLiteral("/tr/geri-bildirim");
    return u'/' + language.rawValue() + u"/feedback";
}

std::optional<QUrl> webFeedbackURL(const QString &appName, const PelkAppVersion &version, PelkFeedbackKind kind,
                                   PelkLanguage language, const std::optional<QString> &baseURL)
{
    // Strict mode makes a malformed base, such as one containing a space, invalid where the
    // tolerant mode would repair it.
    QUrl url(resolvedBaseURL(baseURL) + feedbackPagePath(language), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;

    QByteArray query;
    const auto add = [&query](const char *name, const QString &value) {
        if (!query.isEmpty())
            query += '&';
        query += name;
        query += '=';
        query += encodedQueryValue(value);
    };
    add("type", kind.rawValue());
    add("source", QStringLiteral("desktop_app"));
    add("os", currentOSDescription());
    // An empty slug or version leaves its item out, so the link never carries a bare "app=" or
    // "version=".
    if (const QString slug = normalizedAppSlug(appName); !slug.isEmpty())
        add("app", slug);
    if (!version.shortVersion.isEmpty())
        add("version", version.shortVersion);
    // The query is already percent-encoded ASCII. Strict mode reads %2B as an escape and does not
    // encode its percent sign again.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QList<FormField> formFields(const PelkFeedbackReport &report)
{
    // A short subject is replaced, not refused: "Hi" in an English bug report for an application
    // called Notes goes out as "Notes — Bug Report".
    QString subject = report.subject.trimmed();
    if (!GraphemeText::hasAtLeast(subject, 3))
        subject = report.appName + u" — " + report.kind.title(report.language);
    // A new-app report gets this fixed slug whatever the application is called, while program_name
    // still carries the name. webFeedbackURL() makes no such exception.
    const QString slug = report.kind == PelkFeedbackKind::newApp ? QStringLiteral("new_app")
                                                                 : normalizedAppSlug(report.appName);
    return {
        {QStringLiteral("type"), report.kind.rawValue()},
        {QStringLiteral("program_slug"), slug},
        {QStringLiteral("program_name"), report.appName},
        {QStringLiteral("email"), report.email.trimmed()},
        {QStringLiteral("sender_name"), report.senderName.trimmed()},
        {QStringLiteral("subject"), subject},
        {QStringLiteral("message"), report.message.trimmed()},
        {QStringLiteral("app_version"), report.version.shortVersion},
        {QStringLiteral("os_info"), currentOSDescription()},
        {QStringLiteral("locale"), report.language.rawValue()},
        {QStringLiteral("source"), QStringLiteral("desktop_app")},
    };
}

QByteArray buildMultipartBody(const QString &boundary, const QList<FormField> &fields,
                              const QList<PelkFeedbackScreenshot> &screenshots)
{
    // Two passes of the same shape follow: the first adds up sizes, the second writes through a
    // raw pointer into exactly that much storage. A part or literal changed in one pass must be
    // changed in the other.
    const qsizetype boundarySize = utf8Size(boundary, Strip::none);
    const qsizetype opening = len(dashes) + boundarySize + len(crlf);

    qsizetype size = len(dashes) + boundarySize + len(dashes) + len(crlf);
    for (const auto &[name, value] : fields) {
        // The writing loop must skip the same empty fields, or the total no longer fits.
        if (value.isEmpty())
            continue;
        size += opening + len(dispositionPrefix) + utf8Size(name, Strip::none) + len(fieldSuffix)
            + utf8Size(value, Strip::none) + len(crlf);
    }
    for (const PelkFeedbackScreenshot &shot : screenshots) {
        size += opening + len(fileDisposition) + utf8Size(shot.filename, Strip::fileName) + len(fileNameSuffix)
            + utf8Size(shot.mimeType, Strip::lineBreaks) + len(headerEnd) + shot.data.size() + len(crlf);
    }

    QByteArray body(size, Qt::Uninitialized);
    char *out = body.data();
    const auto open = [&] {
        out = putLiteral(out, dashes);
        out = putUtf8(out, boundary, Strip::none);
        out = putLiteral(out, crlf);
    };
    for (const auto &[name, value] : fields) {
        if (value.isEmpty())
            continue;
        open();
        out = putLiteral(out, dispositionPrefix);
        out = putUtf8(out, name, Strip::none);
        out = putLiteral(out, fieldSuffix);
        out = putUtf8(out, value, Strip::none);
        out = putLiteral(out, crlf);
    }
    for (const PelkFeedbackScreenshot &shot : screenshots) {
        open();
        out = putLiteral(out, fileDisposition);
        out = putUtf8(out, shot.filename, Strip::fileName);
        out = putLiteral(out, fileNameSuffix);
        out = putUtf8(out, shot.mimeType, Strip::lineBreaks);
        out = putLiteral(out, headerEnd);
        // An empty picture skips the copy but still gets its headers and final line break.
        if (!shot.data.isEmpty())
            std::memcpy(out, shot.data.constData(), size_t(shot.data.size()));
        out += shot.data.size();
        out = putLiteral(out, crlf);
    }
    // The two extra dashes after the boundary mark the end of the multipart body. With no fields
    // and no pictures, the body is this line alone.
    out = putLiteral(out, dashes);
    out = putUtf8(out, boundary, Strip::none);
    out = putLiteral(out, dashes);
    out = putLiteral(out, crlf);
    // In debug builds, stops if the two passes disagree by even one byte.
    Q_ASSERT(out == body.data() + body.size());
    return body;
}

QString newBoundary()
{
    // The body is never searched for the boundary; the random UUID is what keeps it from matching
    // bytes inside a picture.
    return u"PelkFeedback-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUrl> uploadEndpoint(const std::optional<QString> &baseURL)
{
    const QUrl url(resolvedBaseURL(baseURL) + QLatin1String(uploadPath), QUrl::StrictMode);
    // Tests the resolved address, so a base taken from the environment or the settings passes
    // through the same check as an override.
    if (!PelkRemoteAddress::isSafeRemoteURL(url))
        return std::nullopt;
    return url;
}

std::optional<PelkFeedbackError> validate(const PelkFeedbackReport &report)
{
    const QString email = report.email.trimmed();
    if (!email.contains(u'@') || !email.contains(u'.') || !GraphemeText::hasAtLeast(email, 5))
        return PelkFeedbackError::invalidEmail();
    if (!GraphemeText::hasAtLeast(report.message.trimmed(), 10))
        return PelkFeedbackError::messageTooShort();
    if (report.screenshots.size() > maxScreenshots)
        return PelkFeedbackError::tooManyScreenshots(maxScreenshots);
    // A picture of exactly 5242880 bytes passes and one byte more is refused; the division turns
    // the limit into the 5 shown in the message.
    for (const PelkFeedbackScreenshot &shot : report.screenshots)
        if (shot.data.size() > maxScreenshotBytes)
            return PelkFeedbackError::screenshotTooLarge(int(maxScreenshotBytes / (1024 * 1024)));
    // Coming last, this lets a mistake in the report itself be named before a problem with the
    // address.
    if (!uploadEndpoint(report.baseURL))
        return PelkFeedbackError::invalidEndpoint();
    return std::nullopt;
}

PelkFeedbackResult interpretAnswer(int httpStatus, const QByteArray &body, qsizetype attachmentsSent,
                                   PelkLanguage language)
{
    Json::Document document;
    // Stays empty when the body is not JSON or its root is not an object; each lookup below then
    // falls back to its default.
    std::optional<Json::Object> object;
    if (document.parse(body) && document.root().isObject())
        object = document.root().toObject();
    // A missing key and a value that is not a string both count as absent.
    const auto text = [&](std::string_view key) -> std::optional<QString> {
        if (!object)
            return std::nullopt;
        const auto value = object->get(key);
        if (!value || !value->isString())
            return std::nullopt;
        return value->toString();
    };

    // The status alone decides success. A 204 with no body still yields a receipt, with the
    // default code, the number of attachments sent and the local thank-you text.
    if (httpStatus >= 200 && httpStatus <= 299) {
        PelkFeedbackReceipt receipt;
        receipt.referenceCode = text("reference_code").value_or(QStringLiteral("PELK-FB-OK"));
        receipt.attachmentsCount = attachmentsSent;
        if (object)
            if (const auto count = object->get("attachments_count"); count && count->isInteger())
                receipt.attachmentsCount = count->toInteger();
        // The default replaces only an absent message, so an empty one from the server is kept;
        // the failure path below treats empty as absent.
        receipt.message = text("message").value_or(
            pelkText(QStringLiteral("Thank you! Your feedback has been received."),
                     QStringLiteral("Teşekkürler! Geri bildiriminiz bize ulaştı."), language));
        return {receipt};
    }
    if (const auto message = text("message"); message && !message->isEmpty())
        return {PelkFeedbackError::serverRejected(*message)};
    // A 502 answered with an HTML page ends here as "HTTP 502".
    return {PelkFeedbackError::serverRejected(u"HTTP " + QString::number(httpStatus))};
}

} // namespace PelkFeedbackService
