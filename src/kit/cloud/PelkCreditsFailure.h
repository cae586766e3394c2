#pragma once
// Why a gateway operation failed: one of the account's own errors, the
// network's error passed through as Qt reported it, or a reply that did not
// decode. Only the account's own errors are translated.

#include "PelkCreditsError.h"

#include <QNetworkReply>
#include <QString>

#include <optional>
#include <utility>

struct PelkCreditsFailure {
    enum class Kind { credits, transport, decoding };

    Kind kind = Kind::credits;
    PelkCreditsError error;                                      // Kind::credits
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;   // Kind::transport
    QString message;                                             // transport and decoding text

    static PelkCreditsFailure credits(PelkCreditsError error) { return {Kind::credits, std::move(error), QNetworkReply::NoError, {}}; }
    static PelkCreditsFailure transport(QNetworkReply::NetworkError code, const QString &text)
    {
        return {Kind::transport, {}, code, text};
    }
    static PelkCreditsFailure decoding(const QString &text) { return {Kind::decoding, {}, QNetworkReply::NoError, text}; }

    bool isCredits(PelkCreditsError::Kind errorKind) const { return kind == Kind::credits && error.kind == errorKind; }
    // What a view shows: the translated text of the account's own errors,
    // the platform's text otherwise.
    QString description() const { return kind == Kind::credits ? error.errorDescription() : message; }

    bool operator==(const PelkCreditsFailure &) const = default;
};

// A value or the reason there is none.
template <typename T>
class PelkCreditsOutcome {
public:
    PelkCreditsOutcome(T value) : m_value(std::move(value)) {}
    PelkCreditsOutcome(PelkCreditsFailure failure) : m_failure(std::move(failure)) {}
    PelkCreditsOutcome(PelkCreditsError error) : m_failure(PelkCreditsFailure::credits(std::move(error))) {}

    bool isSuccess() const { return m_value.has_value(); }
    const T &value() const { return *m_value; }
    const PelkCreditsFailure &failure() const { return *m_failure; }

private:
    std::optional<T> m_value;
    std::optional<PelkCreditsFailure> m_failure;
};

// The result of operations that return nothing.
struct PelkCreditsDone {
    bool operator==(const PelkCreditsDone &) const = default;
};
