/*
 * Decodes the catalogue from JSON, answers lookups on it and encodes it again. Bytes enter through
 * decode(), which runs fromJson() on the parsed root; that in turn hands each provider and model
 * entry to its own type. The lookups are linear scans that return copies, so a result stays valid
 * after the document changes or goes away.
 */
#include "PelkAIModelCatalogDocument.h"

namespace {

// `value` lower-cased equals `loweredQuery`, without building the lowered
// text for the common ASCII case: lower-casing maps each character on its
// own, so an ASCII prefix lowers to itself and a mismatch there is final.
// Past the first other character toLower() decides, as its result may
// differ in length from its input.
bool lowerEquals(const QString &value, const QString &loweredQuery)
{
    const qsizetype size = value.size();
    const qsizetype querySize = loweredQuery.size();
    const QChar *v = value.constData();
    const QChar *q = loweredQuery.constData();
    // With the query "gpt-4o", the value "GPT-4" passes all five steps and then fails on the
    // sizes, 5 against 6. A longer value such as "gpt-4o-mini" stops at index 6, before the query
    // is read past its end.
    for (qsizetype i = 0; i < size; ++i) {
        char16_t c = v[i].unicode();
        if (c >= 0x80)
            return value.toLower() == loweredQuery;
        if (i >= querySize)
            return false;
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c != q[i].unicode())
            return false;
    }
    return size == querySize;
}

bool sameIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<PelkAIProviderSpec> PelkAIModelCatalogDocument::provider(const QString &id) const
{
    for (const PelkAIProviderSpec &p : providers) {
        if (sameIgnoringCase(p.id, id))
            return p;
    }
    return std::nullopt;
}

std::optional<PelkAIModelSpec> PelkAIModelCatalogDocument::model(const QString &idOrAlias) const
{
    // The query is lowered once here because lowerEquals() expects its second argument in lower
    // case already.
    const QString query = idOrAlias.trimmed().toLower();
    // Without this exit a blank query would match the first model that has an empty id, API model
    // id or alias.
    if (query.isEmpty())
        return std::nullopt;
    for (const PelkAIModelSpec &m : models) {
        if (lowerEquals(m.id, query) || lowerEquals(m.apiModelId, query))
            return m;
        // Aliases are tried model by model, so an alias of an earlier model wins over the exact id
        // of a later one.
        for (const QString &alias : m.aliases) {
            if (lowerEquals(alias, query))
                return m;
        }
    }
    return std::nullopt;
}

QList<PelkAIModelSpec> PelkAIModelCatalogDocument::modelsMatching(const std::optional<QString> &providerId,
                                                                  const std::optional<QString> &deployment,
                                                                  const std::optional<QString> &recommendedFor,
                                                                  bool requiringToolCalling, bool requiringVision) const
{
    // Tests the optional before its text, so an absent filter is never dereferenced. The filters
    // combine with "and"; with none given, the whole list comes back in its order.
    const auto given = [](const std::optional<QString> &filter) { return filter && !filter->isEmpty(); };
    QList<PelkAIModelSpec> result;
    for (const PelkAIModelSpec &m : models) {
        if (given(providerId) && !sameIgnoringCase(m.providerId, *providerId))
            continue;
        if (given(deployment) && !sameIgnoringCase(m.deployment, *deployment))
            continue;
        if (given(recommendedFor) && !m.recommendedFor.contains(*recommendedFor, Qt::CaseSensitive))
            continue;
        if (requiringToolCalling && !m.capabilities.toolCalling)
            continue;
        if (requiringVision && !m.capabilities.vision)
            continue;
        result.append(m);
    }
    return result;
}

PelkAIModelCatalogDocument PelkAIModelCatalogDocument::fromJson(const Json::Value &value)
{
    // The require calls throw on a bad entry, so a half-filled document never reaches the caller.
    const Json::Object o = value.toObject();
    PelkAIModelCatalogDocument d;
    d.schemaVersion = o.requireInteger("schemaVersion");
    d.catalogVersion = o.requireString("catalogVersion");
    d.updatedAt = o.requireString("updatedAt");
    d.ttlSeconds = o.requireInteger("ttlSeconds");
    d.source = o.requireString("source");
    const Json::Array providers = o.require("providers").toArray();
    d.providers.reserve(qsizetype(providers.size()));
    for (const Json::Value p : providers)
        d.providers.append(PelkAIProviderSpec::fromJson(p));
    const Json::Array models = o.require("models").toArray();
    d.models.reserve(qsizetype(models.size()));
    for (const Json::Value m : models)
        d.models.append(PelkAIModelSpec::fromJson(m));
    return d;
}

std::optional<PelkAIModelCatalogDocument> PelkAIModelCatalogDocument::decode(const QByteArray &bytes)
{
    return Json::decodeBytes(bytes, [](const Json::Value &root) { return fromJson(root); });
}

Json::Node PelkAIModelCatalogDocument::toJson() const
{
    // Seven members are set below: five header values and the two arrays. Their keys must stay
    // those fromJson() reads.
    Json::Node node = Json::Node::object(7);
    node.set("schemaVersion", schemaVersion);
    node.set("catalogVersion", catalogVersion);
    node.set("updatedAt", updatedAt);
    node.set("ttlSeconds", ttlSeconds);
    node.set("source", source);
    Json::Node providerArray = Json::Node::array(size_t(providers.size()));
    for (const PelkAIProviderSpec &p : providers)
        providerArray.push(p.toJson());
    node.set("providers", std::move(providerArray));
    Json::Node modelArray = Json::Node::array(size_t(models.size()));
    for (const PelkAIModelSpec &m : models)
        modelArray.push(m.toJson());
    node.set("models", std::move(modelArray));
    return node;
}
