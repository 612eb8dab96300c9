#include "render/Font.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "core/Utf8.h"
#include "engine/Display.h"
#include "render/FontFace.h"
#include "render/GlTextureSetup.h"
#include "render/RenderManager.h"
#include "render/Vbo.h"

#include <algorithm>
#include <cfloat>

namespace {

int hexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// A byte of the text, or 0 beyond its end: markup near the end must not read past it.
unsigned char byteAt(const std::string& text, size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

// Follows colour markup ("{", two unread bytes, "rrggbb", ")", the coloured
// part, "}") by one code point; true when the code point is markup, which
// draws nothing and has no width.
bool followMarkup(TextMarkup& markup, uint32_t code) {
    switch (markup) {
    case TextMarkup::Outside:
        if (code != '{') return false;
        markup = TextMarkup::BeforeColour;
        return true;
    case TextMarkup::BeforeColour:
        if (code == ')') markup = TextMarkup::Coloured;
        return true;
    case TextMarkup::Coloured:
        if (code != '}') return false;
        markup = TextMarkup::Outside;
        return true;
    }
    return false;
}

float clampTo(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Where the first line starts, in design units, for the alignments of `layoutText`.
Vec2 alignedOrigin(const Font& font, const std::string& text, int xAlign, int yAlign) {
    const Vec2 size = font.measure(text, false);
    const float x0 = xAlign == 0 ? float(-(int(size.x()) / 2)) : xAlign == 1 ? float(-int(size.x())) : 0.0f;
    const float y0 = yAlign == 0 ? float(-(int(size.y()) / 2)) : yAlign == 1 ? float(-font.m_ascender) : 0.0f;
    return Vec2(x0, y0);
}

// Lays one text out as glyph quads written from `out` on: colour markup,
// line breaks, and wrapping at spaces. A wrap goes back to the line's last
// space and lays the text out again from there, over the quads written since.
class TextLayout {
public:
    // `pages`, when given, receives each quad's atlas page, by quad.
    TextLayout(const Font& font, const Mat4& transform, const TextClip& clip, const Vec4& color, MainVertex* out,
               int* pages = nullptr)
        : m_font(font), m_transform(transform), m_clip(clip), m_out(out), m_pages(pages) {
        packColor(color, m_defaultColor);
    }

    void setOrigin(const Vec2& origin) {
        m_x0 = origin.x();
        m_penX = origin.x();
        m_penY = origin.y();
    }

    // Lays the text out; returns the vertices written, four per quad.
    int run(const std::string& text) {
        const size_t length = text.size();
        for (size_t index = 0; index < length;) {
            const uint32_t code = utf8NextCodePoint(text, index);
            const Glyph* g = m_font.glyph(code);
            if (!g) {
                logLine("font",
                        formatMessage("missing glyph %x %x", unsigned(code), unsigned(m_font.m_glyphs.size())).c_str());
                continue;
            }
            const unsigned char next = index < length - 1 ? byteAt(text, index) : 0;
            if (readMarkup(code, index, text)) continue;

            if (code == ' ' && m_lineStart) continue;
            m_lineStart = false;
            if (breakLine(code, next, *g, index)) continue;
            if (code == ' ') rememberBreakPoint(index);
            emitQuad(*g);
        }
        return m_emitted;
    }

private:
    // Follows colour markup and reads its colour; true when the code point
    // is markup.
    bool readMarkup(uint32_t code, size_t index, const std::string& text) {
        const TextMarkup before = m_markup;
        if (!followMarkup(m_markup, code)) return false;
        if (before == TextMarkup::Outside) m_markupStart = index;
        if (before == TextMarkup::BeforeColour && m_markup == TextMarkup::Coloured) {
            for (int c = 0; c < 3; ++c) {
                const size_t at = m_markupStart + 2 + 2 * size_t(c);
                m_markupColor[c] = uint8_t(hexDigit(byteAt(text, at)) * 16 + hexDigit(byteAt(text, at + 1)));
            }
            m_markupColor[3] = 255;
        }
        return true;
    }

    // Starts a new line where the glyph would pass the wrap edge, or at a
    // line break; true when it did, `index` then being where the text goes on.
    bool breakLine(uint32_t code, unsigned char next, const Glyph& g, size_t& index) {
        bool lineBreak = false;
        size_t resume = index;
        if (code == '\\' && next == 'n') {
            lineBreak = true;
            resume = index + 1;
        } else if (code == '\n') {
            lineBreak = true;
        }
        // Glyph advance in pixels against the edge, as the text has always wrapped.
        if (code != ' ' && m_penX + g.advance >= m_clip.max.x() && m_breakPoint > m_lineBegin) {
            m_emitted = m_savedCount;
            m_markup = m_savedMarkup;
            index = m_breakPoint;
            startLine(m_breakPoint);
            return true;
        }
        // Without a break point on this line the word is wider than the line: it overflows.
        if (lineBreak) {
            index = resume;
            startLine(resume);
            return true;
        }
        return false;
    }

    // A space is where the line may wrap: the text, the quads and the markup
    // state from just after it are what a wrap goes back to.
    void rememberBreakPoint(size_t index) {
        m_breakPoint = index;
        m_savedCount = m_emitted + 4;
        m_savedMarkup = m_markup;
    }

    // Moves the pen to the start of the next line, whose text begins at `lineBegin`.
    void startLine(size_t lineBegin) {
        m_lineBegin = lineBegin;
        m_lineStart = true;
        m_penX = m_x0;
        m_penY += m_font.m_lineHeight * m_inv.y();
    }

    // Writes the glyph's quad at the pen, clamped into the clip box (the
    // texture coordinates follow the clamp), and advances the pen.
    void emitQuad(const Glyph& g) {
        const Vec2 inv = m_inv, ps = m_ps;
        const TextClip& clip = m_clip;
        // An empty image stays on the page of the quads before it, so it breaks no run of them.
        if (g.width > 0 && g.height > 0) m_page = g.page;
        const float textureSide = float(m_font.m_pages[size_t(m_page)].side);
        const float p0x = m_penX + g.xOffset * inv.x(), p0y = m_penY + g.yOffset * inv.y();
        const float p1x = p0x + g.width * inv.x(), p1y = p0y + g.height * inv.y();
        const float c0x = clampTo(p0x, clip.min.x(), clip.max.x()), c0y = clampTo(p0y, clip.min.y(), clip.max.y());
        const float c1x = clampTo(p1x, clip.min.x(), clip.max.x()), c1y = clampTo(p1y, clip.min.y(), clip.max.y());
        const float xs[4] = {c0x, c1x, c1x, c0x};
        const float ys[4] = {c0y, c0y, c1y, c1y};
        const uint8_t* colour = m_markup == TextMarkup::Coloured ? m_markupColor : m_defaultColor;
        const uint8_t noAdd[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const Vec4 p = m_transform * Vec4(xs[k], ys[k], 0, 1);
            MainVertex& v = m_out[m_emitted + k];
            v.x = p.x();
            v.y = p.y();
            v.z = p.z();
            std::copy_n(colour, 4, v.colorScale);
            std::copy_n(noAdd, 4, v.colorAdd);
            v.u = (g.texX + (xs[k] - c0x) * ps.x()) / textureSide;
            v.v = (g.texY + (ys[k] - c0y) * ps.y()) / textureSide;
        }
        if (m_pages) m_pages[m_emitted / 4] = m_page;
        m_emitted += 4;
        m_penX += g.advance * inv.x();
    }

    const Font& m_font;
    const Mat4 m_transform;
    const TextClip& m_clip;
    MainVertex* m_out;
    int* m_pages;
    int m_page = 0;
    const Vec2 m_ps = g_pixelScale;
    const Vec2 m_inv = g_invPixelScale;
    uint8_t m_defaultColor[4];
    uint8_t m_markupColor[4] = {0, 0, 0, 255};
    float m_x0 = 0;
    float m_penX = 0;
    float m_penY = 0;
    int m_emitted = 0;
    size_t m_breakPoint = 0;  // just after the line's last space: where a wrap goes on
    int m_savedCount = 0;     // vertices written up to and including that space
    TextMarkup m_savedMarkup = TextMarkup::Outside;
    size_t m_lineBegin = 0;  // where the current line's text starts: a wrap needs a break point after it
    bool m_lineStart = true;
    TextMarkup m_markup = TextMarkup::Outside;
    size_t m_markupStart = 0;
};

// Two triangles per quad, appended to the command's indices.
void appendQuadIndices(RenderManager& rm, RenderCommand& cmd, int first, int quads) {
    std::vector<uint16_t>& indices = rm.indices()->m_indices;
    for (int q = 0; q < quads; ++q) {
        const uint16_t base = uint16_t(first + 4 * q);
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(base + i));
    }
    cmd.count += 6 * quads;
}

}  // namespace

TextClip TextClip::unbounded() { return TextClip{Vec2(-FLT_MAX, -FLT_MAX), Vec2(FLT_MAX, FLT_MAX)}; }

bool FontPage::place(int width, int height, int& x, int& y) {
    if (width > side || height > side) return false;
    if (shelfX + width > side) {
        // The open shelf is full: a new one starts below its tallest cell.
        shelfX = 0;
        shelfTop = shelfBottom;
    }
    if (shelfTop + height > side) return false;
    x = shelfX;
    y = shelfTop;
    shelfX += width;
    shelfBottom = std::max(shelfBottom, shelfTop + height);
    return true;
}

Font::~Font() { clearAtlas(); }

void Font::clearAtlas() {
    for (FontPage& page : m_pages) {
        if (g_renderManager) {
            g_renderManager->deleteTexture(page.texture);
        } else {
            page.texture = 0;
        }
    }
    if (m_pages.empty()) return;
    // The images are made again as their glyphs are next drawn, on a first page as new.
    m_pages.resize(1);
    m_pages[0] = FontPage();
    m_pages[0].side = firstPageSide();
    for (Glyph& g : m_glyphs) {
        g.placed = false;
        g.page = 0;
    }
}

int Font::firstPageSide() const { return std::max(m_pageSide / 2, 16); }

void Font::prepare() const {
    // Rasterising fills a cache: what the font draws and measures is the
    // same whenever it happens. No font is ever made const.
    if (m_waitingForFirstUse && m_face) m_face->rasterizeWaiting(const_cast<Font&>(*this));
}

const Glyph* Font::glyph(uint32_t codePoint) const {
    prepare();
    if (codePoint == kReplacementChar) codePoint = '?';
    if (codePoint >= m_glyphs.size() || !m_glyphs[codePoint].present) return nullptr;
    return &m_glyphs[codePoint];
}

void Font::placeGlyphs(const std::string& text) {
    prepare();
    if (!m_face) return;
    std::vector<uint32_t> missing;
    for (size_t i = 0; i < text.size();) {
        uint32_t code = utf8NextCodePoint(text, i);
        if (code == kReplacementChar) code = '?';
        if (code < m_glyphs.size() && m_glyphs[code].present && !m_glyphs[code].placed) missing.push_back(code);
    }
    if (!missing.empty()) m_face->rasterizeGlyphs(*this, missing);
}

void Font::placeAllGlyphs() {
    prepare();
    if (!m_face) return;
    std::vector<uint32_t> missing;
    for (uint32_t code = 0; code < m_glyphs.size(); ++code) {
        if (m_glyphs[code].present && !m_glyphs[code].placed) missing.push_back(code);
    }
    if (!missing.empty()) m_face->rasterizeGlyphs(*this, missing);
}

Vec2 Font::measure(const std::string& text, bool includeAdvance, TextMarkup* markup) const {
    prepare();
    TextMarkup state = markup ? *markup : TextMarkup::Outside;
    float pen = 0, right = 0;
    for (size_t i = 0; i < text.size();) {
        const uint32_t code = utf8NextCodePoint(text, i);
        if (followMarkup(state, code)) continue;
        if (const Glyph* g = glyph(code)) {
            right = std::max(right, pen + g->xOffset + g->width);
            pen += g->advance;
        }
    }
    if (markup) *markup = state;
    const float width = includeAdvance ? std::max(right, pen) : right;
    return Vec2(width * g_invPixelScale.x(), m_lineHeight * g_invPixelScale.y());
}

unsigned Font::texture(int pageIndex) {
    prepare();
    if (pageIndex < 0 || size_t(pageIndex) >= m_pages.size() || !g_renderManager) return 0;
    FontPage& page = m_pages[size_t(pageIndex)];
    if (page.texture == 0) {
        // Nearest: glyphs are rasterised at the pixel size they are drawn at.
        GlTextureSetup setup;
        setup.filter = GlTextureSetup::Filter::Nearest;
        page.texture = setup.create();
        // No texels: only the cells are ever sampled, and each is handed over as it is placed.
        GlTextureSetup::uploadRgba(0, page.side, page.side, nullptr);
    } else if (!page.pending.empty()) {
        g_renderManager->bindTexture(page.texture);
    }
    for (const FontPage::PendingCell& cell : page.pending) {
        GlTextureSetup::uploadRgbaRect(cell.x, cell.y, cell.width, cell.height, cell.rgba.data());
    }
    std::vector<FontPage::PendingCell>().swap(page.pending);
    return page.texture;
}

void Font::layoutText(float depth, const Vec2& position, const Vec4& color, const std::string& text,
                      const TextClip& clip, int xAlign, int yAlign) {
    layoutText(depth, Mat3::translation(position), color, text, clip, xAlign, yAlign);
}

void Font::layoutText(float depth, const Mat3& transform, const Vec4& color, const std::string& text,
                      const TextClip& clip, int xAlign, int yAlign) {
    if (text.empty() || !g_renderManager) return;
    placeGlyphs(text);
    if (m_pages.empty()) return;  // a font that failed to rasterise draws nothing
    // The pages the text's images lie on, their cells handed to GL first.
    int firstPage = -1;
    bool onePage = true;
    for (size_t i = 0; i < text.size();) {
        const Glyph* g = glyph(utf8NextCodePoint(text, i));
        if (!g || g->width == 0 || g->height == 0) continue;
        if (firstPage < 0) firstPage = g->page;
        onePage = onePage && g->page == firstPage;
    }
    for (int page = 0; page < int(m_pages.size()); ++page) {
        if (texture(page) == 0) return;
    }
    RenderManager& rm = *g_renderManager;
    const Mat4 drawTransform = rm.drawTransform(transform, depth);
    const Vec2 origin = alignedOrigin(*this, text, xAlign, yAlign);
    // At most one quad per byte.
    const size_t most = text.size() * 4;
    if (onePage && most <= size_t(RenderManager::kMaxVertices)) {
        RenderCommand* cmd = rm.getCommand(m_pages[size_t(std::max(firstPage, 0))].texture, false, false);
        const int first = rm.addVertices(cmd, int(most));
        if (first < 0) return;  // refused and logged
        TextLayout layout(*this, drawTransform, clip, color, rm.vbo()->vertices() + first);
        layout.setOrigin(origin);
        const int emitted = layout.run(text);
        rm.vbo()->setVertexCount(first + emitted);
        appendQuadIndices(rm, *cmd, first, emitted / 4);
        return;
    }
    // More quads than 16-bit indices reach, or images on more than one page:
    // laid out aside, then handed over in text order one run of a page at a
    // time, each run at most a batch (a wrap may take back quads from before
    // a run's end).
    std::vector<MainVertex> quads(most);
    std::vector<int> pages(text.size());
    TextLayout layout(*this, drawTransform, clip, color, quads.data(), pages.data());
    layout.setOrigin(origin);
    const int emitted = layout.run(text);
    for (int done = 0; done < emitted;) {
        const int page = pages[size_t(done / 4)];
        int n = 0;
        while (done + n < emitted && n < RenderManager::kMaxVertices && pages[size_t((done + n) / 4)] == page) n += 4;
        RenderCommand* cmd = rm.getCommand(m_pages[size_t(page)].texture, false, false);
        const int first = rm.addVertices(cmd, n);
        if (first < 0) return;  // refused and logged
        std::copy_n(quads.data() + done, n, rm.vbo()->vertices() + first);
        rm.vbo()->setVertexCount(first + n);
        appendQuadIndices(rm, *cmd, first, n / 4);
        done += n;
    }
}
