/*
 * Owns a single SDL window with its GL context and turns SDL's event queue into handler calls.
 * initVideo has to come before openWindow, since SDL takes GL attributes only once video is up.
 * openWindow publishes the pair in two file-level pointers, which the geometry, size, position and
 * swap functions then use, doing nothing or giving zeros while no window exists. pumpEvents
 * translates keys and mouse input through KeyMap before handing them on.
 */
#include "platform/Window.h"

#include "platform/KeyMap.h"

#include <SDL.h>

#include <cstring>

namespace platform {

namespace {

// Set together, and only after a full success in tryCreate, so a non-null window implies a
// context.
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;

void setContextAttributes(bool multisample) {
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first; the reset drops what an earlier attempt left.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? 4 : 0);
}

// Creates window and context in one go, so a format the driver refuses at
// either point can be retried with the next one.
bool tryCreate(const WindowDesc& desc, bool multisample, std::string& error) {
    setContextAttributes(multisample);
    Uint32 flags = SDL_WINDOW_OPENGL | (desc.show ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (desc.borderless) flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* window = SDL_CreateWindow(desc.title.c_str(), desc.x, desc.y, desc.width, desc.height, flags);
    if (!window) {
        error = SDL_GetError();
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        // The message is read before the clean-up, whose own SDL calls could replace it.
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        return false;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        error = SDL_GetError();
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return false;
    }
    g_window = window;
    g_context = context;
    return true;
}

}  // namespace

bool initVideo(std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drawing off screen: the game would
    // run in a window nobody can see or close. Only take that when asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A variable that is set but empty counts as not asked for.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !(asked && *asked)) {
        // Undoing the start matters: otherwise the SDL_WasInit check above would let a second call
        // report success.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display to show the window on";
        return false;
    }
    return true;
}

bool primaryScreenBounds(int& x, int& y, int& width, int& height) {
    SDL_Rect r;
    // Display 0 is taken as the primary one; on failure the outputs stay untouched.
    if (SDL_GetDisplayBounds(0, &r) != 0) return false;
    x = r.x;
    y = r.y;
    width = r.w;
    height = r.h;
    return true;
}

WindowResult openWindow(const WindowDesc& desc) {
    WindowResult result;
    if (g_window) {
        result.error = "the window exists already";
        return result;
    }
    // Kept apart from result.error: it becomes fallbackReason if the plain format works, and if
    // both attempts fail the caller sees only the plain one's error.
    std::string multisampleError;
    if (tryCreate(desc, true, multisampleError)) {
        result.ok = true;
        result.multisampled = true;
        return result;
    }
    if (!tryCreate(desc, false, result.error)) return result;
    result.ok = true;
    result.fallbackReason = multisampleError;
    return result;
}

void setWindowGeometry(bool borderless, int x, int y, int width, int height) {
    if (!g_window) return;
    SDL_SetWindowBordered(g_window, borderless ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowPosition(g_window, x, y);
    SDL_SetWindowSize(g_window, width, height);
}

void windowClientSize(int& width, int& height) {
    width = height = 0;
    if (g_window) SDL_GL_GetDrawableSize(g_window, &width, &height);
}

void windowPosition(int& x, int& y) {
    x = y = 0;
    if (g_window) SDL_GetWindowPosition(g_window, &x, &y);
}

void pumpEvents(WindowEventHandler& handler) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: handler.onCloseRequested(); break;
        case SDL_WINDOWEVENT:
            // SDL also queues SDL_QUIT when the last window closes, so one click can reach
            // onCloseRequested twice.
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                handler.onCloseRequested();
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int w = 0, h = 0;
                // The event carries its size in window units, so the drawable size is queried to
                // give the handler pixels.
                windowClientSize(w, h);
                handler.onClientResized(w, h);
            } else if (e.window.event == SDL_WINDOWEVENT_ENTER || e.window.event == SDL_WINDOWEVENT_LEAVE) {
                handler.onPointerInClient(e.window.event == SDL_WINDOWEVENT_ENTER);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyMessage m;
            // Keys for which this returns false are dropped.
            if (keyMessageFromSdl(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0, m)) {
                handler.onKeyMessage(m);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            MouseMessage m;
            if (mouseButtonMessage(e.button.button, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y, m)) {
                handler.onMouseMessage(m);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            // One message per notch, as Windows sends them.
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            // At most one of the two loops runs: 2 notches send two true messages, -3 send three
            // false ones, and 0 sends none. A flipped wheel reporting -1 counts as 1.
            for (int i = 0; i < notches; ++i) handler.onMouseMessage(mouseWheelMessage(true));
            for (int i = 0; i > notches; --i) handler.onMouseMessage(mouseWheelMessage(false));
            break;
        }
        default: break;
        }
    }
}

void swapBuffers() {
    if (g_window) SDL_GL_SwapWindow(g_window);
}

}  // namespace platform
