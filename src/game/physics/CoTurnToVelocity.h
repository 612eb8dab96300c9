#pragma once
/// `CoTurnToVelocity` (tag "turnToVelocity"): keeps its object pointing along
/// the direction its body moves. Every think the rotation of the placement
/// becomes the angle of the body's velocity (its local x axis along the
/// motion), at once and without smoothing; mirroring and position stay, any
/// scale is dropped. It thinks at 3.0, after the steering components, and so
/// sees the velocity they set in the same think.
///
/// Needs `body` and `placement` siblings; without them it is reported and stays idle.

#include "object/ComponentFamily.h"

class CoBody;
class CoPlacement;

class CoTurnToVelocity : public ComponentT<CoTurnToVelocity> {
public:
    static constexpr const char* className = "CoTurnToVelocity";
    struct MyDef : ComponentDefT<CoTurnToVelocity> {
        MyDef();
    };

    void start(int phase) override;
    void update(float dt) override;

    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start: the transform turned
    CoBody* m_body = nullptr;            ///< sibling, wired at start: whose velocity gives the direction
};
using CoTemplCoTurnToVelocity = CoTemplT<CoTurnToVelocity>;
