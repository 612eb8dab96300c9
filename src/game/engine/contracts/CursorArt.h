#pragma once
/// `CursorArt`: the art of a game object that can serve as the game's pointer.
/// The component that draws such an object implements it as a second base,
/// next to its component base:
///
///   class CoX : public ComponentT<CoX>, public CursorArt { ... };
///
/// The mouse code finds it among the object's components by type
/// (`GameObject::findComponentImplementing<CursorArt>()`), so it reaches the
/// art without knowing the drawing area, which sits above the engine. An
/// object is never freed through this interface. Main thread only.

#include "core/Matrix.h"

class CursorArt {
public:
    /// Makes the art invisible where the object stands in its scene, so the
    /// object shows only where the game draws it as the pointer. Called once,
    /// when the object becomes a cursor object.
    virtual void hideCursorArt() = 0;
    /// Draws the art as it looked before it was hidden, its origin at the
    /// game point, over everything drawn so far this frame.
    virtual void drawCursorArt(const Vec2& at) = 0;

protected:
    ~CursorArt() = default;
};
