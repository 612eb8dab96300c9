/*
 * Swaps one ship of a running level for a fresh copy of its template, then borrows the setup of
 * the ordinary build phase for it. The old ship and the template are both looked up before
 * anything is killed, so a failure there leaves the level's objects as they were, with the physics
 * stopped. Each failure requests "build" and returns at once. The builder gets its new ship last,
 * because it is looked up by name after the build setup has run.
 */
#include "flow/director/StateEnemyBuild.h"

#include "builder/CoShipBuilder.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/camera/CoCamera.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "flow/director/StateBuild.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "physics/WoPhysical.h"
#include "ship/CoShip.h"

namespace {

// The ship whose template names the edited one as its first parent, or null.
GameObject* findEditedShip(Env& env) {
    for (const StrongPtr<GameObject>& ship : env.objectsWithComponent(CoShip::typeName())) {
        GoTempl* templ = ship->isDead() ? nullptr : ship->getTempl();
        if (templ && !templ->m_parentNames.empty() && templ->m_parentNames.front() == g_editShipName) return ship.get();
    }
    return nullptr;
}

void fallBackToBuild(Env* env, const char* why) {
    logLine("error", formatString("enemy ship %s: %s; an ordinary build phase instead", g_editShipName, why).c_str());
    directorSetState(env, "build");
}

}  // namespace

void StateEnemyBuild::enter(DirectorState* /*previous*/) {
    WoPhysical::of(*m_env)->m_enabled = false;
    GameObject* old = findEditedShip(*m_env);
    if (!old) {
        fallBackToBuild(m_env, "no ship of the level is made from it");
        return;
    }
    // Read before the kill below, so that the new ship can be put into the old one's directory.
    EnvDir* dir = old->m_envDir.get();
    TemplDir* templs = m_env->m_templDir.get();
    GoTempl* templ = nullptr;
    if (templs) {
        try {
            templ = templs->findTempl(g_editShipName, nullptr);
        } catch (const std::exception&) {
            templ = nullptr;
        }
    }
    if (!templ) {
        fallBackToBuild(m_env, "not a template");
        return;
    }
    CoPlacement* oldPlacement = old->find<CoPlacement>();
    // Copied by value before the kill; an old ship without a placement gives identity.
    const Mat3 transform = oldPlacement ? oldPlacement->getStoredTransform() : Mat3::identity();
    old->kill();
    StrongPtr<GameObject> ship = templ->instantiate(dir, nullptr, false, nullptr, true);
    if (!ship) {
        fallBackToBuild(m_env, "its template made nothing");
        return;
    }
    // The place is set before start, so the ship's components start where the old ship stood.
    if (CoPlacement* placement = ship->find<CoPlacement>()) placement->setTransform(transform);
    ship->start();

    StateBuild build;
    build.m_env = m_env;
    build.enter(this);
    EnvDir* levelDir = levelObjectDir(*m_env);
    GameObject* builder = levelDir ? levelDir->findGo(StateBuild::kBuilderName, false, nullptr, nullptr) : nullptr;
    if (CoShipBuilder* shipBuilder = builder ? builder->find<CoShipBuilder>() : nullptr) {
        shipBuilder->m_ship = ship;
        shipBuilder->setTool("grab");
    }
    CoCamera* camera = findCamera(m_env);
    CoShip* coShip = ship->find<CoShip>();
    if (camera && coShip) {
        const ShapeBox& box = coShip->getBounds();
        // An empty box has minX above maxX, and its middle would mean nothing, so the camera then
        // stays put. A box from x 100 to 300 and y 0 to 80 is looked at in (200, 40).
        if (box.minX <= box.maxX) {
            camera->lookAt(Vec2((box.minX + box.maxX) * 0.5f, (box.minY + box.maxY) * 0.5f), 0.5f, 0);
        }
    }
}
