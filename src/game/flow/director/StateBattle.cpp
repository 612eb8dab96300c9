/*
 * Marks the battle begun, then frames the fight anew at each update. `enter` has to come first, as
 * it looks up the camera object that `update` passes on. `battleCamera` remembers no ships between
 * calls and needs nothing from the state, so the battle intro calls it as well.
 */
#include "flow/director/StateBattle.h"

#include "engine/Sound.h"
#include "flow/camera/CoCamera.h"
#include "flow/director/CoDirector.h"
#include "object/Env.h"
#include "render/WoGraphical.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoGunManager.h"

#include <algorithm>
#include <string>

void StateBattle::enter(DirectorState* /*previous*/) {
    CoCamera* camera = findCamera(m_env);
    m_camera = camera ? camera->getOwner() : nullptr;
    if (CoDirector* director = findDirector(m_env)) director->m_battleStarted = true;
    playSound("battleStart");
    playMusic("battle");
}

void StateBattle::update(float /*dt*/) { battleCamera(m_env, m_camera); }

void battleCamera(Env* env, GameObject* camera) {
    if (!env) return;
    // Asked at every step: the name is made once.
    static const std::string kDefaultSpace("default");
    WoGraphical* layer = WoGraphical::of(*env, kDefaultSpace);
    GameObject* player = nullptr;
    for (const StrongPtr<GameObject>& ship : env->objectsWith<CoShip>()) {
        // There is no break, so a later match replaces an earlier one.
        if (!ship->isDead() && findTeamId(ship.get()) == 0) player = ship.get();
    }
    if (!player) return;
    ShapeBox box = player->co<CoShip>()->getBounds();
    if (box.minX > box.maxX) return;
    const CoGunManager* guns = player->find<CoGunManager>();
    GameObject* target = guns ? guns->m_target.get() : nullptr;
    if (target && !target->isDead()) {
        CoShip* enemy = target->findAncestor<CoShip>();
        if (enemy && !enemy->getOwner()->isDead()) {
            const ShapeBox other = enemy->getBounds();
            // Stricter than the test of the player's box: a target box of zero width is left out
            // too.
            if (other.minX < other.maxX) box.unite(other);
        }
    }
    if (box.maxX < box.minX) return;
    CoCamera* cam = camera ? camera->find<CoCamera>() : nullptr;
    if (!cam) return;
    ViewBox view;
    view.minX = box.minX - kBattleMargin;
    view.minY = box.minY - kBattleMargin;
    view.maxX = box.maxX + kBattleMargin;
    view.maxY = box.maxY + kBattleMargin;
    const float w = view.width();
    const float h = view.height();
    const Vec2 viewport = layer->viewportSize();
    if (viewport.y() <= 0.0f || viewport.x() <= 0.0f) return;
    const float f = viewport.x() / viewport.y();
    // For a 1000 x 500 box the margins give w = 2000 and h = 1500. A 1600 x 800 viewport has f =
    // 2, above 1.33, so m = (2 * 1500 - 2000) / 2 = 500 and the view becomes 3000 x 1500. The
    // height stays; in the other case the width does.
    if (f > w / h) {
        const float m = (f * h - w) / 2.0f;
        view.minX -= m;
        view.maxX += m;
    } else {
        const float m = (w / f - h) / 2.0f;
        view.minY -= m;
        view.maxY += m;
    }
    cam->moveTo(view, 2);
}
