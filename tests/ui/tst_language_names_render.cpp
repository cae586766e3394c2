// Every language's own name is drawn with real glyphs, never the empty box
// a font gives for a character it lacks: the name laid out as the language
// list lays it out (the text font, then whatever font the machine offers for
// the script), and every glyph it comes to read back from the font it was
// taken from. A machine set up by the README's package list passes; one
// missing a script's font fails and names the language and the characters.

#include "design/PelkTypography.h"
#include "localization/PelkLanguage.h"
#include "views/PelkLanguageRows.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

namespace {

// Whether laying out `text` in `font` (with Qt's fallback over the fonts
// present) came to any glyph a font lacks: its index 0, the empty box.
bool drawsABox(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                return true;
    return false;
}

// The characters of `text` that no font draws, as "U+XXXX c" entries; the
// whole text too, shaped as one, as "whole text".
QStringList undrawnCharacters(const QString &text, const QFont &font)
{
    QStringList missing;
    for (const char32_t c : text.toUcs4()) {
        // Direction isolates and joiners draw nothing by design.
        if (QChar::category(c) == QChar::Other_Format || QChar::isSpace(c))
            continue;
        const QString one = QString::fromUcs4(&c, 1);
        if (drawsABox(one, font))
            missing << QStringLiteral("U+%1 %2").arg(uint(c), 4, 16, QLatin1Char('0')).arg(one);
    }
    if (missing.isEmpty() && drawsABox(text, font))
        missing << QStringLiteral("whole text");
    return missing;
}

} // namespace

class LanguageNamesRenderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyNameHasItsGlyphs_data();
    void everyNameHasItsGlyphs();
    void aMissingScriptIsSeen();
};

void LanguageNamesRenderTest::initTestCase()
{
    // The check means something only with the app's text font installed.
    QVERIFY2(QFontDatabase::families().contains(PelkTypography::textFamily()),
             "the text font is not installed (scripts/packages.txt)");
}

void LanguageNamesRenderTest::everyNameHasItsGlyphs_data()
{
    QTest::addColumn<QString>("text");
    const QList<PelkLanguage> languages = PelkLanguage::allCases();
    QCOMPARE(languages.size(), 37);
    for (const PelkLanguage language : languages) {
        // The list's row ("Türkçe (Turkish)") and the system row named
        // after the language, as the picker shows them in that language.
        QTest::addRow("%s row", qPrintable(language.rawValue())) << PelkLanguageRows::rowText(language);
        QTest::addRow("%s system", qPrintable(language.rawValue())) << PelkLanguageRows::systemRowText(language);
    }
}

void LanguageNamesRenderTest::everyNameHasItsGlyphs()
{
    QFETCH(QString, text);
    for (const auto weight : {PelkTypography::Regular, PelkTypography::Semibold}) {
        const QFont font = PelkTypography::styleFont(PelkTypography::Callout, weight);
        const QStringList missing = undrawnCharacters(text, font);
        QVERIFY2(missing.isEmpty(), qPrintable(text + QStringLiteral(": no font has ") + missing.join(QStringLiteral(", "))));
    }
}

// The check itself sees a character no font has (a code point Unicode leaves unassigned).
void LanguageNamesRenderTest::aMissingScriptIsSeen()
{
    const QString text = QStringLiteral("Ab") + QChar(0x0378) + QStringLiteral("c");
    const QStringList missing = undrawnCharacters(text, PelkTypography::styleFont(PelkTypography::Callout));
    QCOMPARE(missing, QStringList{QStringLiteral("U+0378 ") + QChar(0x0378)});
}

QTEST_MAIN(LanguageNamesRenderTest)
#include "tst_language_names_render.moc"
