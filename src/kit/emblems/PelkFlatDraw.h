#pragma once
// Shapes several glyphs share, in design units.

#include "PelkEmblemTone.h"

class QPainter;

namespace PelkFlatDraw {

// A monitor: a soft screen with a primary rim on a stand.
void displayFrame(QPainter &painter, const PelkEmblemTone &tone);
// A page with its top-right corner folded.
void foldedSheet(QPainter &painter, const PelkEmblemTone &tone);
// A shield in two halves with a gap on the centre line.
void splitShield(QPainter &painter, const PelkEmblemTone &tone);

} // namespace PelkFlatDraw
