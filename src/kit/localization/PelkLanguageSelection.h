#pragma once
// The user's choice as a value: one explicit language, or following the system.

#include "localization/PelkLanguage.h"

#include <QHashFunctions>

#include <optional>

struct PelkLanguageSelection {
    // nullopt = following the system.
    std::optional<PelkLanguage> explicitLanguage;

    static PelkLanguageSelection system() { return {}; }
    static PelkLanguageSelection explicitly(PelkLanguage language) { return {language}; }
    bool isSystem() const { return !explicitLanguage.has_value(); }

    // "system" when the stored preference says so, else the current language.
    static PelkLanguageSelection current();
    PelkLanguage resolvedLanguage() const
    {
        return explicitLanguage ? *explicitLanguage : PelkLanguage::systemResolved();
    }

    friend bool operator==(const PelkLanguageSelection &a, const PelkLanguageSelection &b)
    {
        return a.explicitLanguage == b.explicitLanguage;
    }
    friend size_t qHash(const PelkLanguageSelection &s, size_t seed = 0)
    {
        return s.explicitLanguage ? qHash(*s.explicitLanguage, seed) : ::qHash(-1, seed);
    }
};
