#include "flow/hud/CoLevelTimer.h"

#include "object/Env.h"
#include "render/CoTextRender.h"
#include "ui/CoUiButton.h"

#include <cstdio>

CoLevelTimer::MyDef::MyDef() {
    componentRef(&CoLevelTimer::m_textRender);
    m_trackInEnv = true;
}

void CoLevelTimer::start(int /*phase*/) {
    m_stopped = false;
    if (!m_textRender) reportInertWidget("levelTimer", "textRender", getOwner());
    addThinker(2.0f);
}

std::string CoLevelTimer::formatTime(float seconds) {
    const int minutes = int(seconds * 0.016666668f);
    const int wholeSeconds = int(seconds) % 60;
    const int hundredths = int(seconds * 100.0f) % 100;
    // Made at every step of a battle, so printed into a buffer: the general
    // formatter took about 2% of a rifle battle's step.
    char text[48];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", minutes, wholeSeconds, hundredths);
    return text;
}

void CoLevelTimer::update(float /*dt*/) {
    if (m_stopped) return;
    Env* env = getOwner()->getEnv();
    if (!env) return;
    const float now = env->m_time;
    // A clock set back (the battle's start resets it) would count below zero:
    // the count starts again from there instead.
    if (m_startTime == 0.0f || now < m_startTime) m_startTime = now;
    if (m_textRender) m_textRender->setText(formatTime(now - m_startTime));
}
