/*
 * Resolves colour names against the glass token catalogue by a linear search at each call, where
 * the first match wins.
 */
#include "ai/PelkCreditsColors.h"

#include "design/PelkGlassTokens.h"
#include "views/PelkViewColors.h"

#include <QVariantMap>

std::optional<QColor> PelkCreditsColors::color(const QString &token)
{
    for (const QVariant &entry : PelkGlassTokens::catalogue()) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("name")).toString() == token)
            return map.value(QStringLiteral("color")).value<QColor>();
    }
    return std::nullopt;
}

QColor PelkCreditsColors::token(const QString &name, double opacity) const
{
    const auto found = color(name);
    // An unknown name gives full transparency whatever the opacity, so a misspelt token draws
    // nothing.
    return found ? PelkViewColors::withOpacity(*found, opacity) : QColor(Qt::transparent);
}
