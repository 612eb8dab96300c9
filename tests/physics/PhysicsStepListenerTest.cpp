/*
 * Exercises the hook that calls a component's physicsStep as the physics world steps, using a
 * component that just counts its calls. Starting the object is what joins the hook to the world,
 * so each test adds the component first, then starts the object, and only then steps or destroys
 * anything. The environment is found through the object's directory, so the tests that need one
 * link it before the start.
 */
#include "object/ErrorCapture.h"
#include "object/TestComponents.h"

#include "object/ComponentFamily.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "physics/PhysicsStepListener.h"
#include "physics/WoPhysical.h"

#include <box2d/box2d.h>

#include <gtest/gtest.h>

namespace {

class CoStepper : public ComponentT<CoStepper>, public PhysicsStepListener {
public:
    static constexpr const char* className = "CoStepper";
    struct MyDef : ComponentDefT<CoStepper> {
        MyDef() {}
    };
    void start(int) override { joinPhysicsStep(*this); }
    void physicsStep() override { ++m_steps; }
    int m_steps = 0;
};
}  // namespace

TEST(PhysicsStep, HookRunsEveryWorldStepWhileTheOwnerLives) {
    StrongPtr<Env> env(new Env);
    StrongPtr<EnvDir> dir(new EnvDir);
    dir->m_env = env.get();
    auto o = newObject();
    o->m_envDir = dir.get();
    CoStepper* stepper = add<CoStepper>(*o);
    o->start();
    env->stepWorlds(1 / 60.f);
    env->stepWorlds(1 / 60.f);
    EXPECT_EQ(stepper->m_steps, 2);
    o->kill();
    env->stepWorlds(1 / 60.f);
    // The kill ends the hook, so the third step leaves the count at two.
    EXPECT_EQ(stepper->m_steps, 2);
}

TEST(PhysicsStep, HookOutsideAnEnvironmentIsReported) {
    auto o = newObject();
    add<CoStepper>(*o);
    ErrorCapture errors;
    o->start();
    EXPECT_EQ(errors.errors(), std::vector<std::string>{"stepper: physics hook without an environment"});
}

// Destroying an environment's objects clears its physics world: the hooks of
// the killed objects let go of them, bodies nothing uses any more are gone,
// and the world still steps.
TEST(PhysicsStep, DestroyingAllObjectsClearsTheWorld) {
    StrongPtr<Env> env(new Env);
    StrongPtr<EnvDir> dir(new EnvDir);
    dir->m_env = env.get();
    auto o = newObject();
    o->m_envDir = dir.get();
    CoStepper* stepper = add<CoStepper>(*o);
    o->start();
    WoPhysical* physics = WoPhysical::of(*env);
    // No component made this body, so it goes only if the world itself is emptied.
    b2BodyDef loose;
    physics->getWorld()->CreateBody(&loose);
    // Read after the start, when the listener list already holds its reference, so exactly that
    // one must be missing later.
    const int held = stepper->refCount();
    env->destroyAllObjects();
    EXPECT_EQ(physics->getWorld()->GetBodyCount(), 0);
    EXPECT_EQ(stepper->refCount(), held - 1) << "the world's listener list let go of the killed object's hook";
    env->stepWorlds(1 / 60.f);
}
