#pragma once
/// `PhysicsStepListener`: what a component implements to act inside every
/// step of its environment's physics world (after the contact update, before
/// the solver), as springs and walkers do. It joins with `joinPhysicsStep`,
/// usually from `start`, and stays until its owner object dies.
/// Main thread only.

class Component;

class PhysicsStepListener {
public:
    /// Once per world step.
    virtual void physicsStep() = 0;

protected:
    ~PhysicsStepListener() = default;
};

/// From now until the component's owner dies, `listener.physicsStep` runs once
/// per step of the owner's environment's physics world. An owner in no
/// environment is reported ("<tag>: physics hook without an environment") and
/// gives false.
bool joinPhysicsStep(Component& component, PhysicsStepListener& listener);

/// The same for a component that is its own listener.
template <class C>
bool joinPhysicsStep(C& component) {
    return joinPhysicsStep(component, static_cast<PhysicsStepListener&>(component));
}
