#pragma once
/// The game window as the engine sees it: opening it, the letterbox that fits
/// the fixed 1920 by 1080 game area into the client area at 16:9, live
/// switching between windowed and full screen, the per-frame event pump and
/// the buffer swap. Full screen is a borderless window over the primary
/// display at its current resolution; the display mode is never changed.
/// Main thread only.

/// Client size in pixels, from the last `setScreenSize`.
extern float g_windowSize[2];
/// Lower-left corner of the letterboxed viewport, whole pixels.
extern float g_viewportPos[2];
/// Size of the letterboxed viewport in pixels.
extern float g_viewportSize[2];
/// The game area in game units; constant.
extern const int g_gameSize[2];
/// Viewport pixels per game unit (same in both components).
extern float g_pixelScale[2];
/// Game units per viewport pixel.
extern float g_invPixelScale[2];
/// Set when the window was asked to close; ends the main loop.
extern bool g_quitRequested;

/// Where the game area goes in a client area of a given size.
struct Letterbox {
    float pos[2] = {0, 0};   ///< lower-left corner, whole pixels
    float size[2] = {0, 0};  ///< pixels
    float pixelScale = 0;    ///< size[0] / 1920
};

/// The 16:9 letterbox of a w by h client area; both must be above 0. A ratio
/// exactly 16:9 fills the area.
Letterbox computeLetterbox(float w, float h);

/// Takes a new client size: letterbox, pixel scale, and, when windowed, the
/// stored "screenSize.x"/"screenSize.y". An empty size (a minimised window)
/// changes nothing.
void setScreenSize(float w, float h);

/// Opens the window with its OpenGL context made current. False when no
/// window could be made (the reason has been reported).
bool initDisplay(bool show);

/// Re-reads "fullScreen" and the screen size and restyles the live window.
void applyDisplaySettings();

/// Handles every pending window event (close, resize, keys).
void pumpMessages();

/// Presents the frame.
void swapBuffers();
