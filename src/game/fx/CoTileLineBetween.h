#pragma once
/// `CoTileLineBetween` (tag "tileLineBetween"): draws its object's sprite
/// (from the sibling "spriteSource") stretched into one quad from end point
/// p0 to end point p1, in world units of its object's graphical world. Each
/// end has its own full width and colour, interpolated across the quad; the
/// shader premultiplies the colours at the corners, so an end with alpha 0 is
/// fully transparent and lends its colour to nothing.
/// The sprite's rectangle is mapped once over the whole strip: u runs from its
/// left edge at p0 to its right edge at p1, v from its top on one side to its
/// bottom on the other. The strip's own transform plays no part.
///
/// An end may follow an object instead ("go0", "go1", `setFrom`, `setTo`):
/// each draw then takes that object's position into the end point. Once a
/// followed object has died the strip draws nothing; clearing the end
/// (`setFrom(nullptr)`) keeps the last point and draws again.
///
/// Needs a "placement" beside it (reported when missing); without a sprite it
/// draws nothing that frame.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "render/Renderable.h"

class CoPlacement;
class CoSpriteSource;

class CoTileLineBetween : public ComponentT<CoTileLineBetween> {
public:
    static constexpr const char* className = "CoTileLineBetween";
    struct MyDef : ComponentDefT<CoTileLineBetween> {
        MyDef();
    };

    void start(int phase) override;
    /// Appends the strip's quad to the render manager's batch.
    void draw();
    /// The first end follows this object from now on; null keeps p0 as it is.
    void setFrom(GameObject* object) { m_go0 = object; }
    /// The second end follows this object from now on; null keeps p1 as it is.
    void setTo(GameObject* object) { m_go1 = object; }
    GameObject* from() const { return m_go0.get(); }
    GameObject* to() const { return m_go1.get(); }
    /// Lets go of both ends: an end that holds the line's object (a balloon
    /// base holds its spring) would otherwise keep the pair alive for ever.
    void onKill() override;

    CoPlacement* m_placement = nullptr;
    CoSpriteSource* m_spriteSource = nullptr;
    Vec2 m_p0 = Vec2(0, 0);            ///< "p0": first end, world units
    Vec2 m_p1 = Vec2(0, 0);            ///< "p1": second end
    StrongPtr<GameObject> m_go0;       ///< "go0": object the first end follows, or null
    StrongPtr<GameObject> m_go1;       ///< "go1": object the second end follows, or null
    Vec4 m_color0 = Vec4(1, 1, 1, 1);  ///< "color0": RGBA at the first end (components clamped to [0, 1])
    Vec4 m_color1 = Vec4(1, 1, 1, 1);  ///< "color1": RGBA at the second end
    float m_width0 = 1.0f;             ///< "width0": full width at the first end
    float m_width1 = 1.0f;             ///< "width1": full width at the second end
    bool m_useSpriteWidth = true;      ///< "useSpriteWidth": widths are multiples of the texture's pixel width
    float m_baseScaleLen = 0;          ///< "baseScaleLen": stored only
    Renderable m_renderable;
};
using CoTemplCoTileLineBetween = CoTemplT<CoTileLineBetween>;
