#pragma once
// What kind of site a domain-shield rule blocks.

#include "models/EnumText.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

struct FocusDomainCategory {
    enum Case : quint8 { socialMedia, videoStreaming, newsDistractions, custom };
    PELK_ENUM_COMMON(FocusDomainCategory)
    QString symbolName() const;
};
