/*
 * Works out what the AI settings card shows and saves, without keeping state: the public functions
 * take rows, configuration and language as arguments and return new values. A picked row becomes a
 * provider, endpoint and model, and that configuration is later matched back to the rows for the
 * selection mark and the active label. Chips carry a tint by name and leave the colour to the
 * caller. Quick picks are found among the rows by fixed candidate ids.
 */
#include "ai/PelkAIUnifiedSettings.h"

#include "ai/PelkCreditsUIFormatter.h"
#include "cloud/PelkHttpText.h"
#include "localization/PelkLocalizationStore.h"

#include <cmath>

namespace PelkAIUnifiedSettings {

namespace {

QString creditsEndpoint()
{
    return PelkAIProvider(PelkAIProvider::quespoOnCredits).defaultEndpoint();
}

// Rule 3's fixed addresses stand in for a provider the catalogue does not
// list or lists without them.
QString localServerEndpoint(const std::optional<PelkAIProviderSpec> &provider)
{
    // Base and path fall back separately: a provider with its own base but no path gets that base
    // with "/chat/completions".
    QString base = provider && !provider->defaultBaseUrl.isEmpty() ? provider->defaultBaseUrl
                                                                   : QStringLiteral("http://127.0.0.1:1234/v1");
    const QString path = provider && !provider->chatPath.isEmpty() ? provider->chatPath
                                                                   : QStringLiteral("/chat/completions");
    return PelkHttpText::stripSlashes(base) + path;
}

// Candidates are in order of preference. They form the outer loop, so a late row that fits the
// first candidate beats an early row that fits the second. The result points into `rows` and is
// valid only while that list lives unchanged; it is null when nothing fits.
const PelkUnifiedModelRowItem *firstMatch(const QList<PelkUnifiedModelRowItem> &rows, const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        const QString wanted = candidate.toLower();
        for (const PelkUnifiedModelRowItem &row : rows)
            if (row.id.toLower() == wanted || row.apiModelId.toLower() == wanted)
                return &row;
    }
    return nullptr;
}

} // namespace

// Accepts each id that applyModelSelection may have stored for the row: the API id, the row id or
// the Ollama tag, ignoring case. Only the configured name is trimmed.
bool isRowSelected(const PelkUnifiedModelRowItem &row, const PelkAIConfig &config)
{
    const QString model = config.model.trimmed().toLower();
    // Without this an empty setting would match a row that has an empty id.
    if (model.isEmpty())
        return false;
    return model == row.apiModelId.toLower() || model == row.id.toLower()
           || (row.ollamaTag && model == row.ollamaTag->toLower());
}

// The order of the cases matters. A managed or local row sets its provider whatever was configured
// before; only for the remaining rows does the current provider count. The old endpoint and model
// are never carried over.
PelkAIConfig applyModelSelection(const PelkUnifiedModelRowItem &row, const PelkAIConfig &config,
                                 const PelkAIModelCatalogDocument &document)
{
    if (row.isQuespoOnManaged)
        return PelkAIConfig(PelkAIProvider::quespoOnCredits, creditsEndpoint(), row.apiModelId);
    // The tag is preferred over the API id, and isRowSelected knows both, so the row shows as
    // selected either way.
    if (row.isLocal && row.providerId.compare(u"ollama", Qt::CaseInsensitive) == 0)
        return PelkAIConfig(PelkAIProvider::ollamaLocal, QStringLiteral("http://127.0.0.1:11434/api/chat"),
                            row.ollamaTag.value_or(row.apiModelId));
    // Other local servers are stored under the openAI provider, so only the endpoint tells them
    // from a cloud choice.
    if (row.isLocal)
        return PelkAIConfig(PelkAIProvider::openAI, localServerEndpoint(document.provider(row.providerId)), row.apiModelId);
    // Someone already on credits stays on them, and the row id is stored here instead of the API
    // id used by the other branches.
    if (config.provider == PelkAIProvider::quespoOnCredits)
        return PelkAIConfig(PelkAIProvider::quespoOnCredits, creditsEndpoint(), row.id);
    const std::optional<PelkAIProviderSpec> provider = document.provider(row.providerId);
    const QString endpoint = provider && provider->apiFormat == u"openai-compatible"
                                 ? PelkHttpText::stripSlashes(provider->defaultBaseUrl) + provider->chatPath
                                 : QString::fromLatin1(PelkAIProvider::openAIChatCompletionsURL);
    return PelkAIConfig(PelkAIProvider::openAI, endpoint, row.apiModelId);
}

// Switching the provider replaces endpoint and model with that provider's defaults and names the
// filter to show with it. For Ollama this is the installed filter when local models were
// discovered, else the local one.
ProviderChoice selectProvider(PelkAIProvider provider, bool hasDiscoveredLocalModels)
{
    PelkAIModelFilterCategory category = PelkAIModelFilterCategory::cloud;
    if (provider == PelkAIProvider::quespoOnCredits)
        category = PelkAIModelFilterCategory::quespoOn;
    else if (provider == PelkAIProvider::ollamaLocal)
        category = hasDiscoveredLocalModels ? PelkAIModelFilterCategory::installed : PelkAIModelFilterCategory::local;
    return {PelkAIConfig(provider, provider.defaultEndpoint(), provider.defaultModel()), category};
}

// The first check that fits wins: local, auto router, no pricing, free, then bands by input price
// with inclusive upper limits. An input of 1.25 is still Economical, 1.26 is Standard and 4.01 is
// Premium.
Chip costLabel(const PelkUnifiedModelRowItem &row, PelkLanguage language)
{
    const auto chip = [&](const char *en, const char *tr) {
        return Chip{pelkText(QString::fromUtf8(en), QString::fromUtf8(tr), language),
                    QString::fromLatin1(row.isLocal ? "success" : "textSecondary")};
    };
    if (row.isLocal)
        return chip("Free · Local", "Ücretsiz · Yerel");
    if (row.isManagedAutoRouter)
        return chip("Smart · Economical", "Akıllı · Ekonomik");
    if (!row.pricing)
        return chip("Credits / API", "Kredi / Anahtar");
    const std::optional<double> input = row.pricing->inputPer1M;
    const std::optional<double> output = row.pricing->outputPer1M;
    // Both prices have to be zero or absent: an input of 0 with an output of 2 is not free and
    // goes on to Very Economical.
    if (input.value_or(0) == 0 && output.value_or(0) == 0)
        return chip("Free", "Ücretsiz");
    // The test for a missing input has to stay first, as the bands below dereference it unchecked.
    if (!input || *input <= 0.35)
        return chip("Very Economical", "Çok Ekonomik");
    if (*input <= 1.25)
        return chip("Economical", "Ekonomik");
    if (*input <= 4)
        return chip("Standard", "Standart");
    return chip("Premium", "Üst Düzey");
}

std::optional<Chip> memoryChip(const PelkUnifiedModelRowItem &row)
{
    // A RAM need takes precedence over the local size. It is rounded to whole gigabytes, so 12.6
    // shows as "13+ GB RAM".
    if (row.minRamGb && *row.minRamGb > 0) {
        // Written from the double itself, so a figure past any integer type
        // still shows (as its digits) instead of overflowing.
        const QString amount = QString::number(std::round(*row.minRamGb), 'f', 0);
        QString tint;
        // There is no default branch: a fit that is not listed here would leave the tint empty.
        switch (row.ramFit) {
        case PelkAIRamFit::comfortable: tint = QStringLiteral("success"); break;
        case PelkAIRamFit::tight: tint = QStringLiteral("warning"); break;
        case PelkAIRamFit::exceeds: tint = QStringLiteral("danger"); break;
        case PelkAIRamFit::cloud: tint = QStringLiteral("textSecondary"); break;
        }
        return Chip{amount + QStringLiteral("+ GB RAM"), tint};
    }
    // Stands in when no positive RAM figure is known; a size of zero counts as unknown and gives
    // no chip.
    if (row.localSizeBytes && *row.localSizeBytes >= 1)
        return Chip{PelkCreditsUIFormatter::formatBytes(*row.localSizeBytes), QStringLiteral("success")};
    return std::nullopt;
}

std::optional<Chip> capabilityChip(const PelkUnifiedModelRowItem &row, PelkLanguage language)
{
    // The combined case has to come before the single ones, or a model with both abilities would
    // show only Vision.
    if (row.supportsVision && row.supportsReasoning)
        return Chip{pelkText(QStringLiteral("Vision & Deep Thinking"), QStringLiteral("Görsel & Derin Düşünme"), language),
                    QString::fromLatin1(accentTint)};
    if (row.supportsVision)
        return Chip{pelkText(QStringLiteral("Vision"), QStringLiteral("Görsel"), language), QStringLiteral("textSecondary")};
    if (row.supportsReasoning)
        return Chip{pelkText(QStringLiteral("Deep Thinking"), QStringLiteral("Derin Düşünme"), language),
                    QString::fromLatin1(accentTint)};
    return std::nullopt;
}

// Builds up to four tiles in a fixed order and leaves out those with no matching row. The searches
// do not know of each other, so one row can fill two tiles: without an auto router row,
// openai/gpt-5-mini serves both Auto and Fast & Economical.
QList<QuickPick> quickPicks(const QList<PelkUnifiedModelRowItem> &rows, PelkLanguage language)
{
    const auto t = [language](const char *en, const char *tr) {
        return pelkText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
    };
    QList<QuickPick> picks;
    if (const auto *row = firstMatch(rows, {"quespoon/quespoon-auto", "quespoon-auto", "openai/gpt-5-mini"}))
        picks.append({QuickPickKind::autoPick, *row, t("Auto", "Otomatik"), t("Recommended", "Önerilen"),
                      QStringLiteral("success"),
                      t("Picks fast models for simple tasks and strong models for complex ones.",
                        "Basit işlerde hızlı, zor işlerde güçlü modeli sizin yerinize kendi seçer.")});
    if (const auto *row = firstMatch(rows, {"openai/gpt-5-mini", "google/gemini-2.5-flash"}))
        picks.append({QuickPickKind::fastAndEconomical, *row, t("Fast & Economical", "Hızlı & Ekonomik"),
                      t("Everyday", "Günlük"), QStringLiteral("accentCyan"),
                      t("Great for summaries, quick answers, and everyday tasks.",
                        "Özetleme, hızlı yanıtlar ve günlük kullanım için ideal.")});
    if (const auto *row = firstMatch(rows, {"anthropic/claude-sonnet-4-5", "openai/gpt-5", "google/gemini-2.5-pro"}))
        picks.append({QuickPickKind::mostCapable, *row, t("Most Capable", "En Güçlü"), t("Detailed", "Detaylı"),
                      QString::fromLatin1(accentTint),
                      t("Best for deep analysis, coding, and complex multi-step work.",
                        "Detaylı analiz, kodlama ve karmaşık görevler için.")});
    // The first installed local row wins, whatever its model; the fixed Ollama candidates are
    // looked up only when there is none.
    const PelkUnifiedModelRowItem *local = nullptr;
    for (const PelkUnifiedModelRowItem &row : rows)
        if (row.isLocal && row.isInstalledLocally) {
            local = &row;
            break;
        }
    if (!local)
        local = firstMatch(rows, {"ollama/qwen3:8b", "ollama/llama3.2", "ollama/gemma3:12b"});
    if (local) {
        // Read from the row itself, and used for both badge and description so that the two agree.
        const bool ready = local->isInstalledLocally;
        picks.append({QuickPickKind::freeLocal, *local, t("Free (Local)", "Ücretsiz (Yerel)"),
                      ready ? readyText(language) : t("Offline", "Çevrimdışı"),
                      QStringLiteral("success"),
                      ready ? t("Runs right on your computer with zero credits.",
                                "Kredi harcamadan doğrudan bilgisayarınızda çalışır.")
                            : t("Runs free on your computer when Ollama is open.",
                                "Ollama kuruluysa kredi harcamadan bilgisayarınızda ücretsiz çalışır.")});
    }
    return picks;
}

QString readyText(PelkLanguage language)
{
    return pelkText(QStringLiteral("Ready on this computer"), QStringLiteral("Bu Bilgisayarda Hazır"), language);
}

// Falls back from the name of the first matching row to the configured model as stored, and then
// to a fixed name, so a model the catalogue does not list still shows.
QString activeLabel(const QList<PelkUnifiedModelRowItem> &rows, const PelkAIConfig &config)
{
    for (const PelkUnifiedModelRowItem &row : rows)
        if (isRowSelected(row, config))
            return row.displayName;
    if (!config.model.isEmpty())
        return config.model;
    return QStringLiteral("QuespoOn Auto");
}

// For version "v3", 120 rows and 2 installed, the English line reads "v3 · 120 models · 2 local
// installed". The nouns do not change with the counts.
QString statusLine(const QString &catalogVersion, qsizetype rowCount, qsizetype localInstalledCount,
                   PelkLanguage language)
{
    return catalogVersion + QStringLiteral(" · ") + QString::number(rowCount) + u' '
           + pelkText(QStringLiteral("models"), QStringLiteral("model"), language) + QStringLiteral(" · ")
           + QString::number(localInstalledCount) + u' '
           + pelkText(QStringLiteral("local installed"), QStringLiteral("yerel yüklü"), language);
}

} // namespace PelkAIUnifiedSettings
