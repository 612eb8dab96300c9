/*
 * Turns the selection flags of an object into one mode and writes that mode's colours onto its
 * tree. The setters end in `refreshMode`, which picks the mode; hover goes on through `setMode`
 * and is animated by `update`, while the other modes are drawn once at full strength. `m_phase`
 * tells `update` what is left to animate, and in the steady phase the thinker goes idle until a
 * hover wakes it.
 */
#include "builder/CoBuilderSelectable.h"

#include "render/contracts/Tintable.h"

#include <algorithm>
#include <cmath>

CoBuilderSelectable::MyDef::MyDef() = default;

namespace {

// One row per `Mode`, in the order of the enum: `applyLook` uses `m_mode` as the index.
struct Look {
    Vec4 add;
    Vec4 scaleOffset;
};

// Per mode: the colour added and the multiplier's offset from 1, both at full
// strength.
const Look kLooks[CoBuilderSelectable::kModeCount] = {
    {Vec4(0, 0, 0, 0), Vec4(1, 1, 1, 1)},
    {Vec4(0.2f, 0.2f, 0.2f, 0), Vec4(0, 0, 0, 0)},
    {Vec4(0.2f, 0.2f, 0.2f, 0), Vec4(0, 0, 0, 0)},
    {Vec4(0.2f, 0.4f, 0.2f, 0), Vec4(0, 0, 0, 0)},
    {Vec4(0.3f, 0, 0, 0), Vec4(-0.5f, -0.7f, -0.7f, -0.5f)},
    {Vec4(0, 0, 0, 0), Vec4(-0.25f, -0.25f, -0.25f, -0.25f)},
};

const float kPi = 3.14159265358979f;

}  // namespace

void CoBuilderSelectable::start(int /*phase*/) { addThinker(2.0f); }

void CoBuilderSelectable::setHover(bool hovered) {
    if (hovered == m_isHovered) return;
    m_isHovered = hovered;
    refreshMode();
}

void CoBuilderSelectable::setSelected(bool selected) {
    if (selected == m_isSelected) return;
    m_isSelected = selected;
    refreshMode();
}

void CoBuilderSelectable::setGrabbed(bool grabbed) {
    if (grabbed == m_isGrabbed) return;
    m_isGrabbed = grabbed;
    refreshMode();
}

void CoBuilderSelectable::setPlaceValid(bool valid) {
    if (valid == m_isPlaceValid) return;
    m_isPlaceValid = valid;
    refreshMode();
}

void CoBuilderSelectable::setAttached(bool attached) {
    m_isAttached = attached;
    refreshMode();
}

void CoBuilderSelectable::refreshMode() {
    int target = kNormal;
    if (m_isGrabbed) {
        target = !m_isPlaceValid ? kGrabbedInvalid : (m_isAttached ? kGrabbedAttached : kGrabbedLoose);
    } else if (m_isSelected) {
        target = kSelected;
    } else if (m_isHovered) {
        // Hover is animated, so it takes the path that starts the timer and wakes the thinker.
        setMode(kHovered);
        return;
    }
    if (target == m_mode) return;
    m_mode = target;
    m_phase = kSteady;
    applyLook(1.0f);
}

void CoBuilderSelectable::setMode(int mode) {
    if (mode == m_mode) return;
    if (mode == kHovered) {
        m_timer = 0.0f;
        // Coming from another highlight, the object is already lit: no fade.
        m_phase = m_mode == kNormal ? kFadeIn : kPulse;
    } else {
        m_phase = kSteady;
    }
    m_mode = mode;
    if (m_phase != kSteady) {
        // A steady look may have put the thinker to sleep. The update with no elapsed time draws
        // the first frame now.
        setThinkIdle(false);
        update(0.0f);
    } else
        applyLook(1.0f);
}

void CoBuilderSelectable::update(float dt) {
    // A steady look needs no think (the whole battle long) until a hover
    // starts a fade or a pulse again.
    if (m_phase == kSteady) {
        setThinkIdle(true);
    } else if (m_phase == kFadeIn) {
        m_timer += dt;
        // Strength rises by 2 per second, so 0.9 is reached after 0.45 s. The pulse starts at 0.9
        // as well, which hides the change of phase.
        const float f = 2.0f * m_timer;
        applyLook(std::min(f, 1.0f));
        if (f >= 0.9f) {
            m_phase = kPulse;
            m_timer = 0.0f;
        }
    } else if (m_phase == kPulse) {
        // One pulse lasts 2 s and moves between 0.8 and 1.0. The sine is taken before the time is
        // added, so the first value is exactly 0.9.
        const float s = std::sin(kPi * m_timer);
        m_timer += dt;
        applyLook(0.9f + 0.1f * s);
    }
}

void CoBuilderSelectable::applyLook(float t) {
    const Look& look = kLooks[m_mode];
    Vec4 add;
    Vec4 scale;
    for (int i = 0; i < 4; ++i) {
        add[i] = look.add[i] * t;
        // The cap keeps the normal row neutral: its offset 1 would give 2 at full strength, and
        // becomes 1. The red of an invalid grab gives 1 - 0.5 = 0.5.
        scale[i] = std::min(1.0f, 1.0f + look.scaleOffset[i] * t);
    }
    setColorAddRecursive(getOwner(), add);
    setColorScaleRecursive(getOwner(), scale);
}
