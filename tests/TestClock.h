#pragma once

// The game's fixed step: the tests step their levels by it.
constexpr float kDt = 1.0f / 60.0f;
