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
/// after it. Rasterising a font measures every glyph of the set (the line
/// height is the tallest of them) but makes no image: a glyph's image is
/// made, and placed in the font's atlas, when a text holding it is first
/// drawn, so a glyph never drawn costs no pixels and no texture. The atlas
/// is a list of square pages filled by shelves; a page, once made, keeps its
/// size, and a glyph that no longer fits starts the next one. Main thread
/// only; `layoutText` runs inside the render pass.

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "render/FontFace.h"

#include <cstdint>
#include <string>
#include <vector>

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
    /// The image is in the atlas (at `texX`, `texY` of page `page`), or it
    /// is empty and needs none; false until the glyph is first drawn.
    bool placed = false;
    int page = 0;  ///< the atlas page of the image, once placed
};

/// One texture of a font's glyph atlas: a square of `side` texels, filled
/// shelf by shelf, top to bottom, as glyphs are first drawn. Each glyph's
/// cell has a transparent border of one texel, so nothing beside an image
/// shows through when a quad samples at its edge; texels outside every cell
/// are never handed to GL (their content is undefined and never sampled).
struct FontPage {
    /// A glyph cell's RGBA texels, premultiplied, waiting for GL.
    struct PendingCell {
        int x = 0;  ///< the cell's top-left texel
        int y = 0;
        int width = 0;  ///< the cell's size, border included
        int height = 0;
        std::vector<uint8_t> rgba;  ///< rows tightly packed, first row first
    };

    int side = 0;                      ///< width and height in texels, a power of two
    unsigned texture = 0;              ///< GL name; 0 until the page is first drawn, or after deletion
    int shelfX = 0;                    ///< where the next cell starts on the open shelf
    int shelfTop = 0;                  ///< the open shelf's top row
    int shelfBottom = 0;               ///< below the open shelf's tallest cell: where the next shelf starts
    std::vector<PendingCell> pending;  ///< cells placed since the last upload

    /// Finds the place of a `width` x `height` cell on the open shelf, or on
    /// a new shelf below it; false when the page has no room left for it.
    bool place(int width, int height, int& x, int& y);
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

    /// The glyph of a code point, its metrics (its image is placed only when
    /// drawn), or null (outside the set, or the font failed).
    /// `kReplacementChar` draws as "?".
    const Glyph* glyph(uint32_t codePoint) const;

    /// Makes and places the images of the text's glyphs that are not placed
    /// yet; what `layoutText` does first.
    void placeGlyphs(const std::string& text);
    /// Makes and places the image of every glyph of the set not placed yet.
    void placeAllGlyphs();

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

    /// The GL texture of an atlas page (the first by default), made on its
    /// first use, with the cells placed since handed over (needs the GL
    /// context); 0 when the font or the page has none.
    unsigned texture(int page = 0);

    /// Deletes the GL textures of the pages and forgets every placement: the
    /// images are made again as the glyphs are next drawn, from a first page
    /// as new.
    void clearAtlas();
    /// The side of the atlas's first page.
    int firstPageSide() const;

    FontFace* m_face = nullptr;   ///< the face that made it (not owning)
    FontKey m_key;                ///< the size and style it was rasterised for
    std::vector<Glyph> m_glyphs;  ///< by code point; `kGlyphTableSize` entries once rasterised
    /// The side of the atlas's pages, a power of two: the least that holds
    /// the printable ASCII glyphs. The first page is half as wide and high
    /// (most fonts draw a title or a label, a few glyphs, and a GL texture
    /// costs its every texel when made). 0 until rasterised, or after a failure.
    int m_pageSide = 0;
    std::vector<FontPage> m_pages;  ///< the atlas; the first page exists once rasterised
    int m_pixelSize = 0;            ///< the size in pixels it was rasterised at
    float m_lineHeight = 0;         ///< line advance and text height, pixels
    int m_ascender = 0;             ///< whole pixels
    /// Made by `FontFace::fontOnFirstUse` and not yet rasterised: the fields
    /// above are empty until `prepare`.
    bool m_waitingForFirstUse = false;
};
