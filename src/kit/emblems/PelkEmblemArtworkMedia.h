/*
 * Declares the media glyphs as free functions that share one shape: the caller passes in a painter
 * and a tone, and nothing comes back. Since none of them takes an identity or answers a bool,
 * matching an app to its function is left to the calling code, and a new glyph here stays
 * invisible until a call to it is added there. QPainter is only forward-declared, so code that
 * uses one must include its header itself.
 */
#pragma once
// Glyphs of the media block (positions 27-42). This block has no dispatcher:
// the renderer picks the glyph itself.

#include "PelkEmblemTone.h"

class QPainter;

namespace PelkEmblemArtworkMedia {

void drawPelkMusic(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkMixer(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkPhoto(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkVideo(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkCast(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkRadio(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkPodcast(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkVoice(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkShot(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkColor(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkIcon(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkFont(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkRecorder(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkEQ(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkSubtitle(QPainter &painter, const PelkEmblemTone &tone);
void drawPelkConvert(QPainter &painter, const PelkEmblemTone &tone);

} // namespace PelkEmblemArtworkMedia
