#pragma once
/// `CoLobPathRender` (tag "lobPathRender"): the lob-path preview's component.
/// It holds its "target" object (strongly, until it is destroyed) and takes
/// part in its graphical world's draw pass (a drawable without bounds) while
/// adding nothing to the picture. Needs a "placement" beside it (reported
/// when missing); its "spriteSource" reference is wired and not used.

#include "object/ComponentFamily.h"
#include "render/Renderable.h"

class CoPlacement;
class CoSpriteSource;

class CoLobPathRender : public ComponentT<CoLobPathRender> {
public:
    static constexpr const char* className = "CoLobPathRender";
    struct MyDef : ComponentDefT<CoLobPathRender> {
        MyDef();
    };

    void start(int phase) override;
    /// The draw callback: draws nothing.
    void draw() {}
    void setTarget(GameObject* target) { m_target = target; }

    CoPlacement* m_placement = nullptr;
    CoSpriteSource* m_spriteSource = nullptr;
    Renderable m_renderable;
    StrongPtr<GameObject> m_target;  ///< "target": an object path in XML
};
using CoTemplCoLobPathRender = CoTemplT<CoLobPathRender>;
