#pragma once
/// `CoDirector` (tag "director"): owns the game's phases. For now it holds
/// how far the current level's battle has come, which the ship side reads
/// through `BattlePhase`, and runs the hand-over into the fight: the battle
/// intro begins at the director's first think (the phases before it come
/// with the game flow) and sets the level's clock back to 0; the battle
/// begins one second of think time later. The environment tracks director
/// objects. Thinks at priority 0, before the components that read its flags.

#include "object/ComponentFamily.h"
#include "ship/BattlePhase.h"

class CoDirector : public ComponentT<CoDirector>, public BattlePhase {
public:
    static constexpr const char* className = "CoDirector";
    struct MyDef : ComponentDefT<CoDirector> {
        MyDef();
    };

    /// Seconds from the beginning of the battle intro to the battle.
    static constexpr float kBattleIntroTime = 1.0f;

    void start(int phase) override;
    void update(float dt) override;

    bool battleIntroStarted() const override { return m_battleIntroStarted; }
    bool battleStarted() const override { return m_battleStarted; }

    bool m_battleIntroStarted = false;  ///< set when the battle intro of the level begins
    bool m_battleStarted = false;       ///< set when the battle begins
    float m_introTimer = 0.0f;          ///< seconds of battle intro left
};
using CoTemplCoDirector = CoTemplT<CoDirector>;
