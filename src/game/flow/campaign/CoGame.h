#pragma once
/// `CoGame` (tag "game"): the game's object in every environment, through
/// which any part of the game asks for the next level. A request only
/// records the pending switch; `gameFrame` carries it out at the start of
/// the next frame, so nothing of the old level runs after the frame that
/// asked. Each environment gets a fresh game object from "/templs/game/game",
/// so a switch's arguments and callback never reach the switch after it.
///
/// With the setting "drawFps" on, the game also shows the frame rate: a text
/// object from "/templs/ui/drawFps", refreshed every tenth update.
/// Main thread only.

#include "builder/contracts/ShipEditorLoader.h"
#include "object/ComponentFamily.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class CoGame : public ComponentT<CoGame>, public ShipEditorLoader {
public:
    static constexpr const char* className = "CoGame";
    struct MyDef : ComponentDefT<CoGame> {
        MyDef();
    };

    /// Level arguments: each entry (alias path, target path) becomes an
    /// object-directory alias in the next level's environment ("/playerShip").
    using LevelArgs = std::map<std::string, std::string>;
    /// Run once the next level's environment has become current.
    using LevelLoaded = std::function<void()>;
    /// A campaign level's saved player ship, which the switch builds the level
    /// on ("/playerShip"), and the level's own default ship it was seeded from.
    /// All empty for a level not played on a saved ship.
    struct SavedShip {
        std::string folder;         ///< the saved ship's folder, as a path of the file system
        std::string defaultFolder;  ///< the default ship's folder, as a path of the file system
        std::string defaultPath;    ///< the default ship's template path, for "/playerShip"
    };

    /// The levels of the attract sequence, by level key, in the order played.
    static constexpr const char* kAttractKeys[] = {"laserBoss", "mirvMan", "bigFish", "iceGun"};
    static constexpr int kAttractCount = 4;
    /// Where the saved player ships and the attract ships live.
    static constexpr const char* kPlayerShipsDir = "/save/playerShips";
    static constexpr const char* kAttractShipsDir = "/templs/attractShips";
    static constexpr const char* kStartScreen = "/levels/startScreen";
    static constexpr const char* kLevelSelect = "/levels/levelSelectMenu";
    static constexpr const char* kCutsceneLevel = "/levels/cutscenes/base";
    static constexpr const char* kPartnerSplash = "/levels/morrowlarkSplash";

    /// Template of the frame-rate text, and where it stands and draws.
    static constexpr const char* kRateTempl = "/templs/ui/drawFps";
    static constexpr float kRateX = 1800, kRateY = 1000;
    static constexpr float kRateLayer = 100000;
    /// Updates per frame-rate measurement.
    static constexpr int kRateSamples = 10;

    CoGame();
    ~CoGame() override;

    /// Asks for the level directory at `path` at the next frame. Each form
    /// replaces the whole pending switch: what a form does not take is left
    /// empty, so a later request never runs with an earlier one's arguments
    /// or callback.
    void setNextLevel(const std::string& path);
    void setNextLevel(const std::string& path, LevelLoaded onLoaded);
    void setNextLevel(const std::string& path, const LevelArgs& args);
    void setNextLevel(const std::string& path, const LevelArgs& args, LevelLoaded onLoaded);
    /// Makes sure the level's saved player ship folder
    /// "/save/playerShips/levelShip_<key>" exists, seeding it on first use
    /// from the "playerShip" folder of the level's production directory
    /// `levelPath`; an existing folder with its ship is never touched. Records
    /// the folder in the player data and returns its template path, which the
    /// level gets as "/playerShip". "" for a key that is not a safe folder name.
    std::string preparePlayerShip(const std::string& levelPath, const std::string& levelKey);
    /// The folders, as paths of the file system, of the level's default
    /// player ship (the "playerShip" folder of its production directory
    /// `levelPath`) and of the player's saved copy of it. False, with both
    /// still given, when `levelPath` names no directory.
    bool playerShipFolders(const std::string& levelPath, const std::string& levelKey, std::string& defaultShip,
                           std::string& savedShip) const;
    /// Switches to the next battle of the attract sequence (the production
    /// levels of `kAttractKeys` in order, each with its prepared ship from
    /// "/templs/attractShips"), or after the last one back to the start screen.
    void nextAttractShip();
    /// Asks for the start screen.
    void showStartScreen();
    /// Asks for the partner's splash level.
    void showPartnerSplash();

    /// Asks for the campaign level at `index` of the level list (a negative
    /// index: the player data's "lastLevel"), kept inside the list. Unless
    /// `skipCutscene` is set, a level the player has not started plays its
    /// cutscene first. The level's saved ship is prepared and becomes the
    /// level's "/playerShip" (and `m_nextSavedShip`); "lastLevel" is saved. A
    /// level without a production directory is refused (logged) and nothing
    /// is asked for.
    void loadLevel(int index, bool skipCutscene);
    /// Plays the cutscene of that name (its script section is the name
    /// followed by "cutscene"), then goes on to the level at `levelIndex`, or
    /// to the level select when it is negative. With "playCutscenes" off, or
    /// without the section, goes on at once.
    void playCutscene(const std::string& name, int levelIndex);
    /// Called by the cutscene player when its cutscene has ended.
    void cutsceneDone(int levelIndex);
    /// Asks for the level select, or first for the "intro" cutscene while the
    /// first level has not been started and `skipIntro` is not set.
    void showLevelSelect(bool skipIntro);
    /// Reloads the last played level with the enemy ship `shipName` in the
    /// enemy-ship editor (the builder's `ShipEditorLoader`).
    void editShip(const std::string& shipName) override;

    /// Whether a switch is pending.
    bool hasNextLevel() const { return !m_nextLevel.empty(); }
    /// Forgets the pending switch.
    void clearNextLevel();

    /// Makes the frame-rate text when "drawFps" is on; registers the thinker.
    void start(int phase) override;
    /// Measures the frame rate and shows it.
    void update(float dt) override;

    std::string m_nextLevel;                  ///< the level directory to load next; empty: none
    LevelArgs m_levelArgs;                    ///< the next level's aliases
    LevelLoaded m_onLevelLoaded;              ///< run once the next level is current; may be empty
    StrongPtr<GameObject> m_rateObject;       ///< the frame-rate text, only with "drawFps" on
    uint64_t m_rateTicks[kRateSamples] = {};  ///< the last samples of the clock
    float m_frameRate = 0;                    ///< frames per second, as last measured (0 before then)
    int m_rateIndex = 0;                      ///< the next slot of m_rateTicks
    bool m_attract = false;                   ///< the running level is an attract battle
    int m_attractIndex = 0;                   ///< attract ships started so far
    /// The pending switch is an attract battle: the attract index the next
    /// game gets before the level's objects start (0: not attract), so that
    /// nothing of the battle mistakes it for the player's own game.
    int m_nextAttractIndex = 0;
    /// The next level's saved ship, set by `loadLevel`: a build of the level
    /// that it sends to a fatal error is made again on a fresh copy of the
    /// default ship (`gameFrame`). Empty for any other switch.
    SavedShip m_nextSavedShip;
    /// The clock the rate is measured with (`perfTicks`); tests put their own.
    uint64_t (*m_ticks)() = nullptr;

private:
    void makeRateObject();
};
using CoTemplCoGame = CoTemplT<CoGame>;

/// Run in an attract battle's environment once it is current: its game is in
/// the attract sequence at `index`.
void resumeAttract(int index);
/// Run in the cutscene level's environment once it is current: its cutscene
/// object plays `name`, then goes on to the level at `levelIndex`.
void beginCutscene(const std::string& name, int levelIndex);
