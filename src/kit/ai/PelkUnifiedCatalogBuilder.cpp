/*
 * Merges three sources of AI models into one sorted list of rows: a fixed table of managed models,
 * the models discovered on this computer, and the catalog document. The passes run in that order
 * and share the set `taken`, so the first source to claim a key keeps it and later duplicates are
 * skipped. A discovery that matches a catalog entry gets no row of its own but marks the catalog
 * row as installed. Each pass gives its rows a sort priority, and the last step orders by that and
 * then by name in the reader's language.
 */
#include "ai/PelkUnifiedCatalogBuilder.h"

#include "localization/PelkLocalizationStore.h"
#include "suite/PelkMemorySources.h"
#include "suite/PelkSystemMemory.h"
#include "util/SaturatingMath.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace PelkUnifiedCatalogBuilder {

namespace {

// Holds plain pointers to string literals, so the table needs no construction at start-up. The
// context window, vision and reasoning values are fallbacks for when the document has no entry
// under apiId.
struct ManagedModel {
    const char *apiId;
    const char *nameEN;
    const char *nameTR;
    bool autoRouter;
    qint64 contextWindow;
    bool vision;
    bool reasoning;
    const char *summaryEN;
    const char *summaryTR;
    // Slots left over are null and are skipped when the tags are copied.
    const char *tags[6];
    qint64 order;
};

// Names and summaries are read as UTF-8 because of the Turkish letters, but ids and tags are read
// as Latin-1 and have to stay ASCII.
const ManagedModel managedModels[] = {
    {"quespoon-auto", "QuespoOn Auto (Smart Cost Router)", "QuespoOn Auto (Akıllı Maliyet Yönlendirici)", true, 200000,
     true, true,
     "Automatically routes each prompt to the best price/quality model on your shared QuespoOn Credits.",
     "Her istemi görev zorluğuna göre en verimli fiyat/kalite modeline otomatik yönlendirir.",
     {"quespoon", "auto", "router", "smart", "credits", "recommended"}, 0},
    {"quespoon-agent-pro", "QuespoOn Agent Pro", "QuespoOn Agent Pro", false, 200000, true, true,
     "High-capability managed model for complex reasoning, coding, and multi-step agent tasks.",
     "Karmaşık akıl yürütme, kodlama ve çok adımlı ajan görevleri için üst seviye yönetilen model.",
     {"quespoon", "agent", "pro", "coding", "vision", "tools"}, 1},
    {"quespoon-doc-fast", "QuespoOn Doc Fast", "QuespoOn Doc Fast", false, 128000, true, false,
     "Ultra-fast, low-cost managed model tuned for summaries, translations, email drafts, and documents.",
     "Özetleme, çeviri, e-posta taslakları ve belge iş akışları için çok hızlı ve ekonomik yönetilen model.",
     {"quespoon", "fast", "doc", "summary", "cheap"}, 2},
};

// Lower-casing both halves keeps spelling differences from producing a second row: "Ollama" and
// "Llama3:8B" give "ollama:llama3:8b".
QString key(const QString &providerId, const QString &apiModelId)
{
    return providerId.toLower() + u':' + apiModelId.toLower();
}

} // namespace

double hostRamGBFromBytes(qint64 memTotalBytes)
{
    if (memTotalBytes <= 0)
        return 0;
    // Rounds up because the kernel reports somewhat less than the installed memory: 33'500'000'000
    // bytes are about 31.2 and count as 32.
    return std::ceil(double(memTotalBytes) / 1073741824.0);
}

double hostRamGB()
{
    return hostRamGBFromBytes(PelkSystemMemory::readKernelMemoryAndSwap(PelkMemorySources::system()).physicalTotalBytes);
}

QList<PelkUnifiedModelRowItem> buildRows(const PelkAIModelCatalogDocument &document,
                                         const QList<PelkAIDiscoveredLocalModel> &discoveredLocal,
                                         PelkLanguage language)
{
    // Reads this machine's memory on every call; the overload below takes the figure as an
    // argument, so its result depends on its inputs alone.
    return buildRows(document, discoveredLocal, language, hostRamGB());
}

QList<PelkUnifiedModelRowItem> buildRows(const PelkAIModelCatalogDocument &document,
                                         const QList<PelkAIDiscoveredLocalModel> &discoveredLocal,
                                         PelkLanguage language, double hostRamGB)
{
    QList<PelkUnifiedModelRowItem> rows;
    rows.reserve(3 + discoveredLocal.size() + document.models.size());
    QSet<QString> taken;
    // Each managed model enters two keys, hence the doubled 3. These sizes only reserve capacity.
    taken.reserve(2 * 3 + discoveredLocal.size() + document.models.size());

    for (const ManagedModel &entry : managedModels) {
        const QString apiId = QString::fromLatin1(entry.apiId);
        const std::optional<PelkAIModelSpec> model = document.model(apiId);
        PelkUnifiedModelRowItem row;
        row.id = QStringLiteral("quespoon/") + apiId;
        row.apiModelId = apiId;
        row.displayName = pelkText(QString::fromUtf8(entry.nameEN), QString::fromUtf8(entry.nameTR), language);
        row.providerId = QStringLiteral("quespoon");
        row.vendor = QStringLiteral("QuespoOn");
        row.isQuespoOnManaged = true;
        row.isManagedAutoRouter = entry.autoRouter;
        // A catalog entry takes precedence over the built-in table, here and for the capabilities
        // below.
        row.contextWindow = model ? model->contextWindow : entry.contextWindow;
        // The router picks a different model for each prompt, so its row is given no price even
        // when the catalog lists one.
        if (!entry.autoRouter && model)
            row.pricing = model->pricing;
        row.ramFit = PelkAIRamFit::cloud;
        row.supportsVision = model ? model->capabilities.vision : entry.vision;
        row.supportsReasoning = model ? model->capabilities.reasoning : entry.reasoning;
        row.supportsTools = model ? model->capabilities.toolCalling : true;
        row.summaryText = pelkText(QString::fromUtf8(entry.summaryEN), QString::fromUtf8(entry.summaryTR), language);
        for (const char *tag : entry.tags)
            if (tag)
                row.tags.append(QString::fromLatin1(tag));
        row.sortPriority = entry.order;
        // The catalog pass tests this bare id for the managed provider, so a catalog entry for the
        // same model adds no second row.
        taken.insert(apiId.toLower());
        taken.insert(row.id.toLower());
        rows.append(std::move(row));
    }

    // Later discoveries replace earlier ones under the same key.
    QHash<QString, const PelkAIDiscoveredLocalModel *> byCatalogMatch;
    // Both maps point into discoveredLocal, which isn't modified here, so the pointers stay valid
    // for the whole call.
    QHash<QString, const PelkAIDiscoveredLocalModel *> byLocalKey;
    for (const PelkAIDiscoveredLocalModel &found : discoveredLocal) {
        if (found.catalogMatch)
            byCatalogMatch.insert(found.catalogMatch->id.toLower(), &found);
        byLocalKey.insert(key(found.providerId, found.apiModelId), &found);
        // The bare id is needed as well, because an Ollama tag in the catalog is looked up without
        // a provider.
        byLocalKey.insert(found.apiModelId.toLower(), &found);
    }

    for (qsizetype i = 0; i < discoveredLocal.size(); ++i) {
        const PelkAIDiscoveredLocalModel &found = discoveredLocal[i];
        // The catalog pass represents this model, with its price, RAM needs and summary; a row
        // here would show it twice.
        if (found.catalogMatch)
            continue;
        const QString foundKey = key(found.providerId, found.apiModelId);
        // Among repeated discoveries the first one gets the row, whereas the maps above keep the
        // last.
        if (taken.contains(foundKey))
            continue;
        taken.insert(foundKey);
        const bool isOllama = found.providerId == u"ollama";
        PelkUnifiedModelRowItem row;
        row.id = found.id;
        row.apiModelId = found.apiModelId;
        row.displayName = found.displayName;
        row.providerId = found.providerId;
        row.vendor = isOllama ? QStringLiteral("Ollama") : QStringLiteral("LM Studio");
        row.isLocal = true;
        row.isInstalledLocally = true;
        row.localSizeBytes = found.sizeBytes;
        // Set without comparing against hostRamGB, unlike the catalog rows.
        row.ramFit = PelkAIRamFit::comfortable;
        row.supportsTools = true;
        row.summaryText = pelkText(QStringLiteral("Installed locally on this computer (") + found.providerId
                                       + QStringLiteral("). 100% offline."),
                                   QStringLiteral("Bu bilgisayarda yerel olarak kurulu (") + found.providerId
                                       + QStringLiteral("). %100 çevrimdışı."),
                                   language);
        row.tags = {QStringLiteral("local"), QStringLiteral("installed"), found.providerId};
        // Uses the position in the input, so discovery order is kept and skipped entries leave
        // gaps: positions 0 and 2 get 10 and 12.
        row.sortPriority = 10 + qint64(i);
        if (isOllama)
            row.ollamaTag = found.apiModelId;
        rows.append(std::move(row));
    }

    for (const PelkAIModelSpec &model : document.models) {
        const bool managedProvider = model.providerId.compare(u"quespoon", Qt::CaseInsensitive) == 0;
        // A managed model that the built-in table lacks passes this test and still gets a row.
        if (managedProvider && taken.contains(model.apiModelId.toLower()))
            continue;
        const QString modelKey = key(model.providerId, model.apiModelId);
        if (taken.contains(modelKey))
            continue;
        taken.insert(modelKey);
        // Looks for an installed copy from the most to the least specific evidence: the
        // discovery's own catalog match, then provider with API id, then the Ollama tag. A missing
        // key yields null, which lets the next lookup run.
        const PelkAIDiscoveredLocalModel *installed = byCatalogMatch.value(model.id.toLower());
        if (!installed)
            installed = byLocalKey.value(modelKey);
        if (!installed && model.localSpecs && model.localSpecs->ollamaTag)
            installed = byLocalKey.value(model.localSpecs->ollamaTag->toLower());
        const bool isLocal = model.deployment.toLower() == u"local";
        // Installed models start at 20, other non-local ones at 100, and local ones not installed
        // yet at 200. With a sortOrder of 5 these become 25, 105 and 205. The bases are no fixed
        // bands: a sortOrder of 90 takes an installed model to 110, behind the first non-local
        // ones.
        const qint64 base = installed ? 20 : (isLocal ? 200 : 100);
        PelkUnifiedModelRowItem row;
        row.id = model.id;
        row.apiModelId = model.apiModelId;
        row.displayName = model.displayName;
        row.providerId = model.providerId;
        row.vendor = model.vendor;
        row.isQuespoOnManaged = managedProvider;
        row.isLocal = isLocal;
        // Independent of isLocal, which follows from the catalog's deployment value alone.
        row.isInstalledLocally = installed != nullptr;
        row.contextWindow = model.contextWindow;
        row.pricing = model.pricing;
        if (model.localSpecs) {
            row.minRamGb = model.localSpecs->minRamGb;
            row.recommendedRamGb = model.localSpecs->recommendedRamGb;
            row.ollamaTag = model.localSpecs->ollamaTag;
        }
        if (installed)
            row.localSizeBytes = installed->sizeBytes;
        row.ramFit = model.ramFit(hostRamGB);
        row.supportsVision = model.capabilities.vision;
        row.supportsReasoning = model.capabilities.reasoning;
        row.supportsTools = model.capabilities.toolCalling;
        row.summaryText = model.summary.resolved(language);
        row.tags.reserve(1 + model.tags.size());
        // The family goes in as the first tag, ahead of the catalog's own.
        row.tags.append(model.family);
        row.tags.append(model.tags);
        // A huge sort order sticks at the end of the range instead of wrapping.
        row.sortPriority = SaturatingMath::add(base, model.sortOrder);
        rows.append(std::move(row));
    }

    QCollator collator(language.locale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sort keys are computed once for each row, which spares the sort a full locale comparison
    // every time it compares two names.
    std::vector<QCollatorSortKey> names;
    names.reserve(size_t(rows.size()));
    for (const PelkUnifiedModelRowItem &row : rows)
        names.push_back(collator.sortKey(row.displayName));
    std::vector<qsizetype> order(size_t(rows.size()));
    // Positions are sorted instead of the rows, because names[i] belongs to rows[i] and moving
    // rows during the sort would break that pairing.
    std::iota(order.begin(), order.end(), 0);
    // Rows with equal priority and equal name keep the order in which the passes added them.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (rows[a].sortPriority != rows[b].sortPriority)
            return rows[a].sortPriority < rows[b].sortPriority;
        return names[size_t(a)].compare(names[size_t(b)]) < 0;
    });
    QList<PelkUnifiedModelRowItem> sorted;
    sorted.reserve(rows.size());
    // Each position occurs once in `order`, so no row is moved from twice.
    for (qsizetype index : order)
        sorted.append(std::move(rows[index]));
    return sorted;
}

} // namespace PelkUnifiedCatalogBuilder
