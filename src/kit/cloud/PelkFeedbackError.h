#pragma once
// Why a feedback report was not accepted. The description is resolved in the
// current interface language when it is asked for.

#include "localization/PelkLanguage.h"

#include <QString>

struct PelkFeedbackError {
    // In the order the checks and the answer produce them.
    enum class Kind : quint8 {
        tooManyScreenshots,
        screenshotTooLarge,
        serverRejected,
        networkFailure,
        invalidEndpoint,
        invalidEmail,
        messageTooShort,
    };

    Kind kind = Kind::invalidEndpoint;
    int limit = 0;      // max screenshots, or max megabytes
    QString text;       // the server's text, or the network failure's detail

    static PelkFeedbackError tooManyScreenshots(int max) { return {Kind::tooManyScreenshots, max, {}}; }
    static PelkFeedbackError screenshotTooLarge(int maxMB) { return {Kind::screenshotTooLarge, maxMB, {}}; }
    static PelkFeedbackError serverRejected(QString text) { return {Kind::serverRejected, 0, std::move(text)}; }
    static PelkFeedbackError networkFailure(QString detail) { return {Kind::networkFailure, 0, std::move(detail)}; }
    static PelkFeedbackError invalidEndpoint() { return {Kind::invalidEndpoint, 0, {}}; }
    static PelkFeedbackError invalidEmail() { return {Kind::invalidEmail, 0, {}}; }
    static PelkFeedbackError messageTooShort() { return {Kind::messageTooShort, 0, {}}; }

    // In PelkLanguage::current().
    QString description() const;
    QString description(PelkLanguage language) const;

    friend bool operator==(const PelkFeedbackError &, const PelkFeedbackError &) = default;
};
