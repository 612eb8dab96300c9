#pragma once
/// `CoSeedling` (tag "seedling"): the creature a seedling launcher throws.
/// It flies as a body, steered by its sibling "lobChaser". When its child
/// "shipSensor" touches a connected piece of another team it lands: it pins
/// itself there with a "jointTempl" revolute joint, draws with its victim
/// (the nearest object with a health at or above the piece) and plays its
/// "sabatoge" clip; each time the clip finishes the victim takes "crush"
/// damage of `m_dps` times the seconds since the last payment. The chaser
/// lets go while it is pinned. When the victim dies or breaks off, the
/// seedling leaps on, steered again after its launcher's ship's current
/// target; a touch of its own ship stops it dead and it leaps (once a
/// flight), still steered; when its body touches the
/// ground it turns back and flies to its launcher, starting at its distance
/// per second and speeding up by 100 pixels per second every second, and on
/// arrival it dies and reloads the launcher. Whenever its launcher is gone,
/// dead or shot off its ship, it dies. Thinks at priority 10. Pixels,
/// seconds. Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

class CoAnimator;
class CoBody;
class CoPlacement;
class CoRenderLayer;
class CoTeamOwned;
class CollisionCallback;
struct CollisionContact;

class CoSeedling : public ComponentT<CoSeedling> {
public:
    static constexpr const char* className = "CoSeedling";
    struct MyDef : ComponentDefT<CoSeedling> {
        MyDef();
    };

    enum State { kCreated = 0, kLeaping = 1, kFlying = 2, kSabotaging = 3, kReturning = 4 };

    /// Return speed gained each second, pixels per second.
    static constexpr float kReturnAccel = 100.0f;
    /// How far inside the touched shape the seedling anchors, pixels.
    static constexpr float kAnchorMargin = -10.0f;

    void start(int phase) override;
    void update(float dt) override;
    void onKill() override;

    void onShipContact(GameObject* other, const CollisionContact* contact);
    void onGroundContact(GameObject* other, const CollisionContact* contact);

    void setJointTempl(GoTempl* templ) { m_jointTempl = templ; }

    CoPlacement* m_placement = nullptr;      ///< sibling, wired at start
    CoTeamOwned* m_teamOwned = nullptr;      ///< sibling, wired at start
    CoBody* m_body = nullptr;                ///< sibling, wired at start
    CoAnimator* m_animator = nullptr;        ///< sibling, wired at start
    CoRenderLayer* m_renderLayer = nullptr;  ///< sibling, wired at start
    float m_damageTime = 0;                  ///< sabotage seconds not yet paid as damage
    float m_returnSpeed = 0;                 ///< pixels per second, while returning
    float m_dps = 0;                         ///< "dps": set by the launcher on release
    int m_state = kCreated;
    StrongPtr<CollisionCallback> m_shipSensorCallback;
    StrongPtr<CollisionCallback> m_groundCallback;
    StrongPtr<GoTempl> m_jointTempl;
    StrongPtr<GameObject> m_joint;
    StrongPtr<GameObject> m_victim;
    StrongPtr<GameObject> m_launcher;
    bool m_ownShipLeap = false;  ///< its own ship has stopped it this flight

    void setState(int state);

private:
    void leap();
    void land(GameObject* other);
    void sabotageStep(float dt);
    void beginReturn();
    void returnStep(float dt);
    void playAnim(const char* name, bool loop, bool clearQueue = false);
    void setContactsEnabled(bool enabled);
    /// Tells the launcher's `seedlingLauncher`, if it lives, that the seedling is back.
    static void reportReturn(GameObject* launcher);
};
using CoTemplCoSeedling = CoTemplT<CoSeedling>;
