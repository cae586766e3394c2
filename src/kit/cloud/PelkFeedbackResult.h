#pragma once
// The outcome of one upload: a receipt or the reason there is none.

#include "PelkFeedbackError.h"
#include "PelkFeedbackReceipt.h"

#include <variant>

struct PelkFeedbackResult {
    std::variant<PelkFeedbackReceipt, PelkFeedbackError> value;

    bool succeeded() const { return std::holds_alternative<PelkFeedbackReceipt>(value); }
    const PelkFeedbackReceipt *receipt() const { return std::get_if<PelkFeedbackReceipt>(&value); }
    const PelkFeedbackError *error() const { return std::get_if<PelkFeedbackError>(&value); }
};
