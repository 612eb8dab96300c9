#pragma once
/// `CoEnemyShipAi` (tag "enemyShipAi", on an enemy ship beside a
/// `CoPlayerShipAi`): the enemy's scripted drive. At start it takes the
/// driving from its sibling and gives it its own throttles. Once the battle
/// has started, in every update in which the opposing ship aims at this ship,
/// it runs advance, hold and retreat: it drives in its start direction until
/// its victory piece is beyond x = 7000 (towards +x) or x = -5000 (towards
/// -x), stands for 8 s of such updates, then backs off for good. A victory
/// piece that lost more than a tenth of its hit points, or half or more of
/// the guns it had at start gone, cuts the advance and the hold short. In an
/// update in which the opposing ship aims elsewhere it hands the driving back
/// to the sibling, which updates after it in the same frame. The drive is
/// written only on entering a state. Each entry logs "state %d" on
/// "enemyShipAi". The guns are held strongly (a destroyed one is seen dead,
/// never read through a dangling pointer) and let go when the ship dies.
/// Thinks at priority 2.0. Main thread only.

#include "object/ComponentFamily.h"

#include <vector>

class CoPlacement;
class CoPlayerShipAi;
class CoPowerManager;

class CoEnemyShipAi : public ComponentT<CoEnemyShipAi> {
public:
    static constexpr const char* className = "CoEnemyShipAi";
    struct MyDef : ComponentDefT<CoEnemyShipAi> {
        MyDef();
    };

    enum State { kWaiting = -1, kAdvance = 0, kHold = 1, kRetreat = 2 };
    /// Seconds of aimed-at updates the hold lasts.
    static constexpr float kHoldTime = 8.0f;
    /// World x lines that end the advance towards +x and towards -x.
    static constexpr float kStopPlusX = 7000.0f;
    static constexpr float kStopMinusX = -5000.0f;

    void start(int phase) override;
    void update(float dt) override;
    /// Lets go of the victory piece and the guns.
    void onKill() override;

    /// Drives towards world +x (x > 0), -x (x < 0) or stops (0), with this
    /// AI's throttles.
    void drive(float x);
    /// Logs and enters the state, driving as the state begins.
    void setState(int s);
    /// The victory piece below 0.9 of its hit points, or at most half the
    /// guns of the start alive (never with no guns at all).
    bool isDamaged() const;

    CoPlacement* m_placement = nullptr;        ///< sibling, wired at start
    CoPowerManager* m_powerManager = nullptr;  ///< sibling, wired at start
    CoPlayerShipAi* m_playerShipAi = nullptr;  ///< sibling, wired at start
    float m_forwardThrottle = 0.5f;            ///< "forwardThrottle"
    float m_backwardThrottle = 0.5f;           ///< "backwardThrottle"
    float m_startDirection = 1.0f;             ///< "startDirection": sign = world x direction, size = throttle scale
    float m_timer = 0.0f;                      ///< seconds left in the hold
    int m_state = kWaiting;
    float m_direction = 1.0f;                   ///< world x direction of the advance
    float m_stopX = 0.0f;                       ///< world x line at which the advance ends
    StrongPtr<GameObject> m_victoryPiece;       ///< the ship's victory piece, once the battle has started
    std::vector<StrongPtr<GameObject>> m_guns;  ///< the ship's guns at start
};
using CoTemplCoEnemyShipAi = CoTemplT<CoEnemyShipAi>;
