// The feedback composer drawn offscreen in English and Turkish (the form also
// in Arabic, mirrored): no QML warnings, screenshots for people to look at,
// and real clicks and key presses reaching the composer's state.
#include "feedback/PelkFeedbackSheetState.h"
#include "feedback/PelkFeedbackThumbnails.h"

#include "FeedbackTestData.h"
#include "PelkViewHarness.h"
#include "TestSupport.h"
#include "UrlCatcher.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The picture is a colour gradient inset on a dark ground, so a thumbnail in a screenshot shows
// which part of it was kept. The result is PNG data, because the attachments and the thumbnail
// decoder take encoded bytes rather than an image.
QByteArray picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 40, 70));
    // For 640 x 400 this covers columns 80 to 559 and rows 66 to 332. Multiplying before dividing
    // keeps the integer gradient from collapsing to zero: red runs from 78 to 191 and blue from
    // 201 down to 121, inside the 0 to 255 that QColor accepts.
    for (int y = height / 6; y < height * 5 / 6; ++y)
        for (int x = width / 8; x < width * 7 / 8; ++x)
            image.setPixelColor(x, y, QColor(60 + 150 * x / width, 110, 220 - 120 * y / height));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to take a format from, so the format is given here.
    image.save(&buffer, "PNG");
    return bytes;
}

// Every item under `root` in the visual tree (a Repeater's items are not its QObject children).
QList<QQuickItem *> items(QQuickItem *root, const QString &objectName = QString())
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        // An empty name matches everything. The root itself is not part of the result.
        if (objectName.isEmpty() || child->objectName() == objectName)
            found << child;
        // The search goes on below matches and non-matches alike. A child is listed before its own
        // descendants, so the order follows the tree from the top down.
        found << items(child, objectName);
    }
    return found;
}

QQuickItem *item(QQuickItem *root, const QString &objectName)
{
    // The first match in tree order wins, and a missing name gives null, which click() turns into
    // a test failure.
    const auto found = items(root, objectName);
    return found.isEmpty() ? nullptr : found.first();
}

void click(QQuickWindow *window, QQuickItem *target)
{
    // QVERIFY returns from this helper only. A missing target marks the test as failed, but the
    // caller carries on with its next line.
    QVERIFY(target);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
}

void typeText(QQuickWindow *window, const char *text)
{
    // The keys go to the window, which passes them to the item with active focus, so a field has
    // to be clicked first. Walking the string byte by byte suits plain ASCII text.
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

// Thumbnails decode on a pool thread; the screenshot waits for them.
bool thumbnailsSettled(QQuickItem *root)
{
    for (QQuickItem *image : items(root)) {
        // The class is checked by name because QQuickImage is a private Qt type. Hidden images are
        // skipped, so one that stays in the loading state cannot hold up the wait.
        if (!image->inherits("QQuickImage") || !image->isVisible())
            continue;
        // Null, Ready and Error count as settled. An attachment that fails to decode therefore
        // ends the wait instead of running it into its timeout.
        if (image->property("status").toInt() == 2 /* Loading */)
            return false;
    }
    return true;
}

// One composer with what its callbacks have recorded. The callbacks keep a plain pointer to this
// object, so it lives on the heap and must stay at its address for as long as the state can call
// them.
struct Sheet {
    std::unique_ptr<PelkFeedbackSheetState> state;
    // The upload's completion waits here until a test calls it, which lets the composer stay in
    // its submitting stage for as long as a view needs.
    PelkFeedbackSheetSeams::UploadCompletion pending;
    int closes = 0;
    int clipboardReads = 0;
};

} // namespace

// The view tests build a state with makeSheet(), bring it to the wanted stage, and hand a
// request() to PELK_VERIFY_VIEW, whose prepare step inspects and operates the live view.
// roundedThumbnails() calls the thumbnail function directly, without a view.
class FeedbackSheetUiTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    PelkTest::UrlCatcher m_catcher;

    std::unique_ptr<Sheet> makeSheet(const QString &language, bool closable = true)
    {
        auto sheet = std::make_unique<Sheet>();
        // Moving the unique_ptr out to the caller does not move the Sheet, so this pointer stays
        // good in the callbacks.
        Sheet *raw = sheet.get();
        PelkFeedbackSheetState::Configuration c;
        c.appName = QStringLiteral("PelkTask");
        c.version = PelkAppVersion(QStringLiteral("2.1.0"), QStringLiteral("210"));
        c.palette = PelkProductPalette::deepCobalt;
        c.language = PelkLanguage::fromRaw(language).value_or(PelkLanguage::en);
        // Without a close action onClose stays empty, which is the case withoutCloseAction()
        // checks.
        if (closable)
            c.onClose = [raw] { ++raw->closes; };
        c.seams.readClipboard = [raw] {
            ++raw->clipboardReads;
            return std::optional(PelkTest::screenshot(QStringLiteral("clipboard-1781500000.png"), picture(640, 400)));
        };
        c.seams.pickFiles = [] { return QStringList(); };
        // Nothing is sent. The completion is kept, and the test later plays the server by calling
        // it with a receipt.
        c.seams.upload = [raw](const PelkFeedbackReport &, PelkFeedbackSheetSeams::UploadCompletion done) {
            raw->pending = std::move(done);
        };
        c.seams.openInBrowser = nullptr;   // the real opener, caught by the URL catcher
        sheet->state = std::make_unique<PelkFeedbackSheetState>(std::move(c));
        return sheet;
    }

    // Two attachments (the second does not decode), the clipboard hint and
    // the too-large banner.
    void fillForm(PelkFeedbackSheetState &state)
    {
        state.selectKind(QStringLiteral("bug"));
        state.setEmail(QStringLiteral("ada@example.com"));
        state.setSenderName(QStringLiteral("Ada Lovelace"));
        state.setSubject(QStringLiteral("Timer stops after a minute"));
        state.setMessage(QStringLiteral("When I start a focus session from the board, the timer stops after one "
                                        "minute and the task keeps no tracked time."));
        // The paste comes before the files so that the decodable picture is the first tile. form()
        // compares the tiles in this order.
        state.pasteFromClipboard();
        // The name says PNG but the content is text. It still counts as an attachment and gives
        // the tile without a picture.
        const QString notImage = m_dir.filePath(QStringLiteral("focus-trace.png"));
        PelkTest::writeFile(notImage, QByteArray("not a picture at all, just a log"));
        // These 6 MiB exceed what the composer accepts. The file brings up the error banner and is
        // not attached, so the count stays at two.
        const QString huge = m_dir.filePath(QStringLiteral("huge.png"));
        PelkTest::writeFile(huge, QByteArray(6 * 1024 * 1024, 'x'));
        state.addFiles({notImage, huge});
    }

    PelkTest::ViewRequest request(Sheet &sheet, const QString &name, const QStringList &languages)
    {
        PelkTest::ViewRequest r;
        r.url = QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkFeedbackSheet.qml"));
        r.name = name;
        r.languages = languages;
        // The view gets a pointer to the state, so the Sheet has to outlive the view.
        r.initialProperties = {{QStringLiteral("sheet"), QVariant::fromValue(sheet.state.get())}};
        // The width of 600 is also used in form() to work out where the mirrored brand mark must
        // be.
        r.size = QSize(600, 820);
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("TZ", "UTC");
        // The language settings go to a file in the temporary directory and the preferred
        // languages are fixed to English, so the machine running the test has no influence on
        // them.
        PelkLanguage::setEnvironment({m_dir.filePath(QStringLiteral("lang.ini")), [] { return QStringList{"en"}; }});
        PelkLanguage::setCurrent(PelkLanguage::en);
        // This text ends up in the address that interactions() compares, so it must not depend on
        // the real system.
        PelkFeedbackService::setOSDescriptionOverride(QStringLiteral("Debian GNU/Linux 12 (bookworm) (x86_64)"));
        // A base address set in the developer's environment would change the opened address and
        // fail the comparison in interactions().
        qunsetenv(PelkFeedbackService::baseURLEnvironmentVariable);
        m_catcher.install();
    }

    void init() { m_catcher.clear(); }

    // The filled form: chips, fields, a picture tile and a tile that is no
    // picture, the hint and the banner.
    void form_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("tr") << "tr";
        QTest::newRow("ar") << "ar";
    }
    void form()
    {
        QFETCH(QString, language);
        auto sheet = makeSheet(language);
        fillForm(*sheet->state);
        QCOMPARE(sheet->state->screenshots().size(), 2);
        QVERIFY(sheet->state->showsError() && sheet->state->showsStatusHint());
        auto r = request(*sheet, QStringLiteral("feedback-sheet-form"), {language});
        // The values are collected inside prepare and compared after the view has run. They start
        // as an empty list, -1 and 0, which match no expected result, so a prepare step that did
        // not run fails the test.
        QList<bool> pictures;
        qreal markX = -1;
        int titleAlignment = 0;
        r.prepare = [&](QQuickItem *root, QQuickWindow *) {
            QTRY_VERIFY(thumbnailsSettled(root));
            for (QQuickItem *tile : items(root, QStringLiteral("feedbackTile"))) {
                // A tile without a visible, ready image stays false, so a tile that shows
                // something else in place of the picture is recorded as having none.
                bool shows = false;
                for (QQuickItem *child : items(tile))
                    if (child->inherits("QQuickImage") && child->isVisible())
                        shows = child->property("status").toInt() == 1 /* Ready */;
                pictures << shows;
            }
            QVERIFY(item(root, QStringLiteral("feedbackErrorBanner"))->isVisible());
            QVERIFY(item(root, QStringLiteral("feedbackHint"))->isVisible());
            QVERIFY(!item(root, QStringLiteral("feedbackReceiptCard"))->isVisible());
            QQuickItem *mark = item(root, QStringLiteral("feedbackBrandMark"));
            markX = mark->mapToScene(QPointF(0, 0)).x();
            titleAlignment = item(root, QStringLiteral("feedbackTitle"))->property("effectiveHorizontalAlignment").toInt();
        };
        PELK_VERIFY_VIEW(r);
        QCOMPARE(pictures, (QList<bool>{true, false}));
        // Mirrored in Arabic: the mark moves to the right edge, texts align right.
        const bool mirrored = language == u"ar";
        // Mirrored, the left edge of the mark is the view width less a margin of 20 and the mark's
        // own 28, so 600 - 20 - 28 = 552. Otherwise it is just the margin, 20.
        QCOMPARE(markX, mirrored ? 600.0 - 20 - 28 : 20.0);
        QCOMPARE(titleAlignment, int(mirrored ? Qt::AlignRight : Qt::AlignLeft));
    }

    void submittingThenReceipt_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("sending");
        QTest::addColumn<QString>("attachments");
        QTest::newRow("en") << "en" << "Sending…" << "📷 2";
        QTest::newRow("tr") << "tr" << "Gönderiliyor…" << "📷 2";
    }
    void submittingThenReceipt()
    {
        QFETCH(QString, language);
        QFETCH(QString, sending);
        QFETCH(QString, attachments);
        auto sheet = makeSheet(language);
        fillForm(*sheet->state);
        sheet->state->submitFeedback();
        // The upload has not been completed, so the state is still submitting when the view below
        // is made.
        QVERIFY(sheet->state->isSubmitting());
        auto r = request(*sheet, QStringLiteral("feedback-sheet-submitting"), {language});
        QString label;
        r.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            QTRY_VERIFY(thumbnailsSettled(root));
            QQuickItem *send = item(root, QStringLiteral("feedbackSendButton"));
            QVERIFY(send && !send->isEnabled());
            label = send->property("text").toString();
            // Disabled: a click sends nothing more.
            click(window, send);
        };
        PELK_VERIFY_VIEW(r);
        QCOMPARE(label, sending);
        QVERIFY(sheet->pending);

        // This completes the upload with a receipt for two attachments, the same number that the
        // receipt view then shows after the camera sign.
        sheet->pending({PelkFeedbackReceipt{QStringLiteral("PELK-FB-2026-0042"), 2,
                                            QStringLiteral("Thanks — we read every note and reply within two days.")}});
        // A second view is made on the same state, which now holds a receipt and therefore shows
        // the card in place of the form.
        auto receipt = request(*sheet, QStringLiteral("feedback-sheet-receipt"), {language});
        QString shownAttachments;
        receipt.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            QVERIFY(item(root, QStringLiteral("feedbackReceiptCard"))->isVisible());
            QVERIFY(!item(root, QStringLiteral("feedbackForm"))->isVisible());
            shownAttachments = item(root, QStringLiteral("feedbackAttachmentsLine"))->property("text").toString();
            click(window, item(root, QStringLiteral("feedbackDone")));
        };
        PELK_VERIFY_VIEW(receipt);
        QCOMPARE(shownAttachments, attachments);
        QCOMPARE(sheet->closes, 1);
        // "Done" runs the close action but leaves the receipt in the state. Clearing it is left to
        // "Send another", as withoutCloseAction() shows.
        QVERIFY(sheet->state->hasReceipt());
    }

    // Clicks and keys on the real view reach the state.
    void interactions()
    {
        auto sheet = makeSheet(QStringLiteral("tr"));
        sheet->state->selectKind(QStringLiteral("general"));
        auto r = request(*sheet, QString(), {QStringLiteral("tr")});
        r.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            // The browser is opened while the kind is still "general". The expected address
            // carries type=general, so this click has to come before the kind changes.
            click(window, item(root, QStringLiteral("feedbackOpenInBrowser")));
            click(window, item(root, QStringLiteral("feedbackKind-new_app")));
            QCOMPARE(sheet->state->kindId(), QStringLiteral("new_app"));

            // The named item wraps the real input. Its "field" property gives the inner item,
            // which is the one that takes the focus for typing.
            QQuickItem *email = item(root, QStringLiteral("feedbackEmail"))->property("field").value<QQuickItem *>();
            click(window, email);
            typeText(window, "ada@example.com");
            QCOMPARE(sheet->state->email(), QStringLiteral("ada@example.com"));
            click(window, item(root, QStringLiteral("feedbackDetails")));
            typeText(window, "Hi");
            QCOMPARE(sheet->state->message(), QStringLiteral("Hi"));

            click(window, item(root, QStringLiteral("feedbackPaste")));
            // One read after the click also shows that neither opening the view nor typing had
            // read the clipboard before.
            QCOMPARE(sheet->clipboardReads, 1);
            QTRY_COMPARE(items(root, QStringLiteral("feedbackTile")).size(), 1);
            QTRY_VERIFY(thumbnailsSettled(root));
            click(window, item(root, QStringLiteral("feedbackRemove")));
            QVERIFY(sheet->state->screenshots().isEmpty());

            click(window, item(root, QStringLiteral("feedbackCloseButton")));
            // The close action merely counts, so the view stays open and Escape can be tried on it
            // as well.
            QCOMPARE(sheet->closes, 1);
            QTest::keyClick(window, Qt::Key_Escape);
            QCOMPARE(sheet->closes, 2);
        };
        PELK_VERIFY_VIEW(r);
        // Comparing the whole list also proves that just one address was opened. The app name
        // appears in lower case and the spaces of the system description are percent-encoded.
        QCOMPARE(m_catcher.urls(), QStringList{QStringLiteral(
            "https://quespoon.com/tr/geri-bildirim?type=general&source=desktop_app"
            "&os=Debian%20GNU/Linux%2012%20(bookworm)%20(x86_64)&app=pelktask&version=2.1.0")});
    }

    // Without a close action there is no close button, no "Done", and Escape does nothing.
    void withoutCloseAction()
    {
        auto sheet = makeSheet(QStringLiteral("en"), false);
        sheet->state->submitFeedback();
        // The completion is called right after the submit, so submitFeedback() has to reach the
        // upload callback before it returns, even with no field filled in. The zero attachments
        // make the receipt hide its attachments line.
        sheet->pending({PelkFeedbackReceipt{QStringLiteral("R-7"), 0, QStringLiteral("Got it.")}});
        auto r = request(*sheet, QString(), {QStringLiteral("en")});
        r.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            QVERIFY(!item(root, QStringLiteral("feedbackCloseButton"))->isVisible());
            QVERIFY(!item(root, QStringLiteral("feedbackDone"))->isVisible());
            QVERIFY(!item(root, QStringLiteral("feedbackAttachmentsLine"))->isVisible());
            QTest::keyClick(window, Qt::Key_Escape);
            click(window, item(root, QStringLiteral("feedbackSendAnother")));
            QVERIFY(!sheet->state->hasReceipt());
            QVERIFY(item(root, QStringLiteral("feedbackForm"))->isVisible());
        };
        PELK_VERIFY_VIEW(r);
        QCOMPARE(sheet->closes, 0);
    }

    // Tile pictures: exactly the frame, the middle of the picture, rounded corners.
    void roundedThumbnails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        // At unchanged proportions, filling 224 x 136 takes this picture to about 435 x 136 and
        // the next one to 224 x 672, so one loses its sides and the other its top and bottom.
        QTest::newRow("large, wide") << picture(1600, 500) << true;
        QTest::newRow("small, tall: scaled up") << picture(30, 90) << true;
        QTest::newRow("not a picture") << QByteArray("plain text") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void roundedThumbnails()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        const QSize target(224, 136);
        const QImage thumbnail = PelkFeedbackThumbnails::roundedThumbnail(bytes, target, 16);
        QCOMPARE(!thumbnail.isNull(), decodes);
        if (!decodes)
            return;
        QCOMPARE(thumbnail.size(), target);
        // With a radius of 16 the arc's centre is at (16, 16), and the middle of pixel (0, 0) is
        // about 22 away from it. The corner pixels are thus fully outside and have no partly
        // covered edge.
        for (const QPoint corner : {QPoint(0, 0), QPoint(223, 0), QPoint(0, 135), QPoint(223, 135)})
            QCOMPARE(qAlpha(thumbnail.pixel(corner)), 0);
        // Besides the centre, these points lie two pixels inside the top, left and right edges and
        // clear of the arcs. Full opacity there means the picture reaches the edges without empty
        // bands.
        for (const QPoint inside : {QPoint(112, 68), QPoint(16, 2), QPoint(2, 68), QPoint(221, 68)})
            QCOMPARE(qAlpha(thumbnail.pixel(inside)), 255);
    }
};

QTEST_MAIN(FeedbackSheetUiTest)
#include "tst_feedback_sheet_ui.moc"
