#pragma once
// The three built-in site lists of the domain shield. Labels and symbols are
// those of the category of the same name.

#include "models/EnumText.h"
#include "models/FocusDomainCategory.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct FocusDomainPreset {
    enum Case : quint8 { socialMedia, videoStreaming, newsDistractions };
    PELK_ENUM_COMMON(FocusDomainPreset)
    FocusDomainCategory category() const;
    QString symbolName() const { return category().symbolName(); }
    // Bare lower-case hosts, in rule order.
    QStringList domains() const;
};
