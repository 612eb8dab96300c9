#pragma once
/// The one texture that SWF art samples: 1024 x 1024 premultiplied RGBA,
/// nearest filtering, clamped. Row 0 is opaque white (solid fills sample it);
/// each linear gradient fill gets a row of its own from 1 on, for the whole
/// run. When the rows run out, later gradients are drawn flat (see
/// `claimGradientRow`). Main thread only; the texture needs the GL context.

#include "swf/SwfFillStyle.h"

#include <cstdint>

constexpr int kGradientTextureSize = 1024;

/// The GL name of the gradient texture, made (all white) on first use.
unsigned gradientTexture();

/// The next free row, or 0 when every row is taken (logged once on "swfLoad").
int claimGradientRow();

/// The premultiplied texels of a linear gradient's row, left to right over the
/// gradient square (-16384 to 16384 twips). Texels no stop segment reaches stay
/// 0 (transparent); a gradient without stops is transparent throughout.
void makeGradientRow(const SwfFillStyle& fill, uint32_t texels[kGradientTextureSize]);

/// Writes a row of texels into the texture.
void writeGradientRow(int row, const uint32_t texels[kGradientTextureSize]);

/// Deletes the texture and frees every row, so that the next use starts over.
void resetGradientTexture();
