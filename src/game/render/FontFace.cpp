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

// Deletes the font's texture and clears its glyphs, metrics and pixels.
void emptyFont(Font& font, FontFace* face) {
    if (g_renderManager) {
        g_renderManager->deleteTexture(font.m_texture);
    } else {
        font.m_texture = 0;
    }
    font.m_face = face;
    font.m_waitingForFirstUse = false;
    font.m_glyphs.assign(Font::kGlyphTableSize, Glyph());
    font.m_pendingPixels.clear();
    font.m_textureSize = 0;
    font.m_textureHeight = 0;
    font.m_lineHeight = 0;
    font.m_ascender = 0;
}

// Sizes the face for the key at the current pixel scale; the reason when it cannot.
const char* setPixelSize(FT_Face face, const FontKey& key) {
    // In double: the float scale of a 1280-pixel area is a hair above 2/3, and
    // size 12 must come out at 9 pixels, not at the 8 that float rounding gives.
    const double scaled = std::ceil(double(key.size) * double(std::min(g_pixelScale.x(), g_pixelScale.y())));
    if (!(scaled >= 1.0 && scaled <= double(FontFace::kMaxPixelSize))) return "the pixel size is out of range";
    if (!(key.outlineSize >= 0.0f && key.outlineSize <= FontFace::kMaxOutlineSize)) {
        return "the outline size is out of range";
    }
    const FT_F26Dot6 px = FT_F26Dot6(scaled);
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
};

// One glyph's coverage bitmaps, kept from rasterising until they are laid
// into the texture: 8-bit (or 1-bit) coverage is a quarter of the RGBA
// image or less, and the image is then written once, in its place.
struct GlyphBitmaps {
    GlyphHolder fill;     ///< the glyph filled
    GlyphHolder outline;  ///< its outside border, stroked at the outline width
    BitmapBox fillBox;
    BitmapBox outlineBox;  ///< the image's box: the border lies around the fill
};

// Makes each glyph's coverage of one key, and lays it into the texture: the
// glyph filled in the fill colour over its outside border in the outline
// colour, premultiplied.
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

    // Fills the glyph entry and its bitmaps (the image is entry width x
    // height) for the code point and grows the line height to hold it. The
    // reason when FreeType fails.
    const char* rasterize(uint32_t code, Glyph& entry, float& lineHeight, GlyphBitmaps& bitmaps) {
        // A code point the face lacks gets glyph 0, the face's missing-glyph shape.
        if (FT_Load_Glyph(m_face, FT_Get_Char_Index(m_face, code), m_loadFlags) != 0) {
            return "a glyph does not load (the file is damaged)";
        }
        FT_GlyphSlot slot = m_face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return "only outline fonts can be rasterised";
        const FT_Glyph_Metrics& metrics = slot->metrics;

        if (FT_Get_Glyph(slot, &bitmaps.fill.glyph) != 0 ||
            FT_Glyph_To_Bitmap(&bitmaps.fill.glyph, m_mode, nullptr, 1) != 0) {
            return "a glyph does not render";
        }
        const BitmapBox& fillBox = bitmaps.fillBox = boxOf(bitmaps.fill);
        lineHeight = std::max(lineHeight, float((m_ascender - metrics.horiBearingY) / 64 + fillBox.height));

        // The outside border, stroked at the outline width (0 too).
        if (FT_Get_Glyph(slot, &bitmaps.outline.glyph) != 0 ||
            FT_Glyph_StrokeBorder(&bitmaps.outline.glyph, m_stroker, 0, 1) != 0 ||
            FT_Glyph_To_Bitmap(&bitmaps.outline.glyph, m_mode, nullptr, 1) != 0) {
            return "a glyph outline does not render";
        }
        const BitmapBox& strokeBox = bitmaps.outlineBox = boxOf(bitmaps.outline);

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

    // Writes the glyph's image, the fill over the outline, premultiplied, into
    // RGBA rows of `rowBytes` bytes from `image` on (its top-left texel).
    void layFillOverOutline(const GlyphBitmaps& bitmaps, uint8_t* image, size_t rowBytes) const {
        const Coverage fillCov{bitmapOf(bitmaps.fill), m_mono};
        const Coverage strokeCov{bitmapOf(bitmaps.outline), m_mono};
        const int l1 = bitmaps.fillBox.left, t1 = bitmaps.fillBox.top;
        const int w1 = bitmaps.fillBox.width, h1 = bitmaps.fillBox.height;
        const int l2 = bitmaps.outlineBox.left, t2 = bitmaps.outlineBox.top;
        const int w2 = bitmaps.outlineBox.width, h2 = bitmaps.outlineBox.height;
        for (int y = 0; y < h2; ++y) {
            for (int x = 0; x < w2; ++x) {
                const int fx = x + l2 - l1, fy = y - t2 + t1;
                const bool inFill = fx >= 0 && fy >= 0 && fx < w1 && fy < h1;
                const int fa = inFill ? fillCov.at(fx, fy) : 0;
                const int m = strokeCov.at(x, y);
                uint8_t* out = image + size_t(y) * rowBytes + size_t(x) * 4;
                for (int c = 0; c < 3; ++c) {
                    const int fc = inFill ? m_fill[c] : 0;
                    const int o = m * m_outline[c] / 255;
                    out[c] = uint8_t(std::min(((255 - fa) * o + fa * fc) / 255, 255));
                }
                out[3] = uint8_t(std::min(m + fa, 255));
            }
        }
    }

private:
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

// Packs the glyphs into one texture, as wide as the packing side and as high
// as the lowest glyph's bottom, and lays their images into the font's
// pending pixels; the reason when the texture would be too large.
const char* packIntoTexture(Font& font, const GlyphRasterizer& rasterizer, const std::vector<GlyphBitmaps>& bitmaps) {
    const int side = FontFace::packGlyphs(font.m_glyphs, FontFace::kMaxTextureSide);
    if (side == 0) return "the glyphs need a texture larger than 8192 pixels";
    // The doubling leaves much of the square's bottom empty (up to three
    // quarters of a large outlined face): every texel costs memory, a clear
    // and an upload, so the texture stops where the glyphs do.
    int height = 1;
    for (const Glyph& g : font.m_glyphs) {
        if (g.present) height = std::max(height, int(g.texY + g.height));
    }
    font.m_textureSize = side;
    font.m_textureHeight = height;
    font.m_pendingPixels.assign(size_t(side) * size_t(height) * 4, 0);
    const size_t rowBytes = size_t(side) * 4;
    for (uint32_t code : glyphSet()) {
        const Glyph& g = font.m_glyphs[code];
        if (g.width == 0 || g.height == 0) continue;
        uint8_t* corner = &font.m_pendingPixels[size_t(g.texY) * rowBytes + size_t(g.texX) * 4];
        rasterizer.layFillOverOutline(bitmaps[code], corner, rowBytes);
    }
    return nullptr;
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
        // now, in place for those holding it; a success has a texture side.
        if (found->second->m_textureSize == 0 && !rasterize(*found->second, key)) return nullptr;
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
    auto fail = [&](const char* what) {
        logFontError(formatMessage("Font %s size %d: %s", m_name.c_str(), key.size, what));
        font.m_glyphs.assign(Font::kGlyphTableSize, Glyph());
        font.m_lineHeight = 0;
        return false;
    };

    if (const char* error = setPixelSize(m_face, key)) return fail(error);
    const FT_Pos ascender = m_face->size->metrics.ascender;
    font.m_ascender = int(ascender / 64);
    StrokerHolder stroker;
    if (const char* error = makeStroker(key.outlineSize, stroker)) return fail(error);

    GlyphRasterizer rasterizer(m_face, stroker.stroker, key, ascender);
    // Each glyph's coverage, by code point, until laid into the texture.
    std::vector<GlyphBitmaps> bitmaps(Font::kGlyphTableSize);
    for (uint32_t code : glyphSet()) {
        if (const char* error = rasterizer.rasterize(code, font.m_glyphs[code], font.m_lineHeight, bitmaps[code])) {
            return fail(error);
        }
    }
    if (const char* error = packIntoTexture(font, rasterizer, bitmaps)) return fail(error);
    return true;
}

void FontFace::deleteAllTextures() {
    for (auto& face : registry()) {
        for (auto& entry : face.second->m_fonts) {
            Font& font = *entry.second;
            if (g_renderManager) {
                g_renderManager->deleteTexture(font.m_texture);
            } else {
                font.m_texture = 0;
            }
        }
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
