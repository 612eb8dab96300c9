#include "render/FontFace.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Display.h"
#include "fs/File.h"
#include "fs/FileSystem.h"
#include "fs/OpenOpts.h"
#include "render/Font.h"
#include "render/RenderManager.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>

namespace {

// The code points every font rasterises, in this order: Latin-1 and the two
// ligatures of French.
const std::vector<uint32_t>& glyphSet() {
    static const std::vector<uint32_t> set = [] {
        std::vector<uint32_t> s;
        for (uint32_t c = 0; c < 256; ++c) s.push_back(c);
        s.push_back(338);
        s.push_back(339);
        return s;
    }();
    return set;
}

std::map<std::string, StrongPtr<FontFace>>& registry() {
    static std::map<std::string, StrongPtr<FontFace>> faces;
    return faces;
}

FT_Library library() {
    static FT_Library lib = nullptr;
    static bool failed = false;
    if (!lib && !failed && FT_Init_FreeType(&lib) != 0) {
        failed = true;
        lib = nullptr;
        logLine("error", "FreeType could not be initialised: no text can be shown");
    }
    return lib;
}

void logFontError(const std::string& text) { logLine("error", text.c_str()); }

// Colour-major order for coloured keys: R, G, B, A; the first smaller component decides.
int compareColor(const Vec4& a, const Vec4& b) {
    for (int i = 0; i < 4; ++i) {
        if (a[i] < b[i]) return -1;
        if (b[i] < a[i]) return 1;
    }
    return 0;
}

// One 8-bit coverage value of a FreeType bitmap, 1-bit ("mono") or 8-bit.
struct Coverage {
    const FT_Bitmap& bitmap;
    bool mono;
    int width() const { return int(bitmap.width); }
    int rows() const { return int(bitmap.rows); }
    int at(int x, int y) const {
        // A negative pitch stores the rows bottom-up.
        const int pitch = bitmap.pitch;
        const unsigned char* row =
            bitmap.buffer + (pitch >= 0 ? ptrdiff_t(y) * pitch : ptrdiff_t(rows() - 1 - y) * -pitch);
        if (mono) return (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        return row[x];
    }
};

// Owns a glyph copy for its own life.
struct GlyphHolder {
    FT_Glyph glyph = nullptr;
    GlyphHolder() = default;
    GlyphHolder(const GlyphHolder&) = delete;
    GlyphHolder& operator=(const GlyphHolder&) = delete;
    ~GlyphHolder() {
        if (glyph) FT_Done_Glyph(glyph);
    }
};

struct StrokerHolder {
    FT_Stroker stroker = nullptr;
    ~StrokerHolder() {
        if (stroker) FT_Stroker_Done(stroker);
    }
};

// Empties the font: its atlas (the GL textures deleted), glyphs and metrics.
void emptyFont(Font& font, FontFace* face) {
    font.clearAtlas();
    font.m_pages.clear();
    font.m_face = face;
    font.m_waitingForFirstUse = false;
    font.m_glyphs.assign(Font::kGlyphTableSize, Glyph());
    font.m_pageSide = 0;
    font.m_pixelSize = 0;
    font.m_lineHeight = 0;
    font.m_ascender = 0;
}

// The key's size in pixels at the current pixel scale; the reason when it cannot be rasterised.
const char* pixelSizeOf(const FontKey& key, int& pixels) {
    // In double: the float scale of a 1280-pixel area is a hair above 2/3, and
    // size 12 must come out at 9 pixels, not at the 8 that float rounding gives.
    const double scaled = std::ceil(double(key.size) * double(std::min(g_pixelScale.x(), g_pixelScale.y())));
    if (!(scaled >= 1.0 && scaled <= double(FontFace::kMaxPixelSize))) return "the pixel size is out of range";
    if (!(key.outlineSize >= 0.0f && key.outlineSize <= FontFace::kMaxOutlineSize)) {
        return "the outline size is out of range";
    }
    pixels = int(scaled);
    return nullptr;
}

// Sizes the face; the reason when FreeType refuses.
const char* setPixelSize(FT_Face face, int pixels) {
    const FT_F26Dot6 px = FT_F26Dot6(pixels);
    if (FT_Set_Char_Size(face, px * 64, px * 64, 96, 96) != 0) return "FreeType refused the size";
    return nullptr;
}

// A stroker drawing round borders of the outline width; the reason when there is none.
const char* makeStroker(float outlineSize, StrokerHolder& stroker) {
    if (FT_Stroker_New(library(), &stroker.stroker) != 0) return "no stroker";
    FT_Stroker_Set(stroker.stroker, FT_Fixed(outlineSize * 64), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    return nullptr;
}

// Where a glyph bitmap lies against the pen: its left and top bearings and
// its size, in pixels.
struct BitmapBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const BitmapBox& o) const {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};

// Whole pixels below a 26.6 value, and the 64ths left over (0 to 63).
FT_Pos floorPixels(FT_Pos v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }
FT_Pos remainder64(FT_Pos v) { return v - floorPixels(v) * 64; }

// One axis of a 1-bit bitmap's box: each edge rounded so that the centre of
// every pixel inside the outline is included, and a collapsed box given the
// pixel that covers most of the outline.
void roundMonoAxis(FT_Pos lo, FT_Pos hi, FT_Pos& outLo, FT_Pos& outHi) {
    const FT_Pos loRest = remainder64(lo), hiRest = remainder64(hi);
    outLo = floorPixels(lo) + floorPixels(loRest + 31);
    outHi = floorPixels(hi) + floorPixels(hiRest + 32);
    if (outLo != outHi) return;
    if (remainder64(loRest + 31) - 31 + remainder64(hiRest + 32) - 32 < 0) {
        outLo -= 1;
    } else {
        outHi += 1;
    }
}

// The box of the bitmap FreeType renders from an outline, found from the
// outline's control box alone, without rendering: its grid-fitted edges,
// outward for 8-bit coverage, to pixel centres for 1-bit. Measuring every
// glyph this way costs a small part of rasterising it.
BitmapBox bitmapBoxOf(const FT_Outline& outline, bool mono) {
    FT_BBox cbox;
    FT_Outline_Get_CBox(&outline, &cbox);
    FT_Pos xMin, xMax, yMin, yMax;
    if (mono) {
        roundMonoAxis(cbox.xMin, cbox.xMax, xMin, xMax);
        roundMonoAxis(cbox.yMin, cbox.yMax, yMin, yMax);
    } else {
        xMin = floorPixels(cbox.xMin);
        yMin = floorPixels(cbox.yMin);
        xMax = floorPixels(cbox.xMax) + floorPixels(remainder64(cbox.xMax) + 63);
        yMax = floorPixels(cbox.yMax) + floorPixels(remainder64(cbox.yMax) + 63);
    }
    return BitmapBox{int(xMin), int(yMax), int(xMax - xMin), int(yMax - yMin)};
}

const FT_Outline& outlineOf(const GlyphHolder& holder) {
    return reinterpret_cast<FT_OutlineGlyph>(holder.glyph)->outline;
}

// A glyph as loaded for one key: the filled outline, its outside border
// stroked at the outline width (0 too), and the boxes of their bitmaps.
struct GlyphOutlines {
    GlyphHolder fill;
    GlyphHolder border;
    BitmapBox fillBox;
    BitmapBox borderBox;  ///< the image's box: the border lies around the fill
    FT_Glyph_Metrics metrics{};
};

// Measures each glyph of one key, and makes its image: the glyph filled in
// the fill colour over its outside border in the outline colour,
// premultiplied.
class GlyphRasterizer {
public:
    GlyphRasterizer(FT_Face face, FT_Stroker stroker, const FontKey& key, FT_Pos ascender)
        : m_face(face),
          m_stroker(stroker),
          m_ascender(ascender),
          m_outlineSize(key.outlineSize),
          m_mono(!key.antialiased),
          m_loadFlags(key.antialiased ? FT_LOAD_NO_BITMAP : (FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO)),
          m_mode(key.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) {
        for (int i = 0; i < 3; ++i) {
            m_fill[i] = colorByte(key.color[i]);
            m_outline[i] = colorByte(key.outlineColor[i]);
        }
    }

    // Fills the glyph entry (the image is entry width x height) for the code
    // point and grows the line height to hold it. The reason when FreeType fails.
    const char* measure(uint32_t code, Glyph& entry, float& lineHeight) {
        GlyphOutlines outlines;
        if (const char* error = load(code, outlines)) return error;
        const FT_Glyph_Metrics& metrics = outlines.metrics;
        const BitmapBox& fillBox = outlines.fillBox;
        const BitmapBox& strokeBox = outlines.borderBox;
        lineHeight = std::max(lineHeight, float((m_ascender - metrics.horiBearingY) / 64 + fillBox.height));
        // The image is the outline's box; offsets are against the pen and the line top.
        entry.present = true;
        entry.width = float(strokeBox.width);
        entry.height = float(strokeBox.height);
        entry.xOffset = float(metrics.horiBearingX / 64 + strokeBox.left - fillBox.left);
        entry.yOffset = float((m_ascender - metrics.horiBearingY) / 64 + fillBox.top - strokeBox.top);
        entry.advance = std::ceil(m_outlineSize) + float(metrics.horiAdvance / 64);
        lineHeight = std::max(lineHeight, entry.yOffset + entry.height);
        return nullptr;
    }

    // Renders the glyph and writes its image, the fill over the outline,
    // premultiplied, into RGBA rows of `rowBytes` bytes from `image` on (the
    // image's top-left texel). The reason when FreeType fails; `moved` is set
    // when FreeType drew a bitmap other than the box measured (its pixels
    // then land where they fall inside the measured image).
    const char* render(uint32_t code, uint8_t* image, size_t rowBytes, bool& moved) {
        GlyphOutlines outlines;
        if (const char* error = load(code, outlines)) return error;
        const BitmapBox image2 = outlines.borderBox, image1 = outlines.fillBox;
        if (FT_Glyph_To_Bitmap(&outlines.fill.glyph, m_mode, nullptr, 1) != 0) return "a glyph does not render";
        if (FT_Glyph_To_Bitmap(&outlines.border.glyph, m_mode, nullptr, 1) != 0) {
            return "a glyph outline does not render";
        }
        const BitmapBox fillBox = boxOf(outlines.fill), strokeBox = boxOf(outlines.border);
        moved = !(fillBox == image1) || !(strokeBox == image2);
        const Coverage fillCov{bitmapOf(outlines.fill), m_mono};
        const Coverage strokeCov{bitmapOf(outlines.border), m_mono};
        // Where each bitmap's top-left pixel lies in the image.
        const int fillX = fillBox.left - image2.left, fillY = image2.top - fillBox.top;
        const int strokeX = strokeBox.left - image2.left, strokeY = image2.top - strokeBox.top;
        for (int y = 0; y < image2.height; ++y) {
            for (int x = 0; x < image2.width; ++x) {
                const int fx = x - fillX, fy = y - fillY, sx = x - strokeX, sy = y - strokeY;
                const bool inFill = fx >= 0 && fy >= 0 && fx < fillBox.width && fy < fillBox.height;
                const bool inStroke = sx >= 0 && sy >= 0 && sx < strokeBox.width && sy < strokeBox.height;
                const int fa = inFill ? fillCov.at(fx, fy) : 0;
                const int m = inStroke ? strokeCov.at(sx, sy) : 0;
                uint8_t* out = image + size_t(y) * rowBytes + size_t(x) * 4;
                for (int c = 0; c < 3; ++c) {
                    const int fc = inFill ? m_fill[c] : 0;
                    const int o = m * m_outline[c] / 255;
                    out[c] = uint8_t(std::min(((255 - fa) * o + fa * fc) / 255, 255));
                }
                out[3] = uint8_t(std::min(m + fa, 255));
            }
        }
        return nullptr;
    }

private:
    // Loads the glyph's outline and its stroked border, with the boxes their
    // bitmaps will have.
    const char* load(uint32_t code, GlyphOutlines& out) {
        // A code point the face lacks gets glyph 0, the face's missing-glyph shape.
        if (FT_Load_Glyph(m_face, FT_Get_Char_Index(m_face, code), m_loadFlags) != 0) {
            return "a glyph does not load (the file is damaged)";
        }
        FT_GlyphSlot slot = m_face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return "only outline fonts can be rasterised";
        out.metrics = slot->metrics;
        if (FT_Get_Glyph(slot, &out.fill.glyph) != 0) return "a glyph does not render";
        if (FT_Get_Glyph(slot, &out.border.glyph) != 0 ||
            FT_Glyph_StrokeBorder(&out.border.glyph, m_stroker, 0, 1) != 0) {
            return "a glyph outline does not render";
        }
        out.fillBox = bitmapBoxOf(outlineOf(out.fill), m_mono);
        out.borderBox = bitmapBoxOf(outlineOf(out.border), m_mono);
        return nullptr;
    }

    static const FT_Bitmap& bitmapOf(const GlyphHolder& holder) {
        return reinterpret_cast<FT_BitmapGlyph>(holder.glyph)->bitmap;
    }
    BitmapBox boxOf(const GlyphHolder& holder) const {
        const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(holder.glyph);
        const Coverage cov{bitmapGlyph->bitmap, m_mono};
        return BitmapBox{bitmapGlyph->left, bitmapGlyph->top, cov.width(), cov.rows()};
    }

    FT_Face m_face;
    FT_Stroker m_stroker;
    FT_Pos m_ascender;
    float m_outlineSize;
    bool m_mono;
    FT_Int32 m_loadFlags;
    FT_Render_Mode m_mode;
    uint8_t m_fill[3];
    uint8_t m_outline[3];
};

// A glyph's cell in the atlas: its image with a transparent border of one texel.
constexpr int kCellBorder = 1;

// The side of a font's atlas pages: the least power of two whose shelves
// hold the cells of the printable ASCII glyphs, what most text draws.
int pageSideFor(const std::vector<Glyph>& glyphs) {
    for (int side = 16; side <= FontFace::kMaxTextureSide; side *= 2) {
        FontPage page;
        page.side = side;
        bool fits = true;
        for (uint32_t code = 32; code < 127 && fits; ++code) {
            const Glyph& g = glyphs[code];
            if (!g.present || g.width == 0 || g.height == 0) continue;
            int x = 0, y = 0;
            fits = page.place(int(g.width) + 2 * kCellBorder, int(g.height) + 2 * kCellBorder, x, y);
        }
        if (fits) return side;
    }
    return FontFace::kMaxTextureSide;
}

// Places a cell in the font's atlas: on the last page, or on a new page (of
// the font's page side, or larger for a cell that needs it). False when no
// page can hold it.
bool placeCell(Font& font, int width, int height, int& page, int& x, int& y) {
    if (!font.m_pages.empty() && font.m_pages.back().place(width, height, x, y)) {
        page = int(font.m_pages.size()) - 1;
        return true;
    }
    int side = std::max(font.m_pageSide, 1);
    while (side < width || side < height) side *= 2;
    if (side > FontFace::kMaxTextureSide) return false;
    font.m_pages.emplace_back();
    font.m_pages.back().side = side;
    page = int(font.m_pages.size()) - 1;
    return font.m_pages.back().place(width, height, x, y);
}

}  // namespace

bool FontKey::operator<(const FontKey& other) const {
    if (size != other.size) return size < other.size;
    if (antialiased != other.antialiased) return !antialiased;
    if (coloured != other.coloured) return !coloured;
    if (!coloured) return false;  // uncoloured keys ignore colours and outline
    if (int c = compareColor(color, other.color)) return c < 0;
    if (int c = compareColor(outlineColor, other.outlineColor)) return c < 0;
    return outlineSize < other.outlineSize;
}

FontFace::~FontFace() {
    if (m_face) FT_Done_Face(m_face);
}

FontFace* FontFace::find(const std::string& name) {
    auto& faces = registry();
    auto found = faces.find(name);
    if (found != faces.end()) return found->second.get();

    // The path is "assets" followed by the name: without its leading "/" the
    // name would reach another folder than "/assets".
    if (name.size() < 2 || name[0] != '/' || !fs::isSafePath(name)) {
        logFontError(
            formatMessage("Font face \"%s\" refused: a face is a path under /assets that starts with \"/\" "
                          "and holds no \".\" or \"..\" part",
                          name.c_str()));
        return nullptr;
    }
    fs::OpenOpts opts("assets" + name);
    opts.errorIfMissing = false;
    StrongPtr<fs::File> file = fs::open(opts);
    if (!file) {
        logFontError(formatMessage("Font face %s: no font file at /assets%s", name.c_str(), name.c_str()));
        return nullptr;
    }
    StrongPtr<FontFace> face(new FontFace());
    const std::string unread = file->readWhole(face->m_fileBytes);
    if (!unread.empty() || face->m_fileBytes.empty()) {
        const std::string why = unread.empty() ? std::string("is empty") : unread;
        logFontError(formatMessage("Font face %s: the file %s", name.c_str(), why.c_str()));
        return nullptr;
    }
    const size_t size = face->m_fileBytes.size();
    FT_Library lib = library();
    if (!lib) return nullptr;
    if (FT_New_Memory_Face(lib, face->m_fileBytes.data(), FT_Long(size), 0, &face->m_face) != 0) {
        face->m_face = nullptr;
        logFontError(formatMessage("Font face %s: not a font file FreeType can read", name.c_str()));
        return nullptr;
    }
    face->m_name = name;
    faces[name] = face;
    return face.get();
}

Font* FontFace::findFont(const std::string& name, int size, bool antialiased, bool coloured, const Vec4& color,
                         const Vec4& outlineColor, float outlineSize) {
    FontFace* face = find(name);
    if (!face) return nullptr;
    const FontKey key{size, antialiased, coloured, color, outlineColor, outlineSize};
    return face->getFont(key).get();
}

StrongPtr<Font> FontFace::getFont(const FontKey& key) {
    auto found = m_fonts.find(key);
    if (found != m_fonts.end()) {
        // One waiting for its first use, or one that failed, is rasterised
        // now, in place for those holding it; a success has an atlas page.
        if (found->second->m_pageSide == 0 && !rasterize(*found->second, key)) return nullptr;
        return found->second;
    }
    StrongPtr<Font> font(new Font());
    if (!rasterize(*font, key)) return nullptr;
    m_fonts[key] = font;
    return font;
}

StrongPtr<Font> FontFace::fontOnFirstUse(const FontKey& key) {
    auto found = m_fonts.find(key);
    if (found != m_fonts.end()) return found->second;
    StrongPtr<Font> font(new Font());
    font->m_face = this;
    font->m_glyphs.assign(Font::kGlyphTableSize, Glyph());
    font->m_waitingForFirstUse = true;
    m_fonts[key] = font;
    return font;
}

void FontFace::rasterizeWaiting(Font& font) {
    if (!font.m_waitingForFirstUse) return;
    for (auto& entry : m_fonts) {
        if (entry.second.get() == &font) {
            rasterize(font, entry.first);
            return;
        }
    }
    assert(!"a waiting font belongs to its face's fonts");
}

uint8_t FontFace::colorByte(float c) { return ::colorByte(c); }

int FontFace::packGlyphs(std::vector<Glyph>& glyphs, int maxSide) {
    int side = 1;
    for (;;) {
        int x = 0, y = 0, rowBottom = 0;
        bool restart = false;
        for (Glyph& g : glyphs) {
            if (!g.present) continue;
            const int w = int(g.width), h = int(g.height);
            if (x + w > side) {
                if (rowBottom == 0) {  // nothing of height on the row: only a larger texture helps
                    restart = true;
                    break;
                }
                x = 0;
                y = rowBottom;
                rowBottom = 0;
                if (x + w > side) {
                    restart = true;
                    break;
                }
            }
            if (y + h > side) {
                restart = true;
                break;
            }
            g.texX = float(x);
            g.texY = float(y);
            x += w;
            rowBottom = std::max(rowBottom, y + h);
        }
        if (!restart) return side;
        side *= 2;
        if (side > maxSide) return 0;
    }
}

bool FontFace::rasterize(Font& font, const FontKey& key) {
    // Whatever happens below, the font starts empty: a failed font draws nothing.
    emptyFont(font, this);
    font.m_key = key;
    auto fail = [&](const char* what) {
        logFontError(formatMessage("Font %s size %d: %s", m_name.c_str(), key.size, what));
        font.m_glyphs.assign(Font::kGlyphTableSize, Glyph());
        font.m_lineHeight = 0;
        font.m_ascender = 0;
        return false;
    };

    int pixels = 0;
    if (const char* error = pixelSizeOf(key, pixels)) return fail(error);
    if (const char* error = setPixelSize(m_face, pixels)) return fail(error);
    font.m_pixelSize = pixels;
    const FT_Pos ascender = m_face->size->metrics.ascender;
    font.m_ascender = int(ascender / 64);
    StrokerHolder stroker;
    if (const char* error = makeStroker(key.outlineSize, stroker)) return fail(error);

    GlyphRasterizer rasterizer(m_face, stroker.stroker, key, ascender);
    for (uint32_t code : glyphSet()) {
        if (const char* error = rasterizer.measure(code, font.m_glyphs[code], font.m_lineHeight)) return fail(error);
    }
    // The set as a whole must fit one texture of the largest side, as it
    // would if every glyph were drawn: a style is refused at once, not at the
    // draw of some rare glyph.
    std::vector<Glyph> packed = font.m_glyphs;
    if (packGlyphs(packed, kMaxTextureSide) == 0) return fail("the glyphs need a texture larger than 8192 pixels");
    font.m_pageSide = pageSideFor(font.m_glyphs);
    font.m_pages.emplace_back();
    font.clearAtlas();  // sizes the first page
    return true;
}

void FontFace::rasterizeGlyphs(Font& font, const std::vector<uint32_t>& codes) {
    if (font.m_pageSide == 0) return;  // failed: nothing to draw
    const FontKey& key = font.m_key;
    auto fail = [&](uint32_t code, Glyph& g, const char* what) {
        logFontError(formatMessage("Font %s size %d glyph %x: %s", m_name.c_str(), key.size, unsigned(code), what));
        // Placed without an image: the advance stays, nothing is drawn and nothing is tried again.
        g.width = 0;
        g.height = 0;
        g.placed = true;
    };
    StrokerHolder stroker;
    std::unique_ptr<GlyphRasterizer> rasterizer;
    for (uint32_t code : codes) {
        if (code >= font.m_glyphs.size()) continue;
        Glyph& g = font.m_glyphs[code];
        if (!g.present || g.placed) continue;
        if (g.width == 0 || g.height == 0) {
            g.placed = true;  // an empty image needs no room
            continue;
        }
        if (!rasterizer) {
            // Other fonts of the face may have sized it since; the images
            // are made at the size the font was measured at.
            if (const char* error = setPixelSize(m_face, font.m_pixelSize)) return fail(code, g, error);
            if (const char* error = makeStroker(key.outlineSize, stroker)) return fail(code, g, error);
            rasterizer.reset(new GlyphRasterizer(m_face, stroker.stroker, key, m_face->size->metrics.ascender));
        }
        FontPage::PendingCell cell;
        cell.width = int(g.width) + 2 * kCellBorder;
        cell.height = int(g.height) + 2 * kCellBorder;
        cell.rgba.assign(size_t(cell.width) * size_t(cell.height) * 4, 0);
        const size_t rowBytes = size_t(cell.width) * 4;
        bool moved = false;
        if (const char* error = rasterizer->render(code, &cell.rgba[rowBytes + kCellBorder * 4], rowBytes, moved)) {
            fail(code, g, error);
            continue;
        }
        if (moved) {
            logLine("font", formatMessage("Font %s size %d glyph %x: FreeType drew a box other than the one measured",
                                          m_name.c_str(), key.size, unsigned(code))
                                .c_str());
        }
        int page = 0;
        if (!placeCell(font, cell.width, cell.height, page, cell.x, cell.y)) {
            fail(code, g, "the glyph needs a texture larger than 8192 pixels");
            continue;
        }
        g.page = page;
        g.texX = float(cell.x + kCellBorder);
        g.texY = float(cell.y + kCellBorder);
        g.placed = true;
        font.m_pages[size_t(page)].pending.push_back(std::move(cell));
    }
}

void FontFace::deleteAllTextures() {
    for (auto& face : registry()) {
        for (auto& entry : face.second->m_fonts) entry.second->clearAtlas();
    }
}

void FontFace::reloadAll() {
    for (auto& face : registry()) {
        for (auto& entry : face.second->m_fonts) {
            if (!entry.second->m_waitingForFirstUse) face.second->rasterize(*entry.second, entry.first);
        }
    }
}

void FontFace::rerasterizeAll() {
    deleteAllTextures();
    reloadAll();
}
