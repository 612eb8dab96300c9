#pragma once
/// `StateIntro` ("intro"): the level's opening. It starts the build music of
/// the level's world, stops the physics world (which stays off through the
/// build phase, so the ships stand still while they are edited) and flies the
/// camera over the enemy ships to the build area: the rightmost enemy, the
/// leftmost, then the build zone, each approached after a pause of 0.5 s and
/// reached once the view centre is within 5 units in x. The player cannot pan
/// or zoom meanwhile. Arriving at the build zone, or a fresh "buildSelect"
/// press (one held from before the level does not count), hands on to
/// "talky". With `g_skipIntro` set the state clears it, puts the camera over
/// the build zone and goes straight to "build". A level without a camera has
/// no flight: it hands on at once. Main thread only.

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "flow/director/DirectorState.h"

#include <string>
#include <vector>

class GameObject;

class StateIntro : public DirectorState {
public:
    static constexpr float kPause = 0.5f;    ///< seconds before each move
    static constexpr float kArrival = 5.0f;  ///< units in x that count as there
    static constexpr float kScale = 0.5f;    ///< camera scale of the flight
    static constexpr float kLift = 200.0f;   ///< how much higher the enemy waypoints lie than the build zone
    static constexpr int kEasedMove = 2;     ///< the camera's spring move
    static constexpr int kFastMove = 1;      ///< the camera's fast approach

    void enter(DirectorState* previous) override;
    void exit(DirectorState* next) override;
    void update(float dt) override;

    /// The build music for a level template path: "builderJungle",
    /// "builderVillage", "builderIce" or "builderLab", tested in that order.
    static const char* musicForPath(const std::string& path);

    WeakPtr<GameObject> m_camera;   ///< the camera object (not owning)
    bool m_buttonLatch = false;     ///< "buildSelect" still held from before the level
    float m_pause = kPause;         ///< seconds left before the next move; at or below 0 while moving
    std::vector<Vec2> m_waypoints;  ///< view centres to visit, the build zone last
    unsigned m_index = 0;           ///< the waypoint being approached

private:
    void planWaypoints();
};
