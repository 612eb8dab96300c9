#pragma once
/// `CoLobChaser` (tag "lobChaser"): makes a lobbed projectile home in on the
/// current target of the ship that fired it. Gravity keeps the vertical
/// motion; each think (priority 2.0) the chaser predicts when the shot's
/// height meets the height of the target's aim point (its "aimSpot" child, or
/// the target), and changes the horizontal velocity, by at most
/// `m_maxAccel` x dt, toward the change that would put the shot at the aim
/// point's x at that moment. Of two meetings ahead it takes the one it would
/// miss by less flying on unchanged (on a tie the sooner one, under downward
/// gravity); a meeting nearer than 1.19e-7 s steers nothing.
///
/// The firing weapon sets `m_ship` before the chaser starts; without a ship
/// the chaser never thinks and the shot stays a plain projectile. It first
/// flies `m_chaseDelay` s unsteered, then chases `m_target`, taken from the
/// ship's gun manager whenever it is unset or dead: a live target is chased
/// to the end even when the ship has chosen another since. A world without
/// vertical gravity has no meeting time: the chaser leaves the velocity
/// alone. A ship without a "gunManager" is reported once and the chaser stops.
/// It never ends its projectile. Pixels, seconds. Siblings: placement, body.
/// Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

class CoBody;
class CoPlacement;

class CoLobChaser : public ComponentT<CoLobChaser> {
public:
    static constexpr const char* className = "CoLobChaser";
    struct MyDef : ComponentDefT<CoLobChaser> {
        MyDef();
    };

    /// A meeting sooner than this (seconds) gives no steering.
    static constexpr float kMinMeetingTime = 1.1920929e-7f;

    /// Thinks from now on when a ship is set.
    void start(int phase) override;
    /// Counts the delay down, or steers.
    void update(float dt) override;
    /// Lets go of the ship and the target, so a dead shot keeps neither alive.
    void onKill() override;

    /// The wanted change of horizontal velocity (pixels per second) of a shot
    /// at `p` moving at `v`, under gravity `gravityY`, toward an aim point at
    /// `q` moving at `w`; 0 when no meeting time lies ahead. Before the
    /// `m_maxAccel` limit.
    static float wantedChange(const Vec2& p, const Vec2& v, const Vec2& q, const Vec2& w, float gravityY);

    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start: the shot's position
    CoBody* m_body = nullptr;            ///< sibling, wired at start: the body steered

    // Properties, in the order of the definition's table.
    float m_chaseDelay = 0.1f;       ///< seconds of unsteered flight left; counts down
    float m_maxAccel = 400.0f;       ///< largest change of horizontal velocity, pixels per second squared
    StrongPtr<GameObject> m_target;  ///< the object chased
    StrongPtr<GameObject> m_ship;    ///< whose "gunManager" names the target; set by the firing weapon

private:
    /// The target to chase this think, taken from the ship when needed; null: none.
    GameObject* currentTarget();
    bool m_gaveUp = false;  // the ship has no gun manager (reported)
};
using CoTemplCoLobChaser = CoTemplT<CoLobChaser>;
