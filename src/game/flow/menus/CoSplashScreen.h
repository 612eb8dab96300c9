#pragma once
/// `CoSplashScreen` (tag "splashScreen"): holds its object's picture (its
/// "spriteRender") for two seconds, darkens it linearly to black while
/// keeping it opaque over the next two, and from four seconds on asks the
/// game for the start screen at every update. Thinks at priority 2 from its
/// start. Main thread only.

#include "object/ComponentFamily.h"

class CoSplashScreen : public ComponentT<CoSplashScreen> {
public:
    static constexpr const char* className = "CoSplashScreen";
    struct MyDef : ComponentDefT<CoSplashScreen> {
        MyDef();
    };

    /// Seconds the picture shows whole, and when the start screen is asked for.
    static constexpr float kHoldTime = 2.0f, kEndTime = 4.0f;

    void start(int phase) override;
    void update(float dt) override;

    float m_elapsed = 0.0f;  ///< seconds since the start
};
using CoTemplCoSplashScreen = CoTemplT<CoSplashScreen>;
