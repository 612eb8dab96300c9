#pragma once
/// `CoForceApplier` (tag "forceApplier"): pushes its object's body with a
/// constant force on every think, in world axes, at the object's origin (not
/// the centre of mass, so a body whose origin lies off its centre also turns).
/// The world clears forces after each step, so the force is applied anew each
/// think; a new `m_force` acts from the next think. Static and kinematic bodies
/// are left alone; a dynamic one is woken every think, even by a zero force.
///
/// Pixel units at this interface (Box2D mass units times pixels per second
/// squared), x 0.025 into the engine. Needs `body` and `placement` siblings;
/// without them it is reported and stays idle.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

class CoBody;
class CoPlacement;

class CoForceApplier : public ComponentT<CoForceApplier> {
public:
    static constexpr const char* className = "CoForceApplier";
    struct MyDef : ComponentDefT<CoForceApplier> {
        MyDef();
    };

    void start(int phase) override;
    void update(float dt) override;

    /// A force that is not finite is reported and not taken.
    void setForce(const Vec2& force);

    Vec2 m_force;  ///< pixel units, world axes; +y is down the screen, like gravity

    CoBody* m_body = nullptr;            ///< sibling, wired at start: the body pushed
    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start: where the force acts
};
using CoTemplCoForceApplier = CoTemplT<CoForceApplier>;
