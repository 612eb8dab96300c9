// The piece death effect: the rate of its smoke and explosion emitters comes
// from the area of the shape it was given, per effect.

#include "FxTestLevel.h"

#include "fx/CoPieceDeathEffect.h"

namespace {

using fxtest::FxLevel;

std::string emitterChild(const std::string& name) {
    return "<go name=\"" + name +
           "\"><placement/><particleEmitter><spawnRate>99<androidScale>0.5</androidScale></spawnRate>"
           "<lifetime>100</lifetime></particleEmitter>"
           "<go name=\"system\"><placement/><renderLayer/><spriteSource/><particleSystem/></go></go>";
}

std::string box(float w, float h) {
    const std::string x = std::to_string(w / 2), y = std::to_string(h / 2);
    return "<shape><convexPoly><vertices><entry>-" + x + ", -" + y + "</entry><entry>" + x + ", -" + y +
           "</entry><entry>" + x + ", " + y + "</entry><entry>-" + x + ", " + y +
           "</entry></vertices></convexPoly></shape>";
}

// A death effect as a dying piece leaves it: started with the piece's shape.
std::string deathEffect(const std::string& name, const std::string& shape,
                        const std::string& children = emitterChild("smoke") + emitterChild("explosions")) {
    return "<go name=\"" + name + "\"><placement/><shapeSource>" + shape + "</shapeSource><pieceDeathEffect/>" +
           children + "</go>";
}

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
    FxLevel level(deathEffect("shapeless", "") + deathEffect("lonely", box(40, 40), emitterChild("smoke")));
    EXPECT_TRUE(level.log.saw("error", "has no shape; its emitters keep their rates"));
    EXPECT_EQ(level.go("/shapeless.smoke")->co<CoParticleEmitter>()->m_spawnRate.min, 99.0f);
    EXPECT_TRUE(level.log.saw("error", "has no child \"explosions\" with a particleEmitter"));
    EXPECT_NEAR(level.go("/lonely.smoke")->co<CoParticleEmitter>()->m_spawnRate.min, 13.3378f, 1e-3f);
}

}  // namespace
