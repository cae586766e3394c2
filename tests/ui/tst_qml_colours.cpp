// No view writes or computes a colour of its own: every colour a QML file of
// the app or the kit's views draws comes from the design tokens
// (PelkGlassTokens, with `faded` for another opacity) or from its presenter.
//
// The scan reads every .qml file under src/app/qml and src/kit/<area>/qml,
// skipping the design gallery (it shows the tokens by their values), and
// fails on, outside `//` comments:
//   - a hex colour string: "#RGB", "#RRGGBB" or "#AARRGGBB";
//   - a quoted colour name Qt would take for a colour ("white", "transparent", ...);
//   - a call that builds or shifts a colour: Qt.rgba, Qt.rgb, Qt.hsla, Qt.hsva,
//     Qt.lighter, Qt.darker, Qt.tint, Qt.alpha, Qt.color;
//   - a read of a colour's channels (two of c.r, c.g, c.b on one line, or any
//     of hslHue ... hsvValue), which is what a `function` computing a colour in
//     QML comes down to without the calls above.
// It allows everything else: token and presenter properties, `faded(...)` and
// the tokens' other helpers, and ternaries that pick one token or presenter
// colour over another by a control's own hover, press or focus.
#include "TestSupport.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Where "file:line: text" of every colour written or computed in the QML under `root`.
QStringList colourFindings(const QString &root)
{
    static const QRegularExpression hex(QStringLiteral(R"re("#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})")re"));
    static const QRegularExpression word(QStringLiteral(R"re("([a-z]+)")re"));
    static const QRegularExpression call(
        QStringLiteral(R"re(\bQt\.(?:rgba|rgb|hsla|hsva|lighter|darker|tint|alpha|color)\s*\()re"));
    // Two of red, green and blue read off one value (r and g, r and b, or g and b), or any hue, saturation,
    // lightness or value: a radius called `r` or a test of `.a` alone is no colour sum.
    static const QRegularExpression channel(QStringLiteral(
        R"re(\b(\w+)\.r\b.*\b\1\.[gb]\b|\b(\w+)\.g\b.*\b\2\.b\b|\.(?:hslHue|hslSaturation|hslLightness|hsvHue|hsvSaturation|hsvValue)\b)re"));

    QStringList out;
    QDirIterator it(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // Only view folders count: src/app/qml/... and src/kit/<area>/qml/...
        if (!relative.contains(QStringLiteral("qml/")) || path.endsWith(QStringLiteral("/DesignGallery.qml")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            if (const qsizetype comment = line.indexOf(QStringLiteral("//")); comment >= 0)
                line.truncate(comment);
            bool found = hex.match(line).hasMatch() || call.match(line).hasMatch() || channel.match(line).hasMatch();
            for (auto m = word.globalMatch(line); !found && m.hasNext();)
                found = QColor::isValidColorName(m.next().captured(1));
            if (found)
                out.append(relative + QLatin1Char(':') + QString::number(i + 1) + QStringLiteral(": ")
                           + lines[i].trimmed());
        }
    }
    out.sort();
    return out;
}

} // namespace

class QmlColoursTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scanCatchesEveryForm_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("caught");
        QTest::newRow("six-digit hex") << "color: \"#38F2B8\"" << true;
        QTest::newRow("three-digit hex") << "color: \"#fff\"" << true;
        QTest::newRow("hex with alpha") << "color: \"#E6121A26\"" << true;
        QTest::newRow("colour name") << "color: \"white\"" << true;
        QTest::newRow("transparent") << "border.color: on ? \"transparent\" : PelkGlassTokens.borderStrong" << true;
        QTest::newRow("rgba") << "color: Qt.rgba(1, 1, 1, 0.10)" << true;
        QTest::newRow("darker") << "color: Qt.darker(control.accent, 1.18)" << true;
        QTest::newRow("tint function") << "function tint(c, a) { return mix(c.r, c.g, c.b, a) }" << true;
        QTest::newRow("token") << "color: PelkGlassTokens.textPrimary" << false;
        QTest::newRow("faded token") << "fill: PelkGlassTokens.faded(PelkGlassTokens.white, 0.12)" << false;
        QTest::newRow("presenter colour") << "fill: card.shieldFill" << false;
        QTest::newRow("hover between tokens")
            << "color: picker.down ? PelkGlassTokens.surface3 : PelkGlassTokens.surface2" << false;
        QTest::newRow("symbol name") << "symbol: \"lock.shield.fill\"" << false;
        QTest::newRow("object name") << "objectName: \"dockedClock\"" << false;
        QTest::newRow("comment") << "// a \"white\" frame, like Qt.rgba(1, 1, 1, 1)" << false;
        QTest::newRow("anchors") << "anchors.right: parent.right" << false;
    }
    void scanCatchesEveryForm()
    {
        QFETCH(QString, line);
        QFETCH(bool, caught);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("views/qml")));
        PelkTest::writeFile(dir.filePath(QStringLiteral("views/qml/View.qml")),
                            ("import QtQuick\nItem {\n    " + line + "\n}\n").toUtf8());
        // The gallery and files outside a qml folder are never read.
        PelkTest::writeFile(dir.filePath(QStringLiteral("views/qml/DesignGallery.qml")), "color: \"#123456\"\n");
        PelkTest::writeFile(dir.filePath(QStringLiteral("views/Elsewhere.qml")), "color: \"#123456\"\n");
        const QStringList found = colourFindings(dir.path());
        QCOMPARE(found.size(), caught ? 1 : 0);
        if (caught)
            QVERIFY(found.first().startsWith(QStringLiteral("views/qml/View.qml:3: ")));
    }

    void noViewWritesOrComputesAColour()
    {
        const QString root = QStringLiteral(PELK_SOURCE_DIR "/src");
        // The scan must reach the views, or it proves nothing.
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/app/qml/views/TaskDockedFocusCardView.qml")));
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/kit/views/qml/PelkVersionSheet.qml")));
        const QStringList found = colourFindings(root);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(QmlColoursTest)
#include "tst_qml_colours.moc"
