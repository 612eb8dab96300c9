#pragma once
/// `CoSwfRender` (tag "swfRender"): draws its object's SWF art. Each time its
/// render layer is drawn it takes the sprite the SWF source beside it shows
/// (the animation sprite at the source's frame, or frame 0 of the base
/// sprite) and draws its render blocks under the object's transform, its
/// scale in local space and its colour multiplier and add term.
///
/// It also answers whether a world point lies on the filled art of the base
/// sprite's first frame (counting edge crossings, curves by their control
/// polygon); that is how `WoGraphical::pickObject` finds SWF objects.
///
/// As `Tintable` its colour multiplier and add term are set from outside
/// (`setColorScaleRecursive`, `setColorAddRecursive`).
///
/// Without a "swfSource" beside it the component is inert: never registered,
/// never drawn, never hit. "useShape" or a "shapeGo" stop the drawing (not the
/// hit test). Nested sprites deeper than `SwfReader::kMaxNesting` are neither
/// drawn nor tested. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "render/Renderable.h"
#include "render/contracts/Tintable.h"

class CoPlacement;
class CoSwfSource;
class SwfChar;

class CoSwfRender : public ComponentT<CoSwfRender>, public Tintable {
public:
    static constexpr const char* className = "CoSwfRender";
    struct MyDef : ComponentDefT<CoSwfRender> {
        MyDef();
    };

    CoSwfRender();

    void setScale(float scale) { m_scale = Vec2(scale, scale); }
    void setScaleV(const Vec2& scale) { m_scale = scale; }
    void setShapeGo(const StrongPtr<GameObject>& object) { m_shapeGo = object; }

    void start(int phase) override;
    /// Draws the current sprite and frame into the render manager's batch.
    void draw();
    /// Whether the world point lies on the filled art of the base sprite's first frame.
    bool hitTest(const Vec2& point);

    void setColorScale(const Vec4& color) override { m_colorScale = color; }
    void setColorAdd(const Vec4& color) override { m_colorAdd = color; }

    CoPlacement* m_placement = nullptr;
    CoSwfSource* m_source = nullptr;
    Renderable m_renderable;
    Vec2 m_scale = Vec2(1, 1);               ///< "scale" / "scaleV": local scale before the transform
    StrongPtr<GameObject> m_shapeGo;         ///< "shapeGo": when set, nothing is drawn
    Vec4 m_outlineColor = Vec4(0, 0, 0, 0);  ///< "outlineColor": stored only
    Vec4 m_colorScale = Vec4(1, 1, 1, 1);    ///< "colorScale": multiplies every drawn colour
    Vec4 m_colorAdd = Vec4(0, 0, 0, 0);      ///< "colorAdd": added after the multiplier
    bool m_useShape = false;                 ///< "useShape": when true, nothing is drawn
    bool m_instanceable = false;             ///< "instanceable": read by the SWF import only
    float m_overrideExtraScale = 1.0f;       ///< "swfOverrideExtraScale": for bitmap stand-ins only
};
using CoTemplCoSwfRender = CoTemplT<CoSwfRender>;

/// Whether the point (twips, in c's space) lies on the filled art of c; for
/// a sprite, on any visible child of its first frame that is not an object of
/// its own. `nesting` counts the sprites passed through.
bool swfCharHitTest(SwfChar* c, const Vec2& point, int nesting = 0);
