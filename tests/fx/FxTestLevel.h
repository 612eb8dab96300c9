#pragma once
// Shared by the effect tests: a level read from the test's own "go" elements
// in a scratch folder, one environment over it, updates run as the frame loop
// runs them (thinkers, then the clock); the log is captured. Also: the
// effect template the tests build on, a synced copy of the project-wide
// generator, and a sprite with a real texture for the tests that draw.

#include "LogCapture.h"
#include "core/Random.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "fx/CoParticleEmitter.h"
#include "fx/CoParticleSystem.h"
#include "fx/ParticleStats.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/TemplDir.h"
#include "render/Sprite.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fxtest {

// An emitter that waits long past any test before its first particle.
const char* const kQuietEmitter = "<initialDelay>1000</initialDelay>";

// An effect object named `name` at (x, y): an emitter with the given
// elements and a "system" child with a sprite source, a particle system and
// `systemExtra` (modifiers); `systemProps` go into the particle system's element.
inline std::string effect(const std::string& name, const std::string& emitter, const std::string& systemExtra = "",
                          float x = 0, float y = 0, const std::string& systemProps = "") {
    return "<go name=\"" + name + "\"><placement><transform><translate>" + std::to_string(x) + ", " +
           std::to_string(y) + "</translate></transform></placement><particleEmitter>" + emitter +
           "</particleEmitter><go name=\"system\"><placement/><renderLayer/><spriteSource/><particleSystem>" +
           systemProps + "</particleSystem>" + systemExtra + "</go></go>";
}

struct FxLevel {
    LogCapture log;
    ScratchFolder scratch;
    StrongPtr<TemplDir> templates;
    StrongPtr<Env> env;

    // Every "go" of `gos` without instance="false" is made and started.
    explicit FxLevel(const std::string& gos) {
        fs::resetForTests();
        scratch.write("objects.xml", "<gos>" + gos + "</gos>");
        fs::mount("/objects", new fs::MountImplFopen(scratch.path()));
        templates = new TemplDir;
        templates->open("/objects/");
        env = new Env(templates.get());
        env->m_rootDir->populate();
    }
    ~FxLevel() {
        env->destroyAllObjects();
        fs::resetForTests();
    }
    FxLevel(const FxLevel&) = delete;
    FxLevel& operator=(const FxLevel&) = delete;

    GameObject* go(const std::string& path) { return env->findGo(path); }
    CoParticleEmitter* emitter(const std::string& path) { return go(path)->co<CoParticleEmitter>(); }
    CoParticleSystem* system(const std::string& path) { return go(path)->findChild("system")->co<CoParticleSystem>(); }
    // One think pass of dt, as a frame's sub-step runs it.
    void step(float dt, int n = 1) {
        for (int i = 0; i < n; ++i) {
            env->think(dt);
            env->m_time += dt;
        }
    }
};

// The live particles of a system, in slot order.
inline std::vector<Particle> live(CoParticleSystem* system) {
    std::vector<Particle> out;
    for (const Particle& p : system->particles())
        if (p.life > 0) out.push_back(p);
    return out;
}

// A generator in step with `gameRand` from now on: a few values are drawn and
// found in a fresh generator's sequence.
inline RandomGenerator syncedGenerator() {
    const int a = gameRand(), b = gameRand(), c = gameRand();
    RandomGenerator ref;
    int x = ref.next(), y = ref.next(), z = ref.next();
    for (int i = 0; i < 50000000 && !(x == a && y == b && z == c); ++i) {
        x = y;
        y = z;
        z = ref.next();
    }
    EXPECT_TRUE(x == a && y == b && z == c) << "generator not found";
    return ref;
}

// The draw of a range from the generator value r, as `RandRange::draw` makes it.
inline float drawFrom(int r, float lo, float hi) {
    const float u = float(r) * (1.0f / float(GAME_RAND_MAX));
    return lo * (1.0f - u) + hi * u;
}

}  // namespace fxtest
