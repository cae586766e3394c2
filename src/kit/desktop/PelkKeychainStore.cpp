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

} // namespace

PelkKeychainError::PelkKeychainError(int status)
    : std::runtime_error("The keyring refused the item (status " + std::to_string(status) + ")."), m_status(status)
{
}

namespace PelkKeychainStore {

void save(const QString &secret, const QString &service, const QString &account)
{
    const QByteArray bytes = secret.toUtf8();
    // Lone surrogates would come back changed: store nothing rather than a different secret.
    if (QString::fromUtf8(bytes) != secret)
        return;
    deleteItem(service, account);
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    // The Secret Service route takes text up to the first NUL; such a secret
    // goes in as bytes (the keyring then holds it encoded) so it comes back whole.
    if (secret.contains(QChar(0)))
        job.setBinaryData(bytes);
    else
        job.setTextData(secret);
    const int status = run(job);
    if (status != QKeychain::NoError)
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
