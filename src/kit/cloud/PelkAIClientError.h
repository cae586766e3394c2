#pragma once
// The chat client's own errors, with their texts in the interface language.
// Payloads are kept as the server sent them; the texts trim them.

#include "localization/PelkLanguage.h"

#include <QMetaType>
#include <QString>

#include <optional>

struct PelkAIClientError {
    enum class Kind : quint8 {
        appBudgetExceeded,
        insufficientCredits,
        httpError,
        invalidEndpoint,
        missingAPIKey,
        emptyResponse,
        lineTooLong,        // one line of a streamed reply passed `limitBytes`
        replyTooLarge,      // the reply's body passed `limitBytes`
    };

    Kind kind = Kind::emptyResponse;
    std::optional<QString> app;       // appBudgetExceeded
    std::optional<QString> detail;    // appBudgetExceeded, insufficientCredits
    int statusCode = 0;               // httpError
    QString message;                  // httpError
    qint64 limitBytes = 0;            // lineTooLong, replyTooLarge

    static PelkAIClientError appBudgetExceeded(std::optional<QString> app, std::optional<QString> detail)
    {
        return {Kind::appBudgetExceeded, std::move(app), std::move(detail), 0, {}};
    }
    static PelkAIClientError insufficientCredits(std::optional<QString> detail)
    {
        return {Kind::insufficientCredits, std::nullopt, std::move(detail), 0, {}};
    }
    static PelkAIClientError httpError(int statusCode, QString message)
    {
        return {Kind::httpError, std::nullopt, std::nullopt, statusCode, std::move(message)};
    }
    static PelkAIClientError invalidEndpoint() { return {Kind::invalidEndpoint, {}, {}, 0, {}}; }
    static PelkAIClientError missingAPIKey() { return {Kind::missingAPIKey, {}, {}, 0, {}}; }
    static PelkAIClientError emptyResponse() { return {Kind::emptyResponse, {}, {}, 0, {}}; }
    static PelkAIClientError lineTooLong(qint64 limitBytes) { return {Kind::lineTooLong, {}, {}, 0, {}, limitBytes}; }
    static PelkAIClientError replyTooLarge(qint64 limitBytes) { return {Kind::replyTooLarge, {}, {}, 0, {}, limitBytes}; }

    // In PelkLanguage::current(); never empty.
    QString errorDescription() const;
    QString localizedDescription(PelkLanguage language) const;

    bool operator==(const PelkAIClientError &) const = default;
};

Q_DECLARE_METATYPE(PelkAIClientError)
