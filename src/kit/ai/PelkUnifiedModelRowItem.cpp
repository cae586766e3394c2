/*
 * Decides whether one picker row passes a category and a text query. matches() prepares the query
 * and hands it to matchesPrepared(), which tests the category first and lower-cases the row's
 * texts only when that passes. A caller filtering many rows can keep the result of searchFields()
 * per row and combine admits() with fieldsContain() itself.
 */
#include "ai/PelkUnifiedModelRowItem.h"

QString PelkUnifiedModelRowItem::preparedQuery(const QString &query)
{
    return query.trimmed().toLower();
}

bool PelkUnifiedModelRowItem::matches(PelkAIModelFilterCategory category, const QString &query) const
{
    return matchesPrepared(category, preparedQuery(query));
}

bool PelkUnifiedModelRowItem::matchesPrepared(PelkAIModelFilterCategory category, const QString &loweredQuery) const
{
    if (!admits(category))
        return false;
    // An empty query lets the row through without building its lower-cased texts.
    return loweredQuery.isEmpty() || fieldsContain(searchFields(), loweredQuery);
}

QStringList PelkUnifiedModelRowItem::searchFields() const
{
    QStringList fields;
    fields.reserve(5 + tags.size());
    for (const QString *field : {&displayName, &apiModelId, &vendor, &providerId, &summaryText})
        fields.append(field->toLower());
    for (const QString &tag : tags)
        fields.append(tag.toLower());
    return fields;
}

bool PelkUnifiedModelRowItem::fieldsContain(const QStringList &loweredFields, const QString &loweredQuery)
{
    // Each text is searched on its own, so a query cannot match across the end of one field and
    // the start of the next.
    for (const QString &field : loweredFields)
        if (field.contains(loweredQuery))
            return true;
    return false;
}

bool PelkUnifiedModelRowItem::admits(PelkAIModelFilterCategory category) const
{
    switch (category) {
    case PelkAIModelFilterCategory::all:
        return true;
    case PelkAIModelFilterCategory::quespoOn:
        return isQuespoOnManaged;
    case PelkAIModelFilterCategory::cloud:
        return !isLocal;
    case PelkAIModelFilterCategory::local:
        return isLocal;
    case PelkAIModelFilterCategory::installed:
        return isInstalledLocally;
    case PelkAIModelFilterCategory::reasoning:
        return supportsReasoning;
    case PelkAIModelFilterCategory::vision:
        return supportsVision;
    }
    // Reached only by a value without a case above, which then admits no row.
    return false;
}
