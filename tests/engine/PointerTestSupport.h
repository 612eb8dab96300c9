#pragma once
// Moves the pointer the game reads, without a window: the platform answers a
// set client position (`setPointerClientPosForTest`) and the letterbox is
// that of a 1920 by 1080 client area, so client pixels are game units and
// `updateInput` reads the point into `mousePos` as it reads the real pointer.

#include "engine/Display.h"
#include "engine/Input.h"
#include "platform/Pointer.h"

#include <cmath>

class ScopedTestPointer {
public:
    ScopedTestPointer() : m_pos(g_viewportPos), m_size(g_viewportSize), m_window(g_windowSize) {
        g_windowSize = Vec2(1920, 1080);
        g_viewportPos = Vec2(0, 0);
        g_viewportSize = Vec2(1920, 1080);
    }
    ~ScopedTestPointer() {
        platform::setPointerClientPosForTest(std::nullopt);
        g_viewportPos = m_pos;
        g_viewportSize = m_size;
        g_windowSize = m_window;
    }
    ScopedTestPointer(const ScopedTestPointer&) = delete;
    ScopedTestPointer& operator=(const ScopedTestPointer&) = delete;

    /// Puts the pointer at the game point (whole units) and reads the input,
    /// as the frame does before its thinkers run.
    void moveTo(const Vec2& game) {
        platform::setPointerClientPosForTest(std::make_pair(int(std::lround(game.x())), int(std::lround(game.y()))));
        updateInput();
    }

private:
    Vec2 m_pos, m_size, m_window;
};
