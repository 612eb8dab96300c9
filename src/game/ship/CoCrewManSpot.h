#pragma once
/// `CoCrewManSpot` (tag "crewManSpot"): marks a place on a ship where the crew
/// manager seats a crew member, and names the kind of crew member and the
/// animation it plays when seated. No behaviour of its own, no thinker.

#include "object/ComponentFamily.h"

#include <string>

class CoCrewManSpot : public ComponentT<CoCrewManSpot> {
public:
    static constexpr const char* className = "CoCrewManSpot";
    struct MyDef : ComponentDefT<CoCrewManSpot> {
        MyDef();
    };

    std::string m_sitAnim = "sit";  ///< played once by the crew member seated here
    std::string m_crewType;         ///< template name inside the crew manager's crew folder
};
using CoTemplCoCrewManSpot = CoTemplT<CoCrewManSpot>;
