#include "flow/menus/CoStartScreen.h"

#include "core/Log.h"
#include "engine/InputButtonHandler.h"
#include "engine/Sound.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "object/Env.h"
#include "ui/CoFocusGroup.h"

CoStartScreen::MyDef::MyDef() = default;

void CoStartScreen::start(int) {
    playMusic("menu");
    GameObject* owner = getOwner();
    CoFocusGroup* focus = owner->co<CoFocusGroup>();
    if (!focus || !focus->getGroup()) return;  // reported: the screen cannot be left without one
    new InputButtonHandler(
        "buildSelect", focus->getGroup(), owner, [this](bool) { onSelect(); }, true);
}

void CoStartScreen::onSelect() {
    Env* env = getOwner()->getEnv();
    CoGame* game = env ? findCoGame(*env) : nullptr;
    if (game) game->showLevelSelect(false);
}
