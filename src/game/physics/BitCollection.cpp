#include "physics/BitCollection.h"

std::vector<std::string> BitCollectionSeed<CollectionBitsTag>::names() {
    // The first is the bullet mask, the other five the ship mask; they get
    // indices 0 to 5 in this order before any template is read.
    return {"bulletPhysical", "groundPhysical", "crewLogical", "shipPhysical", "rootPhysical", "shipChainedPhysical"};
}

const unsigned int g_bulletMask = CollisionBits::bitOf("bulletPhysical");
const unsigned int g_shipMask = CollisionBits::bitOf("groundPhysical") | CollisionBits::bitOf("crewLogical") |
                                CollisionBits::bitOf("shipPhysical") | CollisionBits::bitOf("rootPhysical") |
                                CollisionBits::bitOf("shipChainedPhysical");
