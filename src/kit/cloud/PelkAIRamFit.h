#pragma once
// How a local model fits this machine's memory; `cloud` when the question
// does not apply. Not part of the catalogue file.

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

struct PelkAIRamFit {
    enum Case : quint8 { comfortable, tight, exceeds, cloud };

    constexpr PelkAIRamFit(Case c = cloud) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }
    friend size_t qHash(PelkAIRamFit fit, size_t seed = 0) { return ::qHash(int(fit.value), seed); }

    // "comfortable", "tight", "exceeds", "cloud".
    QString rawValue() const;
    // Exact, case-sensitive raw value; anything else is no verdict.
    static std::optional<PelkAIRamFit> fromRaw(QStringView text);
};
