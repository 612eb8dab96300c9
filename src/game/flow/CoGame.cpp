/*
 * Holds the pending level switch and, with "drawFps" on, measures and shows the frame rate. The
 * setNextLevel forms all end in the one that takes every argument, which overwrites path, aliases
 * and callback together. start makes the rate text when asked, and update samples the clock into a
 * ten-slot buffer for it.
 */
#include "flow/CoGame.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Clock.h"
#include "engine/Config.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "render/CoRenderLayer.h"
#include "render/CoTextRender.h"

CoGame::MyDef::MyDef() { m_trackInEnv = true; }

CoGame::CoGame() : m_ticks(perfTicks) {}

CoGame::~CoGame() = default;

void CoGame::setNextLevel(const std::string& path) { setNextLevel(path, LevelArgs(), LevelLoaded()); }

void CoGame::setNextLevel(const std::string& path, LevelLoaded onLoaded) {
    setNextLevel(path, LevelArgs(), std::move(onLoaded));
}

void CoGame::setNextLevel(const std::string& path, const LevelArgs& args) { setNextLevel(path, args, LevelLoaded()); }

void CoGame::setNextLevel(const std::string& path, const LevelArgs& args, LevelLoaded onLoaded) {
    m_nextLevel = path;
    m_levelArgs = args;
    m_onLevelLoaded = std::move(onLoaded);
}

// An empty path means no pending switch; the aliases and callback are emptied with it.
void CoGame::clearNextLevel() { setNextLevel(std::string()); }

void CoGame::start(int) {
    if (g_config && g_config->getBool("drawFps", false)) makeRateObject();
    addThinker(0.0f);
}

// Stores the text object only once it is complete and started; after any failure m_rateObject
// stays null and update does nothing.
void CoGame::makeRateObject() {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    GoTempl* templ = env ? env->findTempl(kRateTempl) : nullptr;
    if (!templ) {
        logLine("error", formatString("drawFps: no template %s; the frame rate is not shown", kRateTempl).c_str());
        return;
    }
    StrongPtr<GameObject> rate = templ->create(owner, false);
    if (!rate) return;
    CoPlacement* placement = rate->co<CoPlacement>();
    CoRenderLayer* layer = rate->co<CoRenderLayer>();
    if (!placement || !layer || !rate->co<CoTextRender>()) {
        rate->kill();
        return;  // each missing sibling was reported
    }
    // Position and layer are set before the object is started.
    placement->setTransform(Mat3::translation(Vec2(kRateX, kRateY)));
    // Above everything else.
    layer->setLayer(kRateLayer);
    rate->start();
    m_rateObject = rate;
}

void CoGame::update(float) {
    if (!m_rateObject) return;
    m_rateTicks[m_rateIndex++] = m_ticks();
    if (m_rateIndex == kRateSamples) {
        // Nine intervals between ten samples.
        const double elapsedMs = perfTicksToMs(m_rateTicks[kRateSamples - 1] - m_rateTicks[0]);
        // Ten samples spanning 150 ms give 9 / 150 * 1000 = 60 frames per second. When no time has
        // passed the last rate is kept, which avoids dividing by zero.
        if (elapsedMs > 0) m_frameRate = float((kRateSamples - 1) / elapsedMs * 1000.0);
        m_rateIndex = 0;
    }
    if (CoTextRender* text = static_cast<CoTextRender*>(m_rateObject->findComponent(CoTextRender::typeName()))) {
        // Set on every update, though the number changes only when a buffer fills; it reads 0.0
        // until then.
        text->setText(formatString("%0.1f", m_frameRate));
    }
}
