#pragma once
/// `CoExplosive` (tag "explosive"): a charge that blows up on its first
/// contact with anything once it is armed, or when its fuse ("maxTime")
/// runs out, wherever it is. It arms by itself 0.1 s after its start; with
/// "disconnectArm" it also arms when its sibling piece is broken off its
/// ship. The blast is `applyBlastDamage` at the charge's position with its
/// radius, damage and damage type; the charge's own team is spared unless
/// "friendlyFire" is set (team -10, which no ship has). An "ice" charge that
/// touches a frozen piece widens its radius by 1 + 0.4 x sqrt(freeze level).
/// The explosion plays its sound, makes its effect and kills the charge.
///
/// It is the warhead of lobbed shells, rockets, flames and canisters; their
/// weapons write "maxDamage" before they start it. A charge started without
/// "radius" or "maxDamage" says so once on "error" and counts it as 0; one
/// with "disconnectArm" but no sibling piece says so and arms by its delay
/// only. Needs a "body" to arm. World units (pixels), seconds. Main thread.

#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

#include <string>

class CoBody;
class CoPiece;
class CoPlacement;
class CollisionCallback;
struct CollisionContact;

class CoExplosive : public ComponentT<CoExplosive> {
public:
    static constexpr const char* className = "CoExplosive";
    struct MyDef : ComponentDefT<CoExplosive> {
        MyDef();
    };

    /// Seconds after its start at which every charge arms by itself.
    static constexpr float kArmDelay = 0.1f;
    /// The team a friendly-fire blast claims: no ship's, so none is spared.
    static constexpr int kFriendlyFireTeam = -10;

    CoExplosive();
    ~CoExplosive() override;

    /// Checks the properties, listens for the piece's disconnection when
    /// asked to, and thinks at 2.0 from now on.
    void start(int phase) override;
    /// The arm delay, then the fuse.
    void update(float dt) override;
    /// Lets go of the contact subscription, which holds the charge's object.
    void onKill() override;

    /// Subscribes to every contact of the body, once.
    void arm();
    /// The first contact after arming: widens an ice blast, then explodes.
    void onContact(GameObject* other, const CollisionContact* contact);
    /// Sound, blast, effect, and the charge's end. A dead charge does nothing.
    void explode();

    void setEffectTempl(GoTempl* templ) { m_effectTempl = templ; }
    bool isArmed() const { return m_armed; }

    CoPiece* m_piece = nullptr;          ///< sibling, wired at start; only "disconnectArm" needs it
    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start
    CoBody* m_body = nullptr;            ///< sibling, wired at start; carries the contacts

    // Properties, in the order of the definition's table. The two without a
    // default start as not-a-number until a template or a weapon sets them.
    float m_radius;                                   ///< blast radius; widened by ice on contact
    float m_maxDamage;                                ///< damage to each health in the blast
    float m_maxTime = 10.0f;                          ///< fuse; counts down
    StrongPtr<GoTempl> m_effectTempl;                 ///< explosion effect; optional
    std::string m_damageType = "normal";              ///< damage type of the blast
    bool m_friendlyFire = false;                      ///< the blast spares no team
    bool m_disconnectArm = false;                     ///< also arms when the sibling piece breaks off
    bool m_armed = false;                             ///< the contact subscription exists
    StrongPtr<CollisionCallback> m_contactCallback;   ///< the contact subscription
    std::string m_soundExplode = "explosiveExplode";  ///< sound event of the explosion
    float m_armDelay = kArmDelay;                     ///< seconds until the charge arms by itself
};
using CoTemplCoExplosive = CoTemplT<CoExplosive>;
