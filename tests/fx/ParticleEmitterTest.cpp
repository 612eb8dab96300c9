// The particle emitter: when particles are born (rate, delay, duration,
// repeats), where and how they start (interpolated along the emitter's
// motion, launched through its transform, on a shape), the order of its
// random draws, its ranges' XML, and the data and set-ups it refuses.

#include "FxTestLevel.h"

#include "object/ComponentDef.h"
#include "shape/CoShapeSource.h"

#include <tinyxml.h>

#include <cmath>

namespace {

using fxtest::effect;
using fxtest::FxLevel;
using fxtest::live;

// No launch speed: particles stay where they are born.
const std::string kStill = "<launchSpeed>0</launchSpeed><lifetime>100</lifetime>";

// The spawn ages of the particles born in one update, in birth order.
std::vector<float> bornIn(FxLevel& level, const std::string& path, float dt) {
    // Newborns are told apart by slot number: whatever lies past the old size is new. That holds
    // only while no particle has died, since a freed slot is reused and its newborn would be
    // missed. Only the emitter is updated, so the ages are read as they were set at birth.
    CoParticleSystem* system = level.system(path);
    const size_t before = system->particles().size();
    CoParticleEmitter* emitter = level.emitter(path);
    emitter->update(dt);
    std::vector<float> ages;
    for (size_t i = before; i < system->particles().size(); ++i) ages.push_back(system->particles()[i].spawnAge);
    return ages;
}

TEST(ParticleEmitter, SpawnsAtItsRateWithEachParticleAgedSinceItsMoment) {
    {
        SCOPED_TRACE("defaults: one at once, then one every 0.1 s");
        FxLevel level(effect("fx", ""));
        EXPECT_EQ(bornIn(level, "/fx", 0.05f), std::vector<float>{0.05f});
        // At 10 a second the next moment falls at 0.1 s, the very end of this update. Only the
        // count is checked, because the age is a rounding residue near 0.
        EXPECT_TRUE(bornIn(level, "/fx", 0.05f).size() == 1u);
        EXPECT_TRUE(bornIn(level, "/fx", 0.05f).empty());
        EXPECT_EQ(bornIn(level, "/fx", 0.05f).size(), 1u);
    }
    {
        SCOPED_TRACE("spawnRate 4 at dt 0.5");
        FxLevel level(effect("fx", "<spawnRate>4</spawnRate>"));
        // Moments 0, 0.25 and 0.5 lie in this update, so the ages at its end are 0.5, 0.25 and 0.
        // A spawn exactly on the end belongs to the update that ends there, which is why the next
        // one starts with age 0.25 and not with a duplicate. These binary fractions are exact, so
        // plain equality works.
        EXPECT_EQ(bornIn(level, "/fx", 0.5f), (std::vector<float>{0.5f, 0.25f, 0.0f}));
        EXPECT_EQ(bornIn(level, "/fx", 0.5f), (std::vector<float>{0.25f, 0.0f}));
        EXPECT_EQ(bornIn(level, "/fx", 0.5f), (std::vector<float>{0.25f, 0.0f}));
    }
    {
        SCOPED_TRACE("spawnRate 0: one particle, then none");
        FxLevel level(effect("fx", "<spawnRate>0</spawnRate>"));
        EXPECT_EQ(bornIn(level, "/fx", 0.1f).size(), 1u);
        // Two more seconds without a birth: the first particle comes at once whatever the rate,
        // and rate 0 never brings a second.
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(bornIn(level, "/fx", 0.1f).empty());
    }
}

TEST(ParticleEmitter, PlacesEachSpawnWhereTheEmitterWasAtItsMoment) {
    // Rate 4 over a step of 1 s: spawn moments at the start of the step, a
    // quarter in, ... and its end, while the emitter moves from x 0 to x 100.
    FxLevel level(effect("fx", "<spawnRate>4</spawnRate>" + kStill));
    CoPlacement* placement = level.go("/fx")->co<CoPlacement>();
    // Moved after the level has started, so the emitter still remembers (0, 0) as its last
    // position and the step interpolates from there. The spawn at 0.25 s lands at (25, 5).
    placement->setTransform(Mat3::translation(Vec2(100, 20)));
    level.step(1.0f);
    const std::vector<Particle> born = live(level.system("/fx"));
    // Rate 4 over one second gives five, not four, because both ends of the first step count.
    ASSERT_EQ(born.size(), 5u);
    const float wantX[] = {0, 25, 50, 75, 100};
    for (size_t i = 0; i < born.size(); ++i) {
        EXPECT_NEAR(born[i].position.x(), wantX[i], 1e-4f) << i;
        EXPECT_NEAR(born[i].position.y(), 0.2f * wantX[i], 1e-4f) << i;
    }
    // A stationary emitter puts every particle at its position.
    level.step(1.0f);
    const std::vector<Particle> next = live(level.system("/fx"));
    // With a life of 100 nobody has died, so the slots after the first five hold the second step's
    // births. The emitter must have taken (100, 20) as its new starting point, or these would be
    // spread along the old path again.
    for (size_t i = born.size(); i < next.size(); ++i) EXPECT_EQ(next[i].position, Vec2(100, 20));
}

TEST(ParticleEmitter, LaunchesThroughItsTransform) {
    struct Case {
        const char* what;
        Mat3 transform;
        Vec2 skew;
        Vec2 velocity;
        float angle;
    };
    const float halfPi = 1.5707964f;
    const Case cases[] = {
        {"identity", Mat3::identity(), Vec2(1, 1), Vec2(100, 0), 0},
        {"scaled by 2", Mat3::scale(Vec2(2, 2)), Vec2(1, 1), Vec2(200, 0), 0},
        {"turned a quarter", Mat3::rotation(halfPi), Vec2(1, 1), Vec2(0, 100), halfPi},
        {"skewed", Mat3::identity(), Vec2(0.5f, 1), Vec2(50, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A clamp of 0 removes the random spread, so the direction is exactly along x before the
        // skew and the transform are applied.
        FxLevel level(effect("fx", "<launchDirClamp>0</launchDirClamp><launchDirSkew>" + std::to_string(c.skew.x()) +
                                       ", " + std::to_string(c.skew.y()) +
                                       "</launchDirSkew><launchDirPosOffset>10</launchDirPosOffset>"));
        level.go("/fx")->co<CoPlacement>()->setTransform(c.transform);
        // Updating the emitter alone lets the particle be read as it was born, before its system
        // moves it. None of the transforms shifts the origin, so the emitter's own position adds
        // nothing either.
        level.emitter("/fx")->update(0.0625f);
        const Particle& p = level.system("/fx")->particles()[0];
        EXPECT_NEAR(p.velocity.x(), c.velocity.x(), 1e-3f);
        EXPECT_NEAR(p.velocity.y(), c.velocity.y(), 1e-3f);
        // Started 10 launch lengths along the launch direction.
        EXPECT_NEAR(p.position.x(), c.velocity.x() / 10, 1e-3f);
        // The offset goes through skew and transform just as the velocity does. Scaled by 2, the
        // speed of 100 becomes 200 and the offset of 10 becomes 20, so the ratio stays at 10 in
        // every case.
        EXPECT_NEAR(p.position.y(), c.velocity.y() / 10, 1e-3f);
        // Only the rotation reaches the particle's angle; scale and skew leave it at 0.
        EXPECT_NEAR(p.angle, c.angle, 1e-5f);
    }
}

TEST(ParticleEmitter, DrawsItsRandomValuesInItsOrder) {
    FxLevel level(effect("fx",
                         "<spawnRate><min>1</min><max>2</max></spawnRate>"
                         "<launchSpeed><min>10</min><max>20</max></launchSpeed>"
                         "<launchDirPosOffset><min>0</min><max>1</max></launchDirPosOffset>"
                         "<angle><min>0</min><max>0.5</max></angle><angleVel><min>3</min><max>4</max></angleVel>"
                         "<color><min>0, 0, 0, 0</min><max>1, 0.5, 0.25, 1</max></color>"
                         "<scale><min>2</min><max>3</max></scale><lifetime><min>5</min><max>6</max></lifetime>"));
    CoParticleEmitter* emitter = level.emitter("/fx");
    // Must come after the level is built and directly before the update: any draw from `gameRand`
    // in between would put the copy out of step.
    RandomGenerator ref = fxtest::syncedGenerator();
    // The interval drawn lies between 0.5 and 1 s, so this short update bears exactly one particle
    // and makes one set of draws.
    emitter->update(0.01f);
    const Particle& p = level.system("/fx")->particles()[0];
    const float clamp = emitter->m_launchDirClamp;
    // The first draw is the direction, spread evenly over both sides: a value of 0 gives -clamp
    // and 32767 gives +clamp. From here on each `next` stands for one draw, so reordering these
    // statements changes what the test demands.
    const float a = float(ref.next()) * clamp * (2.0f / 32767.0f) - clamp;
    const float speed = fxtest::drawFrom(ref.next(), 10, 20);
    const float offset = fxtest::drawFrom(ref.next(), 0, 1);
    EXPECT_NEAR(p.velocity.x(), std::cos(a) * speed, 1e-3f);
    EXPECT_NEAR(p.velocity.y(), std::sin(a) * speed, 1e-3f);
    EXPECT_NEAR(p.position.x(), std::cos(a) * offset, 1e-4f);
    EXPECT_FLOAT_EQ(p.angle, fxtest::drawFrom(ref.next(), 0, 0.5f));
    EXPECT_FLOAT_EQ(p.angularVelocity, fxtest::drawFrom(ref.next(), 3, 4));
    // The whole colour takes a single draw, so its components move together from minimum to
    // maximum: with u at 0.5, red is 0.5 and green 0.25. Four separate draws would shift every
    // value after it.
    const float u = float(ref.next()) * (1.0f / 32767.0f);
    EXPECT_FLOAT_EQ(p.color.x(), u);
    EXPECT_FLOAT_EQ(p.color.y(), 0.5f * u);
    EXPECT_FLOAT_EQ(p.color.w(), u);
    EXPECT_FLOAT_EQ(p.scale, fxtest::drawFrom(ref.next(), 2, 3));
    EXPECT_FLOAT_EQ(p.life, fxtest::drawFrom(ref.next(), 5, 6));
    // The wait for the next particle is drawn last, after the particle is complete. It counts from
    // the spawn moment at the start of the update, so 0.01 s is already used up: rate 2 would
    // leave 0.49.
    EXPECT_FLOAT_EQ(emitter->spawnTimer(), -0.01f + 1.0f / fxtest::drawFrom(ref.next(), 1, 2));
    // Nothing else was drawn.
    EXPECT_EQ(gameRand(), ref.next());
}

TEST(ParticleEmitter, StartsOnItsShapeObject) {
    const std::string box =
        "<go name=\"hull\"><placement><transform><translate>500, 300</translate></transform></placement>"
        "<shapeSource><shape><convexPoly><vertices><entry>-10, -5</entry><entry>10, -5</entry><entry>10, 5</entry>"
        "<entry>-10, 5</entry></vertices></convexPoly></shape></shapeSource></go>";
    FxLevel level(box + effect("fx", "<shapeGo>/hull</shapeGo><spawnRate>100</spawnRate>" + kStill) +
                  effect("lost", "<shapeGo>/nowhere</shapeGo>" + kStill, "", 40, 50));
    level.step(0.5f);
    const std::vector<Particle> onHull = live(level.system("/fx"));
    // About 50 births are expected; the low bound only makes sure that the loop has something to
    // check.
    ASSERT_GT(onHull.size(), 10u);
    // The hull reaches 10 units sideways and 5 up and down from (500, 300). Only this bounding box
    // is tested, so points on the outline and inside it both pass.
    for (const Particle& p : onHull) {
        EXPECT_GE(p.position.x(), 490.0f);
        EXPECT_LE(p.position.x(), 510.0f);
        EXPECT_GE(p.position.y(), 295.0f);
        EXPECT_LE(p.position.y(), 305.0f);
    }
    // A path that finds nothing leaves it spawning at its own position.
    EXPECT_EQ(level.emitter("/lost")->shapeGo(), nullptr);
    for (const Particle& p : live(level.system("/lost"))) EXPECT_EQ(p.position, Vec2(40, 50));
}

// Spawns per update at rate 4 and dt 0.25 (one each while emitting), and
// when the emitter's object dies.
struct Timeline {
    std::string emits;  // one letter per update: 'x' spawned, '.' did not
    int diesIn = 0;     // the update that killed the object; 0: alive after all
};

Timeline run(const std::string& emitter, int updates, float dt = 0.25f) {
    FxLevel level(effect("fx", "<spawnRate>4</spawnRate>" + kStill + emitter));
    Timeline t;
    for (int i = 1; i <= updates && t.diesIn == 0; ++i) {
        // Births show as a rise in the live count. This works because particles live for 100 s,
        // far longer than any run here, so no death can hide a birth.
        const int before = level.system("/fx")->liveCount();
        level.step(dt);
        t.emits += level.system("/fx")->liveCount() > before ? 'x' : '.';
        // Updates are numbered from 1, which keeps 0 free to mean still alive. The loop ends here,
        // so the last letter belongs to the update that killed the object.
        if (level.go("/fx")->isDead()) t.diesIn = i;
    }
    return t;
}

TEST(ParticleEmitter, EmitsForItsDurationAndRepeats) {
    struct Case {
        const char* emitter;
        int updates;
        std::string emits;
        int diesIn;
    };
    // At 0.25 s an update, a duration of 1 is four letters and a repeat delay of 2 is eight dots.
    // The repeat count does not include the first run: 2 means three runs, 4 + 8 + 4 + 8 + 4 = 28
    // updates, and the object dies in the update that ends the last run, without waiting out
    // another delay.
    const Case cases[] = {
        // Unlimited by default.
        {"", 12, "xxxxxxxxxxxx", 0},
        {"<duration>1</duration>", 12, "xxxx", 4},
        // A repeat-count maximum of 0 repeats for ever.
        {"<duration>1</duration><repeatDelay>2</repeatDelay>", 40, "xxxx........xxxx........xxxx........xxxx", 0},
        {"<duration>1</duration><repeatDelay>2</repeatDelay><repeatCount>2</repeatCount>", 40,
         "xxxx........xxxx........xxxx", 28},
        // A repeat-delay maximum of 0 or less never repeats.
        {"<duration>1</duration><repeatDelay>0</repeatDelay><repeatCount>5</repeatCount>", 12, "xxxx", 4},
        {"<duration>1</duration><repeatDelay>-1</repeatDelay>", 12, "xxxx", 4},
        {"<initialDelay>0.5</initialDelay><duration>0.5</duration>", 12, "..xx", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emitter);
        const Timeline t = run(c.emitter, c.updates);
        EXPECT_EQ(t.emits, c.emits);
        EXPECT_EQ(t.diesIn, c.diesIn);
    }
}

TEST(ParticleEmitter, ClampsTheLastStepOfAPeriodAndWaitsOutItsDelay) {
    {
        SCOPED_TRACE("duration 1 at dt 0.375: the third update is cut to 0.25 and ends it");
        FxLevel level(effect("fx", "<duration>1</duration><spawnRate>1000</spawnRate>" + kStill));
        level.step(0.375f, 2);
        const int before = level.system("/fx")->liveCount();
        level.step(0.375f);
        // The two updates before used 0.75 s, leaving 0.25 s, or 250 particles at rate 1000; an
        // uncut step would bear 375. One either way is allowed for rounding.
        EXPECT_NEAR(level.system("/fx")->liveCount() - before, 250, 1);
        EXPECT_TRUE(level.go("/fx")->isDead());
        // Only the emitting object ends. Its child has to live on so that the particles already
        // born can finish.
        EXPECT_FALSE(level.go("/fx")->findChild("system")->isDead());
    }
    {
        SCOPED_TRACE("initialDelay 0.5 at dt 0.125: the first spawn in the fifth update");
        FxLevel level(effect("fx", "<initialDelay>0.5</initialDelay>" + kStill));
        // Four steps of 0.125 add up to exactly 0.5, so the delay is used up at the end of the
        // fourth and nothing is born yet.
        level.step(0.125f, 4);
        EXPECT_EQ(level.system("/fx")->liveCount(), 0);
        level.step(0.125f);
        EXPECT_GT(level.system("/fx")->liveCount(), 0);
    }
}

TEST(ParticleEmitter, ReadsAndWritesItsRanges) {
    auto read = [](const char* xml, RandRange<float>& out) {
        TiXmlDocument doc;
        doc.Parse(xml);
        return PropertyCodec<RandRange<float>>::read(*doc.RootElement(), out);
    };
    auto written = [](const RandRange<float>& v) {
        TiXmlElement e("spawnRate");
        PropertyCodec<RandRange<float>>::write(e, v);
        TiXmlPrinter printer;
        // Prints without indents or line breaks, so the result can be compared as one string.
        printer.SetStreamPrinting();
        e.Accept(&printer);
        return printer.Str();
    };
    struct Case {
        const char* xml;
        bool good;
        float min, max, androidScale;
    };
    // A lone value sets both ends. A minimum without a maximum is refused, yet the output already
    // holds 1 for both, so a caller must go by the return value and not by the contents.
    const Case cases[] = {
        {"<lifetime>2</lifetime>", true, 2, 2, 1},
        {"<lifetime><min>2</min><max>2</max></lifetime>", true, 2, 2, 1},
        {"<lifetime><min>1</min><max>3</max></lifetime>", true, 1, 3, 1},
        {"<lifetime>2<androidScale>0.5</androidScale></lifetime>", true, 2, 2, 0.5f},
        {"<lifetime><min>1</min></lifetime>", false, 1, 1, 1},
        {"<lifetime>soon</lifetime>", false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        RandRange<float> r;
        EXPECT_EQ(read(c.xml, r), c.good);
        EXPECT_EQ(r.min, c.min);
        EXPECT_EQ(r.max, c.max);
        EXPECT_EQ(r.androidScale, c.androidScale);
    }
    // Equal ends are written as a bare value and a platform scale of 1 is left out; both read back
    // the same way.
    EXPECT_EQ(written(RandRange<float>(0.5f, 0.5f)), "<spawnRate>0.5</spawnRate>");
    RandRange<float> spread(1, 3);
    spread.androidScale = 2;
    EXPECT_EQ(written(spread), "<spawnRate><min>1</min><max>3</max><androidScale>2</androidScale></spawnRate>");
    TiXmlElement colour("color");
    // The two colours differ only in their last component, so the writer must compare all four
    // before it may shorten the range to one value.
    PropertyCodec<RandRange<Vec4>>::write(colour, RandRange<Vec4>(Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 0.5f)));
    ASSERT_TRUE(colour.FirstChildElement("max"));
    RandRange<Vec4> back;
    EXPECT_TRUE(PropertyCodec<RandRange<Vec4>>::read(colour, back));
    EXPECT_EQ(back.max, Vec4(1, 1, 1, 0.5f));
}

TEST(ParticleEmitter, RefusesANegativeRateAndCapsSpawningPerUpdate) {
    {
        FxLevel level(effect("fx", "<spawnRate><min>-5</min><max>3</max></spawnRate>"));
        EXPECT_TRUE(level.log.saw("error", "spawnRate -5 to 3 is below 0")) << level.log.lines("error").size();
        // One end below 0 rejects the whole range: the maximum of 3 is not kept, and the default
        // rate of 10 stays, so the effect still emits.
        EXPECT_EQ(level.emitter("/fx")->m_spawnRate.min, 10.0f);
        level.step(0.1f, 3);
        EXPECT_GT(level.system("/fx")->liveCount(), 0);
    }
    {
        FxLevel level(effect("fx", "<spawnRate>1e9</spawnRate>" + kStill));
        level.step(0.1f, 3);
        // Each update is due about a hundred million particles. The excess is dropped, not carried
        // over, so three updates give exactly three times the cap.
        EXPECT_EQ(level.system("/fx")->liveCount(), 3 * CoParticleEmitter::kMaxSpawnsPerUpdate);
        // The cap is hit in all three updates but reported once, which keeps a bad effect from
        // flooding the log.
        EXPECT_EQ(level.log.lines("error").size(), 1u);
        EXPECT_TRUE(level.log.saw("error", "the rest are dropped"));
    }
}

TEST(ParticleEmitter, ASystemKeepsAtMostItsCapAlive) {
    // A huge rate with a life that never ends: the per-update cap alone would
    // let the particles grow without bound, 2,000 an update.
    FxLevel level(effect("fx", "<spawnRate>1e9</spawnRate><launchSpeed>0</launchSpeed><lifetime>1e9</lifetime>"));
    CoParticleSystem* system = level.system("/fx");
    // The division rounds down, so one more update covers the remainder. The five extra updates
    // below then run against a full system.
    const int updatesToFill = CoParticleSystem::kMaxLive / CoParticleEmitter::kMaxSpawnsPerUpdate + 1;
    level.step(0.1f, updatesToFill + 5);
    EXPECT_EQ(system->liveCount(), CoParticleSystem::kMaxLive);
    // The slots stop growing as well: a refused particle must not leave an empty one behind.
    EXPECT_EQ(system->particles().size(), size_t(CoParticleSystem::kMaxLive));
    EXPECT_EQ(level.log.lines("error").size(), 2u);  // the spawn cap and the live cap, each once
    EXPECT_TRUE(level.log.saw("error", "the most it keeps"));
    // Room made by ending particles is taken again.
    for (int slot : {3, 40, 1000}) system->freeParticle(slot);
    level.step(0.1f);
    EXPECT_EQ(system->liveCount(), CoParticleSystem::kMaxLive);
    EXPECT_EQ(system->particles().size(), size_t(CoParticleSystem::kMaxLive));
    EXPECT_EQ(level.log.lines("error").size(), 2u);
}

TEST(ParticleEmitter, ANewbornWithoutLifeNeverLives) {
    FxLevel level(effect("fx", "<lifetime>0</lifetime>"));
    // The default rate of 10 bears about 20 particles over these 2 s. Each gives its slot back
    // before the next is made, which is why one slot is enough for all of them.
    level.step(0.5f, 4);
    CoParticleSystem* system = level.system("/fx");
    EXPECT_EQ(system->liveCount(), 0);
    EXPECT_EQ(system->particles().size(), 1u);  // the one slot, reused
    level.go("/fx")->kill();
    level.step(0.1f);
    // With its emitter dead and no live particle left, the system has nothing to wait for and ends
    // too.
    EXPECT_TRUE(level.go("/fx")->findChild("system")->isDead());
}

TEST(ParticleEmitter, WithoutASystemItReportsAndStaysInert) {
    // Two ways to lack a system: the first object has no such child, the second has the child but
    // no particle system on it.
    FxLevel level(
        "<go name=\"fx\"><placement/><particleEmitter/></go>"
        "<go name=\"bare\"><placement/><particleEmitter/><go name=\"system\"><placement/></go></go>");
    EXPECT_TRUE(level.log.saw("engError", "particle emitter needs a system"));
    EXPECT_TRUE(level.log.saw("engError", "Requested missing component particleSystem"));
    level.step(0.1f, 5);
    EXPECT_EQ(level.emitter("/fx")->system(), nullptr);
    EXPECT_EQ(level.emitter("/bare")->system(), nullptr);
    // A missing system does not count as a finished effect: the object stays alive and its emitter
    // does nothing.
    EXPECT_FALSE(level.go("/fx")->isDead());
}

}  // namespace
