/*
 * Leads from the build phase to the fight: `enter` swaps the builder for the battle HUD and starts
 * a countdown, `update` moves the build zone while counting, and `exit` releases the camera and
 * kills the zone. The camera and zone that `enter` finds are kept in members for the other two, so
 * it has to run first. The HUD's buttons act through callbacks of their own, outside the state's
 * update.
 */
#include "flow/director/StateBattleIntro.h"

#include "builder/CoBuildZone.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/camera/CoCamera.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "flow/director/StateBattle.h"
#include "flow/director/StateBuild.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "ui/CoUiButton.h"

namespace {

// The build zone as long as it lives; the state does not hold it.
GameObject* liveObject(const WeakPtr<GameObject>& object) {
    // A killed object can still be held by somebody, so a non-null pointer alone does not prove it
    // alive.
    GameObject* o = object.get();
    return o && !o->isDead() ? o : nullptr;
}

CoCamera* cameraOf(GameObject* object) { return object ? object->find<CoCamera>() : nullptr; }

// The HUD's button of that name, or null (logged: the HUD's data lacks it).
CoUiButton* hudButton(GameObject* hud, const char* name) {
    GameObject* object = hud->findDescendant(name);
    CoUiButton* button = object ? object->find<CoUiButton>() : nullptr;
    if (!button) logLine("error", formatString("%s: the battle HUD has no button %s", templPathOf(hud), name).c_str());
    return button;
}

// Puts up the battle HUD with its stop and fast-forward buttons; null (logged)
// when the data has no HUD, and the battle runs without one.
StrongPtr<GameObject> makeHud(Env& env) {
    // The folder is checked first, so `findTempl` is not asked about a folder that does not exist.
    GoTempl* templ = env.m_templDir && env.m_templDir->dirAt("/templs/ui/gameHud")
                         ? env.findTempl(StateBattleIntro::kHudTempl)
                         : nullptr;
    EnvDir* dir = env.findDir(StateBattleIntro::kHudDir);
    if (!templ || !dir) {
        logLine("error", formatString("no battle HUD %s in %s: the battle runs without one",
                                      StateBattleIntro::kHudTempl, StateBattleIntro::kHudDir)
                             .c_str());
        return nullptr;
    }
    StrongPtr<GameObject> hud = templ->instantiate(dir, nullptr, true, nullptr, true);
    if (!hud) return nullptr;
    Env* e = &env;
    if (CoUiButton* stop = hudButton(hud.get(), "buttonStopBattle")) {
        stop->m_clickEvent->subscribe(hud.get(), [e]() { onStopBattleClicked(e); });
    }
    if (CoUiButton* fast = hudButton(hud.get(), "buttonFastForward")) {
        // A raw pointer, so that the callback does not own the HUD whose button holds it; a strong
        // one would make a cycle.
        GameObject* holder = hud.get();
        fast->m_clickEvent->subscribe(hud.get(), [holder]() { setFastForwardHolder(holder); });
        fast->m_releaseEvent->subscribe(hud.get(), []() { setFastForwardHolder(nullptr); });
    }
    return hud;
}

}  // namespace

void StateBattleIntro::enter(DirectorState* /*previous*/) {
    CoCamera* found = findCamera(m_env);
    m_camera = found ? found->getOwner() : nullptr;
    if (CoCamera* camera = cameraOf(m_camera.get())) {
        // The player neither pans nor zooms until the battle frames itself.
        camera->setInputLocked(true);
    }
    CoGame* game = findCoGame(*m_env);
    // A level without a `CoGame` counts as one being played and gets its HUD too.
    if (!game || !game->m_attract) {
        EnvDir* dir = levelObjectDir(*m_env);
        GameObject* builder = dir ? dir->findGo(StateBuild::kBuilderName, false, nullptr, nullptr) : nullptr;
        if (builder) builder->kill();
        StrongPtr<GameObject> hud = makeHud(*m_env);
        if (CoLevelLogic* logic = findLevelLogic(m_env)) {
            logic->recordPlayerResources();
            logic->m_hud = hud;
        }
        if (CoCamera* camera = cameraOf(m_camera.get())) {
            // The build phase pointed the camera at a focus group inside the builder, which was
            // killed above, so the HUD takes its place.
            if (hud) camera->setFocusGroup(hud.get());
        }
    }
    m_env->resetTime();
    const auto& zones = m_env->objectsWithComponent(CoBuildZone::typeName());
    m_buildZone = zones.empty() ? nullptr : zones.back().get();
    m_slideSpeed = kSlideSpeed;
    m_timer = kDuration;
    if (CoDirector* director = findDirector(m_env)) director->m_battleIntroStarted = true;
}

void StateBattleIntro::exit(DirectorState* /*next*/) {
    if (CoCamera* camera = cameraOf(m_camera.get())) {
        camera->setInputLocked(false);
    }
    if (GameObject* zone = liveObject(m_buildZone)) zone->kill();
}

void StateBattleIntro::update(float dt) {
    if (GameObject* zone = liveObject(m_buildZone)) {
        if (CoPlacement* placement = zone->find<CoPlacement>()) {
            // The shift is per step: at dt = 0.02 the zone moves 10000 * 0.02 = 200 units.
            placement->setTransform(Mat3::translation(Vec2(0.0f, m_slideSpeed * dt)) * placement->getStoredTransform());
        }
    }
    // With steps of 0.25 s the timer reaches 0 in the fourth update, and the switch comes in that
    // same update. A single step longer than the whole duration ends the state at once.
    m_timer -= dt;
    if (m_timer <= 0.0f) directorSetState(m_env, "battle");
    // Also in the frame the state ends: the battle's own update follows in it.
    battleCamera(m_env, m_camera.get());
}

void onStopBattleClicked(Env* env) {
    CoGame* game = env ? findCoGame(*env) : nullptr;
    // Without a game nothing is reloaded, and `g_skipIntro` keeps its value; it is set only along
    // with a reload.
    if (!game) return;
    game->loadLevel(-1, false);
    g_skipIntro = true;
}

// There is one global slot: a new holder replaces the old one, and null clears it whoever set it.
void setFastForwardHolder(GameObject* object) { g_fastForwardHolder = object; }
