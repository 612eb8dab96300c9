#pragma once
/// The game window as the engine sees it: opening it, the letterbox that fits
/// the fixed 1920 by 1080 game area into the client area at 16:9, live
/// switching between windowed and full screen, the per-frame event pump and
/// the buffer swap. Full screen is a borderless window over the primary
/// display at its current resolution; the display mode is never changed.
/// Main thread only.

#include "core/Matrix.h"

/// Client size in pixels, from the last `setScreenSize`.
extern Vec2 g_windowSize;
/// Lower-left corner of the letterboxed viewport, whole pixels.
extern Vec2 g_viewportPos;
/// Size of the letterboxed viewport in pixels.
extern Vec2 g_viewportSize;
/// The game area in game units; constant.
extern const Matrix<int, 2, 1> g_gameSize;
/// Viewport pixels per game unit (same in both components).
extern Vec2 g_pixelScale;
/// Game units per viewport pixel.
extern Vec2 g_invPixelScale;
/// Set when the window was asked to close; ends the main loop.
extern bool g_quitRequested;

/// The smallest window the game opens, whatever the settings say.
constexpr int kMinScreenWidth = 640;
constexpr int kMinScreenHeight = 480;
/// The largest side a window may ask for while the display's size is not
/// known: the largest texture, and so the largest drawable, GL drivers offer.
constexpr int kMaxScreenSide = 16384;

/// Makes a stored window size one the display can show: at least 640 by 480,
/// at most the primary display's size when that is known, else at most
/// kMaxScreenSide on each side. Logs on "startup" when it changed the size.
void clampScreenSize(int& width, int& height);

/// Where the game area goes in a client area of a given size.
struct Letterbox {
    Vec2 pos;              ///< lower-left corner, whole pixels
    Vec2 size;             ///< pixels
    float pixelScale = 0;  ///< size.x / 1920
};

/// The 16:9 letterbox of a w by h client area; both must be above 0. A ratio
/// exactly 16:9 fills the area.
Letterbox computeLetterbox(float w, float h);

/// Takes a new client size: letterbox, pixel scale, and, when windowed, the
/// stored "screenSize.x"/"screenSize.y"; then calls the pixel-scale service
/// (`Services::pixelScaleChanged`).
/// An empty size (a minimised window) changes nothing.
void setScreenSize(const Vec2& size);

/// Opens the window with its OpenGL context made current. False when no
/// window could be made (the reason has been reported).
bool initDisplay(bool show);

/// Re-reads "fullScreen" and the screen size and restyles the live window.
void applyDisplaySettings();

/// Handles every pending window event (close, resize, keys).
void pumpMessages();

/// Presents the frame.
void swapBuffers();
