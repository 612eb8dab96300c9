#pragma once
/// `CoTutorial` (tag "tutorial"): runs one of the four scripted tutorials of
/// the build phase, chosen by "tutorialName": "firstLevel" (placing a gun),
/// "aim" (finding the enemy and flagging a target), "material" (damage types
/// of the enemy's materials and the guns that beat them) and "tier" (the
/// medal tiers of the resource display). Each is a chain of `TutorialState`s,
/// each showing one popup and moving on when the player has done its thing;
/// the last state of a chain stays current without a popup.
///
/// The tutorial waits until the builder exists (intro, dialogue and unlock
/// messages come first), removes itself at start when the level was beaten
/// before this visit, and removes itself and its popup once the battle
/// intro has begun. A name outside the four is reported once
/// ("Invalid tutorial <name>") and runs nothing.
///
/// What the states point at is found by name in the builder's interface
/// (the left bar's trays, the gun tray's entries by their piece's name, the
/// resource display, the present tooltip and its icons, the HUD anchors
/// "topCenter", "centerCenter" and "bottomRight" beside the bar), on the
/// camera (its right-hand enemy indicator) and on the ships; a missing one
/// leaves that popup without its pointer or where its template puts it. Thinks at priority 2.0, before
/// the tutorial boxes. Main thread only.

#include "object/ComponentFamily.h"

#include <set>
#include <string>

class TutorialState;

class CoTutorial : public ComponentT<CoTutorial> {
public:
    static constexpr const char* className = "CoTutorial";
    struct MyDef : ComponentDefT<CoTutorial> {
        MyDef();
    };

    CoTutorial();
    ~CoTutorial() override;

    void start(int phase) override;
    void update(float dt) override;
    /// Lets go of both states without their leave: they hold objects of the level.
    void onKill() override;

    /// Logs the text on channel "tut" the first time the key is met.
    void reportOnce(const std::string& key, const std::string& text);

    std::string m_tutorialName;            ///< "tutorialName"
    StrongPtr<TutorialState> m_state;      ///< the current state
    StrongPtr<TutorialState> m_nextState;  ///< posted by the current state's leave; entered next update

private:
    /// The first state of the chain named; null (reported once) for another name.
    StrongPtr<TutorialState> makeFirstState();

    bool m_invalidReported = false;
    std::set<std::string> m_reported;  ///< keys of `reportOnce` met so far
};
using CoTemplCoTutorial = CoTemplT<CoTutorial>;
