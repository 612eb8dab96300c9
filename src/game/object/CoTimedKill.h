#pragma once
/// `CoTimedKill`: kills its object after a lifetime, spread at random by up to
/// `m_variance` either way (drawn once, at start, from the game's generator).
/// The time runs only while the object is active, since it counts down in
/// `update`; a lifetime of 0 or less kills at the object's first think.

#include "object/ComponentFamily.h"

class CoTimedKill : public ComponentT<CoTimedKill> {
public:
    static constexpr const char* className = "CoTimedKill";
    struct MyDef : ComponentDefT<CoTimedKill> {
        MyDef();
    };

    void start(int phase) override;
    void update(float dt) override;

    float m_time = 0;      ///< seconds of life from start; at run time, the seconds left
    float m_variance = 0;  ///< seconds: the lifetime is drawn uniformly from time +- variance
};
using CoTemplCoTimedKill = CoTemplT<CoTimedKill>;
