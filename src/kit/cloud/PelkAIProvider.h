#pragma once
// The chat back ends a host can talk to: a local Ollama server, any
// OpenAI-compatible endpoint with the user's own key, and the suite's credits
// gateway. The raw value is the wire and file form.

#include "localization/PelkLanguage.h"

#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <optional>

struct PelkAIProvider {
    enum Case : quint8 { ollamaLocal, openAI, quespoOnCredits };

    constexpr PelkAIProvider(Case c = ollamaLocal) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }
    friend size_t qHash(PelkAIProvider p, size_t seed = 0) { return ::qHash(int(p.value), seed); }

    // "ollamaLocal", "openAI", "quespoOnCredits"; also the provider's identity.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // The label in the current interface language, or in the one given.
    QString displayName() const;
    QString displayName(PelkLanguage language) const;
    // The full chat address. The credits gateway's is read afresh on every
    // call, so a changed environment or setting shows at once.
    QString defaultEndpoint() const;
    QString defaultModel() const;

    // Exact, case-sensitive raw value; anything else is no provider.
    static std::optional<PelkAIProvider> fromRaw(QStringView text);
    static QList<PelkAIProvider> allCases();

    // OpenAI's public chat-completions address.
    static constexpr const char openAIChatCompletionsURL[] = "https://api.openai.com/v1/chat/completions";
    // Host name of the account portal, as the credits texts show it.
    static QString accountPortalHost();
};

Q_DECLARE_METATYPE(PelkAIProvider)
