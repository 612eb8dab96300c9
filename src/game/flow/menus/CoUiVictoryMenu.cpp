/*
 * Prepares the menu's texts and medals once, then plays a timed reveal from a queue. The start
 * hides the parts and queues them with their delays; each update spends its time step on the front
 * of the queue, showing and removing every entry whose delay runs out. Once the queue is empty,
 * updates change nothing and only the go button's click leads on.
 */
#include "flow/menus/CoUiVictoryMenu.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "engine/Sound.h"
#include "flow/camera/CoCamera.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/director/CoDirector.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "render/CoTextRender.h"
#include "ui/CoUiButton.h"

#include <algorithm>

// Tracked: the post-battle dialogue finds the menu to take it off the screen.
CoUiVictoryMenu::MyDef::MyDef() {
    m_steersTheGame = true;
    m_trackInEnv = true;
}

GameObject* CoUiVictoryMenu::part(const char* name, bool directChild) {
    GameObject* menu = getOwner();
    GameObject* found = directChild ? menu->findChild(name) : menu->findDescendant(name);
    if (!found) logLine("error", formatString("%s: the victory menu has no %s", templPathOf(menu), name).c_str());
    return found;
}

// The tier number is itself the animation's name, so tier 2 plays "2". A missing part is logged by
// the lookup; a part without an animator is skipped silently.
void CoUiVictoryMenu::playTier(const char* name, int tier) {
    GameObject* object = part(name, false);
    CoAnimator* animator = object ? object->find<CoAnimator>() : nullptr;
    if (!animator) return;
    AnimPlayRequest request(formatString("%d", tier));
    animator->playAnim(request.params());
}

void CoUiVictoryMenu::start(int /*phase*/) {
    Env* env = getOwner()->getEnv();
    const CoLevelLogic* logic = findLevelLogic(env);
    const char* labels[][2] = {{"labelMaterial", "$(victoryMaterial)"}, {"labelGun", "$(victoryGuns)"}};
    for (const auto& label : labels) {
        GameObject* object = part(label[0], false);
        if (CoTextRender* text = object ? object->find<CoTextRender>() : nullptr) text->setText(label[1]);
    }
    // Outside the campaign there are no thresholds to measure the run by.
    if (logic && logic->m_level) {
        const CoLevelInfo* info = logic->m_level->co<CoLevelInfo>();
        playTier("medalMaterial", info->materialTier(logic->m_materialUsed));
        playTier("medalGun", info->gunTier(logic->m_gunsUsed));
        playTier("medal", info->scoreTier(logic->m_materialUsed, logic->m_gunsUsed));
    }
    if (m_newBest) {
        GameObject* object = part("newLabel", false);
        if (CoAnimator* animator = object ? object->find<CoAnimator>() : nullptr) {
            AnimPlayRequest request("on");
            animator->playAnim(request.params());
        }
    }
    // The array's order is the order of arrival, and each delay counts from the arrival before it:
    // "buttonGo" comes 0.5 + 0.5 + 0 + 0.5 = 1.5 s after the first update begins counting.
    const std::pair<const char*, float> order[] = {{"subMedals", kSubMedalsDelay},
                                                   {"finalMedal", kFinalMedalDelay},
                                                   {"background", kBackgroundDelay},
                                                   {"buttonGo", kGoDelay}};
    m_reveal.clear();
    for (const auto& entry : order) {
        GameObject* object = part(entry.first, true);
        // A missing part takes its delay with it, so later ones come sooner: without "finalMedal",
        // "buttonGo" arrives after 1.0 s.
        if (!object) continue;
        object->setActive(false);
        m_reveal.emplace_back(object, entry.second);
    }
    // Looked up directly, since asking through part again would log a missing button twice.
    GameObject* go = getOwner()->findChild("buttonGo");
    if (CoUiButton* button = go ? go->find<CoUiButton>() : nullptr) {
        button->m_clickEvent->subscribe(getOwner(), [this]() { onGo(); });
    }
    addThinker(3.0f);
}

void CoUiVictoryMenu::update(float dt) {
    float step = isButtonDown("buildSelect") ? kSkipStep : dt;
    if (m_reveal.empty()) return;
    bool firstArrival = true;
    while (step > 0.0f && !m_reveal.empty()) {
        std::pair<GameObject*, float>& entry = m_reveal.front();
        // One step can bring several parts. With 0.5 s left for "finalMedal", a step of 0.6 shows
        // it, shows "background" at once for its zero delay, and leaves "buttonGo" 0.4 s to wait.
        const float used = std::min(step, entry.second);
        step -= used;
        entry.second -= used;
        // Time left on the entry means the step is used up, so this ends the loop.
        if (entry.second > 0.0f) continue;
        entry.first->setActive(true);
        if (firstArrival) {
            firstArrival = false;
            if (CoCamera* camera = findCamera(getOwner()->getEnv())) camera->shake();
            playSound("menuWhack");
        }
        // The reference to the front entry is invalid from here on, so the erase comes last.
        m_reveal.erase(m_reveal.begin());
    }
}

void CoUiVictoryMenu::onGo() { startPostBattleTalky(getOwner()->getEnv()); }
