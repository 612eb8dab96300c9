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

enum class Markup { Outside, BeforeColour, Coloured };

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

float clampTo(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

TextClip TextClip::unbounded() { return TextClip{Vec2(-FLT_MAX, -FLT_MAX), Vec2(FLT_MAX, FLT_MAX)}; }

Font::~Font() {
    if (g_renderManager) g_renderManager->deleteTexture(m_texture);
}

const Glyph* Font::glyph(uint32_t codePoint) const {
    if (codePoint == kReplacementChar) codePoint = '?';
    if (codePoint >= m_glyphs.size() || !m_glyphs[codePoint].present) return nullptr;
    return &m_glyphs[codePoint];
}

Vec2 Font::measure(const std::string& text, bool includeAdvance) const {
    float pen = 0, right = 0;
    for (size_t i = 0; i < text.size();) {
        if (const Glyph* g = glyph(utf8NextCodePoint(text, i))) {
            right = std::max(right, pen + g->xOffset + g->width);
            pen += g->advance;
        }
    }
    const float width = includeAdvance ? std::max(right, pen) : right;
    return Vec2(width * g_invPixelScale.x(), m_lineHeight * g_invPixelScale.y());
}

unsigned Font::texture() {
    if (m_texture == 0 && !m_pendingPixels.empty() && g_renderManager) {
        // Nearest: glyphs are rasterised at the pixel size they are drawn at.
        GlTextureSetup setup;
        setup.filter = GlTextureSetup::Filter::Nearest;
        m_texture = setup.create();
        GlTextureSetup::uploadRgba(0, m_textureSize, m_textureSize, m_pendingPixels.data());
        std::vector<uint8_t>().swap(m_pendingPixels);
    }
    return m_texture;
}

void Font::layoutText(float depth, const Vec2& position, const Vec4& color, const std::string& text,
                      const TextClip& clip, int xAlign, int yAlign) {
    layoutText(depth, Mat3::translation(position), color, text, clip, xAlign, yAlign);
}

void Font::layoutText(float depth, const Mat3& transform, const Vec4& color, const std::string& text,
                      const TextClip& clip, int xAlign, int yAlign) {
    if (text.empty() || !g_renderManager) return;
    const unsigned tex = texture();
    if (tex == 0) return;  // a font that failed to rasterise draws nothing
    RenderManager& rm = *g_renderManager;
    RenderCommand* cmd = rm.getCommand(tex, false, false);
    // At most one quad per byte.
    const int first = rm.addVertices(cmd, int(std::min(text.size(), size_t(RenderManager::kMaxVertices)) * 4));
    if (first < 0) return;  // refused and logged: the text is too long for one batch
    MainVertex* vertices = rm.vbo()->vertices() + first;

    const Mat4 f = rm.drawTransform(transform, depth);
    const Vec2 ps = g_pixelScale, inv = g_invPixelScale;
    const float textureSize = float(m_textureSize);

    const Vec2 size = measure(text, false);
    const float x0 = xAlign == 0 ? float(-(int(size.x()) / 2)) : xAlign == 1 ? float(-int(size.x())) : 0.0f;
    const float y0 = yAlign == 0 ? float(-(int(size.y()) / 2)) : yAlign == 1 ? float(-m_ascender) : 0.0f;
    uint8_t defaultColor[4];
    packColor(color, defaultColor);
    uint8_t markupColor[4] = {0, 0, 0, 255};
    const uint8_t noAdd[4] = {0, 0, 0, 0};

    float penX = x0, penY = y0;
    int emitted = 0;
    size_t breakPoint = 0;
    int savedCount = 0;
    Markup savedMarkup = Markup::Outside;
    size_t lineBegin = 0;  // where the current line's text starts: a wrap needs a break point after it
    bool lineStart = true;
    Markup markup = Markup::Outside;
    size_t markupStart = 0;
    const size_t length = text.size();

    for (size_t index = 0; index < length;) {
        const uint32_t code = utf8NextCodePoint(text, index);
        const Glyph* g = glyph(code);
        if (!g) {
            logLine("font", formatMessage("missing glyph %x %x", unsigned(code), unsigned(m_glyphs.size())).c_str());
            continue;
        }
        const unsigned char next = index < length - 1 ? byteAt(text, index) : 0;

        if (markup == Markup::Outside && code == '{') {
            markupStart = index;
            markup = Markup::BeforeColour;
            continue;
        }
        if (markup == Markup::BeforeColour) {
            if (code == ')') {
                for (int c = 0; c < 3; ++c) {
                    const size_t at = markupStart + 2 + 2 * size_t(c);
                    markupColor[c] = uint8_t(hexDigit(byteAt(text, at)) * 16 + hexDigit(byteAt(text, at + 1)));
                }
                markupColor[3] = 255;
                markup = Markup::Coloured;
            }
            continue;
        }
        if (markup == Markup::Coloured && code == '}') {
            markup = Markup::Outside;
            continue;
        }

        if (code == ' ' && lineStart) continue;
        lineStart = false;

        bool lineBreak = false;
        size_t resume = index;
        if (code == '\\' && next == 'n') {
            lineBreak = true;
            resume = index + 1;
        } else if (code == '\n') {
            lineBreak = true;
        }
        // Glyph advance in pixels against the edge, as the text has always wrapped.
        if (code != ' ' && penX + g->advance >= clip.max.x() && breakPoint > lineBegin) {
            emitted = savedCount;
            markup = savedMarkup;
            index = breakPoint;
            lineBegin = breakPoint;
            lineStart = true;
            penX = x0;
            penY += m_lineHeight * inv.y();
            continue;
        }
        // Without a break point on this line the word is wider than the line: it overflows.
        if (lineBreak) {
            index = resume;
            lineBegin = resume;
            lineStart = true;
            penX = x0;
            penY += m_lineHeight * inv.y();
            continue;
        }

        if (code == ' ') {
            breakPoint = index;
            savedCount = emitted + 4;
            savedMarkup = markup;
        }
        const float p0x = penX + g->xOffset * inv.x(), p0y = penY + g->yOffset * inv.y();
        const float p1x = p0x + g->width * inv.x(), p1y = p0y + g->height * inv.y();
        const float c0x = clampTo(p0x, clip.min.x(), clip.max.x()), c0y = clampTo(p0y, clip.min.y(), clip.max.y());
        const float c1x = clampTo(p1x, clip.min.x(), clip.max.x()), c1y = clampTo(p1y, clip.min.y(), clip.max.y());
        const float xs[4] = {c0x, c1x, c1x, c0x};
        const float ys[4] = {c0y, c0y, c1y, c1y};
        const uint8_t* colour = markup == Markup::Coloured ? markupColor : defaultColor;
        for (int k = 0; k < 4; ++k) {
            const Vec4 p = f * Vec4(xs[k], ys[k], 0, 1);
            MainVertex& v = vertices[emitted + k];
            v.x = p.x();
            v.y = p.y();
            v.z = p.z();
            std::copy_n(colour, 4, v.colorScale);
            std::copy_n(noAdd, 4, v.colorAdd);
            v.u = (g->texX + (xs[k] - c0x) * ps.x()) / textureSize;
            v.v = (g->texY + (ys[k] - c0y) * ps.y()) / textureSize;
        }
        emitted += 4;
        penX += g->advance * inv.x();
    }

    rm.vbo()->setVertexCount(first + emitted);
    std::vector<uint16_t>& indices = rm.indices()->m_indices;
    for (int q = 0; q < emitted / 4; ++q) {
        const uint16_t base = uint16_t(first + 4 * q);
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(base + i));
    }
    cmd->count += 6 * (emitted / 4);
}
