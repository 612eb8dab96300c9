#include "flow/director/StateBuild.h"

#include "builder/CoShipBuilder.h"
#include "builder/hud/CoBuilderLeftBar.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/camera/CoCamera.h"
#include "flow/director/CoDirector.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "render/WoGraphical.h"
#include "ship/CoShip.h"
#include "ui/CoFocusGroup.h"

#include <algorithm>

namespace {

const int kOpeningMove = 0;  // the camera's jump: the phase opens on the ship

// The builder's template, or null without the engine's report of a missing
// folder: the state names what is missing itself.
GoTempl* findBuilderTempl(Env& env) {
    if (!env.m_templDir || !env.m_templDir->dirAt("/templs/builder")) return nullptr;
    return env.findTempl(StateBuild::kBuilderTempl);
}

// The camera's zoom and cycle keys work in the builder's input focus, and
// its indicators show the ships out of view while the player builds.
void giveCameraTheBuilder(Env& env, GameObject* builder) {
    CoCamera* camera = findCamera(&env);
    if (!camera) return;
    for (const StrongPtr<GameObject>& child : builder->children()) {
        if (isLiveObject(child.get()) && child->find<CoFocusGroup>()) {
            camera->setFocusGroup(child.get());
            break;
        }
    }
    camera->m_indicatorsOn = true;
}

// Brings the view from the intro's wide one onto the ship being edited.
void lookAtShip(Env& env, GameObject* ship) {
    CoCamera* camera = findCamera(&env);
    CoShip* shipInfo = ship->find<CoShip>();
    if (!camera || !shipInfo) return;
    const float leftBar =
        env.objectsWithComponent(CoBuilderLeftBar::typeName()).empty() ? 0.0f : CoCamera::kLeftBarShare;
    StateBuild::OpeningView view;
    if (!StateBuild::openingView(shipInfo->getBounds(), WoGraphical::of(env, "default")->viewportSize(), leftBar, view))
        return;
    camera->lookAt(view.centre, view.scale, kOpeningMove);
    logLine("director",
            formatString("build view %.1f %.1f scale %.4f", view.centre.x(), view.centre.y(), view.scale).c_str());
}

}  // namespace

void StateBuild::enter(DirectorState* /*previous*/) {
    GoTempl* templ = findBuilderTempl(*m_env);
    if (!templ) {
        logLine("director", formatString("no builder template %s: the level stays in its build phase without a builder",
                                         kBuilderTempl)
                                .c_str());
        return;
    }
    StrongPtr<GameObject> builder = templ->instantiate(levelObjectDir(*m_env), nullptr, true, nullptr, true);
    if (!builder) return;
    giveCameraTheBuilder(*m_env, builder.get());
}

void StateBuild::update(float /*dt*/) {
    if (m_framed) return;
    // The builder finds its ship at its first update; a builder without one
    // (a level with no player's ship) leaves the view where the intro put it.
    CoShipBuilder* builder = CoShipBuilder::find(m_env);
    GameObject* ship = builder ? builder->m_ship.get() : nullptr;
    if (!isLiveObject(ship)) return;
    m_framed = true;
    lookAtShip(*m_env, ship);
}

bool StateBuild::openingView(const ShapeBox& ship, const Vec2& viewport, float leftBarShare, OpeningView& out) {
    if (!(ship.minX <= ship.maxX && ship.minY <= ship.maxY)) return false;
    const float freeWidth = viewport.x() * (1.0f - leftBarShare);
    if (!(freeWidth > 0.0f && viewport.y() > 0.0f)) return false;
    const float w = ship.maxX - ship.minX + 2.0f * kOpeningMargin;
    const float h = ship.maxY - ship.minY + 2.0f * kOpeningMargin;
    out.scale = std::min({freeWidth / w, viewport.y() / h, kMaxOpeningScale});
    // The free part's middle lies half the bar's width right of the screen's.
    const float barShift = viewport.x() * leftBarShare * 0.5f / out.scale;
    out.centre = Vec2((ship.minX + ship.maxX) * 0.5f - barShift, (ship.minY + ship.maxY) * 0.5f);
    return true;
}
