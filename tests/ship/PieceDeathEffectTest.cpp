// A destroyed piece's death effect: the piece hands the effect a copy of its
// shape, and the effect's smoke and explosion emitters burn at a rate set by
// that shape's area.

#include "ShipTestLevel.h"

#include "fx/CoParticleEmitter.h"
#include "fx/CoParticleSystem.h"

#include <gtest/gtest.h>

namespace {

using namespace shiptest;

// The rate of 1 is there to be overwritten: both values the test expects are far from it, so an
// emitter the effect failed to reach would show. The particles themselves live in the system
// child.
std::string emitterChild(const std::string& name) {
    return "<go name=\"" + name +
           "\"><placement/><particleEmitter><spawnRate>1</spawnRate></particleEmitter>"
           "<go name=\"system\"><placement/><renderLayer/><spriteSource/><particleSystem/></go></go>";
}

TEST(PieceDeathEffect, ADyingPiecesEffectBurnsAtARateFromItsArea) {
    // With instance set to false, loading the level makes no object of this, so the /burn found
    // later must come from a dying piece.
    const std::string effect = "<go name=\"burn\" instance=\"false\"><placement/><shapeSource/><pieceDeathEffect/>" +
                               emitterChild("smoke") + emitterChild("explosions") + "</go>";
    const std::string wide =
        "<shapeSource><shape><convexPoly><vertices><entry>-40, -20</entry><entry>40, -20</entry><entry>40, 20</entry>"
        "<entry>-40, 20</entry></vertices></convexPoly></shape></shapeSource>";
    ShipLevel level(
        effect +
        ship("ship", 200, 100,
             piece("A", "/plate", 0, 0, "<piece><deathEffectTempl>/burn</deathEffectTempl></piece>") +
                 piece("B", "/plate", 200, 0, wide + "<piece><deathEffectTempl>/burn</deathEffectTempl></piece>")));
    level.destroy("ship.A");
    GameObject* first = level.go("/burn");
    ASSERT_TRUE(first);
    level.destroy("ship.B");
    // Relies on m_objects listing objects in the order they were made: A's effect comes first,
    // then B's, matching the order of the expected rates.
    std::vector<GameObject*> effects;
    for (const StrongPtr<GameObject>& o : level.env->m_objects)
        if (o->hasComponent("pieceDeathEffect") && !o->isDead()) effects.push_back(o.get());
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
    // Long enough for the doubled rate to show as more live particles.
    level.frames(60);
    EXPECT_GT(effects[1]->findChild("smoke")->findChild("system")->co<CoParticleSystem>()->liveCount(),
              effects[0]->findChild("smoke")->findChild("system")->co<CoParticleSystem>()->liveCount());
}

}  // namespace
