/*
 * Builds catalogue JSON from the inside out: localizedText() and capabilities() fill the providers
 * and models, document() wraps those in the top-level object, and bytes() turns an object into
 * JSON text. The builders keep no shared state, so a test can bend one result through with() and
 * leave the others as they were. By default a model names "openai", the id provider() takes by
 * default, so the two belong together.
 */
#include "AICatalogTestData.h"

#include <QTimeZone>

namespace PelkTest::AICatalog {

QJsonObject localizedText(const QString &tr, const QString &en)
{
    return {{"tr", tr}, {"en", en}};
}

// Flags without a parameter are written as false, not left out, so a test has each key there to
// remove or retype.
QJsonObject capabilities(bool toolCalling, bool vision)
{
    QJsonObject flags;
    for (const char *name : {"parallelToolCalling", "reasoning", "structuredOutputs", "jsonMode", "streaming",
                             "systemPrompt", "promptCaching", "webSearch", "computerUse", "codeExecution", "pdfInput",
                             "audioInput", "audioOutput"})
        flags.insert(QLatin1String(name), false);
    flags.insert("toolCalling", toolCalling);
    flags.insert("vision", vision);
    return flags;
}

QJsonObject provider(const QString &id)
{
    // The explicit QString makes a finished string of each + expression, which may have a builder
    // type that QJsonValue doesn't take. The hosts end in the reserved "example" domain, so they
    // lead to no real service.
    return {{"id", id},
            {"name", QString(id.toUpper())},
            {"shortName", id},
            {"deployment", "cloud"},
            {"apiFormat", "openai-compatible"},
            {"defaultBaseUrl", QString("https://api." + id + ".example/v1")},
            {"chatPath", "/chat/completions"},
            {"modelsPath", "/models"},
            {"authType", "bearer"},
            {"authHeader", "Authorization"},
            {"requiresApiKey", true},
            {"apiKeyPrefix", "sk-"},
            {"website", QString("https://" + id + ".example")},
            {"apiKeyUrl", QString("https://" + id + ".example/keys")},
            {"docsUrl", QString("https://" + id + ".example/docs")},
            {"status", "active"},
            {"accentColor", "#10A37F"},
            {"sortOrder", 10},
            {"description", localizedText()}};
}

QJsonObject model(const QString &id, const QString &providerId, const QStringList &aliases)
{
    // The part after the last slash: "vendor/m-1" gives "m-1", and an id without a slash is taken
    // whole.
    const QString api = id.section(u'/', -1);
    return {{"id", id},
            {"providerId", providerId},
            {"apiModelId", api},
            {"aliases", QJsonArray::fromStringList(aliases)},
            {"displayName", QString("Model " + api)},
            {"family", "family"},
            {"vendor", "Vendor"},
            {"tier", "fast"},
            {"deployment", "cloud"},
            {"status", "active"},
            {"contextWindow", 128000},
            {"maxOutputTokens", 16384},
            {"defaultMaxOutputTokens", 4096},
            {"defaultTemperature", 0.7},
            {"supportsTemperature", true},
            {"usesMaxCompletionTokens", false},
            {"modalities", QJsonObject{{"input", QJsonArray{"text"}}, {"output", QJsonArray{"text"}}}},
            {"capabilities", capabilities()},
            {"reasoningEffortLevels", QJsonArray{}},
            {"recommendedFor", QJsonArray{"planning"}},
            {"tags", QJsonArray{}},
            {"sortOrder", 1},
            {"summary", localizedText()},
            {"strengths", QJsonObject{{"tr", QJsonArray{"hızlı"}}, {"en", QJsonArray{"fast"}}}},
            {"limitations", QJsonObject{{"tr", QJsonArray{}}, {"en", QJsonArray{}}}}};
}

QJsonObject localModel(const QString &id, const QJsonObject &localSpecs)
{
    // Starts from the cloud model; insert() then replaces its "deployment". A document holding
    // this model needs provider("ollama") passed in for the provider id to match.
    QJsonObject m = model(id, QStringLiteral("ollama"));
    m.insert("deployment", "local");
    m.insert("localSpecs", localSpecs);
    return m;
}

QJsonObject document(const QJsonArray &models, const QJsonArray &providers, const QString &catalogVersion,
                     qint64 ttlSeconds)
{
    return {{"schemaVersion", 1},
            {"catalogVersion", catalogVersion},
            {"updatedAt", "2026-03-01T08:00:00Z"},
            {"ttlSeconds", ttlSeconds},
            {"source", "test"},
            {"providers", providers},
            {"models", models}};
}

// A count of 3 gives "m-0" to "m-2", and 0 gives an empty list. The models share sortOrder 1, so
// that key doesn't set them apart.
QJsonObject documentWithModels(int count, const QString &catalogVersion, qint64 ttlSeconds)
{
    QJsonArray models;
    for (int i = 0; i < count; ++i)
        models.append(model(QStringLiteral("m-%1").arg(i)));
    return document(models, {QJsonArray{provider()}}, catalogVersion, ttlSeconds);
}

QByteArray bytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    // Only undefined removes the key; a null value stays in the object as JSON null. The object is
    // a copy, so the caller's own is unchanged.
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

QDateTime pinnedNow()
{
    // 25 hours (90000 seconds) after the "updatedAt" that document() writes, in UTC so that the
    // machine's time zone doesn't matter.
    return QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0), QTimeZone::utc());
}

} // namespace PelkTest::AICatalog
