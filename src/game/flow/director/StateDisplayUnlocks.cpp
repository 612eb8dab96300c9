/*
 * Shows what the level newly offers, one message at a time, then asks for the build phase. `enter`
 * fills a queue from the level's new pieces and from a rise in the gun limit over the level before
 * it in the list. `showNext` takes down the current message and puts up the next, and each
 * message's button handler calls it again, so presses move the queue along. An empty queue or an
 * unusable display leads straight to `done`.
 */
#include "flow/director/StateDisplayUnlocks.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/InputButtonHandler.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/director/CoDirector.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "render/CoTextRender.h"
#include "ui/CoFocusGroup.h"

#include <algorithm>

const std::map<std::string, std::string>& StateDisplayUnlocks::pieceNameKeys() {
    static const std::map<std::string, std::string> table = {
        {"mgun", "$(pieceMGun)"},     {"wood", "$(unlockWood)"},      {"cannon", "$(pieceCannon)"},
        {"flamer", "$(pieceFlamer)"}, {"bone", "$(unlockBone)"},      {"shock", "$(pieceShock)"},
        {"laser", "$(pieceLaser)"},   {"mortar", "$(pieceMortar)"},   {"stone", "$(unlockStone)"},
        {"mirv", "$(pieceMirv)"},     {"balloon", "$(pieceBalloon)"}, {"lightning", "$(pieceLightning)"},
        {"rocket", "$(pieceRocket)"}, {"brass", "$(unlockBrass)"},    {"catapult", "$(pieceCatapult)"},
        {"steel", "$(unlockSteel)"},  {"ice", "$(pieceIce)"},
    };
    return table;
}

void StateDisplayUnlocks::enter(DirectorState* /*previous*/) {
    CoLevelLogic* logic = findLevelLogic(m_env);
    GameObject* level = logic ? logic->m_level.get() : nullptr;
    CoLevelInfo* info = level ? level->find<CoLevelInfo>() : nullptr;
    const std::vector<StrongPtr<GameObject>>& list = levelInfoList(*m_env);
    const auto at = std::find_if(list.begin(), list.end(),
                                 [level](const StrongPtr<GameObject>& entry) { return entry.get() == level; });
    // A level outside the list has no level before it to compare with.
    if (!info || info->m_beatenBefore || at == list.end() || at == list.begin()) {
        done();
        return;
    }

    info->parseNewPieces();
    const std::map<std::string, std::string>& names = pieceNameKeys();
    for (const std::string& key : info->m_pieceKeys) {
        // A key missing from the table still gets its message, only with an empty name.
        const auto name = names.find(key);
        m_unlocks.push_back(StrongPtr<UnlockInfo>(
            new UnlockInfo("$(unlockPiece)", "name", name != names.end() ? name->second : std::string())));
    }
    // `at` is neither the beginning nor the end here, so the entry before it exists. A limit going
    // from 2 to 3 adds a message, and so does one from 2 to 4, but still just one; an equal or
    // lower limit adds none.
    CoLevelInfo* previous = (*(at - 1))->find<CoLevelInfo>();
    if (previous && previous->m_maxGuns < info->m_maxGuns) {
        m_unlocks.push_back(StrongPtr<UnlockInfo>(new UnlockInfo("$(unlockGunSlot)")));
    }
    // `showNext` steps the index before using it, so -1 makes the first call show entry 0. With
    // two unlocks the third call reaches 2 and ends the state.
    m_index = -1;
    showNext();
}

void StateDisplayUnlocks::showNext() {
    // Held: ending may replace this state, and the director lets it go.
    StrongPtr<StateDisplayUnlocks> keep(this);
    // Done before the end of the queue is tested, so that the last message is taken down as well.
    if (m_display) {
        m_display->kill();
        m_display = nullptr;
    }
    ++m_index;
    if (size_t(m_index) >= m_unlocks.size()) {
        done();
        return;
    }
    GoTempl* templ = findTemplQuietly(*m_env, kDisplayTempl);
    StrongPtr<GameObject> display =
        templ ? templ->instantiate(levelObjectDir(*m_env), nullptr, false, nullptr, true) : nullptr;
    CoFocusGroup* focus = display ? display->find<CoFocusGroup>() : nullptr;
    if (!display || !focus) {
        logLine(
            "error",
            formatString("unlocks: no display %s with a focusGroup; the messages are left out", kDisplayTempl).c_str());
        // Without a focus group no press could move this display on, so it is removed, and the
        // remaining messages are dropped with it.
        if (display) display->kill();
        done();
        return;
    }
    m_display = display;
    const UnlockInfo& unlock = *m_unlocks[size_t(m_index)];
    GameObject* message = display->findChild("textMessage");
    if (CoTextRender* text = message ? message->find<CoTextRender>() : nullptr) {
        text->setText(unlock.m_text);
        for (const auto& argument : unlock.m_arguments) text->setTextKey(argument.first, argument.second);
    } else {
        // The display still starts and gets its handler, so a press can move on from it even
        // without a text.
        logLine(
            "error",
            formatString("unlocks: the display %s has no \"textMessage\" with a textRender", kDisplayTempl).c_str());
    }
    // Started only now, after its text and arguments have been set.
    display->start();

    // The handler goes with the display; the state may be gone before the display is.
    WeakPtr<StateDisplayUnlocks> self(this);
    new InputButtonHandler(
        "buildSelect", focus->getGroup(), display.get(),
        [self](bool) {
            if (StateDisplayUnlocks* state = self.get()) state->showNext();
        },
        true);
}

void StateDisplayUnlocks::done() { directorSetState(m_env, "build"); }
