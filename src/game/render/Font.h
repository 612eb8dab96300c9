#pragma once
/// `Font`: one face rasterised at one size and style (made by `FontFace`),
/// with its glyph table, its metrics in pixels and its glyph texture; and the
/// layout of UTF-8 text in it. Layout works in design units (the 1920 x 1080
/// logical screen): glyph metrics are converted with `g_invPixelScale`.
///
/// Text may hold line breaks (a line feed, or a backslash followed by "n"),
/// and colour markup: "{", two bytes that are not read, "rrggbb" in hex, ")",
/// the coloured part, "}". Text is wrapped at spaces against the right edge
/// of the clip box; a word longer than a whole line overflows on a line of its
/// own. Code points outside the glyph set are logged on channel "font" and
/// skipped; malformed UTF-8 draws as "?".
///
/// A `Font` keeps its identity when it is rasterised again (after a window
/// resize): holders of a `Font*` see the new glyphs at once. A font made for
/// later (`FontFace::fontOnFirstUse`) is rasterised by the first call of
/// `prepare`, which every method below makes first; read the fields only
/// after it. Main thread only;
/// `layoutText` runs inside the render pass.

#include "core/Matrix.h"
#include "core/RefCounted.h"

#include <cstdint>
#include <string>
#include <vector>

class FontFace;

/// One code point's image in the glyph texture, in pixels. Plain record.
struct Glyph {
    bool present = false;  ///< the code point belongs to the glyph set
    float texX = 0;        ///< top-left corner of the image in the texture
    float texY = 0;
    float width = 0;  ///< image size
    float height = 0;
    float xOffset = 0;  ///< image corner relative to the pen; y grows down from the line top
    float yOffset = 0;
    float advance = 0;  ///< pen advance
};

/// Where a text stands in colour markup. Measuring a piece of a longer text
/// (a word of it) goes on from where the text before it left the markup.
enum class TextMarkup { Outside, BeforeColour, Coloured };

/// The box that layout clamps quad corners into, in the text's local design
/// units; `max.x` is the wrap edge.
struct TextClip {
    Vec2 min;
    Vec2 max;
    /// No clipping and no wrap: the whole float range.
    static TextClip unbounded();
};

class Font : public RefCounted {
public:
    /// Entries of the glyph table: the set is code points 0 to 255, 338 and 339.
    static constexpr int kGlyphTableSize = 340;

    Font() = default;
    ~Font() override;

    /// Rasterises the font now if it is still waiting for its first use.
    void prepare() const;

    /// The drawable glyph of a code point, or null (outside the set, or the
    /// font failed). `kReplacementChar` draws as "?".
    const Glyph* glyph(uint32_t codePoint) const;

    /// Width and height of the text as one line, in design units; the height
    /// is the line height. Without `includeAdvance` the width is the ink
    /// extent (the last glyph's advance beyond its image does not count).
    /// Colour markup is not drawn and has no width. `markup`, when given,
    /// is the state the text starts in and becomes the one it ends in.
    Vec2 measure(const std::string& text, bool includeAdvance, TextMarkup* markup = nullptr) const;

    /// Appends the text's glyph quads to the render manager's batch (a text
    /// of more quads than one batch holds goes on in the next), under
    /// the draw transform of `transform` at `depth`. `xAlign`: 0 centres the
    /// ink on the origin, 1 ends it there, other values start there.
    /// `yAlign`: 0 centres one line height on the origin, 1 lifts the text by
    /// the ascender, other values start there. `color` multiplies every glyph
    /// outside colour markup.
    void layoutText(float depth, const Mat3& transform, const Vec4& color, const std::string& text,
                    const TextClip& clip, int xAlign, int yAlign);
    /// The same at a position, upright and unscaled.
    void layoutText(float depth, const Vec2& position, const Vec4& color, const std::string& text, const TextClip& clip,
                    int xAlign, int yAlign);

    /// The GL texture, handed to GL on first use after rasterising (needs the
    /// GL context); 0 when the font has no image.
    unsigned texture();

    FontFace* m_face = nullptr;   ///< the face that made it (not owning)
    std::vector<Glyph> m_glyphs;  ///< by code point; `kGlyphTableSize` entries once rasterised
    int m_textureSize = 0;        ///< texture width: the side the glyphs were packed in, a power of two
    /// Texture height: down to the lowest glyph's bottom, at most the width.
    /// The rows below it would hold no glyph, so they are neither made nor
    /// handed to GL.
    int m_textureHeight = 0;
    unsigned m_texture = 0;  ///< GL name; 0 until uploaded, or after deletion
    float m_lineHeight = 0;  ///< line advance and text height, pixels
    int m_ascender = 0;      ///< whole pixels
    /// The texture's RGBA bytes until GL has them (then freed), premultiplied.
    std::vector<uint8_t> m_pendingPixels;
    /// Made by `FontFace::fontOnFirstUse` and not yet rasterised: the fields
    /// above are empty until `prepare`.
    bool m_waitingForFirstUse = false;
};
