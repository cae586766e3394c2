// Revealing the log: the file manager is asked over the session bus to show
// the current file; without a file manager, or without a file yet, the
// folder is opened with the opener program instead.
#include "foundation/PelkAppLogger.h"

#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shownItems;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shownItems += uris;
    }
};

class TestAppLoggerReveal : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_openerLog;
    QString m_opener;

    std::unique_ptr<PelkAppLogger> makeLogger(const QString &logDir)
    {
        return std::make_unique<PelkAppLogger>(
            QStringLiteral("PelkTask"), logDir, 4096, 5, [] { return PelkAppVersion(); },
            [](int, const QByteArray &) {}, PelkFileViewer(QString(), m_opener));
    }

    QByteArray openerCalls() const { return PelkTest::readFile(m_openerLog); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus");
        // A stand-in for xdg-open that records the URL it was given.
        m_openerLog = m_dir.filePath(QStringLiteral("opened.txt"));
        m_opener = PelkTest::writeShellScript(m_dir.filePath(QStringLiteral("opener.sh")),
                                              "printf '%s\\n' \"$1\" >> '" + QFile::encodeName(m_openerLog) + "'\n");
    }

    void withoutFileManagerTheFolderOpens()
    {
        if (QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(
                QStringLiteral("org.freedesktop.FileManager1")))
            QSKIP("this machine starts a real file manager on demand");
        const QString dir = m_dir.filePath(QStringLiteral("no manager/logs"));
        const auto logger = makeLogger(dir);
        logger->info(QStringLiteral("x"), QStringLiteral("t"));
        logger->revealInFinder();
        QTRY_COMPARE_WITH_TIMEOUT(openerCalls(), QUrl::fromLocalFile(dir).toEncoded() + '\n', PelkTest::stateWaitMs);
        QFile::remove(m_openerLog);
    }

    void fileManagerShowsTheCurrentFile()
    {
        // The file manager lives on a connection of its own, as it would in
        // its own process.
        QDBusConnection managerBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("manager"));
        FakeFileManager manager;
        QVERIFY(managerBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(managerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        const QString dir = m_dir.filePath(QStringLiteral("with manager/logs"));
        const auto logger = makeLogger(dir);
        // No file yet: the folder is opened (and created) rather than a file shown.
        logger->revealInFinder();
        QVERIFY(QFileInfo(dir).isDir());
        QTRY_COMPARE_WITH_TIMEOUT(openerCalls(), QUrl::fromLocalFile(dir).toEncoded() + '\n', PelkTest::stateWaitMs);

        logger->info(QStringLiteral("x"), QStringLiteral("t"));
        logger->revealInFinder();
        QTRY_COMPARE_WITH_TIMEOUT(manager.shownItems, QStringList{QUrl::fromLocalFile(logger->currentLogFilePath()).toString(QUrl::FullyEncoded)}, PelkTest::stateWaitMs);
        QCOMPARE(manager.shownItems.first(), u"file://" + QString::fromUtf8(QUrl::toPercentEncoding(dir, "/")) + u"/pelktask.log");
        QCOMPARE(openerCalls().count('\n'), 1);

        managerBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("manager"));
    }
};

QTEST_GUILESS_MAIN(TestAppLoggerReveal)
#include "tst_app_logger_reveal_dbus.moc"
