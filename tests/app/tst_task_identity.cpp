// The program knows it is PelkTask: its bundle resolves to its identity
// before its process name is ever consulted.
#include "emblems/PelkAppIdentity.h"
#include "foundation/PelkReleaseLogReader.h"
#include "presenters/MainTaskStudioPresenter.h"
#include "shell/PelkTaskEntry.h"

#include <QtTest>

class TaskIdentityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bundleNamesTheProgram()
    {
        const PelkBundle bundle = pelkTaskBundle();
        QCOMPARE(bundle.object(QStringLiteral("CFBundleIdentifier")).toString(), QStringLiteral("com.quespoon.pelktask"));
        QCOMPARE(bundle.object(QStringLiteral("CFBundleName")).toString(), QStringLiteral("PelkTask"));
        QVERIFY(!bundle.object(QLatin1String(PelkBundle::shortVersionKey)).toString().isEmpty());
        // Even run under another executable name (a test runner, say).
        const auto identity = PelkAppIdentity::current(bundle, QStringLiteral("app_tst_task_identity"));
        QVERIFY(identity);
        QCOMPARE(identity->value, PelkAppIdentity::pelkTask);
    }

    // Settings, the version sheet, the menu and the CLI show the version and
    // build the release history's newest entry names, not a number of their
    // own.
    void versionAndBuildAreTheReleaseHistorys()
    {
        const PelkBundle bundle = pelkTaskBundle();
        const QList<PelkReleaseLogRecord> releases =
            PelkReleaseLogReader::loadBundled(QStringLiteral("PelkTask"), bundle);
        QVERIFY(!releases.isEmpty());
        const QString build = QString::number(releases.first().toBuild);
        QCOMPARE(bundle.object(QLatin1String(PelkBundle::shortVersionKey)).toString(), releases.first().toVersion);
        QCOMPARE(bundle.object(QLatin1String(PelkBundle::versionKey)).toString(), build);
        QCOMPARE(MainTaskStudioPresenter::shortVersion(), releases.first().toVersion);
        QCOMPARE(MainTaskStudioPresenter::buildNumber(), build);
    }

    void registeredBundleIsTheCurrentIdentity()
    {
        QVERIFY(!PelkAppIdentity::current());
        PelkBundle::setMain(pelkTaskBundle());
        const auto identity = PelkAppIdentity::current();
        QVERIFY(identity);
        QCOMPARE(identity->rawValue(), QStringLiteral("pelktask"));
    }
};

QTEST_GUILESS_MAIN(TaskIdentityTest)
#include "tst_task_identity.moc"
