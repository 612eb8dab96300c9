/*
 * Passes animation calls on to three bound callables, after a guard that tests only the play
 * binding. That one test covers the other two because setSource fills all three together.
 */
#include "render/CoAnimator.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/GoTempl.h"

CoAnimator::MyDef::MyDef() {
    property("startAnim", &CoAnimator::m_startAnim);
    property("defaultAnim", &CoAnimator::m_defaultAnim);
    property("speed", &CoAnimator::m_speed);
}

CoAnimator::CoAnimator() = default;

bool CoAnimator::unbound() {
    if (m_playAnim) return false;
    // The flag outlives the call, so an animator polled while unbound logs one line, not one per
    // poll.
    if (!m_reportedUnbound) {
        m_reportedUnbound = true;
        GameObject* owner = getOwner();
        logLine("error", formatMessage("an animator on %s has no sprite or SWF source to play through",
                                       templPathOf(owner).c_str())
                             .c_str());
    }
    return true;
}

void CoAnimator::playAnim(AnimPlayParams* params) {
    if (unbound() || !params) return;
    m_playAnim(params);
}

AnimPlayParams* CoAnimator::currentAnim() {
    if (unbound()) return nullptr;
    return m_currentAnim();
}

bool CoAnimator::hasAnim(const std::string& name) {
    if (unbound()) return false;
    return m_hasAnim(name);
}

void CoAnimator::start(int /*phase*/) {
    if (m_startAnim.empty() && !m_defaultAnim.empty()) m_startAnim = m_defaultAnim;
    if (m_startAnim.empty()) return;
    // Loop is left unset, so the source's default decides it. The local strong reference keeps the
    // request alive during the call.
    StrongPtr<AnimPlayParams> params(new AnimPlayParams());
    params->m_name = m_startAnim;
    playAnim(params.get());
}
