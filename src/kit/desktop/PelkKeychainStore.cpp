#include "desktop/PelkKeychainStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QMap>
#include <QStringDecoder>

#include <qt6keychain/keychain.h>

#include <string>

namespace {

int run(QKeychain::Job &job)
{
    if (!QCoreApplication::instance())
        return QKeychain::OtherError;
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec();
    return job.error();
}

// The Secret Service route takes text up to the first NUL; such a secret
// goes in as bytes (the keyring then holds it encoded) so it comes back whole.
bool encodedAsBytes(const QString &secret)
{
    return secret.contains(QChar(0));
}

int write(const QString &secret, const QString &service, const QString &account)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    if (encodedAsBytes(secret))
        job.setBinaryData(secret.toUtf8());
    else
        job.setTextData(secret);
    return run(job);
}

// Whether the Secret Service holds a locked item of the pair. A locked
// keyring hides its items from the keychain jobs: a removal then finds
// nothing and says so, although the item is still stored.
bool hasLockedItem(const QString &service, const QString &account)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    static const QMetaType registered = qDBusRegisterMetaType<QMap<QString, QString>>();
    Q_UNUSED(registered);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                      QStringLiteral("/org/freedesktop/secrets"),
                                                      QStringLiteral("org.freedesktop.Secret.Service"),
                                                      QStringLiteral("SearchItems"));
    // The attributes the keychain's Secret Service route stores the pair under.
    call << QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("user"), account}, {QStringLiteral("server"), service}});
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return false;
    return !qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).isEmpty();
}

// The keyring's answer to removing the pair's item; a missing item counts as
// removed, one the keyring keeps locked away does not.
int remove(const QString &service, const QString &account)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    int status = run(job);
    if (status == QKeychain::EntryNotFound)
        status = QKeychain::NoError;
    if (status == QKeychain::NoError && hasLockedItem(service, account))
        status = QKeychain::AccessDenied;
    return status;
}

} // namespace

PelkKeychainError::PelkKeychainError(int status)
    : PelkKeychainError(status, "The keyring refused the item (status " + std::to_string(status) + ").")
{
}

PelkKeychainError::PelkKeychainError(int status, const std::string &reason)
    : std::runtime_error(reason), m_status(status)
{
}

namespace PelkKeychainStore {

void save(const QString &secret, const QString &service, const QString &account)
{
    // Lone surrogates would come back changed: store nothing rather than a different secret.
    if (QString::fromUtf8(secret.toUtf8()) != secret)
        throw PelkKeychainError(QKeychain::OtherError,
                                "The secret is not valid Unicode text (a lone surrogate); the keyring was not asked.");
    // The keyring replaces an item of the same pair and encoding in place, so
    // a write it refuses leaves the earlier secret where it was.
    const std::optional<QString> previous = load(service, account);
    int status = write(secret, service, account);
    if (status != QKeychain::NoError)
        throw PelkKeychainError(status);
    if (!previous || encodedAsBytes(*previous) == encodedAsBytes(secret))
        return;
    // Under another encoding the earlier item stays beside the new one, and a
    // text item is the one found first. Now that the keyring has taken the new
    // secret, it becomes the pair's only item. Whether the old item went is
    // not decisive: the write that follows is.
    remove(service, account);
    status = write(secret, service, account);
    if (status == QKeychain::NoError)
        return;
    write(*previous, service, account);
    throw PelkKeychainError(status);
}

std::optional<QString> load(const QString &service, const QString &account)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    if (run(job) != QKeychain::NoError)
        return std::nullopt;
    const QByteArray bytes = job.binaryData();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void deleteItem(const QString &service, const QString &account)
{
    if (const int status = remove(service, account); status != QKeychain::NoError)
        throw PelkKeychainError(status);
}

} // namespace PelkKeychainStore
