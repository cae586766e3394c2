#pragma once
// Glyphs of the productivity block (positions 0-26), drawn in design units
// under the renderer's transform.

#include "PelkAppIdentity.h"
#include "PelkEmblemTone.h"

class QPainter;

namespace PelkEmblemArtworkProductivity {

// Draws the identity's glyph and answers true when it belongs to this block;
// otherwise draws nothing and answers false.
bool draw(PelkAppIdentity identity, QPainter &painter, const PelkEmblemTone &tone);

} // namespace PelkEmblemArtworkProductivity
