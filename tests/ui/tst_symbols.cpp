// Every symbol name the suite uses draws as one real glyph of the icon font,
// and no source file can name a symbol the catalogue does not map.
#include "design/PelkEngineSetup.h"
#include "design/PelkSymbols.h"
#include "models/FocusDomainCategory.h"
#include "models/FocusEnums.h"
#include "models/TaskEnums.h"
#include "models/TaskProject.h"
#include "models/TaskSmartLens.h"
#include "models/TaskTemplatePreset.h"
#include "models/TaskWorkspaceSnapshot.h"
#include "suite/PelkSuiteApp.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

namespace {

// Shapes the ligature in the icon font; returns why it is not one drawable glyph.
QString shapeProblem(const QString &ligature)
{
    // The size only has to be valid; the checks below look at glyph counts and outlines, not at
    // measurements.
    QFont font(PelkSymbols::family());
    font.setPixelSize(24);
    // Glyph runs exist only after a line has been laid out, hence the begin, create and end calls
    // before glyphRuns.
    QTextLayout layout(ligature, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    int glyphs = 0;
    for (const QGlyphRun &run : runs) {
        glyphs += int(run.glyphIndexes().size());
        // Qt quietly borrows glyphs from another font when the requested one lacks them, so the
        // family of each run is compared with the one asked for.
        if (run.rawFont().familyName() != PelkSymbols::family())
            return QStringLiteral("shaped in %1").arg(run.rawFont().familyName());
        // A glyph index alone does not prove that something is drawn; an empty outline would show
        // as a blank space.
        for (quint32 index : run.glyphIndexes())
            if (run.rawFont().pathForGlyph(index).isEmpty())
                return QStringLiteral("glyph %1 has no outline").arg(index);
    }
    // A name the font does not join stays a row of separate letters and gives more than one glyph,
    // while an empty ligature gives none.
    if (glyphs != 1)
        return QStringLiteral("%1 glyphs").arg(glyphs);
    return {};
}

// Works for a type with a static allCases() whose values offer symbolName(); the names are
// appended, so several record types can share one list.
template <typename T>
void addRecordSymbols(QStringList &out)
{
    for (const T &value : T::allCases())
        out.append(value.symbolName());
}

// A name found by the scan, with its place as relative path and line number, so that a failure can
// point at the source.
struct Literal {
    QString text;
    QString where;
};

// Symbol names written in the sources: values of symbol-named properties and
// variables, entries of arrays named ...Symbols, and PelkSymbol names.
QList<Literal> symbolLiterals(const QString &root)
{
    // Capture 1 is the quoted text. The alternatives cover assignments, call arguments and brace
    // initialisers, with or without a QStringLiteral, QLatin1String or u prefix, so symbolName =
    // QStringLiteral("tray.fill") yields tray.fill.
    static const QRegularExpression cppAssign(QStringLiteral(
        R"re(\b(?:symbol|symbolName|systemImage|iconName|Symbol|\w+SymbolName)\s*(?:=|\(|,|:|\{)\s*(?:QStringLiteral\(|QLatin1String\(|u)?"([^"\\]*)")re"));
    // Needs at least one pair of brackets and the opening brace on the same line as the array's
    // name; the match ends just after that brace.
    static const QRegularExpression arrayStart(QStringLiteral(R"re(\w*Symbols\s*(\[\s*\d*\s*\])+\s*=\s*\{)re"));
    static const QRegularExpression quoted(QStringLiteral(R"re("([^"\\]*)")re"));
    static const QRegularExpression qmlProperty(
        QStringLiteral(R"re(\b(?:symbol|symbolName|systemImage|iconName)\s*:\s*"([^"\\]*)")re"));
    // A plain name property is far too common in QML to count everywhere, so this pattern is
    // applied only inside a PelkSymbol block.
    static const QRegularExpression qmlSymbolName(QStringLiteral(R"re(\bname\s*:\s*"([^"\\]*)")re"));
    // Only texts shaped like symbol names count ("tray.fill", "timer"), so a
    // currency symbol or a label never trips the scan.
    static const QRegularExpression shape(QStringLiteral(R"re(^[a-z][a-z0-9]*(\.[a-z0-9]+)*$)re"));

    QList<Literal> out;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Its entries are the mapping being checked against, so scanning them would only confirm
        // the catalogue with itself.
        if (path.endsWith(QStringLiteral("/PelkSymbols.cpp")))
            continue; // the catalogue itself
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const bool qml = path.endsWith(QStringLiteral(".qml"));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        bool inSymbolArray = false;
        // Brace depth at which the current PelkSymbol block was opened, or -1 outside such a
        // block.
        int symbolBlockDepth = -1;
        int depth = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines[i];
            // The extra 1 drops the slash after the root, which therefore must come without a
            // trailing slash; line numbers count from 1.
            const QString where = path.mid(root.size() + 1) + QLatin1Char(':') + QString::number(i + 1);
            // Collects each match on the line, not just the first, and drops texts that are not
            // shaped like a symbol name.
            auto take = [&](const QRegularExpression &re, const QString &text) {
                for (auto m = re.globalMatch(text); m.hasNext();) {
                    const QString literal = m.next().captured(1);
                    if (shape.match(literal).hasMatch())
                        out.append({literal, where});
                }
            };
            if (qml) {
                take(qmlProperty, line);
                // The depth is stored before this line's braces are counted, so it is the depth
                // outside the block. The test for -1 keeps a nested match from replacing it.
                if (symbolBlockDepth < 0 && line.contains(QStringLiteral("PelkSymbol {")))
                    symbolBlockDepth = depth;
                // Runs on the opening line as well, so a block written on a single line still
                // gives up its name.
                if (symbolBlockDepth >= 0)
                    take(qmlSymbolName, line);
                depth += int(line.count(QLatin1Char('{'))) - int(line.count(QLatin1Char('}')));
                // Checked after counting. In an Item at depth 1, PelkSymbol { stores 1 and raises
                // the depth to 2; its closing brace brings it back to 1 and ends the block. A
                // one-line block ends on its own line in the same way.
                if (symbolBlockDepth >= 0 && depth <= symbolBlockDepth)
                    symbolBlockDepth = -1;
                continue;
            }
            // Commented-out C++ lines are skipped so that an example in a comment cannot demand a
            // mapping.
            if (line.trimmed().startsWith(QStringLiteral("//")))
                continue;
            const auto start = arrayStart.match(line);
            if (start.hasMatch())
                inSymbolArray = true;
            if (inSymbolArray) {
                // On the first line only the part after the opening brace is searched; later lines
                // are searched whole until the closing brace and semicolon.
                take(quoted, start.hasMatch() ? line.mid(start.capturedEnd()) : line);
                // Tested on the first line too, so an array written on one line does not leave the
                // scan in array mode for the rest of the file.
                if (line.contains(QStringLiteral("};")))
                    inSymbolArray = false;
            } else {
                take(cppAssign, line);
            }
        }
    }
    return out;
}

} // namespace

// Checks the catalogue from both sides: each mapped name must draw as a single glyph, and the
// names used by records and sources must be mapped. One test feeds the source scan made-up files,
// so that its patterns are themselves checked.
class SymbolsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The shaping tests need the icon font, so it is registered first; the returned list holds the
    // files that failed, and a failure here stops the other tests.
    void initTestCase() { QVERIFY(PelkEngineSetup::registerPackagedFonts().isEmpty()); }

    void everyMappedNameShapesToOneGlyph_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : PelkSymbols::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyMappedNameShapesToOneGlyph()
    {
        QFETCH(QString, name);
        const QString ligature = PelkSymbols::ligatureFor(name);
        // Checked separately because an unmapped name also gets a ligature, the fallback, and
        // would pass the shape check.
        QVERIFY(PelkSymbols::contains(name));
        const QString problem = shapeProblem(ligature);
        QVERIFY2(problem.isEmpty(), qPrintable(ligature + QStringLiteral(": ") + problem));
        // Mac keyboard glyphs read as noise on a Linux desktop; shortcut
        // hints are spelled out as text by the shortcut-label helper.
        static const QStringList macKeys{QStringLiteral("keyboard_command_key"), QStringLiteral("keyboard_option_key"),
                                         QStringLiteral("keyboard_control_key")};
        QVERIFY2(!macKeys.contains(ligature), qPrintable(ligature));
    }

    void unknownNamesTakeTheNeutralGlyph_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        // Well formed but not in the catalogue, as a name read from stored data might be.
        QTest::newRow("from a file") << QStringLiteral("rocket.launch.fill");
        QTest::newRow("wrong case") << QStringLiteral("Tray.Fill");
    }
    void unknownNamesTakeTheNeutralGlyph()
    {
        QFETCH(QString, name);
        QVERIFY(!PelkSymbols::contains(name));
        QCOMPARE(PelkSymbols::ligatureFor(name), PelkSymbols::fallbackLigature());
        QVERIFY(shapeProblem(PelkSymbols::fallbackLigature()).isEmpty());
    }

    void everyRecordSymbolIsMapped()
    {
        QStringList names;
        addRecordSymbols<TaskStatus>(names);
        addRecordSymbols<TaskPriority>(names);
        addRecordSymbols<TaskEnergyLevel>(names);
        addRecordSymbols<TaskSmartLens>(names);
        addRecordSymbols<TaskTemplatePreset>(names);
        addRecordSymbols<FocusCategory>(names);
        addRecordSymbols<FocusDomainCategory>(names);
        addRecordSymbols<AmbientSoundProfile>(names);
        addRecordSymbols<PelkSuiteApp>(names);
        // A fixed UTC time keeps the input independent of the clock and the time zone.
        const auto starter = TaskWorkspaceSnapshot::seededStarterWorkspace(
            QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
        for (const TaskProject &project : starter.projects)
            names.append(project.symbolName);
        // Guards against passing on lists that are empty or nearly so.
        QVERIFY(names.size() > 80);
        // Collects the missing names first, so one run reports them together instead of stopping
        // at the first.
        QStringList unmapped;
        for (const QString &name : names)
            if (!PelkSymbols::contains(name))
                unmapped.append(name);
        QVERIFY2(unmapped.isEmpty(), qPrintable(unmapped.join(QStringLiteral(", "))));
    }

    void scanFindsSymbolNamesInEveryForm()
    {
        QTemporaryDir dir;
        PelkTest::writeFile(dir.filePath(QStringLiteral("View.qml")),
                            "import PelkKit.UI\nItem {\n"
                            "    PelkSymbol {\n        size: 12\n        name: \"made.up.one\"\n    }\n"
                            "    PelkGlassButton { symbol: \"made.up.two\" }\n"
                            "    Text { property string name: \"not.a.symbol\" }\n}\n");
        // Covers an array that runs over two lines, an array whose name does not end in Symbols, a
        // wrapped literal, and a currency sign that must be ignored.
        PelkTest::writeFile(dir.filePath(QStringLiteral("Model.cpp")),
                            "const char *const kThingSymbols[] = {\"made.up.three\",\n    \"made.up.four\"};\n"
                            "const char *const kLabels[] = {\"not.a.symbol\"};\n"
                            "item.symbolName = QStringLiteral(\"made.up.five\");\n"
                            "currencySymbol = \"$\";\n");
        QStringList found;
        for (const Literal &literal : symbolLiterals(dir.path()))
            found.append(literal.text);
        // The order in which a directory is walked is not specified, so the result is sorted
        // before comparing.
        found.sort();
        QCOMPARE(found, (QStringList{"made.up.five", "made.up.four", "made.up.one", "made.up.three", "made.up.two"}));
    }

    void everySymbolNamedInTheSourcesIsMapped()
    {
        // The build supplies PELK_SOURCE_DIR as a string literal, which the compiler joins with
        // the one after it.
        const QString root = QStringLiteral(PELK_SOURCE_DIR "/src");
        const QList<Literal> literals = symbolLiterals(root);
        // The scan must see the records' symbol tables, or it proves nothing.
        QVERIFY(literals.size() > 60);
        QStringList unmapped;
        for (const Literal &literal : literals)
            if (!PelkSymbols::contains(literal.text))
                unmapped.append(literal.where + QStringLiteral(" \"") + literal.text + QLatin1Char('"'));
        QVERIFY2(unmapped.isEmpty(), qPrintable(unmapped.join(QLatin1Char('\n'))));
    }
};

// Fonts and text layout need a GUI application object, which this macro creates.
QTEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
