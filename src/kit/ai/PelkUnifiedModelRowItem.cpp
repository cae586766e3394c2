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
    switch (category) {
    case PelkAIModelFilterCategory::all:
        break;
    case PelkAIModelFilterCategory::quespoOn:
        if (!isQuespoOnManaged)
            return false;
        break;
    case PelkAIModelFilterCategory::cloud:
        if (isLocal)
            return false;
        break;
    case PelkAIModelFilterCategory::local:
        if (!isLocal)
            return false;
        break;
    case PelkAIModelFilterCategory::installed:
        if (!isInstalledLocally)
            return false;
        break;
    case PelkAIModelFilterCategory::reasoning:
        if (!supportsReasoning)
            return false;
        break;
    case PelkAIModelFilterCategory::vision:
        if (!supportsVision)
            return false;
        break;
    }
    if (loweredQuery.isEmpty())
        return true;
    for (const QString *field : {&displayName, &apiModelId, &vendor, &providerId, &summaryText})
        if (field->toLower().contains(loweredQuery))
            return true;
    for (const QString &tag : tags)
        if (tag.toLower().contains(loweredQuery))
            return true;
    return false;
}
