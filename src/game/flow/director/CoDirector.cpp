/*
 * Keeps one director state running at a time and swaps it on request. `setState` turns a name into
 * a state object and hands it to `switchToState`, which exits the old state and enters the new
 * one, while `update` picks the first state and then drives the current one. The free functions at
 * the end reach the director through an `Env`.
 */
#include "flow/director/CoDirector.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/StateAttractStart.h"
#include "flow/director/StateBattle.h"
#include "flow/director/StateBattleIntro.h"
#include "flow/director/StateBuild.h"
#include "flow/director/StateDisplayUnlocks.h"
#include "flow/director/StateEnemyBuild.h"
#include "flow/director/StateIntro.h"
#include "flow/director/StateTalky.h"
#include "object/Env.h"

CoDirector::MyDef::MyDef() {
    m_steersTheGame = true;
    m_trackInEnv = true;
}

CoDirector::CoDirector() : m_makeState(makeDirectorState) {}

// No state is chosen here; the first `update` does that, on finding `m_state` empty.
void CoDirector::start(int /*phase*/) { addThinker(0.0f); }

// Attract mode wins over a ship named for editing; without either the level opens with its intro.
void CoDirector::chooseFirstState() {
    Env* env = getOwner()->getEnv();
    CoGame* game = env ? findCoGame(*env) : nullptr;
    if (game && game->m_attract) {
        setState("attractStart");
    } else if (!g_editShipName.empty()) {
        m_enemyEditMode = true;
        setState("enemyBuild");
    } else {
        setState("intro");
    }
}

// Takes a snapshot of the input activity, so only input after this call differs from it and
// triggers `update`.
void CoDirector::leaveAttractOnInput() {
    m_leaveOnInput = true;
    m_inputSeen = inputActivity();
}

void CoDirector::update(float dt) {
    if (m_leaveOnInput && inputActivity() != m_inputSeen) {
        // Cleared first, so one request leads to a single `onAttractSelect`.
        m_leaveOnInput = false;
        onAttractSelect(getOwner()->getEnv());
    }
    if (!m_state) chooseFirstState();
    // Held through its own update, which may switch it away.
    StrongPtr<DirectorState> running = m_state;
    // A state that switches during its update has its successor updated in the same call with the
    // same `dt`. If the intro switches to "talky", that runs at once; the loop ends only when an
    // update leaves its state in place.
    while (running) {
        running->update(dt);
        if (m_state == running) break;
        running = m_state;
    }
}

void CoDirector::setState(const std::string& name) {
    StrongPtr<DirectorState> state = m_makeState ? m_makeState(name) : StrongPtr<DirectorState>();
    // An unknown name gives no state, and the current one stays.
    if (state) switchToState(state);
}

void CoDirector::startBattleIntro() { setState("battleIntro"); }

// `state` must not be null. `old` keeps the leaving state alive through both calls, and the new
// state has its `m_env` before `enter` runs.
void CoDirector::switchToState(StrongPtr<DirectorState> state) {
    StrongPtr<DirectorState> old = m_state;
    m_state = state;
    state->m_env = getOwner()->getEnv();
    if (old) old->exit(state.get());
    state->enter(old.get());
}

// Builds a new object at each call, so nothing carries over in a state's members from an earlier
// visit.
StrongPtr<DirectorState> makeDirectorState(const std::string& name) {
    if (name == "intro") return StrongPtr<DirectorState>(new StateIntro);
    if (name == "talky") return StrongPtr<DirectorState>(new StateTalky(false));
    if (name == "displayUnlocks") return StrongPtr<DirectorState>(new StateDisplayUnlocks);
    if (name == "build") return StrongPtr<DirectorState>(new StateBuild);
    if (name == "battleIntro") return StrongPtr<DirectorState>(new StateBattleIntro);
    if (name == "battle") return StrongPtr<DirectorState>(new StateBattle);
    if (name == "enemyBuild") return StrongPtr<DirectorState>(new StateEnemyBuild);
    if (name == "attractStart") return StrongPtr<DirectorState>(new StateAttractStart);
    return StrongPtr<DirectorState>();
}

CoDirector* findDirector(Env* env) { return env ? env->first<CoDirector>() : nullptr; }

void directorSetState(Env* env, const std::string& name) {
    if (CoDirector* director = findDirector(env)) {
        director->setState(name);
    } else {
        logLine("error", formatString("director state %s asked for in a level without a director", name).c_str());
    }
}

void startPostBattleTalky(Env* env) {
    if (CoDirector* director = findDirector(env)) {
        // The post-battle variant has no name in `makeDirectorState`, so it is built here and
        // bypasses `setState`.
        director->switchToState(StrongPtr<DirectorState>(new StateTalky(true)));
    } else {
        logLine("error", "post-battle dialogue asked for in a level without a director");
    }
}
