#pragma once
/// The game's one window and its OpenGL context, over SDL2. The context is a
/// compatibility-profile context (the renderer uses fixed-function-era calls
/// and client-memory indices) and stays current on the main thread.
/// Main thread only. Sizes are client-area pixels.

#include "platform/KeyMap.h"

#include <string>

namespace platform {

/// Receives what the window reports while its events are pumped.
class WindowEventHandler {
public:
    virtual ~WindowEventHandler() = default;
    /// The user asked to close the window (close button, window manager).
    virtual void onCloseRequested() = 0;
    /// The client area has a new size (may be 0 by 0 when minimised).
    virtual void onClientResized(int width, int height) = 0;
    // Input; a handler that does not read input leaves these empty.
    /// A key went down or up, as the Win32 key message it would be (see
    /// KeyMap.h); auto-repeated presses come with the repeat bit set.
    virtual void onKeyMessage(const KeyMessage&) {}
    /// A mouse button went down or up, or the wheel moved one notch, as the
    /// Win32 mouse message it would be.
    virtual void onMouseMessage(const MouseMessage&) {}
    /// The pointer entered (true) or left (false) the client area.
    virtual void onPointerInClient(bool) {}
};

struct WindowDesc {
    std::string title;
    int x = 0;  ///< outer position, desktop pixels
    int y = 0;
    int width = 0;  ///< client size in pixels
    int height = 0;
    bool borderless = false;  ///< pop-up without frame (full screen)
    bool show = true;
};

struct WindowResult {
    bool ok = false;
    bool multisampled = false;   ///< the 4x multisampled format was granted
    std::string error;           ///< why the window could not be made (ok false)
    std::string fallbackReason;  ///< why the multisampled format was refused (ok true, multisampled false)
};

/// Starts the video subsystem. False with the reason when it cannot.
bool initVideo(std::string& error);

/// Bounds of the primary display at its current resolution. False when unknown.
bool primaryScreenBounds(int& x, int& y, int& width, int& height);

/// Creates the window with a double-buffered context, asking for 4x
/// multisampling first and a plain format when that is refused, and makes the
/// context current. Only one window exists; a second call fails.
WindowResult openWindow(const WindowDesc& desc);

/// Restyles and moves the live window without recreating it or its context.
void setWindowGeometry(bool borderless, int x, int y, int width, int height);

/// The current client size; 0 by 0 when there is no window.
void windowClientSize(int& width, int& height);

/// The window's position on the desktop; 0, 0 when there is no window.
void windowPosition(int& x, int& y);

/// Takes every pending event and reports the window's ones to the handler.
void pumpEvents(WindowEventHandler& handler);

/// Presents the back buffer.
void swapBuffers();

}  // namespace platform
