#pragma once
/// `CoUiVictoryMenu` (tag "uiVictoryMenu"): the victory menu that the level
/// logic shows after a won battle. Its start labels "labelMaterial" and
/// "labelGun", plays the material, gun and final medal tiers ("0" bronze,
/// "1" silver, "2" gold) on "medalMaterial", "medalGun" and "medal", plays
/// "on" on "newLabel" for a new best, and hides its direct children
/// "subMedals", "finalMedal", "background" and "buttonGo"; its updates then
/// bring them back one after another (0.5 s, 0.5 s, at once, 0.5 s), with one
/// camera shake and one "menuWhack" per update in which something arrives.
/// Holding "buildSelect" brings everything at once. A click on "buttonGo"
/// leads on to the post-battle dialogue, which takes the menu off the screen
/// (the menu is tracked by its environment for that). A named part the template lacks is
/// logged on "error" once and left out; a level without level information
/// (outside the campaign) shows no medals. Thinks at priority 3. Main thread
/// only.

#include "object/ComponentFamily.h"

#include <utility>
#include <vector>

class CoUiVictoryMenu : public ComponentT<CoUiVictoryMenu> {
public:
    static constexpr const char* className = "CoUiVictoryMenu";
    struct MyDef : ComponentDefT<CoUiVictoryMenu> {
        MyDef();
    };

    /// Seconds between the arrivals, from the previous one.
    static constexpr float kSubMedalsDelay = 0.5f;
    static constexpr float kFinalMedalDelay = 0.5f;
    static constexpr float kBackgroundDelay = 0.0f;
    static constexpr float kGoDelay = 0.5f;
    /// The step while "buildSelect" is held: longer than the whole sequence.
    static constexpr float kSkipStep = 100.0f;

    void start(int phase) override;
    void update(float dt) override;
    /// The go button's click: on to the post-battle dialogue.
    void onGo();

    /// The objects still hidden, in order of arrival, each with its delay
    /// after the previous one. Not owning: they are the menu's children.
    std::vector<std::pair<GameObject*, float>> m_reveal;
    bool m_newBest = false;  ///< this win is the level's first or beats its best medal

private:
    /// The named part below the menu (any depth, or only a direct child);
    /// null, logged, when the template has none.
    GameObject* part(const char* name, bool directChild);
    void playTier(const char* name, int tier);
};
using CoTemplCoUiVictoryMenu = CoTemplT<CoUiVictoryMenu>;
