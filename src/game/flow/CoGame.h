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

#include "object/ComponentFamily.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class CoGame : public ComponentT<CoGame> {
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
    /// The clock the rate is measured with (`perfTicks`); tests put their own.
    uint64_t (*m_ticks)() = nullptr;

private:
    void makeRateObject();
};
using CoTemplCoGame = CoTemplT<CoGame>;
