/*
 * Connects the feedback service to the desktop: it hands the web page link to the browser and
 * turns clipboard pictures into PNG screenshots. Clipboard formats are tried in turn until one
 * gives bytes, and an empty byte array means failure at each step.
 */
#include "PelkFeedbackDesktop.h"

#include "foundation/PelkRemoteAddress.h"

#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUuid>

namespace PelkFeedbackService {

namespace {

// Returns empty bytes for a null image or a failed save, so callers can pass in a decode result
// unchecked.
QByteArray pngOf(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

// A null format lets Qt detect the type from the content.
QByteArray decodedAsPng(const QByteArray &bytes, const char *format)
{
    if (bytes.isEmpty())
        return {};
    return pngOf(QImage::fromData(bytes, format));
}

QByteArray clipboardPng(const QMimeData &mime)
{
    // PNG comes first because its bytes can be kept without decoding and encoding again.
    if (QByteArray png = mime.data(QStringLiteral("image/png")); !png.isEmpty())
        return png;
    if (QByteArray png = decodedAsPng(mime.data(QStringLiteral("image/tiff")), "TIFF"); !png.isEmpty())
        return png;
    // If the image data doesn't convert to a QImage, the cast gives a null image and the search
    // goes on below.
    if (mime.hasImage())
        if (QByteArray png = pngOf(qvariant_cast<QImage>(mime.imageData())); !png.isEmpty())
            return png;
    // Whatever other picture type the clipboard offers, in its own format.
    for (const QString &format : mime.formats()) {
        if (!format.startsWith(u"image/"))
            continue;
        if (QByteArray png = decodedAsPng(mime.data(format), nullptr); !png.isEmpty())
            return png;
    }
    return {};
}

} // namespace

bool openInBrowser(const QString &appName, const PelkAppVersion &version, PelkFeedbackKind kind,
                   PelkLanguage language, const std::optional<QString> &baseURL)
{
    const std::optional<QUrl> url = webFeedbackURL(appName, version, kind, language, baseURL);
    // The base address may come from the caller, so the finished link is checked before it leaves
    // the application.
    if (!url || !PelkRemoteAddress::isSafeRemoteURL(*url))
        return false;
    QDesktopServices::openUrl(*url);
    return true;
}

std::optional<PelkFeedbackScreenshot> readScreenshot(const QMimeData *mime, const QDateTime &now)
{
    if (!mime)
        return std::nullopt;
    QByteArray png = clipboardPng(*mime);
    if (png.isEmpty())
        return std::nullopt;
    PelkFeedbackScreenshot shot;
    shot.id = QUuid::createUuid();
    // A time 1000 seconds after the epoch gives "clipboard-1000.png".
    shot.filename = u"clipboard-" + QString::number(now.toSecsSinceEpoch()) + u".png";
    shot.mimeType = QStringLiteral("image/png");
    shot.data = std::move(png);
    return shot;
}

std::optional<PelkFeedbackScreenshot> readScreenshotFromPasteboard()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return readScreenshot(clipboard ? clipboard->mimeData() : nullptr, QDateTime::currentDateTimeUtc());
}

} // namespace PelkFeedbackService
