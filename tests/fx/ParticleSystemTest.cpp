// The particle system: integration and ageing by each update's own step, the
// last-in first-out free stack, and how a system ends — by itself once its
// emitter is dead and its last particle has ended, or killed, without the
// emitter and the system keeping each other alive.

#include "FxTestLevel.h"

#include <cmath>

namespace {

using fxtest::effect;
using fxtest::FxLevel;

// An effect whose emitter waits far longer than any test runs, so every
// particle comes from the test.
using fxtest::kQuietEmitter;

Particle& addParticle(CoParticleSystem* system, const Vec2& velocity, float life, float spawnAge = 0) {
    Particle& p = system->allocParticle();
    p.position = Vec2(0, 0);
    p.velocity = velocity;
    p.angularVelocity = 2.0f;
    p.color = Vec4(1, 1, 1, 1);
    p.scale = 1;
    p.life = life;
    p.spawnAge = spawnAge;
    return p;
}

TEST(ParticleSystem, EachUpdateAdvancesAParticleByItsOwnStep) {
    // Updates run one after another without a draw between them, as in fast
    // mode (five per frame) or with a space that is never drawn: each still
    // moves and ages the particle by its own dt. The time between the spawn
    // moment and the end of the spawning update goes into the first only.
    struct Case {
        const char* what;
        float spawnAge;
        float dt;
        std::vector<float> steps;  // expected step of each update
    };
    const Case cases[] = {
        {"five updates before one draw", 0.0f, 0.1f, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}},
        {"spawned 0.05 s before the update's end", 0.05f, 0.1f, {0.15f, 0.1f, 0.1f}},
        {"fast-mode step", 0.0f, 1.0f / 60.0f, {1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 1 / 60.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxLevel level(effect("fx", kQuietEmitter));
        EXPECT_TRUE(level.log.lines("engError").empty());
        EXPECT_TRUE(level.log.lines("error").empty());
        CoParticleSystem* system = level.system("/fx");
        addParticle(system, Vec2(100, -50), 10.0f, c.spawnAge);
        float total = 0;
        for (float step : c.steps) {
            level.step(c.dt);
            total += step;
            const Particle& p = system->particles()[0];
            EXPECT_NEAR(p.stepTime, step, 1e-6f);
            EXPECT_NEAR(p.position.x(), 100 * total, 1e-4f);
            EXPECT_NEAR(p.position.y(), -50 * total, 1e-4f);
            EXPECT_NEAR(p.angle, 2 * total, 1e-5f);
            EXPECT_NEAR(p.life, 10 - total, 1e-5f);
        }
    }
}

TEST(ParticleSystem, AParticleEndsInTheUpdateItsLifeReachesZero) {
    struct Case {
        float life;
        float dt;
        int endsIn;  // the update that frees it
    };
    const Case cases[] = {{0.25f, 0.125f, 2}, {0.3f, 0.125f, 3}, {0.1f, 0.125f, 1}, {1.0f, 0.25f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        FxLevel level(effect("fx", kQuietEmitter));
        CoParticleSystem* system = level.system("/fx");
        addParticle(system, Vec2(0, 0), c.life);
        addParticle(system, Vec2(0, 0), 100.0f);
        for (int update = 1; update <= c.endsIn; ++update) {
            level.step(c.dt);
            const bool ended = update == c.endsIn;
            EXPECT_EQ(system->liveCount(), ended ? 1 : 2) << "update " << update;
            EXPECT_EQ(system->freeSlots(), ended ? std::vector<int>{0} : std::vector<int>{}) << "update " << update;
            EXPECT_EQ(system->particles()[0].life > 0, !ended);
        }
        EXPECT_EQ(system->particles().size(), 2u);
    }
}

TEST(ParticleSystem, FreeSlotsAreHandedOutLastFreedFirst) {
    FxLevel level(effect("fx", kQuietEmitter));
    CoParticleSystem* system = level.system("/fx");
    for (int i = 0; i < 8; ++i) {
        Particle& p = addParticle(system, Vec2(0, 0), 1.0f);
        EXPECT_EQ(system->slotIndex(p), i);
        EXPECT_TRUE(p.fresh);
    }
    system->freeParticle(3);
    system->freeParticle(7);
    system->freeParticle(5);
    EXPECT_EQ(system->liveCount(), 5);
    EXPECT_EQ(system->particles()[5].life, 0.0f);
    for (int want : {5, 7, 3}) EXPECT_EQ(system->slotIndex(addParticle(system, Vec2(0, 0), 1.0f)), want);
    // The stack is empty: a new slot is appended at the end.
    EXPECT_EQ(system->slotIndex(addParticle(system, Vec2(0, 0), 1.0f)), 8);
    EXPECT_EQ(system->particles().size(), 9u);
    EXPECT_EQ(system->liveCount(), 9);
}

TEST(ParticleSystem, EndsOnceItsEmitterIsDeadAndItsLastParticleHasEnded) {
    FxLevel level(effect("fx", kQuietEmitter));
    GameObject* fx = level.go("/fx");
    GameObject* systemObject = fx->findChild("system");
    CoParticleSystem* system = level.system("/fx");
    // While the emitter lives, an empty system stays.
    level.step(0.1f, 3);
    EXPECT_FALSE(systemObject->isDead());

    for (int i = 1; i <= 10; ++i) addParticle(system, Vec2(0, 0), 0.1f * float(i) - 0.05f);
    fx->kill();
    EXPECT_FALSE(systemObject->isDead()) << "the system dies with its emitter";
    for (int update = 1; update <= 10; ++update) {
        level.step(0.1f);
        EXPECT_EQ(system->liveCount(), 10 - update);
        EXPECT_EQ(systemObject->isDead(), update == 10) << "update " << update;
    }
    // Once killed it holds nothing.
    EXPECT_TRUE(system->particles().empty());
    EXPECT_TRUE(system->freeSlots().empty());
}

TEST(ParticleSystem, AKilledSystemDropsItsSlotsAndItsEmitterStops) {
    FxLevel level(effect("fx", "<spawnRate>10</spawnRate>"));
    CoParticleSystem* system = level.system("/fx");
    level.step(0.25f, 4);
    ASSERT_GT(system->liveCount(), 0);
    system->freeParticle(0);  // a free slot that would point into the dropped array
    level.go("/fx")->findChild("system")->kill();
    EXPECT_TRUE(system->particles().empty());
    EXPECT_TRUE(system->freeSlots().empty());
    EXPECT_EQ(system->liveCount(), 0);
    EXPECT_EQ(system->emitterObject(), nullptr);
    // The emitter finds its system dead and spawns nothing more.
    CoParticleEmitter* emitter = level.emitter("/fx");
    EXPECT_EQ(emitter->system(), nullptr);
    level.step(0.25f, 4);
    EXPECT_TRUE(system->particles().empty());
    EXPECT_FALSE(level.go("/fx")->isDead());
}

TEST(ParticleSystem, EmitterAndSystemDoNotKeepEachOtherAlive) {
    WeakPtr<GameObject> emitterObject, systemObject;
    {
        FxLevel level(effect("fx", "<spawnRate>10</spawnRate>"));
        level.step(0.1f, 5);
        emitterObject = level.go("/fx");
        systemObject = level.go("/fx")->findChild("system");
        ASSERT_GT(level.system("/fx")->liveCount(), 0);
    }
    EXPECT_FALSE(emitterObject) << "the emitter's object outlived its level";
    EXPECT_FALSE(systemObject) << "the system's object outlived its level";
}

TEST(ParticleSystem, ReservesRoomForTheEmittersHighestRate) {
    struct Case {
        const char* emitter;
        size_t atLeast;
    };
    const Case cases[] = {
        {"<initialDelay>1000</initialDelay><lifetime><min>1</min><max>3</max></lifetime>"
         "<spawnRate><min>5</min><max>20</max></spawnRate>",
         120},
        {"<initialDelay>1000</initialDelay><lifetime>0</lifetime>", 0},
        {"<initialDelay>1000</initialDelay><lifetime>1e30</lifetime>", size_t(CoParticleSystem::kMaxReserve)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emitter);
        FxLevel level(effect("fx", c.emitter));
        CoParticleSystem* system = level.system("/fx");
        EXPECT_GE(system->particles().capacity(), c.atLeast);
        EXPECT_LE(system->particles().capacity(), std::max<size_t>(c.atLeast, 1));
        EXPECT_TRUE(system->particles().empty());
    }
}

TEST(ParticleSystem, WithoutARenderLayerItReportsAndStillEnds) {
    FxLevel level(
        "<go name=\"fx\"><placement/><particleEmitter><duration>0.1</duration></particleEmitter>"
        "<go name=\"system\"><placement/><spriteSource/><particleSystem/></go></go>");
    EXPECT_TRUE(level.log.saw("error", "needs a placement, a spriteSource and a renderLayer; it draws nothing"));
    EXPECT_TRUE(level.log.lines("engError").empty());
    level.step(0.1f, 30);
    EXPECT_TRUE(level.go("/fx")->findChild("system")->isDead());
}

TEST(ParticleSystem, CountsEverySlotItVisits) {
    FxLevel level(effect("fx", kQuietEmitter));
    CoParticleSystem* system = level.system("/fx");
    for (int i = 0; i < 5; ++i) addParticle(system, Vec2(0, 0), 1.0f);
    system->freeParticle(2);
    g_particleUpdates = g_emitterUpdates = 0;
    level.step(0.1f, 3);
    EXPECT_EQ(g_particleUpdates, 15);  // free slots count too
    EXPECT_EQ(g_emitterUpdates, 3);
}

}  // namespace
