// The feedback composer's state and actions, driven through fake seams
// (clipboard, file picker, uploader, browser) and real files on disk.
#include "feedback/PelkFeedbackSheetState.h"
#include "feedback/PelkFeedbackThumbnails.h"
#include "design/PelkBrandMark.h"
#include "design/PelkGlassTokens.h"
#include "design/PelkTypography.h"

#include "FeedbackTestData.h"
#include "PelkFakeHttpServer.h"
#include "TestSupport.h"
#include "UrlCatcher.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Records what the composer asked of the outside world and answers as told.
struct FakeWorld {
    // What the fake clipboard holds; no value means no picture. Reading does not use it up, so a
    // test can paste the same picture several times without setting it again.
    std::optional<PelkFeedbackScreenshot> clipboard;
    int clipboardReads = 0;
    QList<QStringList> picks;          // answered in order; an empty list is a cancel
    int pickerShown = 0;
    QList<PelkFeedbackReport> uploads;
    // Holds only the latest upload's completion. A second upload before answer() replaces the
    // first, whose sender then never gets a reply.
    PelkFeedbackSheetSeams::UploadCompletion pendingCompletion;
    int browserOpens = 0;
    PelkFeedbackKind lastBrowserKind;
    int closes = 0;

    // Each lambda captures this, so the FakeWorld must stay at the same address and outlive the
    // composer that holds the seams. The tests get this by declaring the world before the state,
    // since locals are destroyed in reverse order.
    PelkFeedbackSheetSeams seams()
    {
        PelkFeedbackSheetSeams s;
        s.readClipboard = [this] {
            ++clipboardReads;
            return clipboard;
        };
        s.pickFiles = [this] {
            ++pickerShown;
            // Once the prepared picks run out, every further call answers like a cancelled dialog,
            // so a test need only list the picks it cares about.
            return picks.isEmpty() ? QStringList() : picks.takeFirst();
        };
        s.upload = [this](const PelkFeedbackReport &report, PelkFeedbackSheetSeams::UploadCompletion completion) {
            uploads.append(report);
            // The upload stays open until answer() is called. That pause lets a test look at the
            // composer while it is sending, without threads or timers.
            pendingCompletion = std::move(completion);
        };
        s.openInBrowser = [this](const QString &, const PelkAppVersion &, PelkFeedbackKind kind, PelkLanguage,
                                 const std::optional<QString> &) {
            ++browserOpens;
            lastBrowserKind = kind;
        };
        return s;
    }

    // Call this only after an upload that has not been answered yet. The completion is moved to a
    // local and the member cleared before the call, so if the completion started another upload,
    // the newly stored completion would not be wiped afterwards.
    void answer(const PelkFeedbackResult &result)
    {
        auto completion = std::move(pendingCompletion);
        pendingCompletion = nullptr;
        completion(result);
    }
};

// Builds the common setup: fixed name and version, with all outside calls going to the given
// world. With closable false, onClose stays unset, which is how openInBrowserAndClose() gets a
// composer that cannot be closed. The world is captured by reference and has to outlive the
// configuration and every state made from it.
PelkFeedbackSheetState::Configuration configuration(FakeWorld &world, PelkLanguage language = PelkLanguage::en,
                                                    bool closable = true)
{
    PelkFeedbackSheetState::Configuration c;
    c.appName = QStringLiteral("PelkTask");
    c.version = PelkAppVersion(QStringLiteral("2.1.0"), QStringLiteral("210"));
    c.language = language;
    if (closable)
        c.onClose = [&world] { ++world.closes; };
    c.seams = world.seams();
    return c;
}

// Encodes a plain picture in memory. Tests need real PNG bytes where a thumbnail has to be
// decoded; elsewhere filler bytes are enough.
QByteArray pngBytes(int width = 40, int height = 30)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The expected texts are spelled out here instead of being taken from the composer, so an
// accidental change of wording fails a test. They are the English versions and rely on
// initTestCase() having set the interface language.
const QString tooMany = QStringLiteral("You can attach up to 5 screenshots.");
const QString tooLarge = QStringLiteral("Each screenshot must be smaller than 5 MB.");
const QString noImageHint =
    QStringLiteral("No image found on the clipboard right now. Take a screenshot first, then click Paste.");
const QString pastedHint = QStringLiteral("Screenshot pasted from clipboard.");

} // namespace

class TestFeedbackSheetState : public QObject {
    Q_OBJECT

private:
    // One directory serves every test in the run, so names used by one test may still be there in
    // the next. makeFile() therefore replaces whatever it finds under a name.
    QTemporaryDir m_dir;

    // "name:size" writes a file of that many bytes; "name:png" a small real
    // picture; "name:dangling" a symbolic link to nowhere.
    QString makeFile(const QString &entry)
    {
        const QString name = entry.section(u':', 0, 0);
        const QString what = entry.section(u':', 1);
        const QString path = m_dir.filePath(name);
        // QFile::link() refuses to replace an existing entry, and writing to a leftover dangling
        // link would create the link's target instead of a plain file. Removing the old entry
        // first avoids both.
        QFile::remove(path);
        if (what == u"dangling")
            QFile::link(m_dir.filePath(QStringLiteral("missing-target")), path);
        else if (what == u"png")
            PelkTest::writeFile(path, pngBytes());
        else
            PelkTest::writeFile(path, PelkTest::patternBytes(what.toLongLong()));
        return path;
    }

    // Joins name and type into one string per attachment, for example "a.png|image/png", so a
    // single list comparison checks the names, the content types and the order together.
    static QStringList names(const PelkFeedbackSheetState &state)
    {
        QStringList out;
        for (const PelkFeedbackScreenshot &shot : state.screenshots())
            out << shot.filename + u'|' + shot.mimeType;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the language settings at the temporary directory and fixes the preferred
        // languages to English, so the settings of the machine running the tests cannot change the
        // expected texts. It has to happen here, since Qt Test runs initTestCase() before the
        // other test functions.
        PelkLanguage::setEnvironment({m_dir.filePath(QStringLiteral("lang.ini")), [] { return QStringList{"en"}; }});
        PelkLanguage::setCurrent(PelkLanguage::en);
    }

    void startsEmpty()
    {
        FakeWorld world;
        PelkFeedbackSheetState state(configuration(world));
        // The enumerator is wrapped in PelkFeedbackKind because QCOMPARE wants the same type on
        // both sides. The same wrapping appears in the later comparisons of kinds.
        QCOMPARE(state.kind(), PelkFeedbackKind(PelkFeedbackKind::feature));
        QCOMPARE(state.kindId(), QStringLiteral("feature"));
        QVERIFY(state.email().isEmpty() && state.senderName().isEmpty());
        QVERIFY(state.subject().isEmpty() && state.message().isEmpty());
        QVERIFY(state.screenshots().isEmpty());
        QVERIFY(!state.showsStrip());
        QVERIFY(!state.isSubmitting());
        QCOMPARE(state.errorMessage(), std::nullopt);
        QCOMPARE(state.statusHint(), std::nullopt);
        QCOMPARE(state.receipt(), std::nullopt);
        QCOMPARE(state.sendButtonText(), QStringLiteral("Send Feedback"));
    }

    void kindChips()
    {
        FakeWorld world;
        PelkFeedbackSheetState state(configuration(world, PelkLanguage::tr));
        // The tester listens to the model for the rest of the function and fails the test if a
        // signal or an index breaks the item model contract. It is declared after the state, so it
        // goes away before the model it watches.
        QAbstractItemModelTester tester(state.kindChips(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Collects the ids of all selected rows, not just the first one found. Comparing with a
        // list of one id thus also proves that no second chip stayed selected.
        const auto selected = [&] {
            QStringList out;
            for (int row = 0; row < state.kindChips()->rowCount(); ++row)
                if (state.kindChips()->index(row).data(PelkFeedbackKindChipModel::SelectedRole).toBool())
                    out << state.kindChips()->index(row).data(PelkFeedbackKindChipModel::KindIdRole).toString();
            return out;
        };
        QCOMPARE(state.kindChips()->rowCount(), 4);
        QCOMPARE(state.kindChips()->index(2).data(PelkFeedbackKindChipModel::TitleRole).toString(),
                 QStringLiteral("Yeni Program Fikri"));
        QCOMPARE(state.kindChips()->index(0).data(PelkFeedbackKindChipModel::SymbolNameRole).toString(),
                 QStringLiteral("ladybug.fill"));
        QCOMPARE(selected(), QStringList{"feature"});

        QSignalSpy kindSpy(&state, &PelkFeedbackSheetState::kindChanged);
        QSignalSpy chipSpy(state.kindChips(), &QAbstractItemModel::dataChanged);
        state.selectKind(QStringLiteral("new_app"));
        QCOMPARE(state.kind(), PelkFeedbackKind(PelkFeedbackKind::newApp));
        QCOMPARE(selected(), QStringList{"new_app"});
        QCOMPARE(kindSpy.count(), 1);
        // One change of selection touches two chips: "feature" loses it and "new_app" gains it,
        // hence two signals for a single kindChanged.
        QCOMPARE(chipSpy.count(), 2);
        // Choosing the current kind again must stay silent. The next call passes an unknown id:
        // ids are case-sensitive, so "Bug" is not "bug" and leaves the selection as it was.
        state.selectKind(QStringLiteral("new_app"));
        state.selectKind(QStringLiteral("Bug"));
        QCOMPARE(kindSpy.count(), 1);
        QCOMPARE(selected(), QStringList{"new_app"});
    }

    // The selected chip wears the palette's accent; the others stay neutral.
    void chipLooksFollowTheSelectionAndPalette_data()
    {
        QTest::addColumn<PelkProductPalette>("palette");
        QTest::newRow("cobalt") << PelkProductPalette(PelkProductPalette::deepCobalt);
        QTest::newRow("emerald") << PelkProductPalette(PelkProductPalette::deepEmerald);
    }
    void chipLooksFollowTheSelectionAndPalette()
    {
        QFETCH(PelkProductPalette, palette);
        FakeWorld world;
        auto config = configuration(world);
        config.palette = palette;
        PelkFeedbackSheetState state(std::move(config));
        QCOMPARE(state.productPalette(), palette.rawValue());
        QCOMPARE(state.accentColor(), palette.accentColor());
        // The expected stroke of the selected chip is the accent at 85 percent opacity. Only the
        // alpha differs from the accent, so a wrong stroke here points to the opacity or to the
        // palette.
        QColor outline = palette.accentColor();
        outline.setAlphaF(0.85f);
        PelkFeedbackKindChipModel *chips = state.kindChips();
        QSignalSpy chipSpy(chips, &QAbstractItemModel::dataChanged);
        state.selectKind(QStringLiteral("bug"));
        // The third argument of dataChanged lists the changed roles. Fill must be among them,
        // because a view that refreshes only the listed roles would otherwise keep painting the
        // old colour. The count is checked first, so at(0) is not reached when the spy is empty.
        QVERIFY(chipSpy.count() == 2
                && chipSpy.at(0).at(2).value<QList<int>>().contains(PelkFeedbackKindChipModel::FillColorRole));
        for (int row = 0; row < chips->rowCount(); ++row) {
            const QModelIndex index = chips->index(row);
            // The "bug" chip sits in row 0, so after selectKind("bug") this is the one row that
            // should wear the accent, and all the others must show the neutral values.
            const bool selected = row == 0;
            QCOMPARE(index.data(PelkFeedbackKindChipModel::SelectedRole).toBool(), selected);
            QCOMPARE(index.data(PelkFeedbackKindChipModel::SymbolColorRole).value<QColor>(),
                     selected ? palette.accentColor() : PelkGlassTokens::textSecondary());
            QCOMPARE(index.data(PelkFeedbackKindChipModel::FillColorRole).value<QColor>(),
                     selected ? PelkGlassTokens::surface3() : PelkGlassTokens::surface1());
            QCOMPARE(index.data(PelkFeedbackKindChipModel::StrokeColorRole).value<QColor>(),
                     selected ? outline : PelkGlassTokens::borderSubtle());
            QCOMPARE(index.data(PelkFeedbackKindChipModel::TitleWeightRole).toInt(),
                     int(selected ? PelkTypography::Semibold : PelkTypography::Medium));
        }
    }

    // Text on the accent stays readable: contrast of at least 4.5 : 1 on
    // every palette's accent.
    void accentTextIsReadable()
    {
        // Relative luminance as WCAG defines it: each sRGB channel is first made linear, then the
        // three are weighted, green most and blue least. The result runs from 0 for black to 1 for
        // white.
        const auto luminance = [](const QColor &c) {
            const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        };
        for (const PelkProductPalette palette : PelkProductPalette::allCases()) {
            const QColor fill = palette.accentColor();
            const double a = luminance(fill);
            const double b = luminance(PelkFeedbackSheetState::textColorOn(fill));
            // Sorting the two luminances with max and min makes the ratio independent of which
            // colour is the text. White on black gives (1 + 0.05) / (0 + 0.05) = 21, the highest
            // possible value, and equal colours give 1.
            const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
            QVERIFY2(contrast >= 4.5, qPrintable(palette.rawValue() + u' ' + QString::number(contrast)));
        }
        // This fill has a luminance of about 0.075, so white reaches roughly 1.05 / 0.125 = 8.4 :
        // 1 while black gets only about 2.5 : 1. White is therefore the clear choice.
        QCOMPARE(PelkFeedbackSheetState::textColorOn(QColor(0x1D, 0x4E, 0x89)), QColor(Qt::white));
    }

    // The header shows the emblem of the application the note is about, or
    // the running one's when the name belongs to no suite application.
    void headerMark_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("app");
        // Display name and bundle identifier both have to resolve to the lower-case application
        // id. The enum values are cast because the column is declared as int, and Qt Test insists
        // that the streamed type matches the column.
        QTest::newRow("display name") << "PelkTask" << int(PelkBrandMark::App) << "pelktask";
        QTest::newRow("bundle identifier") << "com.quespoon.PelkFocus" << int(PelkBrandMark::App) << "pelkfocus";
        QTest::newRow("unknown") << "Text Editor" << int(PelkBrandMark::CurrentApp) << "";
    }
    void headerMark()
    {
        QFETCH(QString, appName);
        QFETCH(int, style);
        QFETCH(QString, app);
        FakeWorld world;
        auto config = configuration(world);
        config.appName = appName;
        PelkFeedbackSheetState state(std::move(config));
        QCOMPARE(state.brandMarkStyle(), style);
        QCOMPARE(state.brandMarkApp(), app);
    }

    // Picking files: limits, order, content types and files that cannot be used.
    void pickFiles_data()
    {
        QTest::addColumn<int>("existing");          // small attachments already present
        QTest::addColumn<QStringList>("files");     // specs for makeFile()
        QTest::addColumn<QStringList>("added");     // "name|type" of what was appended
        QTest::addColumn<QString>("error");         // empty: no banner
        // With four present only one slot is free: a.png takes it, b.png meets the limit, and
        // c.png is not added either. What was added before the limit stays, and the banner appears
        // as well.
        QTest::newRow("4 present, 3 chosen: first added, then too many")
            << 4 << QStringList{"a.png:10", "b.png:10", "c.png:10"} << QStringList{"a.png|image/png"} << tooMany;
        QTest::newRow("5 present: nothing added")
            << 5 << QStringList{"a.png:10"} << QStringList{} << tooMany;
        // The limit is 5 * 1024 * 1024 = 5242880 bytes. The PNG has 6291456 and is refused, but
        // the loop over the files must go on, so the JPEG after it is still attached while the
        // banner reports the other one.
        QTest::newRow("6 MB PNG and 1 MB JPEG: only the JPEG")
            << 0 << QStringList{"big.png:6291456", "photo.jpeg:1048576"} << QStringList{"photo.jpeg|image/jpeg"} << tooLarge;
        QTest::newRow("upper-case extension")
            << 0 << QStringList{"SHOT.JPG:100"} << QStringList{"SHOT.JPG|image/jpeg"} << QString();
        // The type comes from the extension alone, whatever its case; these files hold filler
        // bytes, not pictures. An extension that is not recognised, such as jpe, or none at all
        // falls back to image/png.
        QTest::newRow("content types by extension")
            << 0 << QStringList{"a.webp:9", "b.GIF:9", "c.jpe:9", "d:9"}
            << QStringList{"a.webp|image/webp", "b.GIF|image/gif", "c.jpe|image/png", "d|image/png"} << QString();
        // The limit itself is still accepted: 5242880 bytes pass here, and the next row shows that
        // one more byte is refused.
        QTest::newRow("exactly the limit") << 0 << QStringList{"edge.png:5242880"} << QStringList{"edge.png|image/png"} << QString();
        QTest::newRow("one byte over") << 0 << QStringList{"over.png:5242881"} << QStringList{} << tooLarge;
        // An empty file and a link to nowhere are passed over without a banner, and they must not
        // stop the usable file behind them from being attached.
        QTest::newRow("empty and unreadable files skipped silently")
            << 0 << QStringList{"empty.png:0", "gone.png:dangling", "ok.png:png"} << QStringList{"ok.png|image/png"} << QString();
        QTest::newRow("a file that vanished after the pick")
            << 0 << QStringList{"later.png:gone"} << QStringList{} << QString();
    }
    void pickFiles()
    {
        QFETCH(int, existing);
        QFETCH(QStringList, files);
        QFETCH(QStringList, added);
        QFETCH(QString, error);
        FakeWorld world;
        PelkFeedbackSheetState state(configuration(world));
        // The attachments already present come from the clipboard, not the picker, so pickerShown
        // counts only the call under test. With "existing" above zero this also leaves the pasted
        // hint in place.
        for (int i = 0; i < existing; ++i) {
            world.clipboard = PelkTest::screenshot(QStringLiteral("clip-%1.png").arg(i), "x");
            state.pasteFromClipboard();
        }
        QStringList paths;
        for (const QString &entry : files)
            paths << (entry.endsWith(u":gone") ? m_dir.filePath(QStringLiteral("never-written.png")) : makeFile(entry));
        world.picks = {paths};
        // The spies are created after the setup, so they count only what the pick itself emits.
        // The banner is unset at this point, which is why a pick without an error must give no
        // signal and a failing one exactly one.
        QSignalSpy errorSpy(&state, &PelkFeedbackSheetState::errorMessageChanged);
        QSignalSpy hintSpy(&state, &PelkFeedbackSheetState::statusHintChanged);
        // The hint is either unset or the pasted text, depending on "existing". Picking files must
        // leave it alone in both cases, so it is compared with its earlier value and not with a
        // fixed text.
        const std::optional<QString> hintBefore = state.statusHint();

        state.pickScreenshotsFromDisk();

        QCOMPARE(world.pickerShown, 1);
        QStringList after = names(state);
        QCOMPARE(after.mid(existing), added);
        QCOMPARE(state.errorMessage(), error.isEmpty() ? std::nullopt : std::optional(error));
        QCOMPARE(errorSpy.count(), error.isEmpty() ? 0 : 1);
        QCOMPARE(state.statusHint(), hintBefore);
        QCOMPARE(hintSpy.count(), 0);
        // The attachment keeps the plain file name, so it can be looked up again in the temporary
        // directory. This proves that the bytes were read whole and belong to the right file.
        for (const PelkFeedbackScreenshot &shot : state.screenshots().mid(existing))
            QCOMPARE(shot.data, PelkTest::readFile(m_dir.filePath(shot.filename)));
    }

    void pickClearsTheBannerEvenWhenCancelled()
    {
        FakeWorld world;
        PelkFeedbackSheetState state(configuration(world));
        // The first pick holds a file of 6000000 bytes, above the limit of 5242880, which raises
        // the banner. The second is empty, meaning a cancelled dialog, and must still remove that
        // banner.
        world.picks = {{makeFile(QStringLiteral("huge.png:6000000"))}, {}};
        state.pickScreenshotsFromDisk();
        QCOMPARE(state.errorMessage(), std::optional(tooLarge));
        state.pickScreenshotsFromDisk();
        QCOMPARE(world.pickerShown, 2);
        QCOMPARE(state.errorMessage(), std::nullopt);
    }

    void sameFileTwiceThenRemoveOne()
    {
        FakeWorld world;
        PelkFeedbackSheetState state(configuration(world));
        QAbstractItemModelTester tester(state.attachmentModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString path = makeFile(QStringLiteral("twice.png:png"));
        world.picks = {{path}, {path}};
        QSignalSpy stripSpy(&state, &PelkFeedbackSheetState::stripChanged);
        state.pickScreenshotsFromDisk();
        state.pickScreenshotsFromDisk();
        QCOMPARE(state.screenshots().size(), 2);
        // The signal marks the strip appearing, not each attachment: showsStrip() turns true with
        // the first picture, and the second changes nothing about it.
        QCOMPARE(stripSpy.count(), 1);
        const QUuid first = state.screenshots().at(0).id;
        const QUuid second = state.screenshots().at(1).id;
        // Each attachment gets its own id even when path, name and bytes are the same. Without
        // that, removing one copy could take the other with it or hit the wrong one.
        QVERIFY(first != second);

        PelkFeedbackAttachmentModel *model = state.attachmentModel();
        QCOMPARE(model->index(0).data(PelkFeedbackAttachmentModel::FileNameRole).toString(), QStringLiteral("twice.png"));
        QCOMPARE(model->index(0).data(PelkFeedbackAttachmentModel::SizeTextRole).toString(),
                 state.screenshots().at(0).formattedSize());
        QVERIFY(model->index(0).data(PelkFeedbackAttachmentModel::HasThumbnailRole).toBool());
        // The thumbnail store is keyed by the attachment's id written without braces. The same
        // form is what removeScreenshot() is given below.
        QCOMPARE(PelkFeedbackThumbnails::bytes(first.toString(QUuid::WithoutBraces)), state.screenshots().at(0).data);

        // These bytes do not decode as a picture. The attachment is accepted all the same, but it
        // must offer neither a thumbnail nor a source for one.
        world.clipboard = PelkTest::screenshot(QStringLiteral("x.png"), "not a picture");
        state.pasteFromClipboard();
        state.removeScreenshot(first.toString(QUuid::WithoutBraces));
        QCOMPARE(state.screenshots().size(), 2);
        // Three attachments were present before the removal. With the first gone, the second copy
        // moves to row 0 and the undecodable one to row 1, which is the row checked next.
        QCOMPARE(state.screenshots().at(0).id, second);
        QVERIFY(!model->index(1).data(PelkFeedbackAttachmentModel::HasThumbnailRole).toBool());
        QVERIFY(model->index(1).data(PelkFeedbackAttachmentModel::ThumbnailSourceRole).toString().isEmpty());
        // Removing an attachment has to drop its entry in the thumbnail store too, or the bytes
        // would stay there with nothing left to show them.
        QVERIFY(PelkFeedbackThumbnails::bytes(first.toString(QUuid::WithoutBraces)).isEmpty());
        state.removeScreenshot(QStringLiteral("not-an-id"));
        QCOMPARE(state.screenshots().size(), 2);
    }

    void paste_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<qsizetype>("clipboardBytes");   // -1: no picture on the clipboard
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("error");
        // The sizes are cast to qsizetype because the column has that type; a plain int literal
        // would not match it and Qt Test would stop with an assertion.
        QTest::newRow("no picture: hint, no banner") << 0 << qsizetype(-1) << 0 << noImageHint << QString();
        QTest::newRow("picture") << 0 << qsizetype(100) << 1 << pastedHint << QString();
        QTest::newRow("exactly the limit") << 0 << qsizetype(5242880) << 1 << pastedHint << QString();
        QTest::newRow("too large") << 0 << qsizetype(5242881) << 0 << QString() << tooLarge;
        // The count is checked before the clipboard is touched. A full composer thus shows the
        // banner without reading the clipboard, and clipboardReads must stay at 0.
        QTest::newRow("five present: clipboard not read") << 5 << qsizetype(100) << 0 << QString() << tooMany;
    }
    void paste()
    {
        QFETCH(int, existing);
        QFETCH(qsizetype, clipboardBytes);
        QFETCH(int, added);
        QFETCH(QString, hint);
        QFETCH(QString, error);
        FakeWorld world;
        PelkFeedbackSheetState state(configuration(world));
        world.picks = {QStringList()};
        for (int i = 0; i < existing; ++i)
            state.addFiles({makeFile(QStringLiteral("f%1.png:9").arg(i))});
        // A negative size leaves the clipboard without a value, which stands for no picture. Zero
        // and above would make a picture of that many bytes.
        if (clipboardBytes >= 0)
            world.clipboard = PelkTest::screenshot(QStringLiteral("clipboard-1.png"), QByteArray(clipboardBytes, 'p'));
        state.pasteFromClipboard();
        QCOMPARE(world.clipboardReads, existing >= 5 ? 0 : 1);
        QCOMPARE(state.screenshots().size(), existing + added);
        // A paste appends at the end and keeps the screenshot unchanged. The check is skipped when
        // nothing was added, because the clipboard may then have no value to dereference.
        if (added)
            QCOMPARE(state.screenshots().last(), *world.clipboard);
        QCOMPARE(state.statusHint(), hint.isEmpty() ? std::nullopt : std::optional(hint));
        QCOMPARE(state.errorMessage(), error.isEmpty() ? std::nullopt : std::optional(error));
    }

    void hintsFollowTheComposerLanguage()
    {
        FakeWorld world;
        PelkFeedbackSheetState state(configuration(world, PelkLanguage::tr));
        state.pasteFromClipboard();
        QCOMPARE(state.statusHint(), std::optional(QStringLiteral(
            "Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan Yapıştır'a tıklayın.")));
        // With a picture now available, the second paste must replace the earlier hint, not leave
        // the "not found" text standing.
        world.clipboard = PelkTest::screenshot(QStringLiteral("c.png"), "x");
        state.pasteFromClipboard();
        QCOMPARE(state.statusHint(), std::optional(QStringLiteral("Panodaki ekran görüntüsü eklendi.")));
        // Errors follow the interface language, not the composer's.
        for (int i = 0; i < 5; ++i)
            state.pasteFromClipboard();
        // One picture was attached before the loop, so four passes fill the list to five and the
        // fifth meets the limit. The composer runs in Turkish, yet the expected text is English
        // because initTestCase() set that as the interface language.
        QCOMPARE(state.errorMessage(), std::optional(tooMany));
    }

    void submitSucceedsThenSendAnother()
    {
        FakeWorld world;
        PelkFeedbackSheetState state(configuration(world));
        state.selectKind(QStringLiteral("bug"));
        state.setEmail(QStringLiteral(" ada@example.com "));
        state.setSenderName(QStringLiteral("Ada"));
        state.setSubject(QStringLiteral("Timer"));
        state.setMessage(QStringLiteral("The timer stops after a minute."));
        world.clipboard = PelkTest::screenshot(QStringLiteral("c.png"), "x");
        state.pasteFromClipboard();
        // This oversized file is there only to leave a banner behind, so that the send below can
        // be seen to clear it. The pasted picture stays attached.
        world.picks = {{makeFile(QStringLiteral("too-big.png:6000000"))}};
        state.pickScreenshotsFromDisk();
        QVERIFY(state.errorMessage());

        QSignalSpy submittingSpy(&state, &PelkFeedbackSheetState::isSubmittingChanged);
        QSignalSpy receiptSpy(&state, &PelkFeedbackSheetState::receiptChanged);
        state.submitFeedback();
        QVERIFY(state.isSubmitting());
        QCOMPARE(state.errorMessage(), std::nullopt);
        QCOMPARE(state.sendButtonText(), QStringLiteral("Sending…"));
        QCOMPARE(world.uploads.size(), 1);
        const PelkFeedbackReport sent = world.uploads.first();
        QCOMPARE(sent.email, QStringLiteral(" ada@example.com "));   // the service trims, not the composer
        QCOMPARE(sent.kind, PelkFeedbackKind(PelkFeedbackKind::bug));
        QCOMPARE(sent.screenshots, state.screenshots());
        QCOMPARE(sent.appName, QStringLiteral("PelkTask"));
        QCOMPARE(sent.version.shortVersion, QStringLiteral("2.1.0"));

        // Edits during the upload do not reach the report already sent.
        state.setMessage(QStringLiteral("Changed while sending"));
        world.answer({PelkFeedbackReceipt{QStringLiteral("FB-7"), 1, QStringLiteral("Thanks")}});
        QVERIFY(!state.isSubmitting());
        // One signal for the start of sending and one for its end. The spy was created before
        // submitFeedback(), so both are counted.
        QCOMPARE(submittingSpy.count(), 2);
        QCOMPARE(receiptSpy.count(), 1);
        QCOMPARE(state.receiptMessage(), QStringLiteral("Thanks"));
        QCOMPARE(state.referenceLine(), QStringLiteral("Reference: FB-7"));
        QCOMPARE(state.attachmentsLine(), QStringLiteral("📷 1"));
        QVERIFY(state.showsAttachmentsLine());
        // A successful send does not empty the form by itself; the fields stay behind the receipt
        // until sendAnother() is called.
        QCOMPARE(state.subject(), QStringLiteral("Timer"));

        // Starting over clears what belongs to one report: subject, message, screenshots and
        // receipt. The kind, the address and the name stay, so the same person can write again
        // without retyping them, and the last hint stays as well.
        state.sendAnother();
        QCOMPARE(state.receipt(), std::nullopt);
        QVERIFY(state.subject().isEmpty() && state.message().isEmpty() && state.screenshots().isEmpty());
        QCOMPARE(state.errorMessage(), std::nullopt);
        QCOMPARE(state.kind(), PelkFeedbackKind(PelkFeedbackKind::bug));
        QCOMPARE(state.email(), QStringLiteral(" ada@example.com "));
        QCOMPARE(state.senderName(), QStringLiteral("Ada"));
        QCOMPARE(state.statusHint(), std::optional(pastedHint));
    }

    void submitFailureKeepsTheForm()
    {
        FakeWorld world;
        PelkFeedbackSheetState state(configuration(world));
        state.setEmail(QStringLiteral("ada@example.com"));
        state.setMessage(QStringLiteral("Long enough message"));
        state.submitFeedback();
        world.answer({PelkFeedbackError::serverRejected(QStringLiteral("Rate limited"))});
        QVERIFY(!state.isSubmitting());
        QCOMPARE(state.errorMessage(), std::optional(QStringLiteral("Rate limited")));
        QCOMPARE(state.receipt(), std::nullopt);
        QCOMPARE(state.message(), QStringLiteral("Long enough message"));
        // A second send is allowed and clears the banner first.
        state.submitFeedback();
        QCOMPARE(state.errorMessage(), std::nullopt);
        // The failed answer must have ended the sending state, or this second call would not reach
        // the uploader. The upload is left unanswered on purpose, as the test ends here.
        QCOMPARE(world.uploads.size(), 2);
    }

    void invalidEmailThroughTheRealService()
    {
        FakeWorld world;
        auto config = configuration(world);
        QNetworkAccessManager manager;
        int requests = 0;
        // Replaces the fake uploader with the real service but counts the calls. The count is of
        // calls to this seam, not of network requests: the composer hands on the malformed
        // address, and the error comes back through the completion.
        config.seams.upload = [&](const PelkFeedbackReport &report, PelkFeedbackSheetSeams::UploadCompletion done) {
            ++requests;
            PelkFeedbackService::submit(report, manager, std::move(done));
        };
        PelkFeedbackSheetState state(std::move(config));
        state.setEmail(QStringLiteral("a@b"));
        state.submitFeedback();
        QVERIFY(state.isSubmitting());   // the answer always comes later
        // The answer is delivered from the event loop, so a plain check would see the old state.
        // QTRY_VERIFY keeps processing events until the condition holds or its time runs out.
        QTRY_VERIFY(!state.isSubmitting());
        QCOMPARE(state.errorMessage(), std::optional(QStringLiteral("Please enter a valid email address.")));
        QCOMPARE(requests, 1);
    }

    // The real upload through the shared network manager, held open by the
    // server: the composer shows it is sending until the answer arrives.
    void uploadHeldOpenByTheServer()
    {
        PelkFakeHttpServer server;
        QVERIFY(server.listen());
        PelkFakeHttpServer::Reply held = PelkFakeHttpServer::Reply::json(
            201, R"({"reference_code":"FB-HELD","attachments_count":1,"message":"Received"})");
        // The delay keeps a window open between the request arriving and the reply going out.
        // Without it the reply could be in before the checks that the composer is still sending.
        held.delayMs = 700;
        server.enqueueReply("POST", QStringLiteral("/api/v1/feedback"), held);
        FakeWorld world;
        auto config = configuration(world);
        // With no upload seam set, the composer uses its own uploader, which sends to baseURL. The
        // reply has to be queued before the send, since the server answers from what it was given.
        config.seams.upload = nullptr;
        config.baseURL = server.origin();
        PelkFeedbackSheetState state(std::move(config));
        state.setEmail(QStringLiteral("ada@example.com"));
        state.setSenderName(QStringLiteral("Ada"));
        state.setMessage(QStringLiteral("The timer stops after a minute."));
        world.clipboard = PelkTest::screenshot(QStringLiteral("clipboard-1.png"), pngBytes());
        state.pasteFromClipboard();

        state.submitFeedback();
        QVERIFY(state.isSubmitting());
        // Once this returns, the server has the request but is still holding the reply. The state
        // must therefore still be sending and have no receipt.
        QVERIFY(server.waitForRequests(1));
        QVERIFY(state.isSubmitting());
        QCOMPARE(state.receipt(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!state.isSubmitting(), 10000);
        QCOMPARE(state.errorMessage(), std::nullopt);
        QCOMPARE(state.receipt(), std::optional(PelkFeedbackReceipt{QStringLiteral("FB-HELD"), 1, QStringLiteral("Received")}));
        QCOMPARE(state.referenceLine(), QStringLiteral("Reference: FB-HELD"));

        state.sendAnother();
        QCOMPARE(state.receipt(), std::nullopt);
        QVERIFY(state.screenshots().isEmpty() && state.message().isEmpty());
        QCOMPARE(state.email(), QStringLiteral("ada@example.com"));
        QCOMPARE(state.statusHint(), std::optional(pastedHint));
    }

    void answerAfterTheComposerIsGone()
    {
        FakeWorld world;
        // Created on the heap so that it can be deleted while the upload is still open. The world
        // outlives it and keeps the completion.
        auto *state = new PelkFeedbackSheetState(configuration(world));
        state->setEmail(QStringLiteral("ada@example.com"));
        state->submitFeedback();
        delete state;
        // The late answer reaches a completion whose composer has already been destroyed. There is
        // no state left to compare, so the test can fail only by crashing or through a memory
        // checker.
        world.answer({PelkFeedbackReceipt{QStringLiteral("X"), 0, QString()}});
    }

    void openInBrowserAndClose()
    {
        FakeWorld world;
        PelkFeedbackSheetState state(configuration(world));
        state.setMessage(QStringLiteral("kept"));
        state.selectKind(QStringLiteral("general"));
        state.openInBrowser();
        QCOMPARE(world.browserOpens, 1);
        QCOMPARE(world.lastBrowserKind, PelkFeedbackKind(PelkFeedbackKind::general));
        QCOMPARE(state.message(), QStringLiteral("kept"));
        QVERIFY(state.canClose());
        state.close();
        QCOMPARE(world.closes, 1);
        QCOMPARE(state.message(), QStringLiteral("kept"));

        // A second composer on the same world but without onClose. Its close() must do nothing, so
        // the counter keeps the 1 from the first composer.
        PelkFeedbackSheetState unclosable(configuration(world, PelkLanguage::en, false));
        QVERIFY(!unclosable.canClose());
        unclosable.close();
        QCOMPARE(world.closes, 1);
    }

    void openInBrowserReachesTheDesktop()
    {
        PelkTest::UrlCatcher catcher;
        catcher.install();
        // The link carries the operating system's description, so it is fixed here; otherwise the
        // expected address would differ from machine to machine.
        PelkFeedbackService::setOSDescriptionOverride(QStringLiteral("Linux (x86_64)"));
        FakeWorld world;
        auto config = configuration(world, PelkLanguage::tr);
        config.seams.openInBrowser = nullptr;   // the real opener
        // The base ends in a slash, and the result must still have just one before the language
        // part. The composer's language picks both that part and the translated page name.
        config.baseURL = QStringLiteral("https://feedback.example/");
        PelkFeedbackSheetState state(std::move(config));
        state.selectKind(QStringLiteral("new_app"));
        state.openInBrowser();
        // The space in the system description becomes %20 while the parentheses stay as they are,
        // and the display name PelkTask turns into the lower-case id pelktask.
        QCOMPARE(catcher.urls(), QStringList{QStringLiteral(
            "https://feedback.example/tr/geri-bildirim?type=new_app&source=desktop_app&os=Linux%20(x86_64)&app=pelktask&version=2.1.0")});
    }

    void texts_data()
    {
        QTest::addColumn<PelkLanguage>("language");
        QTest::addColumn<QString>("subtitleStart");
        QTest::addColumn<QString>("send");
        QTest::addColumn<QString>("emailLabel");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("en") << PelkLanguage(PelkLanguage::en) << "Spotted a bug in PelkTask," << "Send Feedback"
                            << "Your Email *" << "Reference: R-1" << false;
        QTest::newRow("tr") << PelkLanguage(PelkLanguage::tr) << "PelkTask içinde bir hata" << "Geri Bildirimi Gönder"
                            << "E-posta Adresiniz *" << "Takip Kodu: R-1" << false;
        // The empty columns mark a row that checks only the direction, the version line and the
        // number of texts; texts() returns early for it.
        QTest::newRow("ar falls back to English, right to left")
            << PelkLanguage(PelkLanguage::ar) << "" << "" << "" << "" << true;
    }
    void texts()
    {
        QFETCH(PelkLanguage, language);
        QFETCH(QString, subtitleStart);
        QFETCH(QString, send);
        QFETCH(QString, emailLabel);
        QFETCH(QString, reference);
        QFETCH(bool, rtl);
        FakeWorld world;
        PelkFeedbackSheetState state(configuration(world, language));
        QCOMPARE(state.rightToLeft(), rtl);
        QCOMPARE(state.versionLine(), QStringLiteral("PelkTask v2.1.0"));
        // The count must be the same in every language, including one that falls back to English,
        // so the interface never finds a key missing.
        QCOMPARE(state.texts().size(), 18);
        if (subtitleStart.isEmpty())
            return;
        QVERIFY2(state.subtitle().startsWith(subtitleStart), qPrintable(state.subtitle()));
        QCOMPARE(state.sendButtonText(), send);
        QCOMPARE(state.texts().value(QStringLiteral("emailLabel")).toString(), emailLabel);
        // Nothing has been filled in, and the report still goes out: the composer does not check
        // the fields itself, and the fake uploader accepts anything. That is enough to get a
        // receipt and its translated reference line.
        state.submitFeedback();
        world.answer({PelkFeedbackReceipt{QStringLiteral("R-1"), 0, QString()}});
        QCOMPARE(state.referenceLine(), reference);
        // The receipt counts no attachments and none were added, so the line about them stays
        // hidden.
        QVERIFY(!state.showsAttachmentsLine());
    }
};

// Supplies main() with an application object and runs the private slots, pairing each with its
// _data function by name. The moc include that follows is needed because the Q_OBJECT class is
// defined in a source file, not in a header.
QTEST_MAIN(TestFeedbackSheetState)
#include "tst_feedback_sheet_state.moc"
