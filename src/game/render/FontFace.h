#pragma once
/// `FontFace`: one outline font file opened through FreeType, and the `Font`s
/// rasterised from it, one per `FontKey` (size and style). Faces live in one
/// process-wide registry by name, the name being the file's path under
/// "assets" ("/fonts/DejaVuSans.ttf" opens "assets/fonts/DejaVuSans.ttf");
/// faces and fonts are made on first request and kept until the program ends,
/// so `Font` pointers stay valid for the whole run. A font asked for by data
/// (`fontOnFirstUse`) is rasterised only when it is first drawn or measured:
/// start-up reads many templates naming fonts that the first screen never
/// shows.
///
/// Fonts are rasterised in pixels at the current `g_pixelScale`, so text stays
/// sharp at every window size; when the scale changes, `rerasterizeAll` makes
/// every font again in place (same `Font` objects, new glyphs and textures).
///
/// Failures never stop the program: a refused name, a missing or malformed
/// file, a bitmap-only face or a style too large to rasterise is logged on
/// channel "error" and gives no face or no font (null). Main thread only.

#include "core/Matrix.h"
#include "core/RefCounted.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Font;
struct Glyph;
struct FT_FaceRec_;

/// A font's size and style, the key of a face's fonts. Plain value type.
struct FontKey {
    int size = 12;                         ///< design units (the rasterised size scales with the window)
    bool antialiased = true;               ///< 8-bit coverage; false: 1-bit
    bool coloured = false;                 ///< colours and outline count only when set
    Vec4 color = Vec4(1, 1, 1, 1);         ///< fill colour baked into the glyphs (alpha unused)
    Vec4 outlineColor = Vec4(1, 1, 1, 1);  ///< outline colour (alpha unused)
    float outlineSize = 0;                 ///< outline width in texture pixels (not scaled)

    /// By size, antialiased, coloured (false first); colours, then outline
    /// size, only between two coloured keys.
    bool operator<(const FontKey& other) const;
};

class FontFace : public RefCounted {
public:
    /// The largest outline width accepted, in pixels.
    static constexpr float kMaxOutlineSize = 64.0f;
    /// The largest rasterised size, in pixels; larger requests fail.
    static constexpr int kMaxPixelSize = 1024;
    /// The largest glyph texture side; a style needing more fails.
    static constexpr int kMaxTextureSide = 8192;

    ~FontFace() override;

    /// The registered face of that name, loaded on first use; null (logged)
    /// when the name is refused (it must start with "/" and hold no "." or
    /// ".." part) or the file is missing or not a font.
    static FontFace* find(const std::string& name);
    /// `find`, then `getFont` with a key of these values; null when either fails.
    static Font* findFont(const std::string& name, int size, bool antialiased, bool coloured, const Vec4& color,
                          const Vec4& outlineColor, float outlineSize);

    /// The font of that key, rasterised on first request (or now, when it
    /// waits for its first use); null when it cannot be rasterised (logged; a
    /// later request tries again).
    StrongPtr<Font> getFont(const FontKey& key);
    /// The font of that key, the same object `getFont` gives, rasterised on
    /// its first draw or measure (`Font::prepare`) if not yet. Never null; a
    /// font that then fails to rasterise is logged and draws nothing.
    StrongPtr<Font> fontOnFirstUse(const FontKey& key);
    /// Rasterises a font of this face made by `fontOnFirstUse` that is still
    /// waiting, with its key, at the current pixel scale.
    void rasterizeWaiting(Font& font);

    /// Fills the font from scratch for the key at the current pixel scale:
    /// the glyph table and metrics, from the glyphs' outlines (no image is
    /// made: `rasterizeGlyphs` makes each when it is first drawn), and an
    /// empty atlas of one page; it no longer waits for its first use. The
    /// font's old textures, if any, are deleted. False (logged) when FreeType
    /// fails or the style is too large (its glyphs together would need a
    /// texture side past `kMaxTextureSide`); the font is then empty and draws
    /// nothing.
    bool rasterize(Font& font, const FontKey& key);
    /// Makes the images of those of the code points whose glyphs are not
    /// placed yet and places them in the font's atlas, exactly as a glyph is
    /// drawn whenever it is made. A glyph FreeType fails on is logged and
    /// keeps its advance but draws nothing.
    void rasterizeGlyphs(Font& font, const std::vector<uint32_t>& codes);

    /// Deletes the GL textures of every font of every face (`Font::clearAtlas`).
    static void deleteAllTextures();
    /// Rasterises every font of every face again with its key; a font still
    /// waiting for its first use keeps waiting (it is rasterised at the scale
    /// of that use).
    static void reloadAll();
    /// What a pixel-scale change needs: `deleteAllTextures`, then `reloadAll`.
    static void rerasterizeAll();

    /// Places the present glyphs' images in a square texture by shelves, in
    /// code-point order, starting at side 1 and doubling (and starting over)
    /// whenever a glyph does not fit. Writes each glyph's `texX` and `texY`
    /// and returns the side, or 0 when the side would pass `maxSide`.
    static int packGlyphs(std::vector<Glyph>& glyphs, int maxSide);

    /// The byte of a colour component: the low 8 bits of trunc(c x 255); a
    /// value beyond the range of int (or not a number) gives 0.
    static uint8_t colorByte(float c);

    const std::string& name() const { return m_name; }
    const std::map<FontKey, StrongPtr<Font>>& fonts() const { return m_fonts; }

private:
    FontFace() = default;

    std::map<FontKey, StrongPtr<Font>> m_fonts;
    FT_FaceRec_* m_face = nullptr;
    std::string m_name;
    std::vector<unsigned char> m_fileBytes;  // FreeType reads the face from here for the face's life
};
