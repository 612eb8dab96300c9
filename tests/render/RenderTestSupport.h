#pragma once
// Shared by the render tests: objects with a placement and a render layer, the
// least drawing component (a flat-coloured rectangle through the real
// pipeline), and the one GL window the pixel tests draw into.

#include "object/CoPlacement.h"
#include "object/GameObject.h"
#include "render/CoRenderLayer.h"
#include "render/Renderable.h"
#include "render/WoGraphical.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// The render manager for tests that draw without GL (made when missing).
void ensureRenderManager();

/// A started-ready object under `parent` (or a root) at `pos` with a render
/// layer of that number. The caller starts it.
StrongPtr<GameObject> makeLayered(GameObject* parent, float layer, const Vec2& pos = Vec2(0, 0),
                                  const std::string& name = "");

/// An axis-aligned rectangle of one straight colour, centred on its
/// object and drawn with the white texture. Test-only: the game's pictures
/// come from its sprite, text and vector renderers.
class CoTestQuad : public Component {
public:
    CoTestQuad(const Vec2& halfSize, const Vec4& color) : m_halfSize(halfSize), m_color(color) {}
    /// Puts the quad on the object and registers it in the space.
    static CoTestQuad* attach(GameObject* object, WoGraphical* space, const Vec2& halfSize, const Vec4& color);
    /// Writes the two triangles of the quad into the render manager's batch.
    void draw();

    Renderable m_renderable;
    Vec2 m_halfSize;
    Vec4 m_color;
    bool m_additive = false;
    bool m_writeVertices = true;  ///< false for tests that only watch the order, without GL
    /// Called on each draw (before writing), for tests that watch the order.
    std::function<void(CoTestQuad&)> m_onDraw;
};

/// Opens the test window at that client size (once per process; later calls
/// resize it) with the extension loader, the render manager and its main
/// shader ready, reading shaders from the source tree's data. False with a
/// test failure when no GL context could be made.
bool openGlWindow(int width, int height);

namespace pixeltest {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

/// The back buffer as drawn, read before the swap.
class Frame {
public:
    Frame(int width, int height);
    /// Window pixel (x right, y down from the top).
    Rgb at(int x, int y) const;
    /// How many pixels are exactly that colour.
    int count(const Rgb& c) const;

private:
    int m_width, m_height;
    std::vector<uint8_t> m_pixels;
};

/// Whether every channel is within 3 of the wanted colour; a failure shows both.
::testing::AssertionResult colourNear(const Rgb& c, const Rgb& want);

}  // namespace pixeltest
