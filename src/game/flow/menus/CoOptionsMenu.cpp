/*
 * Runs the options menu: it finds the rows in the menu's art by name, labels them and ties them to
 * sound, music, display, exit, quit and credits actions. `start` does the wiring once, and
 * `wireTabs` then splits the rows into pages if the art has both tabs. From there events drive it:
 * check box handlers read the tick back from the box, and a tab's event leads to `showPage`.
 * `update` works only on the credits, scrolling their text and closing them when their time is up.
 */
#include "flow/menus/CoOptionsMenu.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Config.h"
#include "engine/Display.h"
#include "engine/InputButtonHandler.h"
#include "engine/Sound.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "render/CoTextRender.h"
#include "ship/contracts/ShipEditor.h"
#include "ui/CoFocusGroup.h"
#include "ui/CoUiButton.h"
#include "ui/CoUiCheckBox.h"
#include "ui/CoUiTab.h"

#include <algorithm>
#include <iterator>

namespace {

// Binds a press-only handler that kills `object`, in the group of its "focusGroup".
void closeOnPress(GameObject* object, const char* action) {
    CoFocusGroup* focus = object->co<CoFocusGroup>();
    if (!focus || !focus->getGroup()) return;  // reported by the lookup
    // The handler holds its owner and is called only while that lives.
    new InputButtonHandler(
        action, focus->getGroup(), object, [object](bool) { object->kill(); }, true);
}

// The rows a menu's art nests, by name.
const char* const kRowNames[] = {"checkBoxMuteSound", "checkBoxMuteMusic", "checkBoxFullscreen", "buttonExitLevel",
                                 "buttonQuit",        "buttonCredits",     "buttonClose"};

// The menu's pages: a tab each, and the rows it shows.
struct OptionsPage {
    const char* tab;
    const char* labelKey;
    // Names of child objects, which must match the art. "buttonClose" is on no page, so changing
    // tabs never hides it.
    const char* rows[3];
};
const OptionsPage kOptionsPages[] = {
    {"tabSettings", "$(optionsTabSettings)", {"checkBoxMuteSound", "checkBoxMuteMusic", "checkBoxFullscreen"}},
    {"tabGame", "$(optionsTabGame)", {"buttonExitLevel", "buttonCredits", "buttonQuit"}},
};

}  // namespace

CoOptionsMenu::MyDef::MyDef() { m_steersTheGame = true; }

// Does nothing when there is no environment or no game in it, so callers need not check first.
void exitToLevelSelect(Env* env) {
    CoGame* game = env ? findCoGame(*env) : nullptr;
    if (game) game->showLevelSelect(false);
}

// Finds a row and sets its label. A null `labelKey` leaves the label alone, for rows such as
// "buttonClose". A missing label is logged but the row is still returned, so it keeps working
// without its text. `m_hasRows` must be set before the first call, as it decides whether a missing
// row is logged.
GameObject* CoOptionsMenu::row(const char* name, const char* labelKey) {
    GameObject* owner = getOwner();
    GameObject* rowObject = owner->findChild(name);
    if (!rowObject) {
        if (m_hasRows) {
            logLine("error",
                    formatString("optionsMenu on %s has no row %s; it is left out", templPathOf(owner), name).c_str());
        }
        return nullptr;
    }
    if (!labelKey) return rowObject;
    GameObject* label = rowObject->findChild("label");
    CoTextRender* text = label ? label->co<CoTextRender>() : nullptr;
    if (!label) {
        logLine("error", formatString("optionsMenu on %s: row %s has no label", templPathOf(owner), name).c_str());
    }
    if (text) text->setText(labelKey);
    return rowObject;
}

void CoOptionsMenu::wireCheckBox(const char* name, const char* labelKey, bool ticked,
                                 void (CoOptionsMenu::*handler)()) {
    GameObject* rowObject = row(name, labelKey);
    CoUiCheckBox* box = rowObject ? rowObject->co<CoUiCheckBox>() : nullptr;
    if (!box) return;
    // The tick is set before the handler is subscribed, so showing the current setting cannot call
    // the handler and write that setting back.
    box->setTicked(ticked);
    box->m_toggleEvent->subscribe(getOwner(), this, handler);
}

// Returns the row only if it holds a button that was wired, else null; `start` uses this to hide
// the exit row.
GameObject* CoOptionsMenu::wireButton(const char* name, const char* labelKey, std::function<void()> onClick) {
    GameObject* rowObject = row(name, labelKey);
    CoUiButton* button = rowObject ? rowObject->co<CoUiButton>() : nullptr;
    if (!button) return nullptr;
    button->m_clickEvent->subscribe(getOwner(), std::move(onClick));
    return rowObject;
}

void CoOptionsMenu::start(int /*phase*/) {
    GameObject* owner = getOwner();
    // The behaviour's base template, made without its art, has none of the
    // rows: that is no broken menu, just one with nothing to wire.
    m_hasRows = std::any_of(std::begin(kRowNames), std::end(kRowNames),
                            [owner](const char* name) { return owner->findChild(name) != nullptr; });
    if (!m_hasRows) logLine("ui", formatString("optionsMenu on %s has no rows", templPathOf(owner)).c_str());
    wireCheckBox("checkBoxMuteSound", "$(optionsMuteSound)", sfxMuted(), &CoOptionsMenu::onMuteSound);
    wireCheckBox("checkBoxMuteMusic", "$(optionsMuteMusic)", musicMuted(), &CoOptionsMenu::onMuteMusic);
    wireCheckBox("checkBoxFullscreen", "$(optionsFullscreen)", g_config && g_config->getBool("fullScreen", false),
                 &CoOptionsMenu::onFullScreen);

    GameObject* exitRow =
        wireButton("buttonExitLevel", "$(optionsExitLevel)", [this] { exitToLevelSelect(getOwner()->getEnv()); });
    // Only a level being built can be left for the level select from here.
    m_exitLevelOffered = isShipEditorLive(owner->getEnv());
    // This covers art without tabs. With tabs, `showPage` sets the row's state again and reads
    // `m_exitLevelOffered`, so the flag has to be set before `wireTabs` runs.
    if (exitRow && !m_exitLevelOffered) exitRow->setActive(false);

    // The frame loop ends after this frame and shuts down as when the window
    // is closed: settings and saves are never cut off half written.
    wireButton("buttonQuit", "$(optionsQuit)", [] { g_quitRequested = true; });
    wireButton("buttonCredits", "$(optionsCredits)", [this] { showCredits(); });
    wireButton("buttonClose", nullptr, [this] { getOwner()->kill(); });
    wireTabs();

    closeOnPress(owner, "buildStartMenu");
    addThinker(0.0f);
}

// Pages are used only when both tabs exist. With one of the two, `found` is 1 against a size of 2:
// that is logged and the rows stay as `start` left them.
void CoOptionsMenu::wireTabs() {
    GameObject* owner = getOwner();
    int found = 0;
    for (const OptionsPage& page : kOptionsPages) found += owner->findChild(page.tab) ? 1 : 0;
    // Art without tabs shows every row at once.
    if (found == 0) return;
    if (found != int(std::size(kOptionsPages))) {
        logLine("error",
                formatString("optionsMenu on %s has only some of its tabs; it shows every row", templPathOf(owner))
                    .c_str());
        return;
    }
    for (int i = 0; i < int(std::size(kOptionsPages)); ++i) {
        GameObject* tabObject = row(kOptionsPages[i].tab, kOptionsPages[i].labelKey);
        CoUiTab* tab = tabObject ? tabObject->co<CoUiTab>() : nullptr;
        if (!tab) return;
        // `i` is captured by value because the loop is long over when a tab is selected.
        tab->m_selectEvent->subscribe(owner, [this, i] { showPage(i); });
    }
    // Opens on the settings page, which also hides the rows of the game page.
    showPage(0);
}

// Goes through both pages each time, not just the one being left, so the result does not depend on
// what was shown before. Rows the art lacks are passed over silently, having been logged during
// `start`.
void CoOptionsMenu::showPage(int index) {
    GameObject* owner = getOwner();
    m_page = index;
    for (int i = 0; i < int(std::size(kOptionsPages)); ++i) {
        const OptionsPage& page = kOptionsPages[i];
        const bool shown = i == index;
        if (GameObject* tabObject = owner->findChild(page.tab)) {
            if (CoUiTab* tab = tabObject->find<CoUiTab>()) tab->setSelected(shown);
        }
        for (const char* name : page.rows) {
            GameObject* rowObject = owner->findChild(name);
            // Wrapping the name in a string compares the text; comparing two literals directly
            // would compare their addresses.
            const bool offered = std::string(name) != "buttonExitLevel" || m_exitLevelOffered;
            if (rowObject) rowObject->setActive(shown && offered);
        }
    }
}

// Gives false when the row or its check box is missing.
bool CoOptionsMenu::tickedOf(const char* name) {
    GameObject* rowObject = getOwner()->findChild(name);
    CoUiCheckBox* box = rowObject ? rowObject->find<CoUiCheckBox>() : nullptr;
    return box && box->m_ticked;
}

void CoOptionsMenu::onMuteSound() { setSfxMuted(tickedOf("checkBoxMuteSound")); }

void CoOptionsMenu::onMuteMusic() { setMusicMuted(tickedOf("checkBoxMuteMusic")); }

void CoOptionsMenu::onFullScreen() {
    // Stored before the display settings are applied, since that call is not handed the new value.
    if (g_config) g_config->setBool("fullScreen", tickedOf("checkBoxFullscreen"));
    applyDisplaySettings();
}

// Makes the credits as a child of the menu and restarts their clock. The template is looked up
// first, so if it is missing, credits already showing are left alone. Either of two actions closes
// them early.
void CoOptionsMenu::showCredits() {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    GoTempl* templ = env ? env->findTempl(kCreditsTempl) : nullptr;
    if (!templ) {
        logLine("error", formatString("optionsMenu: no credits template %s", kCreditsTempl).c_str());
        return;
    }
    // Credits shown again replace the ones still up, which would otherwise never close.
    if (isLiveObject(m_credits.get())) m_credits->kill();
    StrongPtr<GameObject> credits = templ->create(owner, true);
    if (!credits) return;
    closeOnPress(credits.get(), "buildSelect");
    closeOnPress(credits.get(), "cutsceneSkip");
    m_credits = credits;
    m_creditsTime = 0.0f;
}

void CoOptionsMenu::update(float dt) {
    // Covers both credits not yet shown and credits closed by a button press.
    if (!isLiveObject(m_credits.get())) return;
    m_creditsTime += dt;
    // The scroll time is capped while `m_creditsTime` runs on, so once `kCreditsScrollTime` is
    // reached the text rests at its last height until `kCreditsCloseTime`.
    const float x = std::min(std::max(m_creditsTime, 0.0f), kCreditsScrollTime);
    if (GameObject* text = m_credits->findChild("text")) {
        if (CoPlacement* placement = text->find<CoPlacement>())
            placement->setTransform(Mat3::translation(Vec2(kCreditsX, kCreditsStartY - kCreditsSpeed * x)));
    }
    if (m_creditsTime >= kCreditsCloseTime) m_credits->kill();
}
