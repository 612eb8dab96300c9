#pragma once
// Shared by the font and text tests: the system's DejaVu fonts under
// "/assets/fonts" and broken font files under "/assets/badFonts", the pixel
// scale set directly, and a layout that reports what it drew as glyphs.

#include "core/Matrix.h"
#include "render/Font.h"

#include <cstdint>
#include <string>
#include <vector>

/// The face every text test uses.
constexpr const char* kSans = "/fonts/DejaVuSans.ttf";

/// Mounts the fonts (after `openGlWindow`, whose first call resets the tree).
void mountTestFonts();

/// Sets `g_pixelScale` and its inverse without a window and, when that
/// changes them, rasterises every font again (as a window resize does).
void setPixelScale(float scale);

/// One quad that layout wrote, read back from the batch.
struct DrawnGlyph {
    uint32_t code = 0;  ///< the glyph whose image the quad shows (' ' for an empty image)
    Vec2 min, max;      ///< corners in design units
    uint8_t color[4] = {};
};

/// Lays the text out with an identity projection and view at the origin (or
/// the transform), reads the quads back and empties the batch. Needs the GL
/// window (the batch lives in a GL buffer).
std::vector<DrawnGlyph> layOut(Font& font, const std::string& text, const TextClip& clip = TextClip::unbounded(),
                               int xAlign = -1, int yAlign = -1, const Vec4& color = Vec4(1, 1, 1, 1),
                               const Mat3& transform = Mat3::identity());

/// The drawn glyphs as text, one string per line (lines told apart by the pen's y).
std::vector<std::string> drawnLines(const Font& font, const std::vector<DrawnGlyph>& glyphs);
