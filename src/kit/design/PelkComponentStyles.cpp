/*
 * Keeps the look of the buttons, the input field and the toast as plain values. lookFor and
 * toastFor choose them in C++ structs; look and toast repack those structs as maps for QML,
 * turning font points into pixels on the way. Nothing is stored between calls, so a state change
 * shows only when the caller asks again.
 */
#include "design/PelkComponentStyles.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "design/PelkTypography.h"

// The returned values are positional and follow the field order of PelkButtonLook, so a field
// added or moved there must be matched in every case here. Primary ignores `active`, and
// InputField ignores both flags.
PelkButtonLook PelkComponentStyles::lookFor(Kind kind, bool active, bool pressed)
{
    switch (kind) {
    case Primary:
        // The light, filled button: dims its fill and shrinks a little while pressed.
        return {pelkColor(0xFFFFFF, pressed ? 0.82 : 0.96), Qt::transparent, pelkColor(0x000000, 0.9), 1.0,
                pressed ? 0.98 : 1.0, 9, 14, 7, 13, PelkTypography::Semibold, 120};
    // While pressed, the whole control goes to 0.78 opacity, its text included; `active` picks a
    // stronger surface and border. The final 0 means that neither change is animated.
    case Glass:
        // The translucent button: only its opacity answers a press, at once.
        return {active ? PelkGlassTokens::surface3() : PelkGlassTokens::surface2(),
                active ? PelkGlassTokens::borderStrong() : PelkGlassTokens::borderSubtle(),
                PelkGlassTokens::textPrimary(), pressed ? 0.78 : 1.0, 1.0, 8, 11, 6, 12.5, PelkTypography::Medium, 0};
    case InputField:
        return {PelkGlassTokens::surface2(), PelkGlassTokens::borderSubtle(), PelkGlassTokens::textPrimary(), 1.0, 1.0,
                8, 10, 7, 12.5, PelkTypography::Regular, 0};
    }
    // Reached only by a value outside the enum, which gets the Glass look. The call cannot recurse
    // further, as Glass returns inside the switch.
    return lookFor(Glass, active, pressed);
}

// QML reads these entries by name, and a misspelt key gives undefined there rather than a compile
// error. `disabledOpacity` travels beside `opacity` and is not multiplied into it, so the
// component has to apply it.
QVariantMap PelkComponentStyles::look(Kind kind, bool active, bool pressed) const
{
    const PelkButtonLook l = lookFor(kind, active, pressed);
    return {
        {QStringLiteral("fill"), l.fill},
        {QStringLiteral("border"), l.border},
        {QStringLiteral("foreground"), l.foreground},
        {QStringLiteral("opacity"), l.opacity},
        {QStringLiteral("scale"), l.scale},
        {QStringLiteral("cornerRadius"), l.cornerRadius},
        {QStringLiteral("horizontalPadding"), l.horizontalPadding},
        {QStringLiteral("verticalPadding"), l.verticalPadding},
        {QStringLiteral("fontPixels"), PelkTypography::pixelSize(l.fontPoints)},
        {QStringLiteral("fontWeight"), l.fontWeight},
        {QStringLiteral("animationMs"), l.animationMs},
        {QStringLiteral("disabledOpacity"), disabledOpacity},
    };
}

PelkToastLook PelkComponentStyles::toastFor(bool isError)
{
    // Positional as well. The bare numbers are, in order, the shadow's radius 12 and its downward
    // offset 4, the paddings 16 and 10, and the spacing 8.
    return {isError ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"),
            isError ? PelkGlassTokens::warning() : PelkGlassTokens::success(),
            pelkColor(0x000000, 0.84),
            PelkGlassTokens::borderSubtle(),
            pelkColor(0xFFFFFF),
            pelkColor(0x000000, 0.35),
            12,
            4,
            16,
            10,
            8,
            PelkTypography::points(PelkTypography::Callout),
            PelkTypography::Medium};
}

// Both kinds of toast fill the same set of keys, so a component can bind to them without asking
// which kind it shows.
QVariantMap PelkComponentStyles::toast(bool isError) const
{
    const PelkToastLook t = toastFor(isError);
    return {
        {QStringLiteral("symbol"), t.symbol},
        {QStringLiteral("tint"), t.tint},
        {QStringLiteral("fill"), t.fill},
        {QStringLiteral("border"), t.border},
        {QStringLiteral("text"), t.text},
        {QStringLiteral("shadow"), t.shadow},
        {QStringLiteral("shadowRadius"), t.shadowRadius},
        {QStringLiteral("shadowOffsetY"), t.shadowOffsetY},
        {QStringLiteral("horizontalPadding"), t.horizontalPadding},
        {QStringLiteral("verticalPadding"), t.verticalPadding},
        {QStringLiteral("spacing"), t.spacing},
        {QStringLiteral("fontPixels"), PelkTypography::pixelSize(t.fontPoints)},
        {QStringLiteral("fontWeight"), t.fontWeight},
    };
}
