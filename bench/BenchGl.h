#pragma once
/// What the drawing benchmarks share. The GL set-up: a hidden 1280 x 720
/// window with its context, the extension loader, the game's "/assets" mounted
/// and the render manager with its main shader. False when any of it fails
/// (no display, no usable shader); the benchmark then skips itself.

#include "core/Matrix.h"
#include "core/RefCounted.h"

class Env;
class GameObject;

bool openBenchGlContext(const char* title);

/// The window's size in pixels: the 1920 x 1080 game area is drawn onto it.
constexpr int kBenchWindowWidth = 1280;
constexpr int kBenchWindowHeight = 720;

/// Where object number `i` of a benchmark's crowd stands, in game units:
/// spread over the screen, 40 units clear of its left and top edges.
Vec2 benchScreenPosition(int i);

/// Object number `i` of a benchmark's crowd: in `env`, with a placement at
/// `benchScreenPosition(i)` and a render layer. The caller adds what draws and
/// starts it.
StrongPtr<GameObject> newScreenObject(Env& env, int i);
/// Sets the render manager's call, dynamic-call and polygon counters to 0.
void resetRenderCounters();

/// Starts a frame as the game's render pass does: the window cleared, the
/// 1920 x 1080 game area's projection over the whole window, depth test and
/// blending on, depth values from 0. What a benchmark then draws at screen
/// positions lands in the window (with the identity projection every quad
/// would be clipped, and only the submission timed).
void beginScreenFrame();
/// Flushes the batch and waits until GL has drawn it, so a frame's time
/// includes the drawing itself.
void finishScreenFrame();
/// Pixels of the window's back buffer that differ from the clear colour: how
/// much of a frame landed on screen (read back, so only after the timing).
int pixelsDrawn();
