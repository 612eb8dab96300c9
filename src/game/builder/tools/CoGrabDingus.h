#pragma once
/// `CoGrabDingus` (tag "grabDingus"): the look settings of the grab handle,
/// the small object that stands on the builder's selected piece with its
/// move, rotate and delete buttons. It holds the three fades the handle goes
/// to; the grab tool places the handle, binds its buttons and fades it
/// (`CoBuilderToolGrab::updateHandle`). Fades are colour multipliers in 0..1,
/// applied to every channel, so the handle darkens and clears together.
/// Registers an update at priority 10.0 that does nothing. Main thread only.

#include "object/ComponentFamily.h"

class CoGrabDingus : public ComponentT<CoGrabDingus> {
public:
    static constexpr const char* className = "CoGrabDingus";
    struct MyDef : ComponentDefT<CoGrabDingus> {
        MyDef();
    };

    void start(int phase) override;
    void update(float dt) override;

    float m_alphaIdle = 1.0f;    ///< "alphaIdle": fade while no grab runs and no button is under the pointer
    float m_alphaHover = 1.0f;   ///< "alphaHover": fade while the pointer is over a button and no grab runs
    float m_alphaMoving = 1.0f;  ///< "alphaMoving": fade while the grab tool is pending, moving or rotating
};
using CoTemplCoGrabDingus = CoTemplT<CoGrabDingus>;
