#pragma once
/// `CoCamera` (tag "camera"): the view of the battle. For now it keeps the
/// shake that breaking pieces start; following ships and moving the view come
/// with the game flow. The environment tracks camera objects.

#include "object/ComponentFamily.h"
#include "ship/CameraShaker.h"

class CoCamera : public ComponentT<CoCamera>, public CameraShaker {
public:
    static constexpr const char* className = "CoCamera";
    struct MyDef : ComponentDefT<CoCamera> {
        MyDef();
    };

    void start(int phase) override;
    /// Counts the shake down.
    void update(float dt) override;
    /// Starts a shake of 0.15 s (a running one starts over).
    void shake() override;

    float shakeTimeLeft() const { return m_shakeTime; }

private:
    float m_shakeTime = 0.0f;
};
using CoTemplCoCamera = CoTemplT<CoCamera>;
