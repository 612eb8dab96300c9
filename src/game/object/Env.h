#pragma once
/// An environment: one live world of objects with its clock and its graphics
/// spaces. The frame loop thinks, steps and draws the current one
/// (`g_currentEnv`). Main thread only.

#include "object/RefCounted.h"

#include <map>
#include <string>

class WoGraphical;
class WoPhysical;

class Env : public RefCounted {
public:
    Env();
    ~Env() override;

    /// The graphics space of that name; a missing one is made first.
    WoGraphical* getLayer(const std::string& name);

    /// Runs every registered thinker with the step length in seconds.
    void think(float dt);
    /// Steps the physics world by dt seconds.
    void stepPhysics(float dt);
    /// The environment's physics world, made with it and torn down with it.
    WoPhysical* getPhysical() const { return m_physical.get(); }

    /// Sets the clock back to 0 (when a level starts).
    void resetTime() { m_time = 0.0f; }

    std::map<std::string, StrongPtr<WoGraphical>> m_layers;  ///< graphics spaces by name
    float m_time = 0.0f;  ///< seconds of simulation; the frame loop adds each sub-step

private:
    StrongPtr<WoPhysical> m_physical;
};
