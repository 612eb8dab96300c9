#include "platform/Pointer.h"

#include <SDL.h>

namespace platform {

namespace {

std::optional<std::pair<int, int>> g_positionForTest;

}  // namespace

bool pointerClientPos(int& x, int& y) {
    if (g_positionForTest) {
        x = g_positionForTest->first;
        y = g_positionForTest->second;
        return true;
    }
    x = y = 0;
    // The game's window is the one whose GL context is current.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window) return false;
    int pointX = 0, pointY = 0;
    if (SDL_GetMouseFocus() == window) {
        // Kept current by the window's own motion events (and, while the
        // mouse is captured, outside the window too).
        SDL_GetMouseState(&pointX, &pointY);
    } else {
        int windowX = 0, windowY = 0;
        SDL_GetGlobalMouseState(&pointX, &pointY);
        SDL_GetWindowPosition(window, &windowX, &windowY);
        pointX -= windowX;
        pointY -= windowY;
    }
    // Mouse positions are in screen points; the client size is in drawable
    // pixels, which differ on high-density displays.
    int pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
    SDL_GetWindowSize(window, &pointsW, &pointsH);
    SDL_GL_GetDrawableSize(window, &pixelsW, &pixelsH);
    x = pointX;
    y = pointY;
    if (pointsW > 0 && pointsH > 0) {
        x = int(int64_t(x) * pixelsW / pointsW);
        y = int(int64_t(y) * pixelsH / pointsH);
    }
    return true;
}

void setPointerClientPosForTest(std::optional<std::pair<int, int>> position) { g_positionForTest = position; }

void setMouseCapture(bool capture) {
    // Refused where the video driver cannot capture; the game then only
    // misses releases made outside the window.
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void setSystemCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

bool systemCursorVisible() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

}  // namespace platform
