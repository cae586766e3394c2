/*
 * Checks text recognition, image feature prints and shift detection on pictures drawn in memory,
 * so the expected answers follow from the drawing. Helpers draw black text lines or a repeatable
 * scene of shapes; the tests hand these to PelkVisionServices and compare the results.
 * Table-driven tests get their rows from the slot of the same name ending in _data, which Qt Test
 * runs first. Expected failures arrive as PelkVisionError, and the retry order is observed by
 * passing in a fake recognizer that logs its requests.
 */
#include "desktop/PelkTesseractRecognizer.h"
#include "desktop/PelkVisionServices.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Height grows with the text: two lines give 900 x 260 pixels with baselines at y = 100 and 180,
// which leaves a white margin below the last one.
QImage renderLines(const QStringList &lines)
{
    QImage image(900, 100 + 80 * int(lines.size()), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the background has to be filled before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixels rather than points, so the glyph height does not depend on the screen's resolution.
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPoint(40, 100 + 80 * i), lines.at(i));
    return image;
}

// Shapes at several scales and grey levels: something to register.
QImage scene(int width, int height, int dx = 0, int dy = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the shapes but not the background, which is already filled. Shapes slide in and out at
    // the edges instead of wrapping round, as in a real shifted picture.
    painter.translate(dx, dy);
    // The fixed seed makes the sequence repeat: two scenes of equal size differ by (dx, dy) alone,
    // which the offset test relies on.
    QRandomGenerator random(7);
    for (int i = 0; i < 40; ++i) {
        painter.setPen(Qt::NoPen);
        // Brightness runs from 60 to 255, so the shapes stand out from the background at 40.
        painter.setBrush(QColor::fromHsv(random.bounded(360), 200, 60 + random.bounded(196)));
        const QRect box(random.bounded(-20, width), random.bounded(-20, height), 10 + random.bounded(80), 10 + random.bounded(60));
        if (i % 2)
            painter.drawEllipse(box);
        else
            painter.drawRect(box);
    }
    return image;
}

// Evens out stray or doubled spaces from the recognizer; the letters themselves must still match
// exactly.
QString plain(const QString &text)
{
    return text.simplified();
}

} // namespace

// Has no fields and no init or cleanup slots: the tests build their own images, so one can be run
// alone or moved without affecting the others.
class VisionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recognisesRenderedLines_data();
    void recognisesRenderedLines();
    void blankImageGivesNoLines();
    void attemptChainOrder_data();
    void attemptChainOrder();
    void languageIdentifiers_data();
    void languageIdentifiers();
    void unsupportedLanguageAndEmptyImageFail();
    void featurePrintsCompareLooks();
    void featurePrintOfNothingFails();
    void offsetOfAShiftedImage_data();
    void offsetOfAShiftedImage();
};

void VisionTest::recognisesRenderedLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<bool>("accurate");
    QTest::newRow("English, accurate") << QStringList{QStringLiteral("Plan the weekly review"), QStringLiteral("Call the dentist at noon")}
                                       << QStringList{QStringLiteral("en-US")} << true;
    QTest::newRow("English, fast") << QStringList{QStringLiteral("Plan the weekly review"), QStringLiteral("Call the dentist at noon")}
                                   << QStringList{QStringLiteral("en-US")} << false;
    QTest::newRow("Turkish") << QStringList{QStringLiteral("Çalışma günü başlıyor"), QStringLiteral("Öğle arası ışık söndü")}
                             << QStringList{QStringLiteral("tr-TR"), QStringLiteral("en-US")} << true;
}

void VisionTest::recognisesRenderedLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, languages);
    QFETCH(bool, accurate);
    const PelkOCRResult result = PelkVisionServices::recognizeText(renderLines(lines), languages, accurate);
    // QCOMPARE leaves the test on failure, so the at(0) and at(1) below stay in range.
    QCOMPARE(result.lines.size(), 2);
    QCOMPARE(plain(result.lines.at(0).text), lines.at(0));
    QCOMPARE(plain(result.lines.at(1).text), lines.at(1));
    QCOMPARE(result.fullText(), result.lines.at(0).text + u'\n' + result.lines.at(1).text);
    for (const PelkOCRLine &line : result.lines) {
        // Confidence is a fraction; a percentage such as 91 would fail here.
        QVERIFY(line.confidence > 0.5f && line.confidence <= 1.0f);
        QVERIFY(QRectF(0, 0, 1, 1).contains(line.boundingBox));
    }
    // Measured from the lower left: the first line sits higher.
    QVERIFY(result.lines.at(0).boundingBox.y() > result.lines.at(1).boundingBox.y());
    // Text starts at pixel 40 of 900, about 0.04 of the width, so 0.1 leaves some slack around the
    // glyphs.
    QVERIFY(result.lines.at(0).boundingBox.x() < 0.1);
}

void VisionTest::blankImageGivesNoLines()
{
    QImage blank(400, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const PelkOCRResult result = PelkVisionServices::recognizeText(blank, {QStringLiteral("en-US")}, true);
    // Finding no text is a valid, empty result and not an exception.
    QVERIFY(result.lines.isEmpty());
    QCOMPARE(result.fullText(), QString());
}

// The failures column counts the leading attempts that throw. The chain has three attempts, so 3
// is the value at which nothing is left to succeed.
void VisionTest::attemptChainOrder_data()
{
    QTest::addColumn<bool>("accurate");
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("first attempt succeeds") << true << 0 << true;
    QTest::newRow("default device fails") << true << 1 << true;
    QTest::newRow("only fast on the processor works") << true << 2 << true;
    QTest::newRow("all fail") << true << 3 << false;
    QTest::newRow("fast request, all fail") << false << 3 << false;
}

void VisionTest::attemptChainOrder()
{
    QFETCH(bool, accurate);
    QFETCH(int, failures);
    QFETCH(bool, succeeds);
    using Level = PelkTextRecognitionRequest::Level;
    QList<PelkTextRecognitionRequest> seen;
    // Logs the request before deciding to throw, so failed attempts are recorded too, and
    // seen.size() doubles as the attempt number from 1. With failures = 2, calls 1 and 2 throw
    // codes 1 and 2, and the third returns "line of attempt 3".
    const auto recognizer = [&](const QImage &, const PelkTextRecognitionRequest &request) {
        seen.append(request);
        if (seen.size() <= failures)
            throw PelkVisionError(QStringLiteral("Fake"), int(seen.size()), QStringLiteral("attempt %1 failed").arg(seen.size()));
        return PelkOCRResult{{{QStringLiteral("line of attempt %1").arg(seen.size()), QRectF(0, 0, 1, 1), 1.0f}}};
    };
    const QStringList languages{QStringLiteral("tr-TR")};
    try {
        // The fake ignores the image, so its uninitialised pixels do not matter.
        const PelkOCRResult result = PelkVisionServices::recognizeText(QImage(4, 4, QImage::Format_RGB32), languages, accurate, recognizer);
        QVERIFY(succeeds);
        QCOMPARE(result.fullText(), QStringLiteral("line of attempt %1").arg(failures + 1));
    } catch (const PelkVisionError &error) {
        QVERIFY(!succeeds);
        QCOMPARE(error.code(), 3);   // the last attempt's own error
    }
    const Level requested = accurate ? Level::accurate : Level::fast;
    // Level and processorOnly for the successive attempts. A fast request gives (fast, false),
    // (fast, true), (fast, true): the last step is still made although it equals the one before.
    const QList<std::pair<Level, bool>> expected{{requested, false}, {requested, true}, {Level::fast, true}};
    // Success must stop the chain: 0 failures mean one call, 1 means two, and 3 are capped at
    // three.
    QCOMPARE(seen.size(), std::min(failures + 1, 3));
    for (qsizetype i = 0; i < seen.size(); ++i) {
        QCOMPARE(seen.at(i).recognitionLevel, expected.at(i).first);
        QCOMPARE(seen.at(i).processorOnly, expected.at(i).second);
        // Falling back may change the level and the device, but the language settings must reach
        // the recognizer unchanged.
        QVERIFY(seen.at(i).usesLanguageCorrection && seen.at(i).automaticallyDetectsLanguage);
        QCOMPARE(seen.at(i).recognitionLanguages, languages);
    }
}

// An empty model stands for "no model". The two zh rows show that the part after the hyphen can
// decide the result, so mapping the first part alone is not enough.
void VisionTest::languageIdentifiers_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("model");
    QTest::newRow("en-US") << QStringLiteral("en-US") << QStringLiteral("eng");
    QTest::newRow("tr-TR") << QStringLiteral("tr-TR") << QStringLiteral("tur");
    QTest::newRow("bare tr") << QStringLiteral("tr") << QStringLiteral("tur");
    QTest::newRow("underscore") << QStringLiteral("de_DE") << QStringLiteral("deu");
    QTest::newRow("zh-Hant") << QStringLiteral("zh-Hant") << QStringLiteral("chi_tra");
    QTest::newRow("zh-Hans") << QStringLiteral("zh-Hans") << QStringLiteral("chi_sim");
    QTest::newRow("unknown") << QStringLiteral("xx-YY") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void VisionTest::languageIdentifiers()
{
    QFETCH(QString, identifier);
    QFETCH(QString, model);
    // A missing value becomes an empty string here, to match the "unknown" and "empty" rows.
    QCOMPARE(PelkTesseractRecognizer::tesseractLanguage(identifier).value_or(QString()), model);
}

void VisionTest::unsupportedLanguageAndEmptyImageFail()
{
    const QImage text = renderLines({QStringLiteral("Hello")});
    try {
        PelkVisionServices::recognizeText(text, {QStringLiteral("xx-YY")}, true);
        // Reached when nothing was thrown; QFAIL then leaves the test before the empty-image half.
        QFAIL("an unknown language was accepted");
    } catch (const PelkVisionError &error) {
        QCOMPARE(error.domain(), QStringLiteral("Tesseract"));
        QCOMPARE(error.code(), int(PelkTesseractRecognizer::unsupportedLanguage));
    }
    try {
        PelkVisionServices::recognizeText(QImage(), {QStringLiteral("en-US")}, true);
        QFAIL("an empty image was accepted");
    } catch (const PelkVisionError &error) {
        QCOMPARE(error.code(), int(PelkTesseractRecognizer::emptyImage));
    }
}

void VisionTest::featurePrintsCompareLooks()
{
    const QImage a = scene(320, 240);
    const PelkImageFeaturePrint pa = PelkVisionServices::featurePrint(a);
    // 768 elements whatever the picture's size, which lets the 320 x 240, 160 x 120 and 900 x 180
    // images below be compared.
    QCOMPARE(pa.elements().size(), 16 * 16 * 3);
    // copy() duplicates the pixels, so equality comes from content and not from shared data.
    // Against zero, QCOMPARE's relative tolerance vanishes and the distance must be exactly 0.
    QCOMPARE(pa.computeDistance(PelkVisionServices::featurePrint(a.copy())), 0.0f);

    // Slightly retouched and resized: near. Something else entirely: far.
    QImage retouched = a.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The temporary painter ends with this statement, so the white corner is finished before the
    // print is taken. It covers 36 of 19200 pixels.
    QPainter(&retouched).fillRect(QRect(0, 0, 6, 6), Qt::white);
    const float near = pa.computeDistance(PelkVisionServices::featurePrint(retouched));
    const float far = pa.computeDistance(PelkVisionServices::featurePrint(renderLines({QStringLiteral("Other")})));
    QVERIFY2(near < 0.2f, qPrintable(QString::number(near)));
    // Judged relative to the near distance: if near is 0.1, far must exceed 0.3.
    QVERIFY2(far > 3 * near && far <= 2.0f, qPrintable(QString::number(far)));
}

void VisionTest::featurePrintOfNothingFails()
{
    try {
        PelkVisionServices::featurePrint(QImage());
        QFAIL("a print of an empty image");
    } catch (const PelkVisionError &error) {
        // The domain is the service's own here, whereas the recognition error above carries
        // "Tesseract".
        QCOMPARE(error.domain(), QStringLiteral("PelkVisionServices"));
        QCOMPARE(error.code(), 1);
        QCOMPARE(error.description(), QStringLiteral("Could not compute image feature print."));
    }
}

// Signs are mixed to catch a swapped or negated axis. The last row leaves 250 of 320 columns in
// common.
void VisionTest::offsetOfAShiftedImage_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::newRow("identical") << 0 << 0;
    QTest::newRow("right and down") << 13 << 9;
    QTest::newRow("left and up") << -21 << -6;
    QTest::newRow("far right") << 70 << 0;
}

void VisionTest::offsetOfAShiftedImage()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    // `to` shows the scene moved by (dx, dy) with rows running down; laying
    // it back onto `from` is (-dx, +dy) with y upwards.
    const QPointF offset = PelkVisionServices::translationalOffset(scene(320, 240), scene(320, 240, dx, dy));
    // For the row (13, 9) this expects (-13, 9).
    QCOMPARE(offset, QPointF(-dx, dy));

    // A uniform picture matches itself at any shift, so there is no best position to find; the
    // required answer is zero, not an arbitrary offset.
    QImage flat(120, 80, QImage::Format_RGB32);
    flat.fill(Qt::gray);
    QCOMPARE(PelkVisionServices::translationalOffset(flat, flat), QPointF());
    QVERIFY_THROWS_EXCEPTION(PelkVisionError, PelkVisionServices::translationalOffset(QImage(), flat));
}

// The text is drawn with fonts, which need a GUI application. Made here
// rather than by QTEST_MAIN: that macro picks the application's class from
// the Qt modules defined where QtTest was first read, and this file shares
// the precompiled QtTest of the tests that link QtCore alone.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    VisionTest test;
    // QTEST_MAIN would normally include this; it records the source path that Qt Test uses to find
    // test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_vision_desktop.moc"
