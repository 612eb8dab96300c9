#pragma once
/// `CoDirector` (tag "director"): owns the game's phases. For now it holds
/// only how far the current level's battle has come, which the ship side
/// reads through `BattlePhase`; the states and their switches come with the
/// game flow. The environment tracks director objects.

#include "object/ComponentFamily.h"
#include "ship/BattleListeners.h"

class CoDirector : public ComponentT<CoDirector>, public BattlePhase {
public:
    static constexpr const char* className = "CoDirector";
    struct MyDef : ComponentDefT<CoDirector> {
        MyDef();
    };

    bool battleIntroStarted() const override { return m_battleIntroStarted; }
    bool battleStarted() const override { return m_battleStarted; }

    bool m_battleIntroStarted = false;  ///< set when the battle intro of the level begins
    bool m_battleStarted = false;       ///< set when the battle begins
};
using CoTemplCoDirector = CoTemplT<CoDirector>;
