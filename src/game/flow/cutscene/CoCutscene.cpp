/*
 * Runs a slide show as a state machine driven by a countdown. `play` finds the script section,
 * loads the first picture and starts the opening fade. After that `update` lowers the timer, tints
 * the cover or the pictures for the current step, and calls `advance` once the step is over.
 * `advance` holds the normal order of steps, going round from text to cross-fade until `nextImage`
 * runs out of blocks, and then closes the show. Input cuts in by calling `advance` early or by
 * jumping to the closing fade.
 */
#include "flow/cutscene/CoCutscene.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/InputButtonHandler.h"
#include "engine/LevelScript.h"
#include "engine/Sound.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/TemplNotFoundException.h"
#include "render/CoSpoolingText.h"
#include "swf/CoSwfRender.h"
#include "ui/CoFocusGroup.h"

#include <cmath>

namespace {

const char* const kChannel = "cutscene";

// The script is the player's to edit: a picture's path must stay below its prefix.
bool isSafeBlockKey(const std::string& key) {
    return key.find('/') == std::string::npos && key.find("..") == std::string::npos;
}

}  // namespace

CoCutscene::MyDef::MyDef() {
    m_steersTheGame = true;
    property("fadeInTime", &CoCutscene::m_fadeInTime);
    property("fadeOutTime", &CoCutscene::m_fadeOutTime);
    property("preTextDelay", &CoCutscene::m_preTextDelay);
    property("postTextDelay", &CoCutscene::m_postTextDelay);
    property("swapImageTime", &CoCutscene::m_swapImageTime);
    componentRef(&CoCutscene::m_focusGroup);
}

CoCutscene::CoCutscene() = default;
CoCutscene::~CoCutscene() = default;

void CoCutscene::play(const std::string& name, int levelIndex) {
    // Stored before the lookup: a missing script section ends the cutscene at once, and
    // `endCutscene` passes this index on.
    m_levelIndex = levelIndex;
    m_script = findLevelScript(name + "cutscene");
    if (!m_script) {
        logLine("error",
                formatString("cutscene %s: no script section %scutscene; it ends at once", name, name).c_str());
        endCutscene();
        return;
    }
    playMusic(m_script->m_music.empty() ? std::string("cutscene") : m_script->m_music);
    // `nextImage` counts up before it loads, so -1 leads to block 0. Its result can be ignored
    // here: a section without blocks still fades in, shows a blank text and closes.
    m_imageIndex = -1;
    nextImage();
    setTimer(m_fadeInTime);
    m_step = FADE_IN;
    GameObject* owner = getOwner();
    if (InputFocusGroup* group = m_focusGroup ? m_focusGroup->getGroup() : nullptr) {
        new InputButtonHandler(
            "buildSelect", group, owner, [this](bool) { onSelect(); }, true);
        new InputButtonHandler(
            "cutsceneSkip", group, owner, [this](bool) { onSkip(); }, true);
    }
    addThinker(2.0f);
}

void CoCutscene::setTimer(float seconds) {
    m_timer = seconds;
    m_duration = seconds;
}

float CoCutscene::fadeWeight() const {
    // The last update of a step can take the timer below zero; clamping makes the final tint land
    // exactly on weight 0.
    const float t = std::max(m_timer, 0.0f);
    // A step of no length is over: no 0 / 0.
    if (!(m_duration > 0.0f)) return 0.0f;
    // With the whole duration left the angle is 2 pi and the weight 1; with half left, 1.5 pi and
    // 0.5; with nothing left, pi and 0.
    return float((std::cos((t / m_duration + 1.0f) * 3.1415925f) + 1.0f) * 0.5f);
}

// The weight falls from 1 to 0, so what vanishes (the opening cover, the outgoing picture) takes
// `w` as its alpha and what appears takes `1 - w`.
void CoCutscene::applyColors(float w) {
    switch (m_step) {
    case FADE_IN: setColorScaleRecursive(getOwner()->findChild("fg"), Vec4(1, 1, 1, w)); break;
    case SWAP_IMAGE:
        if (m_incomingImage) setColorScaleRecursive(m_incomingImage.get(), Vec4(1, 1, 1, 1 - w));
        if (m_shownImage) setColorScaleRecursive(m_shownImage.get(), Vec4(1, 1, 1, w));
        break;
    case FADE_OUT: setColorScaleRecursive(getOwner()->findChild("fg"), Vec4(1, 1, 1, 1 - w)); break;
    default: break;
    }
}

void CoCutscene::update(float dt) {
    if (m_timer > 0) m_timer -= dt;
    // Tinted before the step can change, so a finished fade gets its end colours before `advance`
    // moves on.
    applyColors(fadeWeight());
    if (m_step == WAIT_TEXT) {
        CoSpoolingText* text = label();
        // A text box without its label has nothing to wait for.
        if (!text || text->m_finished) advance();
    } else if (m_timer <= 0) {
        // One call per update, so a step of no length, such as the default pre-text delay, still
        // lasts until the next update.
        advance();
    }
}

void CoCutscene::advance() {
    switch (m_step) {
    case FADE_IN:
    case SWAP_IMAGE:
        logLine(kChannel, "FADE_IN | SWAP_IMAGE complete");
        setTimer(m_preTextDelay);
        m_step = DELAY_PRE_TEXT;
        break;
    case DELAY_PRE_TEXT:
        logLine(kChannel, "DELAY_PRE_TEXT complete");
        m_step = WAIT_TEXT;
        showText();
        break;
    case WAIT_TEXT:
        logLine(kChannel, "WAIT_TEXT complete");
        setTimer(m_postTextDelay);
        m_step = DELAY_POST_TEXT;
        break;
    case DELAY_POST_TEXT:
        logLine(kChannel, "DELAY_POST_TEXT complete");
        if (nextImage()) {
            setTimer(m_swapImageTime);
            m_step = SWAP_IMAGE;
            // This update has already tinted, so without this the new picture would keep its own
            // colours until the next one instead of starting out clear.
            if (m_incomingImage) setColorScaleRecursive(m_incomingImage.get(), Vec4(0, 0, 0, 0));
            if (m_textBox) m_textBox->kill();
        } else {
            setTimer(m_fadeOutTime);
            m_step = FADE_OUT;
        }
        break;
    case FADE_OUT:
        logLine(kChannel, "FADE_OUT complete");
        endCutscene();
        break;
    default: break;
    }
}

CoSpoolingText* CoCutscene::label() const {
    // A killed text box stays referenced by `m_textBox` until the next text replaces it, hence the
    // check for a dead one.
    GameObject* label = m_textBox && !m_textBox->isDead() ? m_textBox->findChild("label") : nullptr;
    return label ? label->find<CoSpoolingText>() : nullptr;
}

// On either failure `label` finds nothing, so `update` leaves WAIT_TEXT at its next call and the
// show goes on without this text.
void CoCutscene::showText() {
    Env* env = getOwner()->getEnv();
    GoTempl* templ = env ? env->findTempl(m_textBoxTempl) : nullptr;
    m_textBox = templ ? templ->create(getOwner(), false) : StrongPtr<GameObject>();
    if (!m_textBox) {
        logLine("error", formatString("cutscene: no text box %s; the text is not shown", m_textBoxTempl).c_str());
        return;
    }
    m_textBox->start();
    CoSpoolingText* text = label();
    if (!text) {
        logLine("error",
                formatString("cutscene: the text box %s has no \"label\" with a spoolingText", m_textBoxTempl).c_str());
        return;
    }
    const bool inRange = m_script && m_imageIndex >= 0 && size_t(m_imageIndex) < m_script->m_blocks.size();
    text->setText((inRange ? m_script->m_blocks[size_t(m_imageIndex)]->m_text : std::string()) + " ");
    text->m_textSpeed = kTextSpeed;
}

// Shifts the pictures along and loads the next block's. After block 1 loads, picture 0 is the
// shown one and picture 1 the incoming one; loading block 2 kills picture 0 and moves picture 1 to
// shown. False means only that the blocks have run out: a block whose picture cannot be loaded
// returns true, so its text still plays.
bool CoCutscene::nextImage() {
    if (m_shownImage) m_shownImage->kill();
    m_shownImage = m_incomingImage;
    m_incomingImage = nullptr;
    ++m_imageIndex;
    if (!m_script || size_t(m_imageIndex) >= m_script->m_blocks.size()) return false;
    const std::string& prefix = m_script->m_images;
    const std::string& key = m_script->m_blocks[size_t(m_imageIndex)]->m_key;
    // The prefix is a path and may hold slashes, so only ".." is refused in it; the key may hold
    // neither.
    if (prefix.find("..") != std::string::npos || !isSafeBlockKey(key)) {
        logLine("error", formatString("cutscene %s: picture \"%s\" + \"%s\" leaves its folder; it is not shown",
                                      m_script->m_name, prefix, key)
                             .c_str());
        return true;
    }
    Env* env = getOwner()->getEnv();
    GoTempl* templ = nullptr;
    try {
        templ = env ? env->m_rootDir->findTempl(prefix + key, nullptr, nullptr) : nullptr;
    } catch (const TemplNotFoundException&) {
        templ = nullptr;  // a missing folder is a missing picture
    }
    if (!templ) {
        logLine(kChannel, formatString("no picture %s%s", prefix, key).c_str());
        return true;
    }
    m_incomingImage = templ->create(getOwner(), true);
    return true;
}

void CoCutscene::onSelect() {
    // Two presses can be needed for one picture: the first speeds up the typing, the second ends
    // the wait after it. In the other steps a press does nothing.
    if (m_step == WAIT_TEXT) {
        if (CoSpoolingText* text = label()) text->m_textSpeed = kHurriedTextSpeed;
    } else if (m_step == DELAY_POST_TEXT) {
        advance();
    }
}

void CoCutscene::onSkip() {
    // A second skip would otherwise restart the timer and begin the closing fade again.
    if (m_step == FADE_OUT) return;
    if (m_textBox) m_textBox->kill();
    m_textBox = nullptr;
    m_step = FADE_OUT;
    setTimer(m_fadeOutTime);
}

void CoCutscene::endCutscene() {
    logLine(kChannel, "endCutscene");
    Env* env = getOwner()->getEnv();
    CoGame* game = env ? findCoGame(*env) : nullptr;
    if (game) game->cutsceneDone(m_levelIndex);
}
