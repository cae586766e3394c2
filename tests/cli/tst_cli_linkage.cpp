// The command-line tool runs without a display: nothing drawn may be linked
// into it, however the kit's libraries grow.
#include "TestSupport.h"

#include <QtTest>

// Asks readelf for the built program's dynamic section and checks the libraries named there, not
// those they load in turn.
class CliLinkageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsNoGuiLibrary()
    {
        const auto r = PelkTest::runProcess(QStringLiteral("readelf"),
                                            {QStringLiteral("-d"), QStringLiteral(PELKTASK_CLI_PATH)});
        QCOMPARE(r.exitCode, 0);
        QStringList needed;
        // An entry ending in "[libQt6Core.so.6]" becomes "libQt6Core.so.6"; the closing bracket
        // must be the line's last character.
        for (const QByteArray &line : r.out.split('\n'))
            if (line.contains("(NEEDED)"))
                needed.append(QString::fromUtf8(line.mid(line.indexOf('[') + 1).chopped(1)));
        // Guards the loop below, which would pass on an empty list.
        QVERIFY2(needed.contains(QStringLiteral("libQt6Core.so.6")), qPrintable(needed.join(u' ')));
        for (const QString &library : needed) {
            // Prefixes also catch longer names, such as libQt6QuickControls2.so.6.
            for (const char *drawn : {"libQt6Gui", "libQt6Widgets", "libQt6Quick", "libQt6Qml"})
                QVERIFY2(!library.startsWith(QLatin1String(drawn)), qPrintable(library));
        }
    }
};

QTEST_GUILESS_MAIN(CliLinkageTest)
#include "tst_cli_linkage.moc"
