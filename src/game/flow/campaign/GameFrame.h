#pragma once
/// The game's frame hook and its levels. Exactly one level runs at a time,
/// each in an environment of its own (`g_currentEnv`). Any part of the game
/// asks the current environment's `CoGame` for the next level; `gameFrame`,
/// which the frame loop runs first in every frame, carries the switch out:
/// the old level's objects are killed, a fresh environment is built on the
/// level's directory, populated and started, becomes current, and then the
/// request's callback runs. Main thread only.

#include "core/RefCounted.h"
#include "flow/campaign/CoGame.h"

#include <string>

class Env;
class GameObject;

/// Set by the battle's fast-forward button to the object holding it while it
/// is held; cleared on release.
extern StrongPtr<GameObject> g_fastForwardHolder;
/// The enemy-ship template the next level opens in the enemy-ship editor;
/// empty for an ordinary level. The director reads it to pick its first state.
extern std::string g_editShipName;
/// Set where a battle is restarted (the HUD's stop button, the failure menu's
/// retry, the builder's ship reset): the next level's intro clears it and goes
/// straight to the build phase.
extern bool g_skipIntro;

/// Template of the game object every environment gets.
constexpr const char* kGameTempl = "/templs/game/game";

/// The frame hook: when there is no environment yet, asks a first one (the
/// game alone) for the start screen ("/levels/startScreen");
/// then carries out the switch the current game has pending, and reads the
/// developer inputs "cheatRealLevelSelect" (the level select) and
/// "restartLevel" (the running battle is won at once), both only with the
/// setting "cheats" on. A level whose directory does not exist is refused
/// (logged on "error") and the current level stays. A switch lets every
/// save handed to the file writer land, and tries every failed save again
/// (`landAllSaves`), before the next level reads its templates; handed saves
/// land again once the old level's objects are gone. A campaign
/// level played on a saved ship (`CoGame::m_nextSavedShip`) is built with its
/// fatal errors collected: when there are any and the level builds without
/// any on its default ship, the saved ship is kept aside, seeded again
/// (`reseedPlayerShip`) and the level built on the fresh copy; else the level
/// is built on the saved ship again, its errors shown as always.
void gameFrame();

/// The game's last step before it quits: the current level's objects are
/// killed as at a level switch, what holds them outside the environment lets
/// go, and the environment goes. Objects that keep each other alive (a body's
/// collision callbacks hold their own object) are only freed once killed, so
/// merely dropping the environment would leave them behind. Then every save
/// handed to the file writer lands and every failed save is tried once more;
/// a file that still cannot be saved gets one line on "error"
/// (`landAllSavesAtQuit`). Nothing happens without a current environment.
void endCurrentLevel();

/// Builds the level's environment on a fresh template tree of "/objects/":
/// the level arguments and "/activeLevel" (to `levelPath`) become aliases,
/// the game object is made first, then every template of the level's
/// directory is instantiated and started. The environment becomes
/// `g_currentEnv` (releasing the previous one) before `onLoaded` runs.
/// A missing level directory is logged and gives an environment with only
/// the game in it.
Env* createLevelEnv(const std::string& levelPath, const CoGame::LevelArgs& args, const CoGame::LevelLoaded& onLoaded);

/// The `CoGame` of the environment's game object (its first object with a
/// "game"), or null.
CoGame* findCoGame(Env& env);

/// Whether the game asks for fast-forward (five sub-steps per frame): the
/// holder is set and its object is not dead.
bool fastForwardRequested();
