#include "render/WoGraphical.h"

// Half the logical game area, so world pixels map one to one onto it.
WoGraphical::WoGraphical(Env* env) : m_env(env), m_viewCenter(1920 / 2, 1080 / 2) {}

// No drawables exist yet, so there is nothing to draw.
void WoGraphical::render() {}
