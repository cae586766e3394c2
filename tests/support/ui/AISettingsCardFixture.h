#pragma once
// A host for the AI settings card: a credits store over a scripted gateway,
// a catalogue store whose registry, Ollama and LM Studio all answer from one
// scripted loopback server, an own-key store over secrets kept in a map, and
// the host's configuration that the card replaces.

#include "AIRegistryRig.h"
#include "CreditsViewFixture.h"
#include "PelkFakeHttpServer.h"
#include "desktop/PelkAIOwnKeyStore.h"
#include "ai/PelkAIUnifiedSettingsPresenter.h"
#include "cloud/PelkAIModelCatalogStore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <stdexcept>

namespace PelkTest {

// The keyring stand-in: items by service and account; `refuse` makes every
// save throw, `stickyItems` makes removal leave the item in place without a
// word, `locked` makes every save and removal throw and hides every item
// from reading.
struct MemorySecrets {
    QHash<QString, QString> items;
    bool refuse = false;
    bool stickyItems = false;
    bool locked = false;

    PelkAIOwnKeyStore::SecretBackend backend()
    {
        return {[this](const QString &secret, const QString &service, const QString &account) {
                    if (refuse || locked)
                        throw std::runtime_error("refused");
                    items.insert(service + u'|' + account, secret);
                },
                [this](const QString &service, const QString &account) -> std::optional<QString> {
                    if (locked)
                        return std::nullopt;
                    const auto found = items.constFind(service + u'|' + account);
                    return found == items.constEnd() ? std::nullopt : std::optional<QString>(*found);
                },
                [this](const QString &service, const QString &account) {
                    if (locked)
                        throw std::runtime_error("refused");
                    if (!stickyItems)
                        items.remove(service + u'|' + account);
                }};
    }
};

class AISettingsCardRig {
public:
    static constexpr const char catalogPath[] = "/api/v1/ai/models.json";

    // `gateway` is the credits gateway the credits provider's endpoint names.
    explicit AISettingsCardRig(bool withBuiltInFallback = false)
    {
        catalogue.listen();
        registryRig.sandbox.setEnvironment("QUESPOON_API_URL", QByteArray("http://127.0.0.1:9/gw/"));
        registry = registryRig.registry(catalogue.origin() + QLatin1String(catalogPath), withBuiltInFallback);
        // No local servers unless a test scripts them.
        catalogue.setReply("GET", "/api/tags", PelkFakeHttpServer::Reply::json(200, R"({"models":[]})"));
        catalogue.setReply("GET", "/v1/models", PelkFakeHttpServer::Reply::json(200, R"({"data":[]})"));
        store = std::make_unique<PelkAIModelCatalogStore>(registry.get(), catalogue.origin(),
                                                          catalogue.origin() + QStringLiteral("/v1"));
        ownKeys = std::make_unique<PelkAIOwnKeyStore>(QStringLiteral("com.quespoon.pelktask.test"), secrets.backend());
    }

    // The catalogue file the registry downloads.
    void serveCatalogue(const QJsonObject &document)
    {
        catalogue.setReply("GET", catalogPath,
                           PelkFakeHttpServer::Reply::json(200, QJsonDocument(document).toJson(QJsonDocument::Compact)));
    }
    // Models installed on the fake Ollama ("name") and LM Studio ("id").
    void serveLocalModels(const QStringList &ollama, const QStringList &lmStudio = {})
    {
        QJsonArray tags;
        for (const QString &name : ollama)
            tags.append(QJsonObject{{"name", name}, {"size", 4'200'000'000LL}});
        QJsonArray data;
        for (const QString &id : lmStudio)
            data.append(QJsonObject{{"id", id}});
        catalogue.setReply("GET", "/api/tags",
                           PelkFakeHttpServer::Reply::json(200, QJsonDocument(QJsonObject{{"models", tags}}).toJson()));
        catalogue.setReply("GET", "/v1/models",
                           PelkFakeHttpServer::Reply::json(200, QJsonDocument(QJsonObject{{"data", data}}).toJson()));
    }
    void load(bool discoverLocal = true) { await(store->refresh(true, discoverLocal)); }

    // Wires the card as the test host does: the stores, the configuration
    // it replaces, and the key callbacks over the own-key store.
    void host(PelkAIUnifiedSettingsPresenter &card)
    {
        card.setHostMemory([] { return 16.0; });
        card.setCatalogStore(store.get());
        card.setCreditsStore(credits.store.get());
        card.setConfig(config);
        QObject::connect(&card, &PelkAIUnifiedSettingsPresenter::configChanged, &card,
                         [this, &card] { config = card.config(); });
        card.setOnSaveAPIKey([this, &card](const QString &key) { return ownKeys->save(key, card.config()); });
        card.setOnClearAPIKey([this] { return ownKeys->clear(); });
        card.setHasSavedAPIKey(ownKeys->hasSavedKey());
        QObject::connect(ownKeys.get(), &PelkAIOwnKeyStore::hasSavedKeyChanged, &card,
                         [this, &card] { card.setHasSavedAPIKey(ownKeys->hasSavedKey()); });
    }

    CreditsRig credits;
    AICatalog::RegistryRig registryRig;
    PelkFakeHttpServer catalogue;
    std::unique_ptr<PelkAIModelRegistry> registry;
    std::unique_ptr<PelkAIModelCatalogStore> store;
    MemorySecrets secrets;
    std::unique_ptr<PelkAIOwnKeyStore> ownKeys;
    PelkAIConfig config{PelkAIProvider::quespoOnCredits, QStringLiteral("http://127.0.0.1:9/gw/v1/ai/chat/completions"),
                        QStringLiteral("quespoon-auto")};
};

} // namespace PelkTest
