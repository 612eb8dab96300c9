#pragma once
/// `CoMine` (tag "mine"): a mine that lies in wait below the surface line
/// y = 0 and is never used up. Once the battle has started it rises one unit
/// per update (whatever the step's length) until its y reaches 0, waits
/// 1.5 s there, and arms; the first contact of anything then deals a blast of
/// 500 "normal" within 300 units that spares no ship, shows
/// "/templs/vfx/simpleExplosion" at the mine, and sinks the mine 100 units,
/// where it waits 2 s before it rises again. Contacts are ignored while it
/// is not armed. Before the battle it neither moves nor arms.
///
/// Siblings: "placement", "shapeRender" (its look), and a "body" for the
/// contacts. World units (pixels), seconds. Main thread only.

#include "object/ComponentFamily.h"

class CoPlacement;
class CoShapeRender;
class CollisionCallback;
struct CollisionContact;

class CoMine : public ComponentT<CoMine> {
public:
    static constexpr const char* className = "CoMine";
    struct MyDef : ComponentDefT<CoMine> {
        MyDef();
    };

    enum State { kRising = 0, kSurfaced = 1, kArmed = 2, kSunk = 3 };

    static constexpr float kBlastRadius = 300.0f;
    static constexpr float kBlastDamage = 500.0f;
    /// No ship's team: the blast spares nobody.
    static constexpr int kBlastTeam = -1;
    static constexpr float kRiseStep = 1.0f;
    static constexpr float kSinkDistance = 100.0f;
    static constexpr float kSurfacedWait = 1.5f;
    static constexpr float kSunkWait = 2.0f;

    CoMine();
    ~CoMine() override;

    /// Rising from now on; thinks at 2.0.
    void start(int phase) override;
    /// One step of the rise-wait-arm-sink cycle, once the battle has started.
    void update(float dt) override;
    /// Lets go of the contact subscription, which holds the mine's object.
    void onKill() override;

    /// Armed: a fresh contact subscription replaces any earlier one.
    void arm();
    /// The blast, the effect, the end of the subscription, and the sink.
    void onContact(GameObject* other, const CollisionContact* contact);
    /// 100 units down, to wait there 2 s.
    void sink();

    State state() const { return State(m_state); }

    CoPlacement* m_placement = nullptr;      ///< sibling, wired at start
    CoShapeRender* m_shapeRender = nullptr;  ///< sibling, wired at start; only drawn

    int m_state = kRising;
    float m_timer = 0.0f;  ///< seconds left to wait while surfaced or sunk
    StrongPtr<CollisionCallback> m_contactCallback;

private:
    /// The placement moved by dy in y, rotation and scale kept.
    void moveBy(float dy);
};
using CoTemplCoMine = CoTemplT<CoMine>;
