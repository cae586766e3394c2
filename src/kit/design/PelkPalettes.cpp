/*
 * Looks palettes up by their raw name; ground() goes through resolve(), so an unknown name still
 * gives a full list of three stops, never an empty one.
 */
#include "design/PelkPalettes.h"

#include "design/PelkDesignLog.h"

QStringList PelkPalettes::names()
{
    QStringList out;
    for (const PelkProductPalette &palette : PelkProductPalette::allCases())
        out.append(palette.rawValue());
    return out;
}

PelkProductPalette PelkPalettes::resolve(const QString &name)
{
    if (const auto palette = PelkProductPalette::fromRaw(name))
        return *palette;
    qCWarning(lcPelkDesign).noquote() << "Unknown product palette" << name;
    return PelkProductPalette::deepCobalt;
}

QVariantList PelkPalettes::ground(const QString &name) const
{
    const auto stops = resolve(name).groundStops();
    return {stops.topLeft, stops.middle, stops.bottomRight};
}
