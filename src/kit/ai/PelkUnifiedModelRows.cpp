/*
 * Keeps the built picker rows beside their lower-cased search texts and filters over the two
 * together. The constructor settles the source of the memory figure, connects the store's two
 * change signals and builds once; after that a store signal or a new language runs rebuild(),
 * which replaces both lists.
 */
#include "ai/PelkUnifiedModelRows.h"

#include "cloud/PelkAIModelCatalogStore.h"

PelkUnifiedModelRows::PelkUnifiedModelRows(PelkAIModelCatalogStore &store, PelkLanguage language, HostMemory hostMemory,
                                           QObject *parent)
    : QObject(parent), m_store(&store), m_language(language), m_hostMemory(std::move(hostMemory))
{
    // rebuild() calls this function without testing it, so it must be set before the first build.
    if (!m_hostMemory) {
        // Installed memory does not change while the program runs.
        const double installed = PelkUnifiedCatalogBuilder::hostRamGB();
        m_hostMemory = [installed] { return installed; };
    }
    connect(&store, &PelkAIModelCatalogStore::documentChanged, this, &PelkUnifiedModelRows::rebuild);
    connect(&store, &PelkAIModelCatalogStore::discoveredLocalModelsChanged, this, &PelkUnifiedModelRows::rebuild);
    rebuild();
}

void PelkUnifiedModelRows::setLanguage(PelkLanguage language)
{
    if (language == m_language)
        return;
    m_language = language;
    rebuild();
}

QList<PelkUnifiedModelRowItem> PelkUnifiedModelRows::filtered(PelkAIModelFilterCategory category, const QString &query) const
{
    const QString prepared = PelkUnifiedModelRowItem::preparedQuery(query);
    QList<PelkUnifiedModelRowItem> out;
    // m_searchFields[i] belongs to m_rows[i]; both lists must keep the same length and order.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].admits(category)
            && (prepared.isEmpty() || PelkUnifiedModelRowItem::fieldsContain(m_searchFields[i], prepared)))
            out.append(m_rows[i]);
    return out;
}

void PelkUnifiedModelRows::rebuild()
{
    // The pointer turns null when the store is destroyed; the rows built last then stay.
    if (!m_store)
        return;
    m_rows = PelkUnifiedCatalogBuilder::buildRows(m_store->document(), m_store->discoveredLocalModels(), m_language,
                                                  m_hostMemory());
    m_searchFields.clear();
    m_searchFields.reserve(m_rows.size());
    for (const PelkUnifiedModelRowItem &row : m_rows)
        m_searchFields.append(row.searchFields());
    ++m_buildCount;
    // Emitted after both lists are replaced, so a slot that calls filtered() sees a matching pair.
    Q_EMIT rowsChanged();
}
