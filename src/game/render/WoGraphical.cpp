#include "render/WoGraphical.h"

WoGraphical::WoGraphical(Env* env) : m_env(env) {
    // Half the logical game area, so world pixels map one to one onto it.
    m_viewCenter[0] = 1920 / 2;
    m_viewCenter[1] = 1080 / 2;
}

// No drawables exist yet, so there is nothing to draw.
void WoGraphical::render() {}
