#pragma once
/// `CoGroundDebugDraw` (tag "groundDebugDraw"): switches the outline of its
/// object's "shapeRender" (meant for the ground) on and off. On, the outline
/// gets the colour its template gave it (opaque red when that was
/// transparent); off, a transparent one. The state is the user setting
/// "defaultGroundDebugDraw" (default false), read at start and saved on every
/// change; each press of the input action "groundDebugDraw" flips it.
///
/// Needs a "shapeRender" beside it (reported when missing; nothing switches).

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

class CoShapeRender;

class CoGroundDebugDraw : public ComponentT<CoGroundDebugDraw> {
public:
    static constexpr const char* className = "CoGroundDebugDraw";
    struct MyDef : ComponentDefT<CoGroundDebugDraw> {
        MyDef();
    };

    void start(int phase) override;
    /// Applies a state to the outline and saves it in the settings.
    void setShown(const bool& shown);
    /// The input callback: a press flips the state, a release does nothing.
    void onToggle(bool pressed);

    CoShapeRender* m_shapeRender = nullptr;
    bool m_shown = false;                  ///< whether the outline colour is on
    Vec4 m_savedColor = Vec4(1, 0, 0, 1);  ///< the outline colour when on
};
using CoTemplCoGroundDebugDraw = CoTemplT<CoGroundDebugDraw>;
