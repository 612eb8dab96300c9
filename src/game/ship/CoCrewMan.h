#pragma once
/// `CoCrewMan` (tag "crewMan"): one crew member, a small animated figure with
/// a body. The crew manager makes it, starts it and seats it on a crew spot
/// (`attachToSpot`): it then follows the spot without gravity and plays the
/// spot's sit animation once. The level logic makes a beaten team's crew
/// `surrender`: it stays seated and loops "surrender". The environment
/// tracks crew objects. Thinks at priority 2 (nothing to do per think yet).

#include "object/ComponentFamily.h"

class CoAnimator;
class CoBody;
class CoTransformAttach;

class CoCrewMan : public ComponentT<CoCrewMan> {
public:
    static constexpr const char* className = "CoCrewMan";
    struct MyDef : ComponentDefT<CoCrewMan> {
        MyDef();
    };

    void start(int phase) override;
    /// Lets go of the spot.
    void onKill() override;

    /// Follows the spot object, without gravity, playing its sit animation once.
    void attachToSpot(GameObject* spot);
    /// Loops "surrender" from now on (until something else is played).
    void surrender();

    GameObject* spot() const { return m_spot.get(); }
    bool isSurrendered() const { return m_surrendered; }

    CoAnimator* m_animator = nullptr;                ///< sibling, wired at start; may be missing
    CoBody* m_body = nullptr;                        ///< sibling, wired at start; may be missing
    CoTransformAttach* m_transformAttach = nullptr;  ///< sibling, wired at start; may be missing

private:
    void play(const std::string& name, bool loop);

    StrongPtr<GameObject> m_spot;
    bool m_surrendered = false;
};
using CoTemplCoCrewMan = CoTemplT<CoCrewMan>;
