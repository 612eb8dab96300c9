#pragma once
/// `CoBarRender` (tag "barRender"): carries a health bar's settings on an
/// object — the object whose health it stands for ("targetGo"), the names of
/// that object's hit-point properties ("hpProp", "maxHpProp") and the bar's
/// two colours. It keeps a 10 x 10 drawable box centred on its object (it
/// follows the object's moves; rotation and scale do not change it) and its
/// draw callback adds nothing to the picture; the settings are stored only.
///
/// The target is held strongly: it stays in memory while the bar lives, even
/// once killed. Needs a "placement" beside it (reported when missing).

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "render/Renderable.h"

#include <string>

class CoPlacement;

class CoBarRender : public ComponentT<CoBarRender> {
public:
    static constexpr const char* className = "CoBarRender";
    struct MyDef : ComponentDefT<CoBarRender> {
        MyDef();
    };

    void start(int phase) override;
    /// Handler of the placement's transform-changed event; always false.
    bool updateBounds(const Mat3& transform);
    /// The draw callback: draws nothing.
    void draw() {}
    void setTargetGo(GameObject* target) { m_targetGo = target; }

    CoPlacement* m_placement = nullptr;
    float m_boundsHeight = 10.0f;                  ///< height of the drawable box, world units
    Vec4 m_healthHistoryColor = Vec4(1, 1, 0, 1);  ///< "healthHistoryColor", RGBA
    Vec4 m_healthColor = Vec4(0, 1, 0, 1);         ///< "healthColor", RGBA
    StrongPtr<GameObject> m_targetGo;              ///< "targetGo": the object the bar stands for
    std::string m_hpProp;                          ///< "hpProp": the target's hit-point property
    std::string m_maxHpProp;                       ///< "maxHpProp": its maximum
    Renderable m_renderable;
};
using CoTemplCoBarRender = CoTemplT<CoBarRender>;
