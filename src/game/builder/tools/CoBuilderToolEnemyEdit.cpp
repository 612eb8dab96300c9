/*
 * Turns a press on another team's piece into a request to edit that piece's ship. The start
 * subscribes the press handler only with cheats on, so the handler does not test the setting
 * again. The handler climbs from the hovered piece to its ship, and from there to the name of the
 * first parent template.
 */
#include "builder/tools/CoBuilderToolEnemyEdit.h"

#include "builder/BuilderShipFile.h"
#include "builder/CoShipBuilder.h"
#include "builder/contracts/ShipEditorLoader.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "object/GoTempl.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "ui/CoUiTarget.h"

namespace {

const char* const kChannel = "builderCheat";
const int kPlayerTeam = 0;

}  // namespace

CoBuilderToolEnemyEdit::MyDef::MyDef() { m_steersTheGame = true; }

void CoBuilderToolEnemyEdit::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (!cheatsEnabled()) {
        logLine(kChannel, "Enemy editing needs the setting \"cheats\"");
        return;
    }
    if (CoUiTarget* target = owner->findAncestor<CoUiTarget>())
        target->m_pressEvent->subscribe(owner, this, &CoBuilderToolEnemyEdit::onPress);
    logLine(kChannel, "Select enemy to edit");
}

void CoBuilderToolEnemyEdit::onPress(bool down) {
    if (!down) return;
    Env* env = getOwner()->getEnv();
    CoShipBuilder* builder = env ? CoShipBuilder::find(env) : nullptr;
    GameObject* hovered = builder ? builder->m_hovered.get() : nullptr;
    if (!hovered || findTeamId(hovered) == kPlayerTeam) return;
    GameObject* ship = ownerOf(hovered->findAncestor<CoShip>());
    GoTempl* templ = ship ? ship->getTempl() : nullptr;
    // A ship whose template has no parent has no name to open.
    if (!templ || templ->m_parentNames.empty()) return;
    ShipEditorLoader* loader = findShipEditorLoader(env);
    if (!loader) return;
    // The name is copied, since the log line still needs it after the loader has run.
    const std::string name = templ->m_parentNames.front();
    loader->editShip(name);
    logLine(kChannel, formatString("editShip=%s", name).c_str());
}
