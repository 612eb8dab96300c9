// Particles at scale: one effect holding 20,000 live particles (10,000 born
// a second, each living 2 s) with two modifiers (towards a colour, a constant
// acceleration), drawn in the window under the game's projection. Reports the
// time of one frame's particle work — the thinker pass (emitter, system,
// modifiers) and the draw into the batch with its flush, waiting until GL has
// drawn it — apart and together, the live particles and the GL draw calls per
// frame. 80,000 vertices pass what 16-bit indices reach, so one texture and
// blend run takes two calls.
//
// The baseline beside them does the same work as plainly as it can be done:
// the same births (the same random draws), motion, ageing, colour and
// acceleration in one loop over arrays of plain values, ended particles
// swapped out after it, and the same quads written to a buffer of its own and
// drawn with the same shader, texture and blending in one call over a static
// index buffer of 32-bit indices. The effect should cost at most 1.3 times the
// baseline, update and frame alike. Needs an X display
// (xvfb-run -a -s "-screen 0 1920x1080x24").

#include "BenchGl.h"
#include "core/Random.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "fx/CoParticleEmitter.h"
#include "fx/CoParticleModAccel.h"
#include "fx/CoParticleModToColor.h"
#include "fx/CoParticleSystem.h"
#include "fx/FxDraw.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "platform/Window.h"
#include "render/CoRenderLayer.h"
#include "render/CoSpriteSource.h"
#include "render/RenderManager.h"
#include "render/Shader.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/Vbo.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const float kDt = 1.0f / 60.0f;

// One window and context for every benchmark of the program.
bool contextReady() {
    static const bool ready = openBenchGlContext("particle bench");
    return ready;
}

// The particle image both sides draw: 8 x 8 opaque white, its centre the registration point.
StrongPtr<Sprite> particleSprite() {
    static StrongPtr<Sprite> sprite;
    if (sprite) return sprite;
    StrongPtr<Texture> texture(new Texture);
    texture->createGlTexture();
    const std::vector<uint8_t> white(8 * 8 * 4, 255);
    texture->uploadLevel(0, 8, 8, white.data(), 0);
    texture->m_width = texture->m_height = 8;
    sprite = new Sprite;
    sprite->m_texture = texture;
    sprite->m_rect[2] = sprite->m_rect[3] = 8;
    sprite->m_reg = Vec2(4, 4);
    return sprite;
}

const RandRange<float> kRate(10000, 10000);
const RandRange<float> kLifetime(2, 2);
const RandRange<float> kSpeed(50, 300);
const RandRange<Vec4> kColor(Vec4(1, 0.6f, 0.2f, 1), Vec4(1, 0.9f, 0.4f, 1));
const Vec4 kTargetColor(0.6f, 0.1f, 0, 0);
const Vec2 kAccel(0, 200);
const Vec2 kOrigin(960, 540);

template <class C>
C* add(GameObject* object) {
    StrongPtr<C> c(new C());
    object->setComponent(C::typeName(), c.get());
    return c.get();
}

// The effect tree a template would make: an emitter over a "system" child.
struct Effect {
    StrongPtr<Env> env;
    StrongPtr<GameObject> object;
    CoParticleSystem* system = nullptr;

    Effect() : env(new Env()), object(new GameObject()) {
        object->m_envDir = env->m_rootDir;
        add<CoPlacement>(object.get())->setTransform(Mat3::translation(kOrigin));
        CoParticleEmitter* emitter = add<CoParticleEmitter>(object.get());
        emitter->m_spawnRate = kRate;
        emitter->m_lifetime = kLifetime;
        emitter->m_launchSpeed = kSpeed;
        emitter->m_color = kColor;

        StrongPtr<GameObject> child(new GameObject());
        child->m_envDir = env->m_rootDir;
        child->setParent(object.get());
        object->addChild(child.get());
        object->nameChild("system", child.get());
        add<CoPlacement>(child.get());
        add<CoRenderLayer>(child.get());
        add<CoSpriteSource>(child.get())->setSprite(particleSprite());
        system = add<CoParticleSystem>(child.get());
        system->m_blendMode = 1;
        add<CoParticleModToColor>(child.get())->m_targetColor = kTargetColor;
        add<CoParticleModAccel>(child.get())->m_accelV = kAccel;
        object->start();
        // Past one lifetime: births and deaths balance at 20,000.
        for (int i = 0; i < 150; ++i) env->think(kDt);
    }
    ~Effect() { env->destroyAllObjects(); }
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
};

// The baseline: the same effect as arrays of plain values. The colour
// modifier's weight is 1 (its default), so every particle's colour moves at
// the one shared rate.
class Baseline {
public:
    Baseline() {
        glGenBuffers(1, &m_vertexBuffer);
        glGenBuffers(1, &m_indexBuffer);
        m_colorRate = (kTargetColor - kColor.mean()) * (1.0f / kLifetime.mean());
        for (int i = 0; i < 150; ++i) update(kDt);
    }
    ~Baseline() {
        glDeleteBuffers(1, &m_vertexBuffer);
        glDeleteBuffers(1, &m_indexBuffer);
    }
    Baseline(const Baseline&) = delete;
    Baseline& operator=(const Baseline&) = delete;

    int liveCount() const { return int(m_count); }

    void update(float dt) {
        m_spawnTimer -= dt;
        while (m_spawnTimer <= 0.0f) spawn(-m_spawnTimer);
        const float ax = kAccel.x() * dt, ay = kAccel.y() * dt;
        const float dr = m_colorRate[0], dg = m_colorRate[1], db = m_colorRate[2], da = m_colorRate[3];
        float* __restrict x = m_x.data();
        float* __restrict y = m_y.data();
        float* __restrict vx = m_vx.data();
        float* __restrict vy = m_vy.data();
        float* __restrict angle = m_angle.data();
        const float* __restrict spin = m_spin.data();
        float* __restrict life = m_life.data();
        float* __restrict age = m_age.data();
        float* __restrict r = m_r.data();
        float* __restrict g = m_g.data();
        float* __restrict b = m_b.data();
        float* __restrict a = m_a.data();
        for (size_t i = 0; i < m_count; ++i) {
            const float t = age[i] + dt;
            age[i] = 0.0f;
            x[i] += vx[i] * t;
            y[i] += vy[i] * t;
            angle[i] += spin[i] * t;
            life[i] -= t;
            r[i] += dr * t;
            g[i] += dg * t;
            b[i] += db * t;
            a[i] += da * t;
            vx[i] += ax;
            vy[i] += ay;
        }
        // Ended particles: the last one takes the slot.
        for (size_t i = 0; i < m_count;) {
            if (life[i] > 0.0f && a[i] > 0.0f) {
                ++i;
                continue;
            }
            --m_count;
            for (std::vector<float>* v : arrays()) (*v)[i] = (*v)[m_count];
        }
    }

    void draw() {
        RenderManager& rm = *g_renderManager;
        const Sprite& s = *particleSprite();
        const Texture& texture = *s.m_texture;
        const Mat4 f = rm.drawTransform(Mat3::identity(), 0.0f);
        const float xs[4] = {s.m_rect[0], s.m_rect[2], s.m_rect[2], s.m_rect[0]};
        const float ys[4] = {s.m_rect[1], s.m_rect[1], s.m_rect[3], s.m_rect[3]};
        float cornerX[4], cornerY[4], us[4], vs[4];
        for (int k = 0; k < 4; ++k) {
            cornerX[k] = xs[k] - s.m_reg.x();
            cornerY[k] = ys[k] - s.m_reg.y();
            us[k] = xs[k] / texture.m_width;
            vs[k] = ys[k] / texture.m_height;
        }
        const size_t n = m_count;
        m_vertices.resize(4 * n);
        MainVertex* out = m_vertices.data();
        for (size_t i = 0; i < n; ++i) {
            uint8_t color[4];
            colorToBytes(Vec4(m_r[i], m_g[i], m_b[i], m_a[i]), color);
            const float c = std::cos(m_angle[i]), sn = std::sin(m_angle[i]);
            const float scale = m_scale[i];
            for (int k = 0; k < 4; ++k, ++out) {
                const float ox = cornerX[k] * scale, oy = cornerY[k] * scale;
                const float x = m_x[i] + ox * c - oy * sn;
                const float y = m_y[i] + ox * sn + oy * c;
                out->x = f[0] * x + f[4] * y + f[12];
                out->y = f[1] * x + f[5] * y + f[13];
                out->z = f[2] * x + f[6] * y + f[14];
                std::memcpy(out->colorScale, color, 4);
                std::memset(out->colorAdd, 0, 4);
                out->u = us[k];
                out->v = vs[k];
            }
        }
        growIndices(n);

        ShaderMain& shader = *rm.m_mainShader;
        shader.use();
        const GLint unit = 0;
        glUniform1iv(shader.uniformLocation(0), 1, &unit);
        const Mat4 identity = Mat4::identity();
        glUniformMatrix4fv(shader.uniformLocation(1), 1, GL_FALSE, identity.data());
        const Vec4 scale(1, 1, 1, 1), plus(0, 0, 0, 0);
        glUniform4fv(shader.uniformLocation(2), 1, scale.data());
        glUniform4fv(shader.uniformLocation(3), 1, plus.data());
        glDisable(GL_MULTISAMPLE);
        glBlendFunc(GL_ONE, GL_ONE);
        rm.bindTexture(texture.m_glName);
        glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(MainVertex)), m_vertices.data(),
                     GL_STREAM_DRAW);
        const int offsets[4] = {0, 12, 16, 20};
        const GLint sizes[4] = {3, 4, 4, 2};
        const GLenum types[4] = {GL_FLOAT, GL_UNSIGNED_BYTE, GL_UNSIGNED_BYTE, GL_FLOAT};
        for (int k = 0; k < 4; ++k) {
            glVertexAttribPointer(GLuint(shader.attributeLocation(k)), sizes[k], types[k],
                                  types[k] == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, sizeof(MainVertex),
                                  reinterpret_cast<const void*>(size_t(offsets[k])));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
        glDrawElements(GL_TRIANGLES, GLsizei(6 * n), GL_UNSIGNED_INT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        ++rm.m_calls;
    }

private:
    std::vector<std::vector<float>*> arrays() {
        return {&m_x, &m_y, &m_vx, &m_vy, &m_angle, &m_spin, &m_scale, &m_life, &m_age, &m_r, &m_g, &m_b, &m_a};
    }

    // The emitter's draws for one particle, in its order; `age` is the time since its spawn moment.
    void spawn(float age) {
        if (m_count == m_x.size()) {
            for (std::vector<float>* v : arrays()) v->resize(std::max<size_t>(1024, 2 * m_count));
        }
        const size_t i = m_count++;
        const float clamp = 3.1415925f;
        const float launch = float(gameRand()) * clamp * (2.0f / float(GAME_RAND_MAX)) - clamp;
        const float dx = std::cos(launch), dy = std::sin(launch);
        const float speed = kSpeed.draw();
        const float offset = kZero.draw();
        m_x[i] = kOrigin.x() + dx * offset;
        m_y[i] = kOrigin.y() + dy * offset;
        m_vx[i] = dx * speed;
        m_vy[i] = dy * speed;
        m_angle[i] = kZero.draw();
        m_spin[i] = kZero.draw();
        const Vec4 color = kColor.draw();
        m_r[i] = color[0];
        m_g[i] = color[1];
        m_b[i] = color[2];
        m_a[i] = color[3];
        m_scale[i] = kOne.draw();
        m_life[i] = kLifetime.draw();
        m_age[i] = age;
        m_spawnTimer += 1.0f / kRate.draw();
    }

    // The quads' indices, made once for the most particles seen.
    void growIndices(size_t n) {
        if (n <= m_indexedQuads) return;
        m_indexedQuads = n * 2;
        std::vector<uint32_t> indices(6 * m_indexedQuads);
        for (size_t q = 0; q < m_indexedQuads; ++q) {
            const uint32_t b = uint32_t(4 * q);
            const uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::copy(quad, quad + 6, indices.begin() + std::ptrdiff_t(6 * q));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    const RandRange<float> kZero{0, 0};
    const RandRange<float> kOne{1, 1};
    size_t m_count = 0;  // live particles: the first m_count entries of every array
    std::vector<float> m_x, m_y, m_vx, m_vy, m_angle, m_spin, m_scale, m_life, m_age, m_r, m_g, m_b, m_a;
    Vec4 m_colorRate;
    float m_spawnTimer = 0.0f;
    std::vector<MainVertex> m_vertices;
    unsigned m_vertexBuffer = 0, m_indexBuffer = 0;
    size_t m_indexedQuads = 0;
};

enum Work { kThink = 1, kDraw = 2 };

template <class Particles>
void run(benchmark::State& state, int work) {
    if (!contextReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    RenderManager& rm = *g_renderManager;
    rm.flush();
    Particles particles;
    resetRenderCounters();
    long live = 0;
    int frames = 0;
    for (auto _ : state) {
        if (work & kThink) particles.update(kDt);
        if (work & kDraw) {
            beginScreenFrame();
            particles.draw();
            finishScreenFrame();
        }
        live += particles.liveCount();
        ++frames;
    }
    state.counters["liveParticles"] = double(live) / frames;
    if (work & kDraw) {
        state.counters["drawCallsPerFrame"] = double(rm.m_calls) / frames;
        state.counters["pixelsDrawn"] = pixelsDrawn();
    }
    resetRenderCounters();
}

// The engine's effect behind the same calls as the baseline.
struct EffectRun : Effect {
    int liveCount() const { return system->liveCount(); }
    void update(float dt) { env->think(dt); }
    void draw() { system->draw(); }
};

void particleUpdateOf20000WithTwoModifiers(benchmark::State& state) { run<EffectRun>(state, kThink); }
void particleDrawOf20000(benchmark::State& state) { run<EffectRun>(state, kDraw); }
void particleFrameOf20000WithTwoModifiers(benchmark::State& state) { run<EffectRun>(state, kThink | kDraw); }
void baselineUpdateOf20000(benchmark::State& state) { run<Baseline>(state, kThink); }
void baselineDrawOf20000(benchmark::State& state) { run<Baseline>(state, kDraw); }
void baselineFrameOf20000(benchmark::State& state) { run<Baseline>(state, kThink | kDraw); }

BENCHMARK(particleUpdateOf20000WithTwoModifiers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(baselineUpdateOf20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(particleDrawOf20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(baselineDrawOf20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(particleFrameOf20000WithTwoModifiers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(baselineFrameOf20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
