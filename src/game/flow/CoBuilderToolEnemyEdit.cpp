/*
 * Opens an enemy ship for editing when the player presses on it in the ship builder. start
 * subscribes onPress to the press event of the enclosing UI target, but only with cheats enabled.
 * onPress goes from the hovered object to its ship, and from the ship's template to the name
 * passed to the game.
 */
#include "flow/CoBuilderToolEnemyEdit.h"

#include "builder/BuilderShipFile.h"
#include "builder/CoShipBuilder.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/CoGame.h"
#include "flow/GameFrame.h"
#include "object/GoTempl.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "ui/CoUiTarget.h"

namespace {

const char* const kChannel = "builderCheat";
const int kPlayerTeam = 0;

}  // namespace

CoBuilderToolEnemyEdit::MyDef::MyDef() = default;

void CoBuilderToolEnemyEdit::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (!cheatsEnabled()) {
        logLine(kChannel, "Enemy editing needs the setting \"cheats\"");
        return;
    }
    GameObject* targetObject = owner->findAncestorWithComponent(CoUiTarget::typeName());
    if (targetObject)
        targetObject->co<CoUiTarget>()->m_pressEvent->subscribe(owner, this, &CoBuilderToolEnemyEdit::onPress);
    logLine(kChannel, "Select enemy to edit");
}

void CoBuilderToolEnemyEdit::onPress(bool down) {
    if (!down) return;
    Env* env = getOwner()->getEnv();
    CoShipBuilder* builder = env ? CoShipBuilder::find(env) : nullptr;
    GameObject* hovered = builder ? builder->m_hovered.get() : nullptr;
    // Nothing hovered, or something of the player's own team, ends the press silently.
    if (!hovered || findTeamId(hovered) == kPlayerTeam) return;
    GameObject* ship = hovered->findAncestorWithComponent(CoShip::typeName());
    GoTempl* templ = ship ? ship->getTempl() : nullptr;
    // The name to edit is the template's first parent, so a template without parents cannot be
    // edited.
    if (!templ || templ->m_parentNames.empty()) return;
    GameObject* game = findGame(*env);
    if (!game) return;
    const std::string name = templ->m_parentNames.front();
    game->co<CoGame>()->editShip(name);
    logLine(kChannel, formatString("editShip=%s", name).c_str());
}
