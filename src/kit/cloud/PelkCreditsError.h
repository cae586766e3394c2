#pragma once
// Failures of the credits account that the account itself names, with their
// English and Turkish texts. Transport and decoding failures are carried
// beside them by PelkCreditsFailure.

#include "localization/PelkLanguage.h"

#include <QString>

#include <optional>

struct PelkCreditsError {
    enum Kind {
        insufficientCredits,
        serverError,
        signInFailed,
        invalidGatewayURL,
        notSignedIn,
        unauthorized,
        signInTimedOut,
        signInCancelled,
    };

    Kind kind = serverError;
    std::optional<qint64> availableMicros;   // insufficientCredits
    int status = 0;                          // serverError
    QString message;                         // serverError, signInFailed

    static PelkCreditsError insufficient(std::optional<qint64> availableMicros) { return {insufficientCredits, availableMicros, 0, {}}; }
    static PelkCreditsError server(int status, const QString &message) { return {serverError, std::nullopt, status, message}; }
    static PelkCreditsError signInFailure(const QString &text) { return {signInFailed, std::nullopt, 0, text}; }
    static PelkCreditsError of(Kind kind) { return {kind, std::nullopt, 0, {}}; }

    // The text in the current interface language.
    QString errorDescription() const;
    QString description(PelkLanguage language) const;

    bool operator==(const PelkCreditsError &) const = default;
};
