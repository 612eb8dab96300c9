/*
 * Opens a level with a camera flight that alternates between waiting and moving. m_pause carries
 * the phase: above 0 the view waits, at or below 0 a move is under way. enter locks the camera
 * input, plans the stops and places the view on the first; update starts one move when a pause
 * runs out and steps to the next stop on arrival. exit gives the camera back to the player. The
 * camera is held weakly and looked up again at each use, since it can go before the state does.
 */
#include "flow/director/StateIntro.h"

#include "builder/CoBuildZone.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "engine/Sound.h"
#include "flow/camera/CoCamera.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"

#include <cmath>
#include <limits>

namespace {

CoCamera* cameraOf(const WeakPtr<GameObject>& object) {
    GameObject* o = object.get();
    return isLiveObject(o) ? o->find<CoCamera>() : nullptr;
}

// The template path the level is known by: that of its level-logic object.
std::string levelPath(Env& env) {
    CoLevelLogic* logic = findLevelLogic(&env);
    GoTempl* templ = logic ? logic->getOwner()->templIfSet() : nullptr;
    return templ ? templ->getPath() : std::string();
}

}  // namespace

const char* StateIntro::musicForPath(const std::string& path) {
    // The words are looked for anywhere in the path and the first hit wins, so a path with both
    // "jungle" and "ice" gives "builderJungle". A path with none of them gives "builderLab".
    if (path.find("jungle") != std::string::npos) return "builderJungle";
    if (path.find("village") != std::string::npos) return "builderVillage";
    if (path.find("ice") != std::string::npos) return "builderIce";
    return "builderLab";
}

void StateIntro::enter(DirectorState* /*previous*/) {
    playMusic(musicForPath(levelPath(*m_env)));
    // The ships stand still from here through the build phase; the builder
    // switches the world on again when the battle intro removes it.
    WoPhysical::of(*m_env)->m_enabled = false;

    CoCamera* camera = findCamera(m_env);
    if (!camera) {
        logLine("director", "intro: the level has no camera; there is no fly-over");
        // The flag is cleared before handing on, so it applies to one level start; the copy keeps
        // its value for the choice below.
        const bool skip = g_skipIntro;
        g_skipIntro = false;
        directorSetState(m_env, skip ? "build" : "talky");
        return;
    }
    camera->setInputLocked(true);
    m_camera = camera->getOwner();
    camera->zoomTo(kScale, 0);
    m_buttonLatch = true;

    planWaypoints();
    // planWaypoints leaves at least the build zone in the list, so front and back are valid here.
    camera->moveCenterTo(m_waypoints.front(), 0);
    m_pause = kPause;
    m_index = 0;

    if (g_skipIntro) {
        g_skipIntro = false;
        camera->lookAt(m_waypoints.back(), kScale, 0);
        directorSetState(m_env, "build");
    }
}

void StateIntro::planWaypoints() {
    CoCamera* camera = cameraOf(m_camera);
    Vec2 home = camera->m_initialCenter;
    CoBuildZone* zone = m_env->first<CoBuildZone>();
    CoShapeSource* shape = zone ? zone->getOwner()->find<CoShapeSource>() : nullptr;
    if (shape && shape->getShape()) {
        const Vec2 lo = shape->boundsMin(), hi = shape->boundsMax();
        // The enemy stops share the y of home, and the last stop adds kLift back. A zone from y
        // 100 to 300 has its centre at 200: the enemies are passed at y 0 and the flight ends at y
        // 200.
        home = Vec2((lo.x() + hi.x()) * 0.5f, (lo.y() + hi.y()) * 0.5f - kLift);
    }

    // With no enemy ship found these start values stay, both tests against home.x() fail, and the
    // build zone is the one stop.
    float minX = std::numeric_limits<float>::max();
    float maxX = -std::numeric_limits<float>::max();
    // A copy: a ship's bounds drop dead pieces, which must not disturb the list walked.
    const std::vector<StrongPtr<GameObject>> ships = m_env->objectsWithComponent(CoShip::typeName());
    for (const StrongPtr<GameObject>& ship : ships) {
        if (!isLiveObject(ship.get()) || findTeamId(ship.get()) == 0) continue;
        const ShapeBox& box = ship->co<CoShip>()->getBounds();
        // A ship with no piece left has no place to fly to.
        if (box.minX > box.maxX) continue;
        const float x = (box.minX + box.maxX) * 0.5f;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }

    m_waypoints.clear();
    // An extreme is visited when it lies beyond home on its own side. With home at x 0 and ships
    // at 500 and 900, the stops are 900 and then home, since 500 is not left of 0.
    if (maxX > home.x()) m_waypoints.push_back(Vec2(maxX, home.y()));
    if (minX < home.x()) m_waypoints.push_back(Vec2(minX, home.y()));
    m_waypoints.push_back(Vec2(home.x(), home.y() + kLift));
}

void StateIntro::exit(DirectorState* /*next*/) {
    if (CoCamera* camera = cameraOf(m_camera)) {
        camera->setInputLocked(false);
    }
}

void StateIntro::update(float dt) {
    CoCamera* camera = cameraOf(m_camera);
    if (!camera || m_waypoints.empty()) {
        directorSetState(m_env, "talky");  // the camera went with its level
        return;
    }
    const Vec2 last = m_waypoints.back();
    if (m_pause <= 0.0f) {
        const float cx = camera->m_current.centre().x();
        if (std::fabs(cx - m_waypoints[m_index].x()) < kArrival) {
            // The index moves on at arrival, so during the next pause it already names the coming
            // stop. The return keeps the button test below from asking for a second state change.
            if (++m_index >= m_waypoints.size()) {
                directorSetState(m_env, "talky");
                return;
            }
            m_pause = kPause;
        }
    } else {
        m_pause -= dt;
        // Reaching exactly 0 counts: a pause that ended without its move would wait forever.
        if (m_pause <= 0.0f) {
            const Vec2 target = m_waypoints[m_index];
            if (m_index + 1 == m_waypoints.size()) {
                camera->lookAt(target, kScale, kEasedMove);
            } else {
                camera->moveCenterTo(target, kEasedMove);
            }
        }
    }

    const bool pressed = isButtonDown("buildSelect");
    // The latch falls in the first update that finds the button up; from the next update on, a
    // press ends the flight.
    if (m_buttonLatch) {
        m_buttonLatch = pressed;
    } else if (pressed) {
        camera->lookAt(last, kScale, kFastMove);
        directorSetState(m_env, "talky");
    }
}
