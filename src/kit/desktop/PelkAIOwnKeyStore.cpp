#include "desktop/PelkAIOwnKeyStore.h"

#include "desktop/PelkKeychainStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <exception>

namespace {

const QString kAccount = QStringLiteral("ai-own-api-key");

} // namespace

PelkAIOwnKeyStore::SecretBackend PelkAIOwnKeyStore::keyring()
{
    return {&PelkKeychainStore::save, &PelkKeychainStore::load, &PelkKeychainStore::deleteItem};
}

PelkAIOwnKeyStore::PelkAIOwnKeyStore(QString service, SecretBackend backend, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_backend(std::move(backend))
{
    m_hasSavedKey = load().has_value();
}

std::optional<QString> PelkAIOwnKeyStore::origin(const QString &endpointURL)
{
    const QUrl url(endpointURL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    const int port = url.port(scheme == u"https" ? 443 : 80);
    return scheme + QStringLiteral("://") + url.host().toLower() + u':' + QString::number(port);
}

bool PelkAIOwnKeyStore::save(const QString &key, const QString &endpointURL)
{
    const std::optional<QString> bound = origin(endpointURL);
    if (!bound || key.isEmpty() || !m_backend.save)
        return false;
    // One item holds both, so the key can never be found without its origin.
    const QByteArray item =
        QJsonDocument(QJsonObject{{QStringLiteral("origin"), *bound}, {QStringLiteral("key"), key}}).toJson(QJsonDocument::Compact);
    try {
        m_backend.save(QString::fromUtf8(item), m_service, kAccount);
    } catch (const std::exception &) {
        // A refusal leaves the earlier item as it was. Not read back: a locked
        // keyring would only ask to be unlocked again, and then answer nothing.
        return false;
    }
    const std::optional<Item> stored = load();
    setHasSavedKey(stored.has_value());
    return stored && stored->origin == *bound && stored->key == key;
}

bool PelkAIOwnKeyStore::clear()
{
    try {
        if (m_backend.remove)
            m_backend.remove(m_service, kAccount);
    } catch (const std::exception &) {
        // A locked keyring also hides the item from reading: that it reads
        // as absent now says nothing about whether it is still stored.
        return false;
    }
    const bool gone = !load().has_value();
    setHasSavedKey(!gone);
    return gone;
}

std::optional<QString> PelkAIOwnKeyStore::key(const QString &endpointURL) const
{
    const std::optional<QString> wanted = origin(endpointURL);
    if (!wanted)
        return std::nullopt;
    const std::optional<Item> stored = load();
    if (!stored || stored->origin != *wanted)
        return std::nullopt;
    return stored->key;
}

std::optional<PelkAIOwnKeyStore::Item> PelkAIOwnKeyStore::load() const
{
    if (!m_backend.load)
        return std::nullopt;
    const std::optional<QString> text = m_backend.load(m_service, kAccount);
    if (!text)
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(text->toUtf8()).object();
    const QString origin = object.value(QStringLiteral("origin")).toString();
    const QString key = object.value(QStringLiteral("key")).toString();
    // An item without its origin is never handed out.
    if (origin.isEmpty() || key.isEmpty())
        return std::nullopt;
    return Item{origin, key};
}

void PelkAIOwnKeyStore::setHasSavedKey(bool value)
{
    if (value == m_hasSavedKey)
        return;
    m_hasSavedKey = value;
    Q_EMIT hasSavedKeyChanged();
}
