#pragma once
/// `CoTargetChaser` (tag "targetChaser"): steers a flying body onto an
/// interception course with a moving target. After `m_chaseDelay` seconds of
/// unsteered flight it reads, on every think, the current target of its
/// source's gun manager, extrapolates the target's motion in a straight line,
/// finds by bisection the time at which a course at `m_maxSpeed` meets it,
/// and changes the body's velocity by at most `m_maxAccel` x dt towards that
/// course. Without a target it coasts on its velocity. It never kills itself
/// and reports no hit.
///
/// The launcher sets `m_source` right after instantiating the chaser. A chaser
/// without a source, a source without a gun manager, or a target without a
/// body is reported once and coasts. Pixels and seconds at this interface.
/// Needs `body` and `placement` siblings.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

class CoBody;
class CoPlacement;

class CoTargetChaser : public ComponentT<CoTargetChaser> {
public:
    static constexpr const char* className = "CoTargetChaser";
    struct MyDef : ComponentDefT<CoTargetChaser> {
        MyDef();
    };

    void start(int phase) override;
    /// Counts the delay down, or steers.
    void update(float dt) override;
    /// Lets go of the source and the aim, so a dead chaser keeps neither alive.
    void onKill() override;

    /// The velocity change of one steering think, pixels per second: towards
    /// the interception course from P with velocity V onto a target at Q with
    /// velocity W, at most `m_maxAccel` x dt long.
    Vec2 steeringChange(const Vec2& p, const Vec2& v, const Vec2& q, const Vec2& w, float dt) const;

    // Properties, in the order of the definition's table.
    float m_chaseDelay = 1.0f;   ///< seconds of unsteered flight left
    float m_maxSpeed = 1700.0f;  ///< speed of the desired course, pixels per second; not below 0
    float m_maxAccel = 400.0f;   ///< largest change of velocity, pixels per second squared; above 0

    StrongPtr<GameObject> m_source;  ///< whose "gunManager" names the target
    StrongPtr<GameObject> m_aim;     ///< the target's "aimSpot" child, or the target

    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start: the chaser's position
    CoBody* m_body = nullptr;            ///< sibling, wired at start: the body steered

private:
    /// Reports a malformed chaser once.
    void reportOnce(const char* fault);
    bool m_reported = false;
};
using CoTemplCoTargetChaser = CoTemplT<CoTargetChaser>;
