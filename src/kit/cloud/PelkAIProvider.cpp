/*
 * Supplies the texts, endpoint and default model of an AI provider. Stored text and model come
 * from one table indexed by the enumeration's number, names and endpoints from switches. The
 * credits provider takes its addresses from PelkCreditsAccountManager.
 */
#include "PelkAIProvider.h"

#include "PelkCreditsAccountManager.h"
#include "localization/PelkLocalizationStore.h"

#include <QUrl>

namespace {

struct ProviderRow {
    const char16_t *raw;
    const char16_t *model;
};

// Row order must follow the enumeration's numbering: rawValue and defaultModel index by it, and
// fromRaw turns a row's index back into a case.
constexpr ProviderRow rows[] = {
    {u"ollamaLocal", u"llama3.2"},
    {u"openAI", u"gpt-4o-mini"},
    {u"quespoOnCredits", u"quespoon-auto"},
};

} // namespace

QString PelkAIProvider::rawValue() const
{
    return QString::fromUtf16(rows[int(value)].raw);
}

QString PelkAIProvider::displayName() const
{
    return displayName(PelkLanguage::current());
}

QString PelkAIProvider::displayName(PelkLanguage language) const
{
    switch (value) {
    case ollamaLocal:
        return pelkText(QStringLiteral("Local Ollama (100% Offline)"), QStringLiteral("Yerel Ollama (%100 Çevrimdışı)"), language);
    case openAI:
        return pelkText(QStringLiteral("OpenAI-Compatible (BYO Key)"), QStringLiteral("OpenAI Uyumlu (Kendi Anahtarın)"), language);
    case quespoOnCredits: {
        // Built once for both languages; an empty host would leave " ()".
        const QString host = u" (" + accountPortalHost() + u')';
        return pelkText(u"QuespoOn Credits" + host, u"QuespoOn Kredisi" + host, language);
    }
    }
    return rawValue();
}

QString PelkAIProvider::defaultEndpoint() const
{
    switch (value) {
    case ollamaLocal:
        return QStringLiteral("http://127.0.0.1:11434/api/chat");
    case openAI:
        return QString::fromLatin1(openAIChatCompletionsURL);
    case quespoOnCredits:
        // The path brings its own slash, so a gateway address ending in one would yield two.
        return PelkCreditsAccountManager::resolvedGatewayURL() + QStringLiteral("/v1/ai/chat/completions");
    }
    return {};
}

QString PelkAIProvider::defaultModel() const
{
    return QString::fromUtf16(rows[int(value)].model);
}

// Exact match only: "openai" finds no row.
std::optional<PelkAIProvider> PelkAIProvider::fromRaw(QStringView text)
{
    for (int i = 0; i < int(std::size(rows)); ++i)
        if (text == QStringView(rows[i].raw))
            return PelkAIProvider(Case(i));
    return std::nullopt;
}

// Listed by hand, so a new case needs an entry here besides its row.
QList<PelkAIProvider> PelkAIProvider::allCases()
{
    return {ollamaLocal, openAI, quespoOnCredits};
}

QString PelkAIProvider::accountPortalHost()
{
    return QUrl(PelkCreditsAccountManager::defaultPortalURL()).host();
}
