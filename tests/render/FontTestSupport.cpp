/*
 * Lets tests check text layout as data instead of pixels. layOut has the font write quads into the
 * shared render manager's batch, then matches each quad's texture corner with the glyph places on
 * the font's atlas pages to learn which glyph it shows. drawnLines groups that result into strings
 * by pen height; it reads the global pixel scale, which must stay unchanged between the two calls.
 */
#include "FontTestSupport.h"

#include "engine/Display.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "render/FontFace.h"
#include "render/RenderManager.h"
#include "render/Vbo.h"

#include <cmath>
#include <map>

void mountTestFonts() {
    fs::mount("/assets/fonts", new fs::MountImplFopen("/usr/share/fonts/truetype/dejavu/"));
    fs::mount("/assets/badFonts", new fs::MountImplFopen(TARNWING_TEST_DATA "/fonts"));
}

void setPixelScale(float scale) {
    if (g_pixelScale == Vec2(scale, scale)) return;
    g_pixelScale = Vec2(scale, scale);
    g_invPixelScale = Vec2(1.0f / scale, 1.0f / scale);
    FontFace::rerasterizeAll();
}

std::vector<DrawnGlyph> layOut(Font& font, const std::string& text, const TextClip& clip, int xAlign, int yAlign,
                               const Vec4& color, const Mat3& transform) {
    RenderManager& rm = *g_renderManager;
    // Issues whatever earlier draws left in the batch, so the commands read below come from this
    // text alone.
    rm.flush();
    const Mat4 projection = rm.m_projection;
    const std::vector<Mat4> stack = rm.m_matrixStack;
    rm.m_projection = Mat4::identity();
    rm.m_matrixStack.assign(1, Mat4::identity());
    font.layoutText(0.0f, transform, color, text, clip, xAlign, yAlign);

    std::vector<DrawnGlyph> out;
    for (int i = 0; rm.vbo() && i < rm.numCommands(); ++i) {
        const RenderCommand& cmd = rm.command(i);
        // The quads of a command show images of the page whose texture it draws with.
        int page = -1;
        for (size_t p = 0; p < font.m_pages.size(); ++p) {
            if (font.m_pages[p].texture == cmd.texture) page = int(p);
        }
        if (page < 0) continue;
        const float side = float(font.m_pages[size_t(page)].side);
        const MainVertex* v = rm.vbo()->vertices();  // one batch: every command draws from it
        const std::vector<uint16_t>& indices = rm.indices()->m_indices;
        // Six indices make one quad: firstIndex 12 with count 12 gives q = 12 and 18.
        for (int q = cmd.firstIndex; q + 5 < cmd.firstIndex + cmd.count; q += 6) {
            const MainVertex& a = v[indices[size_t(q)]];      // top-left corner
            const MainVertex& c = v[indices[size_t(q) + 2]];  // bottom-right corner
            DrawnGlyph g;
            g.min = Vec2(a.x, a.y);
            g.max = Vec2(c.x, c.y);
            std::copy_n(a.colorScale, 4, g.color);
            // An empty image (the space) shares its texture corner with the next glyph.
            g.code = ' ';
            if (g.min == g.max) {
                out.push_back(g);
                continue;
            }
            // u and v are fractions of the page side: u 0.125 on a side of 256 is texel 32.
            // Rounding removes float error, so the exact comparison with texX and texY can hold.
            const float texX = std::round(a.u * side), texY = std::round(a.v * side);
            for (uint32_t code = 0; code < font.m_glyphs.size(); ++code) {
                const Glyph& e = font.m_glyphs[code];
                if (e.present && e.placed && e.page == page && e.width > 0 && e.height > 0 && e.texX == texX &&
                    e.texY == texY) {
                    g.code = code;
                }
            }
            out.push_back(g);
        }
    }
    rm.flush();
    rm.m_projection = projection;
    rm.m_matrixStack = stack;
    return out;
}

std::vector<std::string> drawnLines(const Font& font, const std::vector<DrawnGlyph>& glyphs) {
    // The pen's y of each quad: its top less the glyph's offset.
    std::map<long, std::string> lines;
    for (const DrawnGlyph& g : glyphs) {
        const Glyph* e = font.glyph(g.code);
        const float penY = g.min.y() - (e ? e->yOffset * g_invPixelScale.y() : 0);
        // Keys are tenths of a unit, so pens at 39.98 and 40.02 both land on 400 and stay one
        // line; the map then yields lines by rising y. The cast keeps one byte per glyph: code 233
        // becomes byte 0xE9, not UTF-8.
        lines[std::lround(penY * 10)] += char(g.code);
    }
    std::vector<std::string> out;
    for (auto& line : lines) out.push_back(line.second);
    return out;
}
