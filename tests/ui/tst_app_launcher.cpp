// The kit's launcher in a process of its own: it makes the application,
// builds the menu bar, tells the delegate once the loop runs and before it
// ends, and returns the loop's exit code.
#include "TestSupport.h"

#include <QtTest>

class AppLauncherTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsTheDelegateAroundTheEventLoop_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("menus");
        QTest::newRow("en") << "en" << QStringList{"[ProbeApp]", "  Settings…  <Ctrl+,>", "[File]", "  Open…  <Ctrl+O>",
                                                   "[Edit]", "[Window]", "  Close Window  <Ctrl+W> (disabled)"};
        QTest::newRow("tr") << "tr" << QStringList{"[ProbeApp]", "  Ayarlar…  <Ctrl+,>", "[Dosya]", "  Open…  <Ctrl+O>",
                                                   "[Düzen]", "[Pencere]", "  Pencereyi Kapat  <Ctrl+W> (disabled)"};
    }

    void runsTheDelegateAroundTheEventLoop()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, menus);
        const PelkTest::ProcessResult result = PelkTest::runProcess(
            QStringLiteral(PELK_PROBE_DIR "/probe_menu_launcher"), {language},
            {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("TZ=Europe/Istanbul")});
        QCOMPARE(result.exitCode, 7);
        const QStringList out = QString::fromUtf8(result.out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(out.first(), QStringLiteral("launched 1"));
        for (const QString &line : menus)
            QVERIFY2(out.contains(line), qPrintable(line + QStringLiteral(" missing from:\n") + out.join(u'\n')));
        // The dump runs in menu order: the application menu first, Window last.
        QVERIFY(out.indexOf(menus.first()) < out.indexOf(menus.at(5)));
        QCOMPARE(out.at(out.size() - 2), QStringLiteral("will terminate"));
        QCOMPARE(out.last(), QStringLiteral("exit 7 launches 1 controller released"));
    }
};

QTEST_GUILESS_MAIN(AppLauncherTest)
#include "tst_app_launcher.moc"
