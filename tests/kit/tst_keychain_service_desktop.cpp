// Against a real Secret Service: a private session bus and a keyring daemon
// with an unlocked test keyring, both started and stopped here. What is
// stored is checked over the Secret Service's own D-Bus interface.

#include "desktop/PelkAIOwnKeyStore.h"
#include "desktop/PelkKeychainStore.h"

#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The Secret Service's own struct for a secret in transit. Both streaming operators below and the
// brace initialisation in takeWrites rely on this member order, so a reordering has to be made in
// all of them together.
struct SecretValue {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The structure markers make the four members travel as one D-Bus struct argument; without them
// they would go out as four separate arguments. The order must match operator>>.
QDBusArgument &operator<<(QDBusArgument &argument, const SecretValue &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

// Used by qdbus_cast in storedItems to unpack the GetSecret reply; it reads the members in the
// order operator<< writes them.
const QDBusArgument &operator>>(const QDBusArgument &argument, SecretValue &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
// Path of the collection that the unlocked test keyring provides. initTestCase waits until the
// "default" alias points here, and takeWrites points the alias back to it.
const QString kLogin = QStringLiteral("/org/freedesktop/secrets/collection/login");
// Used twice: fed to the daemon at start-up, and sent again by takeWrites to unlock the
// collection. Both have to be the same text.
const QByteArray kKeyringPassword = "test-keyring-password";
// Shared by nearly all tests, which keep apart by using different account names. The own-key tests
// share one account as well, so each has to clear its key before the next one starts.
const QString kService = QStringLiteral("com.quespoon.pelktask.test");

} // namespace

// Has to stand at global scope, outside the unnamed namespace, because the macro specialises a Qt
// template. It lets a SecretValue be carried in a QVariant, as the D-Bus calls need.
Q_DECLARE_METATYPE(SecretValue)

class KeychainServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void saveReplaceLoadDelete();
    void accountsOfOneServiceAreIndependent();
    void secretsRoundTrip_data();
    void secretsRoundTrip();
    void ownAPIKeyTravelsWithItsOrigin();
    void refusedSaveKeepsTheEarlierSecret_data();
    void refusedSaveKeepsTheEarlierSecret();
    void refusedOwnKeyKeepsTheEarlierKey();
    void lockedKeyringRefusesRemoval();
    void loneSurrogateIsRefused();

private:
    struct StoredItem {
        QMap<QString, QString> attributes;
        QByteArray value;
    };
    // Items of the default collection whose attributes name both texts.
    QList<StoredItem> storedItems(const QString &service, const QString &account);
    // The keyring stops taking writes, as after a screen lock ("locked": every
    // write asks to unlock) or with no default collection (a write asks to
    // create one); there is no prompt here to answer either. Reads and
    // removals of existing items still work in the second case.
    bool refuseWrites(const QString &how);
    // Undoes refuseWrites for the same "how". A test calls it before its checks, because a failing
    // QVERIFY returns at once and would leave the keyring refusing writes for the tests that
    // follow.
    bool takeWrites(const QString &how);
    // Blocks until the service answers. An error arrives as a message of another type than
    // ReplyMessage, so callers check the type before they read arguments.
    QDBusMessage callService(const QString &method, const QVariantList &arguments);

    std::unique_ptr<PelkTest::TempHome> m_home;
    QProcess m_bus;
    QProcess m_keyring;
    // Printed by the bus daemon at start-up; the checking connection is opened with it rather than
    // through the environment.
    QString m_address;
};

// Brings things up in the order they depend on each other: runtime folder, bus, bus address in the
// environment, keyring, then a wait until the default collection exists. A skip or failure here
// keeps the test functions from running.
void KeychainServiceTest::initTestCase()
{
    const QString keyringDaemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (keyringDaemon.isEmpty() || busDaemon.isEmpty())
        QSKIP("gnome-keyring-daemon or dbus-daemon is not installed");
    // Must come before a SecretValue is first sent as a call argument, which happens in
    // takeWrites; QtDBus can only marshal custom types it has been told about.
    qDBusRegisterMetaType<SecretValue>();

    // The bus's and the keyring's sockets go in the runtime folder: kept at
    // the test's own home (as the run gives it), not deeper in the temporary
    // home made below, whose path can pass a socket path's 108 bytes.
    const QString runtime = QDir::homePath() + QStringLiteral("/r");
    m_home = std::make_unique<PelkTest::TempHome>();
    QDir(runtime).removeRecursively(); // an earlier run's sockets
    QVERIFY(QDir().mkpath(runtime));
    // Owner-only access is what the XDG base directory rules ask of a runtime folder.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Child processes inherit the environment as it is when they start, so this and the missing
    // DISPLAY have to be in place before either daemon is launched.
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qunsetenv("DISPLAY");

    // A bus without activatable services: only what this test starts is on it.
    QFile config(m_home->path() + QStringLiteral("/bus.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // With "unix:dir=" the daemon chooses the socket's name inside the folder itself, so the
    // address is not known in advance and is read from its output below. The policy lets any
    // client own any name and send to any destination.
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                 "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:dir=" + runtime.toUtf8() + "</listen>"
                 "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    // Flushes the buffered text to disk before the daemon is started to read it.
    config.close();
    // Without forking, the daemon stays the direct child of m_bus, so cleanupTestCase can stop it.
    // The address goes to descriptor 1, standard output, where m_bus can read it.
    m_bus.start(busDaemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--print-address=1"),
                            QStringLiteral("--nofork")});
    QVERIFY(m_bus.waitForStarted());
    // waitForStarted only says that the process runs; the address line may come later, so this
    // polls until a whole line is there.
    QTRY_VERIFY(m_bus.canReadLine());
    m_address = QString::fromUtf8(m_bus.readLine().trimmed());
    QVERIFY(!m_address.isEmpty());
    // Set before the keyring starts so that the daemon inherits it and registers on this private
    // bus. Code in this process that looks for the session bus is led to the same place.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());

    // The daemon's error output goes straight to the test's own, where it helps to explain a
    // failure; its standard output stays captured.
    m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_keyring.start(keyringDaemon, {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--foreground")});
    QVERIFY(m_keyring.waitForStarted());
    // "--unlock" makes the daemon take the password from standard input. No newline is sent:
    // closing the channel marks the end of the password.
    m_keyring.write(kKeyringPassword);
    m_keyring.closeWriteChannel();

    // A connection of the test's own, under a fixed name. Later connectToBus calls with the name
    // "check" get this same connection back instead of opening another.
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("check"));
    QVERIFY(bus.isConnected());
    // The daemon claims its name some time after it has started, so this polls the bus for it.
    QTRY_VERIFY(bus.interface()->isServiceRegistered(kSecrets));
    QDBusInterface service(kSecrets, QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"), bus);
    // Owning the name does not yet mean that the login collection is there. The call is repeated
    // until the alias resolves to it; a save made earlier could find no default collection.
    QTRY_COMPARE(QDBusReply<QDBusObjectPath>(service.call(QStringLiteral("ReadAlias"), QStringLiteral("default"))).value().path(),
                 kLogin);
}

// Stops the keyring before the bus it is connected to. A process that never started, as after a
// skip, is passed over. Each gets five seconds to end by itself before it is killed, and the last
// wait lets QProcess collect it.
void KeychainServiceTest::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("check"));
    for (QProcess *process : {&m_keyring, &m_bus}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished();
        }
    }
}

// Looks into the keyring without going through PelkKeychainStore, so a test can tell what is
// really stored from what the store reports. It opens a session, lists the collection's items,
// filters them by attribute, fetches each match's secret and closes the session. Without a session
// the list is empty.
QList<KeychainServiceTest::StoredItem> KeychainServiceTest::storedItems(const QString &service, const QString &account)
{
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("check"));
    QDBusInterface secrets(kSecrets, QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"), bus);
    // A "plain" session transfers secrets unencrypted, so the bytes in the reply can be compared
    // directly.
    const QDBusMessage opened = secrets.call(QStringLiteral("OpenSession"), QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString())));
    if (opened.type() != QDBusMessage::ReplyMessage)
        return {};
    // OpenSession answers with two values, the algorithm's output and then the session's path; the
    // second is needed here.
    const QDBusObjectPath session = opened.arguments().at(1).value<QDBusObjectPath>();

    // Goes through the alias, not the login path, so it needs the alias in place. The tests that
    // take it away call takeWrites before they come here.
    QDBusInterface properties(kSecrets, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                              QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    const QDBusMessage itemsReply = properties.call(QStringLiteral("Get"), QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Items"));
    // Properties.Get wraps its result in a variant, so the list of paths is unwrapped first and
    // then converted from its D-Bus form.
    const auto items = qdbus_cast<QList<QDBusObjectPath>>(itemsReply.arguments().at(0).value<QDBusVariant>().variant());

    QList<StoredItem> found;
    for (const QDBusObjectPath &item : items) {
        QDBusInterface itemProperties(kSecrets, item.path(), QStringLiteral("org.freedesktop.DBus.Properties"), bus);
        const QDBusMessage attributesReply =
            itemProperties.call(QStringLiteral("Get"), QStringLiteral("org.freedesktop.Secret.Item"), QStringLiteral("Attributes"));
        const auto attributes = qdbus_cast<QMap<QString, QString>>(attributesReply.arguments().at(0).value<QDBusVariant>().variant());
        const QStringList values = attributes.values();
        // Compares attribute values and ignores their names, so the check does not depend on how
        // the store labels them. Whole values are compared: account "a" does not match an item
        // saved for "api-key".
        if (!values.contains(service) || !values.contains(account))
            continue;
        QDBusInterface secretItem(kSecrets, item.path(), QStringLiteral("org.freedesktop.Secret.Item"), bus);
        const QDBusMessage secretReply = secretItem.call(QStringLiteral("GetSecret"), QVariant::fromValue(session));
        const SecretValue secret = qdbus_cast<SecretValue>(secretReply.arguments().at(0));
        found.append({attributes, secret.value});
    }
    // The connection lives for the whole run, so a session left open would stay with the daemon
    // until the end.
    QDBusInterface(kSecrets, session.path(), QStringLiteral("org.freedesktop.Secret.Session"), bus).call(QStringLiteral("Close"));
    return found;
}

QDBusMessage KeychainServiceTest::callService(const QString &method, const QVariantList &arguments)
{
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("check"));
    QDBusInterface secrets(kSecrets, QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"), bus);
    return secrets.callWithArgumentList(QDBus::Block, method, arguments);
}

bool KeychainServiceTest::refuseWrites(const QString &how)
{
    const QDBusObjectPath login(kLogin);
    if (how == u"locked") {
        // Lock can also answer with a prompt to be completed, so a reply alone is not enough: the
        // login collection has to be in the returned list of objects that were locked.
        const QDBusMessage reply = callService(QStringLiteral("Lock"), {QVariant::fromValue(QList<QDBusObjectPath>{login})});
        return reply.type() == QDBusMessage::ReplyMessage && qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0)).contains(login);
    }
    // Setting an alias to "/" removes it. The collection and its items stay as they are; only the
    // name "default" no longer leads to them.
    return callService(QStringLiteral("SetAlias"), {QStringLiteral("default"), QVariant::fromValue(QDBusObjectPath("/"))}).type()
        == QDBusMessage::ReplyMessage;
}

bool KeychainServiceTest::takeWrites(const QString &how)
{
    const QDBusObjectPath login(kLogin);
    // Any text other than "locked" means that refuseWrites removed the alias, so it is enough to
    // set it again.
    if (how != u"locked")
        return callService(QStringLiteral("SetAlias"), {QStringLiteral("default"), QVariant::fromValue(login)}).type()
            == QDBusMessage::ReplyMessage;
    // The password travels as a SecretValue, which has to name an open session; hence a session
    // just for this call.
    const QDBusMessage opened =
        callService(QStringLiteral("OpenSession"), {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (opened.type() != QDBusMessage::ReplyMessage)
        return false;
    const QDBusObjectPath session = opened.arguments().at(1).value<QDBusObjectPath>();
    // The daemon's own way in without a prompt.
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("check"));
    QDBusInterface master(kSecrets, QStringLiteral("/org/freedesktop/secrets"),
                          QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"), bus);
    // The parameters stay empty because a plain session has no encryption to describe.
    const SecretValue password{session, QByteArray(), kKeyringPassword, QStringLiteral("text/plain")};
    const QDBusMessage unlocked =
        master.call(QStringLiteral("UnlockWithMasterPassword"), QVariant::fromValue(login), QVariant::fromValue(password));
    QDBusInterface(kSecrets, session.path(), QStringLiteral("org.freedesktop.Secret.Session"), bus).call(QStringLiteral("Close"));
    return unlocked.type() == QDBusMessage::ReplyMessage;
}

void KeychainServiceTest::saveReplaceLoadDelete()
{
    const QString account = QStringLiteral("api-key");
    PelkKeychainStore::save(QStringLiteral("first-secret"), kService, account);
    QCOMPARE(PelkKeychainStore::load(kService, account), std::optional<QString>(QStringLiteral("first-secret")));

    PelkKeychainStore::save(QStringLiteral("second-secret"), kService, account);
    QCOMPARE(PelkKeychainStore::load(kService, account), std::optional<QString>(QStringLiteral("second-secret")));
    const QList<StoredItem> stored = storedItems(kService, account);
    // Saving again for the same service and account must replace the item. A second item beside
    // the first could go unnoticed through load alone.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().value, QByteArray("second-secret"));

    PelkKeychainStore::deleteItem(kService, account);
    QCOMPARE(PelkKeychainStore::load(kService, account), std::nullopt);
    QVERIFY(storedItems(kService, account).isEmpty());
    // Removing what is already gone is no error: an exception here would fail the test. Likewise,
    // loading an account that was never saved gives nullopt and does not throw.
    PelkKeychainStore::deleteItem(kService, account);
    QCOMPARE(PelkKeychainStore::load(kService, QStringLiteral("never-saved")), std::nullopt);
}

// Account "a" exists under two services and kService has two accounts, so a removal that matched
// on only one of the two texts would take "beta" or "gamma" with it.
void KeychainServiceTest::accountsOfOneServiceAreIndependent()
{
    PelkKeychainStore::save(QStringLiteral("alpha"), kService, QStringLiteral("a"));
    PelkKeychainStore::save(QStringLiteral("beta"), kService, QStringLiteral("b"));
    PelkKeychainStore::save(QStringLiteral("gamma"), QStringLiteral("com.quespoon.other"), QStringLiteral("a"));
    PelkKeychainStore::deleteItem(kService, QStringLiteral("a"));
    QCOMPARE(PelkKeychainStore::load(kService, QStringLiteral("a")), std::nullopt);
    QCOMPARE(PelkKeychainStore::load(kService, QStringLiteral("b")), std::optional<QString>(QStringLiteral("beta")));
    QCOMPARE(PelkKeychainStore::load(QStringLiteral("com.quespoon.other"), QStringLiteral("a")), std::optional<QString>(QStringLiteral("gamma")));
}

void KeychainServiceTest::secretsRoundTrip_data()
{
    QTest::addColumn<QString>("secret");
    QTest::newRow("turkish") << QStringLiteral("şifre-ĞÜİıöç");
    QTest::newRow("emoji") << QStringLiteral("key 🔑 with spaces");
    // An empty secret is still a saved one: load has to return an optional holding an empty
    // string, not nullopt. QString treats null and empty as equal, so either form passes.
    QTest::newRow("empty") << QString();
    // The length is given because the conversion would otherwise stop at the NUL: 6 bytes for
    // "before", 1 for the NUL and 5 for "after" make 12.
    QTest::newRow("embedded NUL") << QString::fromUtf8("before\0after", 12);
}

void KeychainServiceTest::secretsRoundTrip()
{
    QFETCH(QString, secret);
    // The rows share one account, so each save after the first also replaces a secret of another
    // kind, such as the embedded NUL over the empty one.
    PelkKeychainStore::save(secret, kService, QStringLiteral("roundtrip"));
    QCOMPARE(PelkKeychainStore::load(kService, QStringLiteral("roundtrip")), std::optional<QString>(secret));
}

void KeychainServiceTest::ownAPIKeyTravelsWithItsOrigin()
{
    const QString endpoint = QStringLiteral("https://api.example.com/v1/chat/completions");
    PelkAIOwnKeyStore keys(kService);
    // Relies on no earlier test having left an own key under kService.
    QVERIFY(!keys.hasSavedKey());
    QVERIFY(keys.save(QStringLiteral("sk-live-42"), endpoint));
    // The keyring holds the key together with the origin it is for.
    const QList<StoredItem> stored = storedItems(kService, QStringLiteral("ai-own-api-key"));
    QCOMPARE(stored.size(), 1);
    // The stored origin is scheme, host and port. The path is dropped, and the port is written out
    // although the endpoint leaves it to the https default.
    QVERIFY(stored.first().value.contains("\"origin\":\"https://api.example.com:443\""));
    QVERIFY(stored.first().value.contains("sk-live-42"));

    // Another process finds it, but only for that origin.
    PelkAIOwnKeyStore reopened(kService);
    QVERIFY(reopened.hasSavedKey());
    QCOMPARE(reopened.key(QStringLiteral("https://api.example.com:443/v2/other")), std::optional<QString>(QStringLiteral("sk-live-42")));
    // This host only begins with the saved one, so a prefix comparison would wrongly release the
    // key. The next address differs in scheme alone, and that must be enough to withhold it.
    QCOMPARE(reopened.key(QStringLiteral("https://api.example.com.evil.example/v1/chat/completions")), std::nullopt);
    QCOMPARE(reopened.key(QStringLiteral("http://api.example.com/v1/chat/completions")), std::nullopt);

    QVERIFY(reopened.clear());
    QVERIFY(!reopened.hasSavedKey());
    QVERIFY(storedItems(kService, QStringLiteral("ai-own-api-key")).isEmpty());
    // The removal went through the other object, yet this one must not go on handing out the key
    // it saved itself.
    QCOMPARE(keys.key(endpoint), std::nullopt);
}

void KeychainServiceTest::refusedSaveKeepsTheEarlierSecret_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("replacement");
    // Explicit lengths keep the embedded NUL: 2 + 1 + 7 = 10 here and 2 + 1 + 11 = 14 below. The
    // NUL is what makes these the "bytes" secrets in the row names.
    const QString bytesEarlier = QString::fromUtf8("sk\0earlier", 10);
    const QString bytesReplacement = QString::fromUtf8("sk\0replacement", 14);
    // Two ways of refusing times three pairs of secrets give six rows.
    for (const QString &how : {QStringLiteral("locked"), QStringLiteral("no default collection")}) {
        QTest::addRow("%s, text over text", qPrintable(how)) << how << QStringLiteral("sk-earlier") << QStringLiteral("sk-replacement");
        // A change of encoding leaves two items until the old one is removed.
        QTest::addRow("%s, bytes over text", qPrintable(how)) << how << QStringLiteral("sk-earlier") << bytesReplacement;
        QTest::addRow("%s, text over bytes", qPrintable(how)) << how << bytesEarlier << QStringLiteral("sk-replacement");
    }
}

// Saves a secret, makes the keyring refuse, tries to replace it, and then checks that the first
// secret is intact and still the only item. The outcome is kept in a flag so that nothing is
// asserted until the keyring takes writes again.
void KeychainServiceTest::refusedSaveKeepsTheEarlierSecret()
{
    QFETCH(QString, how);
    QFETCH(QString, earlier);
    QFETCH(QString, replacement);
    const QString account = QStringLiteral("refused");
    PelkKeychainStore::save(earlier, kService, account);
    QVERIFY(refuseWrites(how));
    bool refused = false;
    try {
        PelkKeychainStore::save(replacement, kService, account);
    } catch (const PelkKeychainError &error) {
        refused = error.status() != 0;
    }
    QVERIFY(takeWrites(how));
    QVERIFY2(refused, "the keyring took the write");
    QCOMPARE(PelkKeychainStore::load(kService, account), std::optional<QString>(earlier));
    // A leftover from the refused attempt would show up here as a second item.
    QCOMPARE(storedItems(kService, account).size(), 1);

    // Once the keyring takes writes again, the replacement is the one item.
    PelkKeychainStore::save(replacement, kService, account);
    QCOMPARE(PelkKeychainStore::load(kService, account), std::optional<QString>(replacement));
    QCOMPARE(storedItems(kService, account).size(), 1);
    // The next row uses the same account and must not start with this row's item.
    PelkKeychainStore::deleteItem(kService, account);
}

void KeychainServiceTest::refusedOwnKeyKeepsTheEarlierKey()
{
    const QString endpoint = QStringLiteral("https://api.example.com/v1/chat/completions");
    PelkAIOwnKeyStore keys(kService);
    QVERIFY(keys.save(QStringLiteral("sk-earlier"), endpoint));
    QVERIFY(refuseWrites(QStringLiteral("no default collection")));
    // Unlike PelkKeychainStore::save, this reports a refusal through its return value. The result
    // is held back until the alias is restored, and the other origin would show if the replacement
    // had got through.
    const bool saved = keys.save(QStringLiteral("sk-replacement"), QStringLiteral("https://api.other.example/v1"));
    QVERIFY(takeWrites(QStringLiteral("no default collection")));
    QVERIFY(!saved);
    QVERIFY(keys.hasSavedKey());
    // A newly made store has no memory of the earlier save, so the key it returns must come from
    // the keyring.
    QCOMPARE(PelkAIOwnKeyStore(kService).key(endpoint), std::optional<QString>(QStringLiteral("sk-earlier")));
    QVERIFY(keys.clear());
}

void KeychainServiceTest::lockedKeyringRefusesRemoval()
{
    const QString endpoint = QStringLiteral("https://api.example.com/v1/chat/completions");
    const QString account = QStringLiteral("locked-removal");
    PelkKeychainStore::save(QStringLiteral("sk-kept"), kService, account);
    PelkAIOwnKeyStore keys(kService);
    QVERIFY(keys.save(QStringLiteral("sk-own"), endpoint));

    QVERIFY(refuseWrites(QStringLiteral("locked")));
    // Stays 0 if deleteItem does not throw, which the check after unlocking reports as a refusal
    // taken for success.
    int status = 0;
    try {
        PelkKeychainStore::deleteItem(kService, account);
    } catch (const PelkKeychainError &error) {
        status = error.status();
    }
    // The card must not say "removed": the key is still in the keyring.
    const bool cleared = keys.clear();
    // Asked while the keyring is still locked: a saved key has to be reported even when it cannot
    // be removed.
    const bool stillShown = keys.hasSavedKey();
    QVERIFY(takeWrites(QStringLiteral("locked")));
    QVERIFY2(status != 0, "a locked keyring's refusal to remove was taken for success");
    QVERIFY(!cleared);
    QVERIFY(stillShown);
    // Counted only after unlocking, and straight from the keyring, to show that neither refused
    // removal took anything away.
    QCOMPARE(storedItems(kService, account).size(), 1);
    QCOMPARE(storedItems(kService, QStringLiteral("ai-own-api-key")).size(), 1);

    // Unlocked again, both removals go through, and a second one is no error.
    PelkKeychainStore::deleteItem(kService, account);
    PelkKeychainStore::deleteItem(kService, account);
    QVERIFY(keys.clear());
    QVERIFY(!keys.hasSavedKey());
    QVERIFY(storedItems(kService, account).isEmpty());
    QVERIFY(storedItems(kService, QStringLiteral("ai-own-api-key")).isEmpty());
}

void KeychainServiceTest::loneSurrogateIsRefused()
{
    const QString account = QStringLiteral("surrogate");
    PelkKeychainStore::save(QStringLiteral("sk-earlier"), kService, account);
    // 0xD83D is the first half of a surrogate pair, but a "-" follows it instead of the second
    // half. Such text has no valid UTF-8 form, and a conversion that substitutes a replacement
    // character would store a different secret from the one given.
    const QString broken = QStringLiteral("sk-") + QChar(0xD83D) + QStringLiteral("-tail");
    bool refused = false;
    try {
        PelkKeychainStore::save(broken, kService, account);
    } catch (const PelkKeychainError &error) {
        // The error text must not carry part of the secret either; "tail" occurs in the refused
        // secret, so finding it in the message counts as a failure.
        refused = error.status() != 0 && !QByteArray(error.what()).contains("tail");
    }
    QVERIFY2(refused, "a secret with a lone surrogate was taken without a word");
    // The refusal has to come before the stored item is touched, so the earlier secret is still
    // there, once.
    QCOMPARE(PelkKeychainStore::load(kService, account), std::optional<QString>(QStringLiteral("sk-earlier")));
    QCOMPARE(storedItems(kService, account).size(), 1);
    PelkKeychainStore::deleteItem(kService, account);
}

// Runs with a QCoreApplication, so no display is needed, while the polling checks still have an
// event loop to process.
QTEST_GUILESS_MAIN(KeychainServiceTest)
#include "tst_keychain_service_desktop.moc"
