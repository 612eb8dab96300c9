#pragma once
/// One named graphics space of an environment: its view (centre and scale,
/// moved by the cameras) and, later, its drawables. Made by `Env::getLayer`.
/// Main thread only.

#include "object/Matrix.h"
#include "object/RefCounted.h"

class Env;

class WoGraphical : public RefCounted {
public:
    explicit WoGraphical(Env* env);

    /// Draws the space's visible drawables into the render manager's batch.
    void render();

    Env* m_env;               ///< the owning environment (not owning)
    Vec2 m_viewCenter;        ///< world point at the middle of the game area, pixels; starts at (960, 540)
    float m_viewScale = 1.0f; ///< zoom of the view; 1 shows 1920 by 1080 world pixels
};
