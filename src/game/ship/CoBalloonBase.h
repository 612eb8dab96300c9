#pragma once
/// `CoBalloonBase` (tag "balloonBase"): sits on a ship piece that carries a
/// balloon. Once the battle intro has begun it plays "open" on its animator
/// and, at the first think after the animator has gone idle, releases the
/// balloon: a balloon object at its "balloonSpot" child and a spring object
/// that ties the balloon to the base at its "springAttachSpot" child, both
/// children of the base's object, with a line of tiles drawn between base
/// and balloon. It does so once; it makes nothing again even when both are
/// lost. A missing template, child or component is reported once on "error"
/// and no balloon is released. Thinks at priority 2.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

class CoAnimator;
class CoPlacement;

class CoBalloonBase : public ComponentT<CoBalloonBase> {
public:
    static constexpr const char* className = "CoBalloonBase";
    struct MyDef : ComponentDefT<CoBalloonBase> {
        MyDef();
    };

    /// Speed of the opening animation.
    static constexpr float kOpenSpeed = 0.3f;

    void start(int phase) override;
    void update(float dt) override;
    /// Lets go of the balloon and spring objects, which are the base's own
    /// children and would otherwise keep it alive through their strong links.
    void onKill() override;

    void setSpringTempl(GoTempl* templ) { m_springTempl = templ; }
    void setBalloonTempl(GoTempl* templ) { m_balloonTempl = templ; }

    GameObject* balloon() const { return m_balloon.get(); }
    GameObject* spring() const { return m_spring.get(); }
    /// Whether the opening animation is still to be asked for.
    bool isOpenPending() const { return m_openPending; }

    CoAnimator* m_animator = nullptr;    ///< sibling, wired at start
    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start
    StrongPtr<GoTempl> m_springTempl;    ///< template of the spring object
    StrongPtr<GoTempl> m_balloonTempl;   ///< template of the balloon object

private:
    void release();
    /// Reports why the balloon cannot be released and stops trying.
    void giveUp(const std::string& why);

    StrongPtr<GameObject> m_spring;
    StrongPtr<GameObject> m_balloon;
    bool m_openPending = false;
    bool m_failed = false;
};
using CoTemplCoBalloonBase = CoTemplT<CoBalloonBase>;
