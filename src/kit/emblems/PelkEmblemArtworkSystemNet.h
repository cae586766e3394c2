#pragma once
// Glyphs of the system and network block (positions 43-75), drawn in design
// units under the renderer's transform.

#include "PelkAppIdentity.h"
#include "PelkEmblemTone.h"

class QPainter;

namespace PelkEmblemArtworkSystemNet {

// Draws the identity's glyph and answers true when it belongs to this block;
// otherwise draws nothing and answers false.
bool draw(PelkAppIdentity identity, QPainter &painter, const PelkEmblemTone &tone);

} // namespace PelkEmblemArtworkSystemNet
