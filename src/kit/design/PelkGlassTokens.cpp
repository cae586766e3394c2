#include "design/PelkGlassTokens.h"

#include "design/PelkProductPalette.h"

#include <QVariantMap>

#include <utility>

namespace {
QColor white(double opacity)
{
    return pelkColor(0xFFFFFF, opacity);
}
} // namespace

// Function-local statics: built once, thread-safe, shared afterwards.
QColor PelkGlassTokens::surface1() { static const QColor c = white(0.06); return c; }
QColor PelkGlassTokens::surface2() { static const QColor c = white(0.10); return c; }
QColor PelkGlassTokens::surface3() { static const QColor c = white(0.16); return c; }
QColor PelkGlassTokens::borderSubtle() { static const QColor c = white(0.14); return c; }
QColor PelkGlassTokens::borderStrong() { static const QColor c = white(0.28); return c; }
QColor PelkGlassTokens::textPrimary() { static const QColor c = white(0.96); return c; }
QColor PelkGlassTokens::textSecondary() { static const QColor c = white(0.72); return c; }
QColor PelkGlassTokens::textMuted() { static const QColor c = white(0.50); return c; }
QColor PelkGlassTokens::success() { static const QColor c = pelkColor(0x3EE6A8); return c; }
QColor PelkGlassTokens::warning() { static const QColor c = pelkColor(0xFFB84D); return c; }
QColor PelkGlassTokens::danger() { static const QColor c = pelkColor(0xFF647C); return c; }
QColor PelkGlassTokens::accentViolet() { static const QColor c = pelkColor(0xA98BFF); return c; }
QColor PelkGlassTokens::accentCyan() { static const QColor c = pelkColor(0x38E8FF); return c; }

QColor PelkGlassTokens::hex(quint32 rgb, double opacity) const
{
    return pelkColor(rgb, opacity);
}

QVariantList PelkGlassTokens::catalogue()
{
    const std::pair<const char *, QColor> rows[] = {
        {"surface1", surface1()},         {"surface2", surface2()},         {"surface3", surface3()},
        {"borderSubtle", borderSubtle()}, {"borderStrong", borderStrong()}, {"textPrimary", textPrimary()},
        {"textSecondary", textSecondary()}, {"textMuted", textMuted()},     {"success", success()},
        {"warning", warning()},           {"danger", danger()},             {"accentViolet", accentViolet()},
        {"accentCyan", accentCyan()},
    };
    QVariantList out;
    for (const auto &[name, color] : rows)
        out.append(QVariantMap{{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("color"), color}});
    return out;
}
