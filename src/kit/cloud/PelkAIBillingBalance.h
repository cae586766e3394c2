#pragma once
// The wallet balance a credits-gateway reply reports: dollars and credits,
// each absent when the reply did not say. A present value is finite.

#include <optional>

struct PelkAIBillingBalance {
    std::optional<double> availableUSD;
    std::optional<double> creditsAvailable;

    bool isEmpty() const { return !availableUSD && !creditsAvailable; }
    // Field by field: a present value replaces, an absent one leaves alone.
    void update(const PelkAIBillingBalance &later)
    {
        if (later.availableUSD)
            availableUSD = later.availableUSD;
        if (later.creditsAvailable)
            creditsAvailable = later.creditsAvailable;
    }

    bool operator==(const PelkAIBillingBalance &) const = default;
};
