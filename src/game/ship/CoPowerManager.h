#pragma once
/// `CoPowerManager` (tag "powerManager"): on a ship object, turns the battle
/// throttle into drive. Every think once the battle has started it gives each
/// registered motor's revolute joints their torque and speed (none when the
/// motor's piece is cut off), and, on a ship that carried a balloon at its
/// first battle think, nudges every live piece body's horizontal speed
/// towards a target speed by at most 0.5 pixels per second per think. The
/// ship AIs write `m_throttle` and `m_throttleSign`. Thinks at priority 2.

#include "object/ComponentFamily.h"

#include <vector>

class CoPlacement;
class CoShip;

class CoPowerManager : public ComponentT<CoPowerManager> {
public:
    static constexpr const char* className = "CoPowerManager";
    struct MyDef : ComponentDefT<CoPowerManager> {
        MyDef();
    };

    /// Joint torque of an engaged motor (Box2D units).
    static constexpr float kMotorTorque = 7200.0f;
    /// Joint speed per unit of throttle, radians per second (sign: forward).
    static constexpr float kMotorSpeed = -9.0f;
    /// Balloon ships' target speed per unit of throttle, pixels per second.
    static constexpr float kBalloonSpeed = 500.0f;
    /// Most a balloon ship's body speed changes in one think, pixels per second.
    static constexpr float kBalloonStep = 0.5f;
    /// Seconds of environment time before a balloon ship is pushed.
    static constexpr float kBalloonDelay = 1.0f;

    void start(int phase) override;
    void update(float dt) override;

    /// Appends a motor object (its start calls this).
    void addMotor(GameObject* motor);
    const std::vector<StrongPtr<GameObject>>& motors() const { return m_motors; }
    /// Whether the first battle think found a balloon; fixed from then on.
    bool hasBalloons() const { return m_hasBalloons; }

    float m_throttle = 0.0f;      ///< drive magnitude, 0 or more; no drive until an AI or template sets it
    float m_throttleSign = 1.0f;  ///< +1 or -1, direction in the ship's own frame

    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start
    CoShip* m_ship = nullptr;            ///< sibling, wired at start

private:
    void driveMotors();
    void pushBalloonShip();

    std::vector<StrongPtr<GameObject>> m_motors;
    bool m_hasBalloons = false;
    bool m_balloonsKnown = false;
};
using CoTemplCoPowerManager = CoTemplT<CoPowerManager>;
