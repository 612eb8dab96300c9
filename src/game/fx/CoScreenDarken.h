#pragma once
/// `CoScreenDarken` (tag "screenDarken"): the darkening component of menus and
/// screens, with its strength "darkenScale". It takes part in its graphical
/// world's draw pass (a drawable without bounds, called every frame while its
/// object is active) and adds nothing to the picture; the strength is stored
/// only. Needs a "placement" beside it (reported when missing).

#include "object/ComponentFamily.h"
#include "render/Renderable.h"

class CoPlacement;

class CoScreenDarken : public ComponentT<CoScreenDarken> {
public:
    static constexpr const char* className = "CoScreenDarken";
    struct MyDef : ComponentDefT<CoScreenDarken> {
        MyDef();
    };

    void start(int phase) override;
    /// The draw callback: draws nothing.
    void draw() {}
    void setDarkenScale(float scale) { m_darkenScale = scale; }

    CoPlacement* m_placement = nullptr;
    float m_darkenScale = 0;  ///< "darkenScale": strength of the darkening, 0 none
    Renderable m_renderable;
};
using CoTemplCoScreenDarken = CoTemplT<CoScreenDarken>;
