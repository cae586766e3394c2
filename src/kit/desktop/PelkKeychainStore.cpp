#include "desktop/PelkKeychainStore.h"

#include <QCoreApplication>
#include <QEventLoop>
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

} // namespace

PelkKeychainError::PelkKeychainError(int status)
    : std::runtime_error("The keyring refused the item (status " + std::to_string(status) + ")."), m_status(status)
{
}

namespace PelkKeychainStore {

void save(const QString &secret, const QString &service, const QString &account)
{
    // Lone surrogates would come back changed: store nothing rather than a different secret.
    if (QString::fromUtf8(secret.toUtf8()) != secret)
        return;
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
    // secret, it becomes the pair's only item.
    deleteItem(service, account);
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
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    run(job);
}

} // namespace PelkKeychainStore
