#pragma once
/// `CoCrewManager` (tag "crewManager"): seats a ship's crew, once. On an
/// object whose descendants are the ship's guns and crew spots, at its first
/// think after the battle intro has begun (or at its very first think with
/// `m_preBuilderStart`), it puts a chair on every gun that has a "chairSpot"
/// child, mirrored with a mirrored gun, then makes one crew member from
/// "<crewFolder>/<crewType>" for every crew spot, as its own child, and
/// seats it there. A missing template, or a made object without the
/// components the seating uses, is reported on "error" and that chair or
/// crew member is left out. Thinks at priority 2.

#include "object/ComponentFamily.h"

#include <string>

class CoCrewManager : public ComponentT<CoCrewManager> {
public:
    static constexpr const char* className = "CoCrewManager";
    struct MyDef : ComponentDefT<CoCrewManager> {
        MyDef();
    };

    /// Template of every chair.
    static constexpr const char* kChairTempl = "/templs/ship/pieces/base/gunMount/chair";
    /// Render layer of a crew member under its spot.
    static constexpr float kCrewLayer = 50.0f;

    void start(int phase) override;
    void update(float dt) override;

    bool isSeated() const { return m_seated; }

    std::string m_crewFolder;        ///< template folder of the crew templates
    bool m_preBuilderStart = false;  ///< seat at the first think instead of at the battle intro

private:
    void placeChairs();
    void seatCrew();
    void placeChair(GameObject* gun, GameObject* chairSpot);
    void seatCrewMan(GameObject* spot);

    bool m_seated = false;
};
using CoTemplCoCrewManager = CoTemplT<CoCrewManager>;
