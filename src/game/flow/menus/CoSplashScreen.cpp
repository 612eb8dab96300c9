/*
 * One running clock drives the whole screen: the brightness is worked out afresh from the elapsed
 * time at each update, so no separate fade state is kept.
 */
#include "flow/menus/CoSplashScreen.h"

#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "object/Env.h"
#include "render/CoSpriteRender.h"

CoSplashScreen::MyDef::MyDef() { m_steersTheGame = true; }

void CoSplashScreen::start(int) { addThinker(2.0f); }

void CoSplashScreen::update(float dt) {
    m_elapsed += dt;
    if (m_elapsed < kHoldTime) return;
    if (m_elapsed >= kEndTime) {
        Env* env = getOwner()->getEnv();
        if (CoGame* game = env ? findCoGame(*env) : nullptr) game->showStartScreen();
        return;
    }
    // At 3 s, b = 1 - (3 - 2) / (4 - 2) = 0.5.
    const float b = 1.0f - (m_elapsed - kHoldTime) / (kEndTime - kHoldTime);
    if (CoSpriteRender* sprite = getOwner()->co<CoSpriteRender>()) sprite->setColorScale(Vec4(b, b, b, 1));
}
