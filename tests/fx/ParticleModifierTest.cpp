// The particle modifiers: each rule on its own, over a table, and the order
// in which the modifiers of one system run.

#include "FxTestLevel.h"

#include "fx/CoParticleModAccel.h"
#include "fx/CoParticleModColor.h"
#include "fx/CoParticleModDrag.h"
#include "fx/CoParticleModGravity.h"
#include "fx/CoParticleModScale.h"
#include "fx/CoParticleModToColor.h"
#include "fx/CoParticleModToScale.h"
#include "physics/WoPhysical.h"

namespace {

// Slots this far apart would fall in different batches of a system that
// worked through its slots a few hundred at a time.
const int kSlotsApart = 300;

using fxtest::effect;
using fxtest::FxLevel;

using fxtest::kQuietEmitter;

// A particle at rest, white and opaque, of scale 1.
Particle& addParticle(CoParticleSystem* system, float life, float spawnAge = 0) {
    Particle& p = system->allocParticle();
    p.velocity = Vec2(0, 0);
    p.color = Vec4(1, 1, 1, 1);
    p.scale = 1;
    p.life = life;
    p.spawnAge = spawnAge;
    return p;
}

TEST(ParticleModifiers, ApplyTheirRuleOverEachParticlesStep) {
    struct Case {
        const char* what;
        std::string emitter;
        std::string modifier;
        Vec2 velocity;
        float spawnAge;
        float dt;
        int updates;
        // After each update: the watched value, or a negative value when the particle has ended.
        std::function<float(const Particle&)> watch;
        std::vector<float> want;
    };
    auto alpha = [](const Particle& p) { return p.color.w(); };
    auto scale = [](const Particle& p) { return p.scale; };
    auto vx = [](const Particle& p) { return p.velocity.x(); };
    auto vy = [](const Particle& p) { return p.velocity.y(); };
    const Case cases[] = {
        {"colour fades and frees at alpha 0",
         kQuietEmitter,
         "<particleModColor><colorV>0, 0, 0, -1</colorV></particleModColor>",
         Vec2(0, 0),
         0,
         0.25f,
         4,
         alpha,
         {0.75f, 0.5f, 0.25f, -1}},
        {"scale shrinks and frees at 0",
         kQuietEmitter,
         "<particleModScale><scaleV>-2</scaleV></particleModScale>",
         Vec2(0, 0),
         0,
         0.25f,
         2,
         scale,
         {0.5f, -1}},
        // Its own rate: alpha 1 to 0 over the life left after the first step (1).
        {"towards a colour by its own rate",
         kQuietEmitter,
         "<particleModToColor><targetColor>1, 1, 1, 0</targetColor><weight>0</weight></particleModToColor>",
         Vec2(0, 0),
         0,
         0.25f,
         2,
         alpha,
         {0.75f, 0.5f}},
        // The shared rate: mean scale 2 to 0 over the mean lifetime 2.
        {"towards a scale by the emitter's averages",
         "<initialDelay>1000</initialDelay><scale><min>1</min><max>3</max></scale>"
         "<lifetime>2</lifetime>",
         "<particleModToScale><weight>1</weight></particleModToScale>",
         Vec2(0, 0),
         0,
         0.25f,
         3,
         scale,
         {0.75f, 0.5f, 0.25f}},
        {"drag 2 over 0.25 s halves the velocity",
         kQuietEmitter,
         "<particleModDrag><dragScale>2</dragScale></particleModDrag>",
         Vec2(80, 0),
         0,
         0.25f,
         3,
         vx,
         {40, 20, 10}},
        // The step of a newborn includes its spawn age; acceleration ignores it.
        {"acceleration by dt",
         kQuietEmitter,
         "<particleModAccel><accelV>0, 100</accelV></particleModAccel>",
         Vec2(0, 0),
         0.5f,
         0.25f,
         2,
         vy,
         {25, 50}},
        {"gravity by the step", kQuietEmitter, "<particleModGravity/>", Vec2(0, 0), 0.5f, 0.25f, 2, vy, {30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxLevel level(effect("fx", c.emitter, c.modifier));
        WoPhysical::of(*level.env)->setGravity(Vec2(0, 40));
        CoParticleSystem* system = level.system("/fx");
        addParticle(system, 1.25f, c.spawnAge).velocity = c.velocity;
        for (int i = 0; i < c.updates; ++i) {
            level.step(c.dt);
            const Particle& p = system->particles()[0];
            const float got = p.life > 0 ? c.watch(p) : -1.0f;
            EXPECT_NEAR(got, c.want[size_t(i)], 1e-5f) << "update " << i + 1;
        }
    }
}

TEST(ParticleModifiers, RunInTheOrderOfTheirTags) {
    // accel, then drag, then gravity, then colour before towards-colour:
    // each step below would give another value in any other order.
    FxLevel level(effect("fx", kQuietEmitter,
                         "<particleModGravity/><particleModDrag><dragScale>2</dragScale></particleModDrag>"
                         "<particleModAccel><accelV>40, 0</accelV></particleModAccel>"
                         "<particleModToColor><targetColor>0, 0, 0, 0</targetColor><weight>0</weight>"
                         "</particleModToColor><particleModColor><colorV>-1, 0, 0, 0</colorV></particleModColor>"));
    WoPhysical::of(*level.env)->setGravity(Vec2(0, 40));
    CoParticleSystem* system = level.system("/fx");
    addParticle(system, 1.25f);
    level.step(0.25f);
    const Particle& p = system->particles()[0];
    // x: accel 40 x 0.25 = 10, then drag halves it.
    EXPECT_FLOAT_EQ(p.velocity.x(), 5.0f);
    // y: drag of 0, then gravity 40 x 0.25.
    EXPECT_FLOAT_EQ(p.velocity.y(), 10.0f);
    // red: 1 - 0.25 by particleModColor, then towards 0 over the life of 1
    // left, from 0.75: rate -0.75, another 0.1875 off.
    EXPECT_FLOAT_EQ(p.color.x(), 0.5625f);
    EXPECT_FLOAT_EQ(p.colorRate.x(), -0.75f);
}

TEST(ParticleModifiers, RunInTheOrderTheyRegisteredWhenThatIsNotTheTagOrder) {
    // The acceleration registered again after the gravity: x gains 40 x 0.25
    // = 10, the drag halves it, then it gains 10 more; y is 0 for the drag and
    // then gains 10 from the gravity. In tag order x would be 20 halved, in
    // reverse order y would be halved as well, and with the second
    // registration lost x would stay at 5.
    FxLevel level(effect("fx", kQuietEmitter,
                         "<particleModGravity/><particleModDrag><dragScale>2</dragScale></particleModDrag>"
                         "<particleModAccel><accelV>40, 0</accelV></particleModAccel>"));
    WoPhysical::of(*level.env)->setGravity(Vec2(0, 40));
    CoParticleSystem* system = level.system("/fx");
    system->addModifier(level.go("/fx")->findChild("system")->co<CoParticleModAccel>());
    addParticle(system, 1.25f);
    level.step(0.25f);
    const Particle& p = system->particles()[0];
    EXPECT_FLOAT_EQ(p.velocity.x(), 15.0f);
    EXPECT_FLOAT_EQ(p.velocity.y(), 10.0f);
}

TEST(ParticleModifiers, FreedSlotsAreReusedAsAfterWholePasses) {
    // The system ends a particle far along the slots, a modifier one near
    // the start, in the same update: the system's pass frees first, so the
    // next particle takes the modifier's slot, the one freed last.
    FxLevel level(effect("fx", kQuietEmitter, "<particleModColor><colorV>0, 0, 0, -6</colorV></particleModColor>"));
    CoParticleSystem* system = level.system("/fx");
    const int far = kSlotsApart + 44, near = 10;
    for (int i = 0; i <= far; ++i) addParticle(system, 100.0f);
    system->particles()[size_t(far)].life = 0.05f;                  // its life ends in the step
    system->particles()[size_t(near)].color = Vec4(1, 1, 1, 0.5f);  // its alpha reaches 0 in the step
    level.step(0.1f);
    EXPECT_EQ(system->liveCount(), far - 1);
    EXPECT_EQ(system->freeSlots(), (std::vector<int>{far, near}));
    EXPECT_EQ(system->slotIndex(system->allocParticle()), near);
}

TEST(ParticleModifiers, PassOverParticlesEndedEarlierInTheSameUpdate) {
    // The scale modifier would end the particle again (and count it twice) if
    // it reached it after the system's step or the colour modifier had ended
    // it; with free slots among the live ones as well, so that the system
    // lists its live slots before the step.
    struct Case {
        const char* what;
        float life;
        float alpha;
        int freeBetween;
    };
    const Case cases[] = {
        {"ended by the system's own step", 0.05f, 1.0f, 0},
        {"ended by an earlier modifier", 100.0f, 0.5f, 0},
        {"ended by the system's own step, free slots between", 0.05f, 1.0f, 3},
        {"ended by an earlier modifier, free slots between", 100.0f, 0.5f, 3},
        {"ended by the system's own step, the survivor far along the slots", 0.05f, 1.0f, kSlotsApart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxLevel level(effect("fx", kQuietEmitter,
                             "<particleModColor><colorV>0, 0, 0, -6</colorV></particleModColor>"
                             "<particleModScale><scaleV>-20</scaleV></particleModScale>"));
        CoParticleSystem* system = level.system("/fx");
        // Slot 0 ends in the update, the last slot lives on, those between are free.
        addParticle(system, c.life).color = Vec4(1, 1, 1, c.alpha);
        for (int i = 0; i < c.freeBetween; ++i) addParticle(system, 100.0f);
        const int survivor = c.freeBetween + 1;
        addParticle(system, 100.0f).scale = 10.0f;
        std::vector<int> freeSlots;
        for (int i = 1; i <= c.freeBetween; ++i) {
            system->freeParticle(i);
            freeSlots.push_back(i);
        }
        level.step(0.1f);
        freeSlots.push_back(0);
        EXPECT_EQ(system->liveCount(), 1);
        EXPECT_EQ(system->freeSlots(), freeSlots);
        EXPECT_EQ(system->particles()[0].scale, 1.0f) << "the scale modifier touched an ended particle";
        EXPECT_FLOAT_EQ(system->particles()[size_t(survivor)].scale, 8.0f);
    }
}

TEST(ParticleModifiers, RefuseAMeanLifetimeOfZero) {
    FxLevel level(effect("fx", "<initialDelay>1000</initialDelay><lifetime><min>-1</min><max>1</max></lifetime>",
                         "<particleModToColor/><particleModToScale/>"));
    EXPECT_TRUE(level.log.saw("error", "the emitter's mean lifetime 0 is not above 0"));
    EXPECT_TRUE(level.log.saw("error", "particleModToScale on "));
    EXPECT_TRUE(level.log.saw("error", "particleModToColor on "));
    GameObject* systemObject = level.go("/fx")->findChild("system");
    EXPECT_EQ(systemObject->co<CoParticleModToColor>()->m_averageRate, Vec4(0, 0, 0, 0));
    EXPECT_EQ(systemObject->co<CoParticleModToScale>()->m_averageRate, 0.0f);
}

TEST(ParticleModifiers, WithoutASystemTheyReportAndDoNothing) {
    FxLevel level("<go name=\"odd\"><placement/><particleModDrag><dragScale>1</dragScale></particleModDrag></go>");
    EXPECT_TRUE(level.log.saw("error", "needs a particleSystem beside it"));
    level.step(0.1f, 2);
}

}  // namespace
