#pragma once
/// `CoResourceManager` (tag "resourceManager", on the player's ship): the
/// ship's material and gun slots against the level's limits during the build
/// phase. Every update it recounts what the ship's live pieces cost, dropping
/// dead pieces from the ship's list, and raises `m_changedEvent` when a count
/// changed; `canAfford` says whether one more piece fits. Only a ship of team
/// 0 is counted, and the counts freeze when the battle starts: the level's
/// result reads them then. Thinks at priority 2.0. Main thread only.

#include "object/ComponentFamily.h"

#include <string>

class GoTempl;

class CoResourceManager : public ComponentT<CoResourceManager> {
public:
    static constexpr const char* className = "CoResourceManager";
    struct MyDef : ComponentDefT<CoResourceManager> {
        MyDef();
    };

    CoResourceManager();
    ~CoResourceManager() override;

    void start(int phase) override;
    void update(float dt) override;

    /// Empty when one more piece of the template fits both budgets, else the
    /// text the builder shows: "Requires N more material" or "Requires 1 more
    /// gun slot". A cost no template of the piece's chain sets counts 0.
    std::string canAfford(GoTempl* pieceTemplate);

    StrongPtr<GoEventT<void()>> m_changedEvent;  ///< raised when either count changes
    int m_materialUsed = 0;                      ///< material of the ship's live pieces
    int m_gunsUsed = 0;                          ///< gun slots of the ship's live pieces
};
using CoTemplCoResourceManager = CoTemplT<CoResourceManager>;
