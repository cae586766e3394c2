#pragma once
// Why a chat call gave no reply: one of the client's own errors, or the
// network's error passed through unchanged as Qt reported it.

#include "PelkAIClientError.h"

#include <QMetaType>
#include <QNetworkReply>
#include <QString>

struct PelkAIClientFailure {
    enum class Kind : quint8 { client, transport };

    Kind kind = Kind::client;
    PelkAIClientError error;                                            // Kind::client
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;  // Kind::transport
    QString transportMessage;                                           // Kind::transport

    PelkAIClientFailure() = default;
    PelkAIClientFailure(PelkAIClientError clientError) : error(std::move(clientError)) {}
    static PelkAIClientFailure transport(QNetworkReply::NetworkError code, const QString &text)
    {
        PelkAIClientFailure failure;
        failure.kind = Kind::transport;
        failure.networkError = code;
        failure.transportMessage = text;
        return failure;
    }

    bool isClient(PelkAIClientError::Kind errorKind) const { return kind == Kind::client && error.kind == errorKind; }
    // The client's errors in the interface language; Qt's own text otherwise.
    QString description() const { return kind == Kind::client ? error.errorDescription() : transportMessage; }

    bool operator==(const PelkAIClientFailure &) const = default;
};

// A reply text or the reason there is none.
struct PelkAIClientOutcome {
    std::optional<QString> text;
    std::optional<PelkAIClientFailure> failure;

    static PelkAIClientOutcome success(QString reply) { return {std::move(reply), std::nullopt}; }
    static PelkAIClientOutcome failed(PelkAIClientFailure why) { return {std::nullopt, std::move(why)}; }
    bool isSuccess() const { return text.has_value(); }
};

Q_DECLARE_METATYPE(PelkAIClientFailure)
