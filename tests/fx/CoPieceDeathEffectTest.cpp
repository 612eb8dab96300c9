// The piece death effect: the rate of its smoke and explosion emitters comes
// from the area of the shape it was given, per effect; in a ship level a
// destroyed piece hands the effect a copy of its shape.

#include "FxTestLevel.h"
#include "ship/ShipTestLevel.h"

#include "fx/CoParticleEmitter.h"
#include "fx/CoParticleSystem.h"
#include "fx/CoPieceDeathEffect.h"

#include <gtest/gtest.h>

namespace {

using fxtest::FxLevel;

// The rate of 99 is a marker: it differs from the rates the tests expect from a shape, so an
// emitter the effect did not touch is easy to tell. The androidScale of 0.5 is there to show that
// setting the rate leaves it alone.
std::string emitterChild(const std::string& name) {
    return "<go name=\"" + name +
           "\"><placement/><particleEmitter><spawnRate>99<androidScale>0.5</androidScale></spawnRate>"
           "<lifetime>100</lifetime></particleEmitter>"
           "<go name=\"system\"><placement/><renderLayer/><spriteSource/><particleSystem/></go></go>";
}

std::string box(float w, float h) {
    // Half sizes, so the box is centred on the origin: box(80, 40) has corners at 40 and 20 either
    // side and an area of 3200. The minus signs are added as text, so w and h must not be
    // negative.
    const std::string x = std::to_string(w / 2), y = std::to_string(h / 2);
    return "<shape><convexPoly><vertices><entry>-" + x + ", -" + y + "</entry><entry>" + x + ", -" + y +
           "</entry><entry>" + x + ", " + y + "</entry><entry>-" + x + ", " + y +
           "</entry></vertices></convexPoly></shape>";
}

// A death effect as a dying piece leaves it: started with the piece's shape.
std::string deathEffect(const std::string& name, const std::string& shape,
                        const std::string& children = emitterChild("smoke") + emitterChild("explosions")) {
    // An empty shape string leaves a shapeSource that has no shape, which the "shapeless" case
    // relies on.
    return "<go name=\"" + name + "\"><placement/><shapeSource>" + shape + "</shapeSource><pieceDeathEffect/>" +
           children + "</go>";
}

// The rate grows with area alone: 40 x 40 is 1600, times 7.0 times 0.001190876 gives 13.3378.
// Doubling one side doubles it, doubling both gives four times as much, and a circle of radius 0
// gives 0.
TEST(PieceDeathEffect, SetsBothEmittersRatesFromTheShapesArea) {
    struct Case {
        const char* name;
        std::string shape;
        float rate;
    };
    const Case cases[] = {
        {"square", box(40, 40), 13.3378f},
        {"wide", box(80, 40), 26.6756f},
        {"big", box(80, 80), 53.3512f},
        {"point", "<shape><circle><radius>0</radius></circle></shape>", 0.0f},
    };
    std::string gos;
    for (const Case& c : cases) gos += deathEffect(c.name, c.shape);
    FxLevel level(gos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* child : {"smoke", "explosions"}) {
            const RandRange<float>& rate =
                level.go(std::string("/") + c.name)->findChild(child)->co<CoParticleEmitter>()->m_spawnRate;
            EXPECT_NEAR(rate.min, c.rate, 1e-3f) << child;
            // The effect sets a fixed rate, so both ends of the random range are the same.
            EXPECT_EQ(rate.max, rate.min) << child;
            EXPECT_EQ(rate.androidScale, 0.5f) << child;
        }
    }
    // A rate of 0 still lets the first particle out, and no other.
    level.step(0.1f, 10);
    EXPECT_EQ(level.system("/point.smoke")->liveCount(), 1);
    EXPECT_GT(level.system("/square.smoke")->liveCount(), 10);
}

TEST(PieceDeathEffect, ReportsWhatIsMissingAndLeavesTheRest) {
    // One fault per object: "shapeless" has both emitters but no area to work from, while "lonely"
    // has a shape but lacks the explosions child.
    FxLevel level(deathEffect("shapeless", "") + deathEffect("lonely", box(40, 40), emitterChild("smoke")));
    EXPECT_TRUE(level.log.saw("error", "has no shape; its emitters keep their rates"));
    EXPECT_EQ(level.go("/shapeless.smoke")->co<CoParticleEmitter>()->m_spawnRate.min, 99.0f);
    EXPECT_TRUE(level.log.saw("error", "has no child \"explosions\" with a particleEmitter"));
    // The missing explosions child does not stop the smoke emitter from getting its rate.
    EXPECT_NEAR(level.go("/lonely.smoke")->co<CoParticleEmitter>()->m_spawnRate.min, 13.3378f, 1e-3f);
}

// An emitter of one particle a second until its effect sets the rate.
std::string slowEmitterChild(const std::string& name) {
    return "<go name=\"" + name +
           "\"><placement/><particleEmitter><spawnRate>1</spawnRate></particleEmitter>"
           "<go name=\"system\"><placement/><renderLayer/><spriteSource/><particleSystem/></go></go>";
}

TEST(PieceDeathEffect, ADyingPiecesEffectBurnsAtARateFromItsArea) {
    using shiptest::piece;
    using shiptest::ship;
    using shiptest::ShipLevel;
    // The template's shapeSource is empty, so a rate other than 1 can only come from a shape
    // handed over by the dying piece.
    const std::string effect = "<go name=\"burn\" instance=\"false\"><placement/><shapeSource/><pieceDeathEffect/>" +
                               slowEmitterChild("smoke") + slowEmitterChild("explosions") + "</go>";
    // An 80 x 40 shape given to piece B itself. Piece A has none of its own and is expected to
    // burn at the rate of a 40 x 40 one.
    const std::string wide =
        "<shapeSource><shape><convexPoly><vertices><entry>-40, -20</entry><entry>40, -20</entry><entry>40, 20</entry>"
        "<entry>-40, 20</entry></vertices></convexPoly></shape></shapeSource>";
    ShipLevel level(
        effect +
        ship("ship", 200, 100,
             piece("A", "/plate", 0, 0, "<piece><deathEffectTempl>/burn</deathEffectTempl></piece>") +
                 piece("B", "/plate", 200, 0, wide + "<piece><deathEffectTempl>/burn</deathEffectTempl></piece>")));
    // A goes before B because the results are matched by position: effects[0] is compared with the
    // rate for A's shape and effects[1] with that for B's.
    level.destroy("ship.A");
    GameObject* first = level.go("/burn");
    ASSERT_TRUE(first);
    level.destroy("ship.B");
    std::vector<GameObject*> effects;
    // Both effects come from the same template, so they are picked out by component rather than by
    // path.
    for (const StrongPtr<GameObject>& o : level.env->m_objects)
        if (o->hasComponent("pieceDeathEffect") && !o->isDead()) effects.push_back(o.get());
    // Stops the test here if an effect is missing, since the code below indexes both entries.
    ASSERT_EQ(effects.size(), 2u);
    // 40 x 40 and 80 x 40: area x 7.0 x 0.001190876 particles per second.
    const float want[2] = {13.3378f, 26.6756f};
    for (size_t i = 0; i < 2; ++i) {
        for (const char* child : {"smoke", "explosions"}) {
            const CoParticleEmitter* emitter = effects[i]->findChild(child)->co<CoParticleEmitter>();
            EXPECT_NEAR(emitter->m_spawnRate.min, want[i], 1e-3f) << i << child;
            EXPECT_EQ(emitter->m_spawnRate.max, emitter->m_spawnRate.min);
        }
    }
    level.frames(60);
    // Compares the two counts with each other, not with fixed numbers: B's effect has twice the
    // rate and so must have more smoke alive after the same frames.
    EXPECT_GT(effects[1]->findChild("smoke")->findChild("system")->co<CoParticleSystem>()->liveCount(),
              effects[0]->findChild("smoke")->findChild("system")->co<CoParticleSystem>()->liveCount());
}

}  // namespace
