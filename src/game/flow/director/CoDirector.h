#pragma once
/// `CoDirector` (tag "director"): runs a level as a state machine of
/// `DirectorState`s made by name. It has no state before its first update;
/// there it picks the first one (an attract battle starts with
/// "attractStart", the enemy-ship editor with "enemyBuild", every other level
/// with "intro"), and from then on it always has one. Each update runs the
/// current state's `update`; a state that switches during its update has the
/// new state's update run in the same frame with the same step, so a chain of
/// switches runs to its end in one frame.
///
/// It also keeps how far the level has come, as three flags that only ever
/// go from false to true: the battle intro and the battle have begun, and the
/// level is the enemy-ship editor. The ship side reads them through
/// `BattlePhase`; the rest of the program drives the director only through
/// `directorSetState` and `startPostBattleTalky`. No `exit` runs when the
/// level dies: the current state just goes with the component.
///
/// The environment tracks director objects. Thinks at priority 0, before the
/// components that read its flags. Main thread only.

#include "builder/contracts/BuildPhaseFlow.h"
#include "flow/director/DirectorState.h"
#include "object/ComponentFamily.h"
#include "ship/contracts/BattlePhase.h"

#include <functional>
#include <string>

class CoDirector : public ComponentT<CoDirector>, public BattlePhase, public BuildPhaseFlow {
public:
    static constexpr const char* className = "CoDirector";
    struct MyDef : ComponentDefT<CoDirector> {
        MyDef();
    };

    /// Makes a state by name; null for a name no state has.
    using StateFactory = std::function<StrongPtr<DirectorState>(const std::string& name)>;

    CoDirector();

    void start(int phase) override;
    /// Picks the first state at the first update, then runs the current one.
    void update(float dt) override;

    /// Makes a fresh state of that name and switches to it (the current name
    /// too: the current state gets `exit`, the new one `enter`). A name no
    /// state has changes nothing.
    void setState(const std::string& name);
    /// The switch: the new state becomes current and gets the environment,
    /// then the old state's `exit` runs, then the new state's `enter`. Either
    /// may switch again at once; the old state goes when nothing else holds it.
    void switchToState(StrongPtr<DirectorState> state);
    DirectorState* state() const { return m_state.get(); }
    /// From the next update on, the player's first act of any kind (a key, a
    /// mouse button, a pointer move: `inputActivity`) leaves the attract
    /// battle for the start screen (`onAttractSelect`).
    void leaveAttractOnInput();

    bool battleIntroStarted() const override { return m_battleIntroStarted; }
    bool battleStarted() const override { return m_battleStarted; }
    bool enemyEditMode() const override { return m_enemyEditMode; }
    /// The builder's way out (`BuildPhaseFlow`): the "battleIntro" state.
    void startBattleIntro() override;

    StrongPtr<DirectorState> m_state;   ///< the current state; null until the first update
    bool m_battleIntroStarted = false;  ///< the battle intro has begun; never cleared
    bool m_battleStarted = false;       ///< the battle has begun; never cleared
    bool m_enemyEditMode = false;       ///< the first state was the enemy-ship editor
    bool m_leaveOnInput = false;        ///< the attract battle ends at the player's next act
    unsigned m_inputSeen = 0;           ///< `inputActivity` when that watch began
    /// Where `setState` gets its states (`makeDirectorState`); tests put their own.
    StateFactory m_makeState;

private:
    void chooseFirstState();
};
using CoTemplCoDirector = CoTemplT<CoDirector>;

/// The game's states by name: "intro", "talky" (its pre-battle form),
/// "displayUnlocks", "build", "enemyBuild", "battleIntro", "battle",
/// "attractStart"; null
/// for any other name.
StrongPtr<DirectorState> makeDirectorState(const std::string& name);

/// The director of the environment (its first object with a "director"), or null.
CoDirector* findDirector(Env* env);
/// Asks the environment's director for the named state (`CoDirector::setState`).
/// Without a director the call is logged on "error" and does nothing.
void directorSetState(Env* env, const std::string& name);
/// Switches the environment's director to the post-battle dialogue. Without a
/// director the call is logged on "error" and does nothing.
void startPostBattleTalky(Env* env);
