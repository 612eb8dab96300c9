#pragma once
/// The GL set-up every drawing benchmark shares: a hidden 1280 x 720 window
/// with its context, the extension loader, the game's "/assets" mounted and
/// the render manager with its main shader. False when any of it fails (no
/// display, no usable shader); the benchmark then skips itself.
bool openBenchGlContext(const char* title);
