/*
 * Waits for one of two ways out: the select handler bound in the focus group, and an idle clock
 * that update advances. Both look the game up at the moment they need it and do nothing without
 * one. The start takes the activity baseline before any update runs, so input from before the
 * screen does not count as the player acting on it.
 */
#include "flow/menus/CoStartScreen.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "engine/InputButtonHandler.h"
#include "engine/Sound.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "object/Env.h"
#include "ui/CoFocusGroup.h"

CoStartScreen::MyDef::MyDef() {
    m_steersTheGame = true;
    property("attractDelay", &CoStartScreen::m_attractDelay, kNonNegative);
}

void CoStartScreen::start(int) {
    playMusic("menu");
    m_idleTime = 0.0f;
    m_seenActivity = inputActivity();
    addThinker(2.0f);
    GameObject* owner = getOwner();
    CoFocusGroup* focus = owner->co<CoFocusGroup>();
    if (!focus || !focus->getGroup()) return;  // reported: the screen cannot be left without one
    new InputButtonHandler(
        "buildSelect", focus->getGroup(), owner, [this](bool) { onSelect(); }, true);
}

void CoStartScreen::update(float dt) {
    if (m_attractRequested || m_attractDelay <= 0.0f) return;
    const unsigned activity = inputActivity();
    // Only a difference from the last value seen matters; the update that notices one adds none of
    // its dt to the idle time.
    if (activity != m_seenActivity) {
        m_seenActivity = activity;
        m_idleTime = 0.0f;
        return;
    }
    m_idleTime += dt;
    if (m_idleTime < m_attractDelay) return;
    Env* env = getOwner()->getEnv();
    CoGame* game = env ? findCoGame(*env) : nullptr;
    // The request flag is still clear here, so the next update tries again.
    if (!game) return;
    // Asked once: each call moves the sequence on by a battle, and the switch
    // only happens at the next frame.
    m_attractRequested = true;
    logLine("director", formatString("start screen idle for %.1f s: attract sequence", double(m_idleTime)).c_str());
    game->nextAttractShip();
}

void CoStartScreen::onSelect() {
    Env* env = getOwner()->getEnv();
    CoGame* game = env ? findCoGame(*env) : nullptr;
    if (game) game->showLevelSelect(false);
}
