#pragma once
// The user's own API key in the keyring, bound to the origin (scheme, host,
// port) of the chat address it was saved for. The key is handed out only
// for a configuration whose endpoint has that same origin, so a catalogue
// row or a typed address that points elsewhere never receives it.
//
// There is no plaintext fallback: without a keyring, saving fails. The key
// is never logged and never kept in memory here.

#include "cloud/PelkAIConfig.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class PelkAIOwnKeyStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasSavedKey READ hasSavedKey NOTIFY hasSavedKeyChanged)
public:
    // Where the item lives. The keyring by default; tests pass a map.
    struct SecretBackend {
        // Throws on refusal, leaving any earlier item of the pair in place.
        std::function<void(const QString &secret, const QString &service, const QString &account)> save;
        std::function<std::optional<QString>(const QString &service, const QString &account)> load;
        // Throws on refusal; a missing item is no refusal.
        std::function<void(const QString &service, const QString &account)> remove;
    };
    static SecretBackend keyring();

    explicit PelkAIOwnKeyStore(QString service, SecretBackend backend = keyring(), QObject *parent = nullptr);

    // "https://api.openai.com:443"; nothing for an address that is not
    // http(s) with a host.
    static std::optional<QString> origin(const QString &endpointURL);

    // Saves the key for the origin of `config`'s endpoint. False when that
    // endpoint has no origin or the keyring refuses.
    bool save(const QString &key, const PelkAIConfig &config) { return save(key, config.endpointURL); }
    bool save(const QString &key, const QString &endpointURL);
    // False when the keyring refused the removal or a key is still there
    // afterwards.
    bool clear();
    // The key, only when `config`'s endpoint has the origin it was saved for.
    std::optional<QString> key(const PelkAIConfig &config) const { return key(config.endpointURL); }
    std::optional<QString> key(const QString &endpointURL) const;
    bool hasSavedKey() const { return m_hasSavedKey; }

Q_SIGNALS:
    void hasSavedKeyChanged();

private:
    struct Item {
        QString origin;
        QString key;
    };
    std::optional<Item> load() const;
    void setHasSavedKey(bool value);

    QString m_service;
    SecretBackend m_backend;
    bool m_hasSavedKey = false;
};
