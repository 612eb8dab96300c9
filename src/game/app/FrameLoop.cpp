#include "app/FrameLoop.h"

#include "core/Log.h"
#include "engine/Clock.h"
#include "engine/Config.h"
#include "engine/Display.h"
#include "engine/Input.h"
#include "engine/Mouse.h"
#include "engine/Sound.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FileWriter.h"
#include "fx/ParticleStats.h"
#include "object/Env.h"
#include "render/RenderManager.h"
#include "render/WoGraphical.h"

#include <GL/glew.h>

#include <cassert>
#include <cstdio>

int g_maxFrameRate = 60;
float g_framePeriod = 1.0f / 60;
bool g_mouseControl = true;

namespace {

constexpr int kStatsFrames = 100;

struct FrameStats {
    bool started = false;
    uint32_t lastFrameTime = 0;  // clockMs at the previous frame's step
    uint32_t statsStart = 0;     // clockMs when this statistics window began
    int frames = 0;
    uint64_t thinkTicks = 0;
    uint64_t physicsTicks = 0;
    uint64_t renderTicks = 0;
};

FrameStats g_stats;

void logFrameStats(uint32_t now) {
    char line[256];
    double fps = double(g_stats.frames) / double(now - g_stats.statsStart) * 1000.0;
    std::snprintf(line, sizeof line, "%f frametime:%d render:%f phy:%f think:%f particles:%.0fx%.0f", fps,
                  int(now - g_stats.lastFrameTime), perfTicksToMs(g_stats.renderTicks) * 0.01,
                  perfTicksToMs(g_stats.physicsTicks) * 0.01, perfTicksToMs(g_stats.thinkTicks) * 0.01,
                  g_emitterUpdates * 0.01, g_particleUpdates * 0.01);
    logLine("fps", line);
    if (g_renderManager) g_renderManager->logStats();
    g_stats.thinkTicks = g_stats.physicsTicks = g_stats.renderTicks = 0;
    g_emitterUpdates = g_particleUpdates = 0;
    g_stats.frames = 0;
    g_stats.statsStart = now;
}

void renderPass(Env& env) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    resetDepthBias();
    glViewport(int(g_viewportPos.x()), int(g_viewportPos.y()), int(g_viewportSize.x()), int(g_viewportSize.y()));
    // Takes effect with the next frame's clear.
    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    // y grows downwards; one unit is one game unit.
    g_renderManager->m_projection = orthoMatrix(0, float(g_gameSize.x()), float(g_gameSize.y()), 0, -1, 1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    WoGraphical* world = WoGraphical::of(env, "default");
    world->render();
    WoGraphical::of(env, "ui")->render();
    // "new" draws over the world with the world's camera.
    WoGraphical* overlay = WoGraphical::of(env, "new");
    overlay->m_viewCenter = world->m_viewCenter;
    overlay->m_viewScale = world->m_viewScale;
    overlay->render();
    // The game's own pointer goes over everything.
    drawCursorObject();
    g_renderManager->flush();
    glDisable(GL_DEPTH_TEST);
}

}  // namespace

int subStepCount(bool freezeHeld, bool fastForward, bool fastKeyHeld) {
    if (freezeHeld) return 0;
    return (fastForward || fastKeyHeld) ? 5 : 1;
}

uint32_t frameWaitMs(int maxFrameRate) {
    assert(maxFrameRate >= 1);
    return uint32_t(1000 / maxFrameRate);
}

uint32_t frameWaitLeftMs(bool firstFrame, uint32_t now, uint32_t lastFrameStart, uint32_t period) {
    if (firstFrame) return 0;
    // Unsigned: the difference stays right across the millisecond clock's wrap.
    const uint32_t since = now - lastFrameStart;
    return since < period ? period - since : 0;
}

void simulate(Env& env, float dt) {
    int steps = subStepCount(isKeyHeld(kKeyFreeze), fastForwardRequested(), isKeyHeld(kKeyFastForward));
    for (int i = 0; i < steps; ++i) {
        uint64_t t0 = perfTicks();
        env.think(dt);
        uint64_t t1 = perfTicks();
        g_stats.thinkTicks += t1 - t0;
        env.stepWorlds(dt);
        g_stats.physicsTicks += perfTicks() - t1;
        env.m_time += dt;
    }
}

void frameStep(float dt) {
    assert(g_currentEnv);
    // Held for the frame: a thinker may replace the current environment.
    StrongPtr<Env> env = g_currentEnv;
    simulate(*env, dt);
    uint64_t t0 = perfTicks();
    renderPass(*env);
    g_stats.renderTicks += perfTicks() - t0;
}

void runFrame() {
    const bool firstFrame = !g_stats.started;
    if (firstFrame) {
        g_stats.started = true;
        g_stats.lastFrameTime = g_stats.statsStart = clockMs();
    }
    uint32_t now = clockMs();
    if (++g_stats.frames == kStatsFrames) logFrameStats(now);

    // Spin rather than sleep: sleeping overshoots by whole scheduler ticks.
    const uint32_t wait = frameWaitMs(g_maxFrameRate);
    while (frameWaitLeftMs(firstFrame, now, g_stats.lastFrameTime, wait) > 0) now = clockMs();
    g_stats.lastFrameTime = now;

    // What the file writer landed since the last frame is told here, on the main thread.
    fs::finishWrites();
    gameFrame();
    pumpMessages();
    updateInput();
    updateSound(g_framePeriod);
    frameStep(g_framePeriod);
}

void mainLoop(bool firstPictureOnly) {
    g_mouseControl = g_config->getBool("mouseControl", true);
    while (!g_quitRequested) {
        runFrame();
        swapBuffers();
        if (firstPictureOnly) logLine("startup", "first picture");
        // Start-up holds the audio device until a picture is on the screen.
        releaseAudioHold();
        logJoypads();
        if (firstPictureOnly) return;
    }
}
