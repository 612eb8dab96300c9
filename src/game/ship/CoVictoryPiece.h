#pragma once
/// `CoVictoryPiece` (tag "victoryPiece"): marks a ship's core piece — where
/// its connectivity is flooded from, and the piece whose loss can lose the
/// battle. When its health dies it tells the level logic, which ends the
/// battle for the side that has no other victory piece left. The environment
/// tracks the objects that carry one. No properties, no thinker.

#include "object/ComponentFamily.h"

class CoHealth;

class CoVictoryPiece : public ComponentT<CoVictoryPiece> {
public:
    static constexpr const char* className = "CoVictoryPiece";
    struct MyDef : ComponentDefT<CoVictoryPiece> {
        MyDef();
    };

    /// Listens to the health's death event.
    void start(int phase) override;

    CoHealth* m_health = nullptr;  ///< sibling, wired at start

private:
    void onDeath();
};
using CoTemplCoVictoryPiece = CoTemplT<CoVictoryPiece>;
