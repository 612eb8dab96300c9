/*
 * Keeps a shake timer that shake sets to 0.15 seconds and update lowers, never below zero.
 */
#include "flow/CoCamera.h"

#include <algorithm>

namespace {

const float kShakeSeconds = 0.15f;

}  // namespace

CoCamera::MyDef::MyDef() { m_trackInEnv = true; }

void CoCamera::start(int /*phase*/) { addThinker(0.0f); }

void CoCamera::update(float dt) { m_shakeTime = std::max(0.0f, m_shakeTime - dt); }

void CoCamera::shake() { m_shakeTime = kShakeSeconds; }
