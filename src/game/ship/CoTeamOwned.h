#pragma once
/// `CoTeamOwned` (tag "teamOwned"): gives an object, and everything below it
/// that has no team owner of its own, a team number. 0 is the player's side,
/// other numbers the sides that levels give, -1 no team. A ship carries one;
/// its pieces, guns and crew take the ship's team through the object tree.

#include "object/ComponentFamily.h"

class CoTeamOwned : public ComponentT<CoTeamOwned> {
public:
    static constexpr const char* className = "CoTeamOwned";
    struct MyDef : ComponentDefT<CoTeamOwned> {
        MyDef();
    };

    /// A negative team takes the team of the nearest owner above the object.
    /// Parents start before their children, so that owner is settled already.
    void start(int phase) override;

    int m_teamId = -1;  ///< the team; public, the weapons write a projectile's team directly
};
using CoTemplCoTeamOwned = CoTemplT<CoTeamOwned>;

/// The team of the nearest object, the object itself or an ancestor, that has
/// a team owner: that owner's current team, whatever it is (also -1). -1 when
/// no object on the way has one, or for null.
int findTeamId(GameObject* object);
