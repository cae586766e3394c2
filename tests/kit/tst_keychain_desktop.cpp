// Without any keyring on the session bus: saving and removing must fail, and
// nothing may end up in a plain file instead.

#include "desktop/PelkKeychainStore.h"

#include "TestSupport.h"

#include <QDirIterator>
#include <QtTest>

class KeychainWithoutServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void saveFailsLoadIsAbsentDeleteIsRefused();

private:
    std::unique_ptr<PelkTest::TempHome> m_home;
};

void KeychainWithoutServiceTest::initTestCase()
{
    m_home = std::make_unique<PelkTest::TempHome>();
    // Before anything touches D-Bus: a bus that is not there, and no X
    // display through which one could be started on demand.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=" + m_home->path().toUtf8() + "/no-bus"));
    qunsetenv("DISPLAY");
}

void KeychainWithoutServiceTest::saveFailsLoadIsAbsentDeleteIsRefused()
{
    const QString secret = QStringLiteral("sk-test-7f3a9c");
    try {
        PelkKeychainStore::save(secret, QStringLiteral("com.quespoon.pelktask.test"), QStringLiteral("api"));
        QFAIL("save succeeded without a keyring");
    } catch (const PelkKeychainError &error) {
        QVERIFY(error.status() != 0);
        QVERIFY(!QByteArray(error.what()).contains(secret.toUtf8()));
    }
    QCOMPARE(PelkKeychainStore::load(QStringLiteral("com.quespoon.pelktask.test"), QStringLiteral("api")), std::nullopt);
    // Without a keyring nobody can say the item is gone.
    try {
        PelkKeychainStore::deleteItem(QStringLiteral("com.quespoon.pelktask.test"), QStringLiteral("api"));
        QFAIL("removal succeeded without a keyring");
    } catch (const PelkKeychainError &error) {
        QVERIFY(error.status() != 0);
    }

    QDirIterator files(m_home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QVERIFY2(!PelkTest::readFile(path).contains(secret.toUtf8()), qPrintable(path));
    }
}

QTEST_GUILESS_MAIN(KeychainWithoutServiceTest)
#include "tst_keychain_desktop.moc"
