#pragma once
/// `EnvWorld`: a world service that an environment owns without knowing its
/// kind: the physics world, each graphics space. The object model reaches it
/// only through this interface. The area that owns a kind registers how to
/// make it (`Env::registerWorldKind`) and hands its users a typed accessor
/// (`WoPhysical::of`, `WoGraphical::of`). Main thread only.

#include "core/Matrix.h"
#include "core/RefCounted.h"

class EnvWorld : public RefCounted {
public:
    ~EnvWorld() override;

    /// Advances the world by one simulation sub-step of dt seconds. The base
    /// does nothing.
    virtual void step(float dt);
    /// Frees what the environment's objects point into (bodies, joints). Runs
    /// once, when the environment goes, before it lets its objects go; worlds
    /// tear down in the order they were made. The base does nothing.
    virtual void tearDown();
    /// Lets go of what the world still holds for the environment's objects
    /// once `Env::destroyAllObjects` has killed them all (the physics world
    /// drops its listeners and the bodies left). The world stays usable. The
    /// base does nothing.
    virtual void clear();
    /// The world point at the middle of the view, which parallaxed objects
    /// follow; (0, 0) for a world without a view.
    virtual Vec2 viewCentre() const;
};
