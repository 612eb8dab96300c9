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

namespace {

// Writes the decimal digits of a non-negative value ending at `end`, at least
// `width` of them (zeros in front); gives where they begin.
char* writeDigitsBefore(char* end, int value, int width) {
    char* at = end;
    do {
        *--at = char('0' + value % 10);
        value /= 10;
        --width;
    } while (value > 0 || width > 0);
    return at;
}

}  // namespace

std::string CoLevelTimer::formatTime(float seconds) {
    const int minutes = int(seconds * 0.016666668f);
    const int wholeSeconds = int(seconds) % 60;
    const int hundredths = int(seconds * 100.0f) % 100;
    char text[48];
    if (minutes < 0 || wholeSeconds < 0 || hundredths < 0) {
        std::snprintf(text, sizeof text, "%d:%02d.%02d", minutes, wholeSeconds, hundredths);
        return text;
    }
    // Made at every step of a battle, so written digit by digit as "%d:%02d.%02d"
    // would print it: even a formatter into a buffer took half a percent of a
    // rifle battle's step.
    char* const end = text + sizeof text;
    char* at = writeDigitsBefore(end, hundredths, 2);
    *--at = '.';
    at = writeDigitsBefore(at, wholeSeconds, 2);
    *--at = ':';
    at = writeDigitsBefore(at, minutes, 1);
    return std::string(at, end);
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
