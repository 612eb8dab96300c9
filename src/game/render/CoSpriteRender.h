#pragma once
/// `CoSpriteRender` (tag "spriteRender"): draws the sprite its object's sprite
/// source shows at the moment, as one textured, tinted quad placed by the
/// object's transform, at the depth the graphical world gives it. Quads of
/// consecutive sprites on one texture share one draw command.
///
/// It keeps its renderable's world bounds in step with the placement (the box
/// of the sprite shown when the object last moved), and answers whether a
/// world point lies on an opaque pixel of the sprite: that is how
/// `WoGraphical::pickObject` finds sprite objects. With "useShape" the shape
/// source's outline decides instead of the sprite's rectangle, and the
/// texture repeats across it.
///
/// As `CursorArt` it is the art of a cursor object, hidden in the scene while
/// the object serves as the pointer; as `Tintable` its colour multiplier and
/// add term are set from outside (`setColorScaleRecursive`).
///
/// Needs a "placement" and a "spriteSource" beside it; without either it
/// reports once on channel "error" and does nothing. Main thread only.

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "engine/contracts/CursorArt.h"
#include "object/ComponentFamily.h"
#include "render/Renderable.h"
#include "render/contracts/Tintable.h"

#include <cstdint>

class CoPlacement;
class CoShapeSource;
class CoSpriteSource;
class Sprite;
class WoGraphical;
struct MainVertex;
struct SpriteQuad;

class CoSpriteRender : public ComponentT<CoSpriteRender>, public CursorArt, public Tintable {
public:
    static constexpr const char* className = "CoSpriteRender";
    struct MyDef : ComponentDefT<CoSpriteRender> {
        MyDef();
    };

    CoSpriteRender();
    ~CoSpriteRender() override;

    void setScale(float scale) { setScaleV(Vec2(scale, scale)); }
    void setScaleV(const Vec2& scale);
    const Vec2& scale() const { return m_scale; }
    const Vec4& colorScale() const { return m_colorScale; }
    const Vec4& colorAdd() const { return m_colorAdd; }

    void start(int phase) override;
    /// Handler of the placement's transform-changed event; always false.
    bool updateBounds(const Mat3& transform);
    /// Appends the quad of the current sprite to the render manager's batch.
    void draw();
    /// Whether the world point lies on an opaque pixel of the current sprite.
    bool hitTest(const Vec2& point);

    /// The sprite drawn now, or null.
    Sprite* sprite() const;
    /// Sets the colour scale to 0, 0, 0, 0: the sprite draws no more where its
    /// object stands, only where the game draws the object as the pointer.
    void hideCursorArt() override;
    void setColorScale(const Vec4& color) override;
    void setColorAdd(const Vec4& color) override;
    /// Draws the sprite with the colour scale it had before `hideCursorArt`,
    /// unturned and at its scale, its registration point at the game point.
    void drawCursorArt(const Vec2& at) override;

    CoPlacement* m_placement = nullptr;
    CoSpriteSource* m_source = nullptr;
    CoShapeSource* m_shapeSource = nullptr;
    float m_depth = 0;             ///< stored and written back; the draw depth comes from the world
    bool m_useShape = false;       ///< bounds and hit test from the shape source
    Vec2 m_texScale = Vec2(1, 1);  ///< stored and written back only
    Vec2 m_uvRate = Vec2(0, 0);    ///< stored and written back only
    Renderable m_renderable;

private:
    Vec4 m_colorAdd = Vec4(0, 0, 0, 0);    ///< added after the multiplier; set by code
    Vec4 m_colorScale = Vec4(1, 1, 1, 1);  ///< "colorScale": multiplies the texture's colour
    Vec2 m_scale = Vec2(1, 1);             ///< "scale" / "scaleV": local scale of the quad

    /// A colour and its vertex bytes, packed again only when the colour changes.
    struct PackedColor {
        const uint8_t* bytesOf(const Vec4& c);
        Vec4 color;
        uint8_t bytes[4] = {};
        bool valid = false;
    };

    /// Places the sprite's quad under the transform at the depth; the draw
    /// transform it was placed under goes to `drawTransform` when given.
    void placeQuad(const Sprite& s, const Mat3& transform, float depth, const Vec4& colorScale, MainVertex out[4],
                   Mat4* drawTransform = nullptr);
    /// This renderer's slot of its space's sprite quads, or null.
    SpriteQuad* quad() const;
    /// Something that moves a vertex changed: the next frame draws through `draw`.
    void unplace();

    bool m_started = false;
    bool m_cursorArtHidden = false;
    Vec4 m_cursorColorScale = Vec4(1, 1, 1, 1);  // the colour scale before the art was hidden
    PackedColor m_packedScale;                   // the last colour scale drawn
    PackedColor m_packedAdd;                     // the last add term drawn
    WeakPtr<WoGraphical> m_quadSpace;            // the space that keeps the quad
};
using CoTemplCoSpriteRender = CoTemplT<CoSpriteRender>;
