#pragma once
// Colour helpers the kit's views share.

#include <QColor>

namespace PelkViewColors {

// The colour at `opacity` times its own alpha.
QColor withOpacity(QColor color, double opacity);
// The strip's and the card's own accents: opaque sRGB.
QColor violet();
QColor rose();
QColor cyan();
QColor mint();

} // namespace PelkViewColors
