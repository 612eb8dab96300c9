/*
 * Plays a script as a chain of short-lived talking boxes. enter decides whether the scene is due
 * and finds its script, showBlock builds a box with text, button handler and head, and onSelect
 * either speeds up the text or replaces the box with that of the next block. Each way out, from a
 * scene that is not due to the last block, runs through finish, which chooses what follows by
 * m_postBattle. m_script and m_index hold the place in the script between presses and must be set
 * before showBlock runs.
 */
#include "flow/director/StateTalky.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/InputButtonHandler.h"
#include "engine/LevelScript.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "flow/menus/CoUiVictoryMenu.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "render/CoRenderLayer.h"
#include "render/CoSpoolingText.h"
#include "ui/CoFocusGroup.h"

namespace {

const char* const kChannel = "script";

// The speaker names a template below the heads folder: it must stay there.
bool isSafeSpeaker(const std::string& speaker) {
    // An empty name is refused as well, since the path would then name the folder and no head.
    // "skipper" passes, while "a/b" and "..x" do not.
    return !speaker.empty() && speaker.find('/') == std::string::npos && speaker.find("..") == std::string::npos;
}

CoSpoolingText* labelOf(GameObject* box) {
    GameObject* label = isLiveObject(box) ? box->findChild("label") : nullptr;
    return label ? label->find<CoSpoolingText>() : nullptr;
}

}  // namespace

void StateTalky::enter(DirectorState* /*previous*/) {
    // The scene speaks over the won battle: the victory menu leaves the
    // screen, and with it a go button that would start the scene again.
    if (m_postBattle) {
        if (CoUiVictoryMenu* menu = m_env->first<CoUiVictoryMenu>()) menu->getOwner()->setActive(false);
    }
    CoLevelLogic* logic = findLevelLogic(m_env);
    m_level = logic ? logic->m_level : StrongPtr<GameObject>();
    CoLevelInfo* info = m_level ? m_level->find<CoLevelInfo>() : nullptr;
    if (!info) {
        finish();
        return;
    }
    // The scene plays on the first visit and after the first win only.
    if (m_postBattle ? info->m_beatenBefore : info->m_startedBefore) {
        finish();
        return;
    }
    GoTempl* templ = m_level->templIfSet();
    const std::string levelName = templ ? templ->m_name : std::string();
    const std::string name = levelName + (m_postBattle ? "end" : "");
    LevelScript* script = findLevelScript(name);
    if (!script) {
        logLine(kChannel, formatString("no script for level %s", levelName).c_str());
        finish();
        return;
    }
    for (const StrongPtr<LevelScriptBlock>& block : script->m_blocks) {
        logLine(kChannel, formatString("%s %s", block->m_key, block->m_text).c_str());
    }
    m_script = script;
    m_index = 0;
    // showBlock indexes the block list without a range check, so an empty script has to end here.
    if (m_script->m_blocks.empty()) {
        finish();
        return;
    }
    showBlock();
}

void StateTalky::showBlock() {
    GoTempl* templ = findTemplQuietly(*m_env, kBoxTempl);
    // The box is started further down, after the check for its focusGroup: without one no press
    // could reach it and the scene would hang on this block.
    m_box = templ ? templ->instantiate(levelObjectDir(*m_env), nullptr, false, nullptr, true) : nullptr;
    CoFocusGroup* focus = m_box ? m_box->find<CoFocusGroup>() : nullptr;
    if (!m_box || !focus) {
        logLine(
            "error",
            formatString("dialogue: no talking box %s with a focusGroup; the scene is left out", kBoxTempl).c_str());
        if (m_box) m_box->kill();
        m_box = nullptr;
        finish();
        return;
    }
    m_box->start();

    const LevelScriptBlock& block = *m_script->m_blocks[size_t(m_index)];
    const std::string text = block.m_text + " ";
    logLine("director", formatString("text will = %s", text).c_str());
    if (CoSpoolingText* label = labelOf(m_box.get())) {
        label->setText(text);
        label->m_textSpeed = kTextSpeed;
    } else {
        logLine("error",
                formatString("dialogue: the talking box %s has no \"label\" with a spoolingText", kBoxTempl).c_str());
    }

    // The handler goes with the box; the state may be gone before the box is.
    WeakPtr<StateTalky> self(this);
    new InputButtonHandler(
        "buildSelect", focus->getGroup(), m_box.get(),
        [self](bool) {
            if (StateTalky* state = self.get()) state->onSelect();
        },
        true);

    // The head comes last and is optional: text and button already work, so a block whose head
    // cannot be made still reads and moves on.
    addHead(block.m_key);
}

void StateTalky::addHead(const std::string& speaker) {
    if (!isSafeSpeaker(speaker)) {
        // insert reports true for a new name alone, so a refused speaker with five blocks logs one
        // line.
        if (m_reported.insert(speaker).second) {
            logLine("error",
                    formatString("dialogue: speaker \"%s\" is not a head name; shown without a head", speaker).c_str());
        }
        return;
    }
    GoTempl* templ = findTemplQuietly(*m_env, kHeadFolder + speaker);
    if (!templ) {
        if (m_reported.insert(speaker).second) {
            logLine("error",
                    formatString("dialogue: no head %s%s; the speaker is shown without a head", kHeadFolder, speaker)
                        .c_str());
        }
        return;
    }
    const bool left = speaker == kLeftSpeaker;
    GameObject* anchor = m_box->findChild(left ? "attachHeadLeft" : "attachHeadRight");
    // Without the anchor child the head goes to the origin.
    const Vec2 p = anchor ? positionOf(anchor) : Vec2(0.0f, 0.0f);

    StrongPtr<GameObject> head = templ->create(m_box.get(), false);
    if (!head) return;
    if (CoRenderLayer* layer = head->find<CoRenderLayer>()) {
        // Beneath the box's own art.
        layer->setLayerParent(m_box.get());
        layer->setLayer(-1.0f);
    }
    if (CoAnimator* animator = head->find<CoAnimator>()) {
        StrongPtr<AnimPlayParams> params(new AnimPlayParams());
        params->m_name = "normal";
        animator->playAnim(params.get());
    }
    if (CoPlacement* placement = head->find<CoPlacement>()) {
        const float mirror = left ? 1.0f : -1.0f;
        // The factors act from right to left: shrink, mirror, move. With the anchor at (400, 200),
        // a right-hand head's point (100, 50) shrinks to (30, 15), is mirrored to (-30, 15) and
        // ends at (370, 215).
        placement->setTransform(Mat3::translation(p) * Mat3::scale(Vec2(mirror, 1.0f)) *
                                Mat3::scale(Vec2(kHeadScale, kHeadScale)));
    }
    head->start();
}

void StateTalky::onSelect() {
    // Held: finishing may replace this state, and the director lets it go.
    StrongPtr<StateTalky> keep(this);
    CoSpoolingText* label = labelOf(m_box.get());
    // A box without a label has no text to wait for, so its first press moves on.
    if (label && !label->m_finished) {
        label->m_textSpeed = kHurriedSpeed;
        return;
    }
    // The old box goes first: showBlock overwrites m_box, and with it the handle needed to kill
    // that box.
    if (m_box) m_box->kill();
    m_box = nullptr;
    ++m_index;
    // With three blocks, the presses at index 0 and 1 show another box; the press at index 2 makes
    // it 3 and finishes.
    if (m_script && size_t(m_index) < m_script->m_blocks.size()) {
        showBlock();
    } else {
        finish();
    }
}

void StateTalky::finish() {
    // The pre-battle form needs nothing but the environment, so it can hand on even when enter
    // found no level.
    if (!m_postBattle) {
        directorSetState(m_env, "displayUnlocks");
        return;
    }
    CoGame* game = findCoGame(*m_env);
    if (!game) {
        logLine("error", "post-battle dialogue: no game to hand on to");
        return;
    }
    CoLevelInfo* info = m_level ? m_level->find<CoLevelInfo>() : nullptr;
    GoTempl* templ = m_level ? m_level->templIfSet() : nullptr;
    // The tests for null come first, as they guard the reads of info here and of templ below. A
    // level without info or a template goes to the level select, because no cutscene name can be
    // made for it; level "1-2" gives "1-2end".
    if (!info || !templ || info->m_beatenBefore) {
        game->showLevelSelect(false);
    } else {
        game->playCutscene(templ->m_name + "end", -1);
    }
}
