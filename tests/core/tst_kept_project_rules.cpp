// Rules syncs a quit kept on a local disk are merged into the sibling's
// settings by the next start as the syncs would have left them, in the
// order they were kept, and only then removed; copies that cannot be
// merged, or that lie where anyone could have left them, stay as they are.
#include "AnalyticsTestData.h"
#include "TestSupport.h"

#include "services/FocusStorageService.h"
#include "services/KeptProjectRules.h"
#include "services/RecoveryCopyFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class KeptProjectRulesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_persistent;
    QTemporaryDir m_runtime;
    QTemporaryDir m_focus;
    const QDateTime m_now = PelkTest::utc("2026-03-12T07:30:00Z");

    FocusStorageService storage() const
    {
        return FocusStorageService(m_focus.path(), [now = m_now] { return now; });
    }
    QString settingsFile() const { return m_focus.path() + QStringLiteral("/settings.json"); }
    // Two syncs kept by two quits, a minute apart: the later one gives the
    // same project another rate.
    QStringList keepTwoSyncs() const
    {
        const QString first = KeptProjectRules::keep({PelkTest::makeProject(1, QStringLiteral("Client"), true, 50)},
                                                     m_now.addSecs(-120));
        const QString second = KeptProjectRules::keep(
            {PelkTest::makeProject(1, QStringLiteral("Client"), true, 80), PelkTest::makeProject(2, QStringLiteral("Garden"))},
            m_now.addSecs(-60));
        return {first, second};
    }
    static double rateOf(const QList<ProjectRule> &rules, const QString &project)
    {
        for (const ProjectRule &rule : rules)
            if (rule.projectName == project)
                return rule.hourlyRate;
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_persistent.isValid() && m_runtime.isValid() && m_focus.isValid());
        // The copies go under this test's folders, never the machine's.
        qputenv("PELKTASK_PERSISTENT_TMPDIR", QFile::encodeName(m_persistent.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qputenv("TZ", "Europe/Istanbul");
    }

    void init()
    {
        for (const QString &folder : RecoveryCopyFolders::fallbacks())
            QDir(folder).removeRecursively();
        QFile::remove(settingsFile());
    }

    // Both copies go in, the later one over the earlier, once: a second
    // start finds nothing left to merge.
    void keptSyncsAreMergedInOrderThenRemoved()
    {
        const QStringList copies = keepTwoSyncs();
        QVERIFY(!copies.contains(QString()));
        FocusStorageService focus = storage();
        QVERIFY(focus.saveSettings(focus.loadSettings()));
        const KeptProjectRules::Applied applied = KeptProjectRules::applyEarlier(focus, m_now);
        QCOMPARE(applied.merged, copies);
        QVERIFY(applied.left.isEmpty());
        const QList<ProjectRule> rules = storage().loadSettings().rules;
        QCOMPARE(rateOf(rules, QStringLiteral("Client")), 80.0);
        QCOMPARE(rateOf(rules, QStringLiteral("Garden")), 0.0);
        for (const QString &copy : copies)
            QVERIFY(!QFile::exists(copy));

        const QByteArray settings = PelkTest::readFile(settingsFile());
        const KeptProjectRules::Applied again = KeptProjectRules::applyEarlier(focus, m_now);
        QVERIFY(again.merged.isEmpty() && again.left.isEmpty());
        QCOMPARE(PelkTest::readFile(settingsFile()), settings);
    }

    // Settings that cannot be read are never written over, a copy that does
    // not decode is the user's to look at, and a folder others may reach is
    // not trusted at all: each copy stays where it is, the settings as they were.
    void copiesThatCannotGoInStay_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("toldLeft");
        QTest::newRow("settings unreadable") << QStringLiteral("settings") << true;
        QTest::newRow("copy does not decode") << QStringLiteral("copy") << false;
        QTest::newRow("folder others may read") << QStringLiteral("folder") << false;
    }
    void copiesThatCannotGoInStay()
    {
        QFETCH(QString, why);
        QFETCH(bool, toldLeft);
        QStringList copies = keepTwoSyncs();
        QVERIFY(!copies.contains(QString()));
        const QString folder = QFileInfo(copies.first()).absolutePath();
        const QByteArray settings = why == QStringLiteral("settings") ? QByteArray("{ not the settings") : QByteArray();
        if (!settings.isEmpty())
            PelkTest::writeFile(settingsFile(), settings);
        if (why == QStringLiteral("copy")) {
            const QString broken = folder + QStringLiteral("/project-rules.json.recovered-20260312T072500Z");
            PelkTest::writeFile(broken, "[{\"name\": ");
            copies = {broken};
        }
        if (why == QStringLiteral("folder"))
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QList<QByteArray> before;
        for (const QString &copy : std::as_const(copies))
            before.append(PelkTest::readFile(copy));

        FocusStorageService focus = storage();
        const KeptProjectRules::Applied applied = KeptProjectRules::applyEarlier(focus, m_now);
        if (why == QStringLiteral("copy")) {
            // The good copies beside it go in.
            QCOMPARE(applied.merged.size(), 2);
            QVERIFY(!applied.merged.contains(copies.first()));
        } else {
            QVERIFY(applied.merged.isEmpty());
            QCOMPARE(QFile::exists(settingsFile()), !settings.isEmpty());
            QCOMPARE(PelkTest::readFile(settingsFile()), settings);
        }
        QCOMPARE(applied.left, toldLeft ? copies : QStringList());
        QCOMPARE(applied.problem.isEmpty(), !toldLeft);
        for (qsizetype i = 0; i < copies.size(); ++i)
            QCOMPARE(PelkTest::readFile(copies[i]), before[i]);
    }
};

QTEST_GUILESS_MAIN(KeptProjectRulesTest)
#include "tst_kept_project_rules.moc"
