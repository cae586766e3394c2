// The desktop half of the feedback service: the page really reaches the
// desktop's URL handlers (and unsafe addresses never do), and clipboard
// pictures become PNG attachments.
#include "feedback/PelkFeedbackButtonPresenter.h"
#include "feedback/PelkFeedbackDesktop.h"

#include "TestSupport.h"
#include "UrlCatcher.h"

#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A fixed UTC time makes the attachment's file name predictable: clipboard-1773480413.png.
const QDateTime pinnedNow = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), QTimeZone::utc());

QImage sampleImage()
{
    // Width and height differ, so a swap of the two would show, and the single pixel in another
    // colour proves that the content survived and not only the size.
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 220, 255));
    image.setPixelColor(3, 2, QColor(250, 10, 10));
    return image;
}

// Lossless everywhere (WebP at quality 100), so pixels can be compared.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Stops the whole run when a format cannot be written, since TIFF and WebP depend on Qt's
    // image plugins being installed. Otherwise an empty array would go into the clipboard tests
    // and fail there with a less helpful message.
    if (!image.save(&buffer, format, 100))
        qFatal("cannot encode %s", format);
    return bytes;
}

} // namespace

// Covers two separate paths. Links are opened through the service or the button presenter and read
// back from the catcher, which takes the browser's place. Pictures go in as MIME data or through
// the application's clipboard and have to come out as PNG attachments. The link tests share the
// fixed system description from initTestCase(), which is part of each full address they expect.
class TestFeedbackDesktop : public QObject {
    Q_OBJECT

private:
    PelkTest::UrlCatcher m_catcher;

private Q_SLOTS:
    void initTestCase()
    {
        PelkFeedbackService::setOSDescriptionOverride(QStringLiteral("Debian GNU/Linux 12 (bookworm) (x86_64)"));
        // The built-in address is expected in several rows, so none may come from the environment.
        qunsetenv(PelkFeedbackService::baseURLEnvironmentVariable);
        m_catcher.install();
    }

    // Runs before each data row too, so every row counts its own links only.
    void init() { m_catcher.clear(); }

    void opensThePageLink_data()
    {
        // No value means the built-in address, which is different from a value that turns out to
        // be unusable.
        QTest::addColumn<std::optional<QString>>("base");
        QTest::addColumn<PelkLanguage>("language");
        QTest::addColumn<QString>("url");   // empty: nothing opens
        const QString os = QStringLiteral("os=Debian%20GNU/Linux%2012%20(bookworm)%20(x86_64)");
        QTest::newRow("built-in, English")
            << std::optional<QString>() << PelkLanguage(PelkLanguage::en)
            << "https://quespoon.com/en/feedback?type=feature&source=desktop_app&" + os + "&app=pelktask&version=2.1.0";
        QTest::newRow("override, Turkish")
            << std::optional<QString>(" https://feedback.example/ ") << PelkLanguage(PelkLanguage::tr)
            << "https://feedback.example/tr/geri-bildirim?type=feature&source=desktop_app&" + os + "&app=pelktask&version=2.1.0";
        // Plain http is accepted for this computer's own address only; the "remote http" row below
        // uses the same scheme and opens nothing.
        QTest::newRow("loopback http")
            << std::optional<QString>("http://127.0.0.1:4000") << PelkLanguage(PelkLanguage::en)
            << "http://127.0.0.1:4000/en/feedback?type=feature&source=desktop_app&" + os + "&app=pelktask&version=2.1.0";
        // With the slashes trimmed nothing is left of the address, so the link would be a path
        // without a scheme or host.
        QTest::newRow("slashes only: bare path") << std::optional<QString>("///") << PelkLanguage(PelkLanguage::en) << "";
        QTest::newRow("file") << std::optional<QString>("file:///home") << PelkLanguage(PelkLanguage::en) << "";
        QTest::newRow("javascript") << std::optional<QString>("javascript:alert(1)//") << PelkLanguage(PelkLanguage::en) << "";
        QTest::newRow("remote http") << std::optional<QString>("http://feedback.example") << PelkLanguage(PelkLanguage::en) << "";
        // The scheme is fine here, so this row shows that a host is required as well.
        QTest::newRow("no host") << std::optional<QString>("https:") << PelkLanguage(PelkLanguage::en) << "";
    }
    void opensThePageLink()
    {
        QFETCH(std::optional<QString>, base);
        QFETCH(PelkLanguage, language);
        QFETCH(QString, url);
        const bool opened = PelkFeedbackService::openInBrowser(
            QStringLiteral("PelkTask"), PelkAppVersion(QStringLiteral("2.1.0"), QStringLiteral("210")),
            PelkFeedbackKind::feature, language, base);
        // The return value and what was really handed over must agree: true with exactly one link,
        // false with none.
        QCOMPARE(opened, !url.isEmpty());
        QCOMPARE(m_catcher.urls(), url.isEmpty() ? QStringList() : QStringList{url});
        QCOMPARE(m_catcher.otherSchemes(), 0);
    }

    // Here no address is passed, so it comes from the environment variable and must go through the
    // same checks as an override.
    void environmentAddressIsCheckedToo()
    {
        qputenv(PelkFeedbackService::baseURLEnvironmentVariable, "file:///etc/passwd");
        QVERIFY(!PelkFeedbackService::openInBrowser(QStringLiteral("PelkTask"), {}, PelkFeedbackKind::bug, PelkLanguage::en));
        qputenv(PelkFeedbackService::baseURLEnvironmentVariable, "https://env.example");
        QVERIFY(PelkFeedbackService::openInBrowser(QStringLiteral("PelkTask"), {}, PelkFeedbackKind::bug, PelkLanguage::en));
        // Cleared before the comparisons below, so a failure there does not leave the address
        // behind for later tests.
        qunsetenv(PelkFeedbackService::baseURLEnvironmentVariable);
        // One link from two calls: the file address was refused without reaching a handler.
        QCOMPARE(m_catcher.urls().size(), 1);
        // Only the beginning is compared, because this call passes an empty version.
        QVERIFY(m_catcher.urls().first().startsWith(u"https://env.example/en/feedback?type=bug&"));
        QCOMPARE(m_catcher.otherSchemes(), 0);
    }

    // The button: texts in its own language, and a click opens exactly the
    // page its fields describe.
    void feedbackButton_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QVariant>("base");
        QTest::addColumn<bool>("showsTitle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("opened");   // empty: nothing opens
        const QString query = QStringLiteral("?type=feature&source=desktop_app&os=Debian%20GNU/Linux%2012%20(bookworm)%20(x86_64)&app=pelktask&version=2.1.0");
        // The compact look hides the title but still provides it, so the title column is filled in
        // here too.
        QTest::newRow("compact, English, built-in address")
            << "en" << "compactIcon" << QVariant() << false << "Send Feedback & Ideas"
            << "Listening to you — Report a bug or share an idea" << "https://quespoon.com/en/feedback" + query;
        QTest::newRow("pill, Turkish, override")
            << "tr" << "labeledPill" << QVariant(QStringLiteral("https://feedback.example")) << true
            << "Geri Bildirim & Fikir Gönder" << "Sizi dinliyoruz — Hata bildir veya fikir paylaş"
            << "https://feedback.example/tr/geri-bildirim" + query;
        QTest::newRow("unknown language means English")
            << "xx" << "labeledPill" << QVariant() << true << "Send Feedback & Ideas"
            << "Listening to you — Report a bug or share an idea" << "https://quespoon.com/en/feedback" + query;
        QTest::newRow("unsafe override opens nothing")
            << "en" << "compactIcon" << QVariant(QStringLiteral("file:///etc")) << false << "Send Feedback & Ideas"
            << "Listening to you — Report a bug or share an idea" << "";
    }
    void feedbackButton()
    {
        QFETCH(QString, language);
        QFETCH(QString, style);
        QFETCH(QVariant, base);
        QFETCH(bool, showsTitle);
        QFETCH(QString, title);
        QFETCH(QString, tooltip);
        QFETCH(QString, opened);
        PelkFeedbackButtonPresenter button;
        // Connected before the first setter, so that the changes they announce are counted.
        QSignalSpy changed(&button, &PelkFeedbackButtonPresenter::changed);
        button.setAppName(QStringLiteral("PelkTask"));
        button.setShortVersion(QStringLiteral("2.1.0"));
        button.setKind(QStringLiteral("feature"));
        button.setLanguage(language);
        button.setButtonStyle(style);
        button.setBaseURL(base);
        QCOMPARE(button.showsTitle(), showsTitle);
        QCOMPARE(button.title(), title);
        QCOMPARE(button.tooltip(), tooltip);
        // Read by name through the meta-object, the way QML reaches it. Screen readers get the
        // same text as the tool tip.
        QCOMPARE(button.property("accessibleName").toString(), tooltip);
        QCOMPARE(button.symbolName(), QStringLiteral("bubble.left.and.exclamationmark.bubble.right"));
        // A lower bound only: the six setters above need not each announce a change.
        QVERIFY(changed.count() >= 2);
        button.activate();
        QCOMPARE(m_catcher.urls(), opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(m_catcher.otherSchemes(), 0);
    }

    void clipboardPictures_data()
    {
        QTest::addColumn<QString>("format");      // MIME type put on the clipboard; "image" for setImageData
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("unchanged");      // PNG bytes are passed through as they are
        const QImage image = sampleImage();
        // The only row passed through byte for byte; the others are encoded again as PNG, so only
        // their pixels can be compared.
        QTest::newRow("png") << "image/png" << encoded(image, "PNG") << true;
        QTest::newRow("tiff") << "image/tiff" << encoded(image, "TIFF") << false;
        QTest::newRow("image data") << "image" << QByteArray() << false;
        QTest::newRow("bmp bytes") << "image/bmp" << encoded(image, "BMP") << false;
        QTest::newRow("webp bytes") << "image/webp" << encoded(image, "WEBP") << false;
    }
    void clipboardPictures()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, unchanged);
        QMimeData mime;
        // "image" is no MIME type but a marker of this test: the picture is then set as a QImage
        // and the bytes column is ignored.
        if (format == u"image")
            mime.setImageData(sampleImage());
        else
            mime.setData(format, bytes);
        const auto shot = PelkFeedbackService::readScreenshot(&mime, pinnedNow);
        QVERIFY(shot);
        QCOMPARE(shot->filename, QStringLiteral("clipboard-%1.png").arg(pinnedNow.toSecsSinceEpoch()));
        QCOMPARE(shot->mimeType, QStringLiteral("image/png"));
        QVERIFY(!shot->id.isNull());
        // The eight-byte PNG signature, so the MIME type is not merely a label on bytes of another
        // format.
        QVERIFY(shot->data.startsWith("\x89PNG\r\n\x1a\n"));
        if (unchanged)
            QCOMPARE(shot->data, bytes);
        // Naming the format makes the decoding fail for anything but PNG. The conversion gives all
        // rows the same pixel format before the pixel is read.
        const QImage decoded = QImage::fromData(shot->data, "PNG").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(decoded.size(), QSize(7, 5));
        QCOMPARE(decoded.pixelColor(3, 2), QColor(250, 10, 10));
    }

    void clipboardWithoutPicture_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << "text/plain" << QByteArray("hello");
        QTest::newRow("empty png, broken tiff") << "image/png" << QByteArray();
        // Starts like a little-endian TIFF, but no valid directory follows. The length is given
        // because the text holds a zero byte: 3 + 1 + 7 = 11.
        QTest::newRow("bytes that are no picture") << "image/tiff" << QByteArray("II*\0garbage", 11);
    }
    void clipboardWithoutPicture()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        QMimeData mime;
        mime.setData(format, bytes);
        QCOMPARE(PelkFeedbackService::readScreenshot(&mime, pinnedNow), std::nullopt);
        // No MIME data at all must give the same empty answer, without a crash.
        QCOMPARE(PelkFeedbackService::readScreenshot(nullptr, pinnedNow), std::nullopt);
    }

    // Goes through the real application clipboard instead of a prepared QMimeData. This version
    // takes no time, so the file name is not compared.
    void applicationClipboard()
    {
        QGuiApplication::clipboard()->setImage(sampleImage());
        const auto shot = PelkFeedbackService::readScreenshotFromPasteboard();
        QVERIFY(shot);
        QCOMPARE(QImage::fromData(shot->data, "PNG").size(), QSize(7, 5));
        // Setting text replaces the whole clipboard content, so the picture from before must no
        // longer be found.
        QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
        QCOMPARE(PelkFeedbackService::readScreenshotFromPasteboard(), std::nullopt);
    }
};


QTEST_MAIN(TestFeedbackDesktop)
#include "tst_feedback_desktop.moc"
