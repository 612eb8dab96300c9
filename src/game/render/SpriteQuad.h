#pragma once
/// `SpriteQuad`: a sprite's quad as its renderer last placed it, kept by the
/// graphical space in one array beside all the others of that space. While
/// the sprite neither moves, changes frame, colour or scale, nor gets another
/// depth or view, a frame copies these vertices into the batch straight from
/// the array, without a call into the renderer or a look at its object's
/// components. The renderer places it again (and marks it placed) whenever
/// it draws through its own callback; every change that would move a vertex
/// clears `placed` first, but for a new frame of its animation: the sprite
/// source sets `shown`, and the space places that sprite's corners under the
/// kept transform and scale as it draws the quad, so that a sprite that only
/// animates never needs its renderer called. A frame whose corners lie where
/// the last one's lay (the same size and registration point, as the frames of
/// a pack usually are) keeps the positions and takes only its texture
/// coordinates. Main thread only.

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "render/Sprite.h"
#include "render/Vbo.h"

#include <cstdint>

struct Renderable;

// What every frame reads comes first and the vertices right after; the
// transform and scale, read only to place a new frame, last.
struct SpriteQuad {
    const Renderable* renderable = nullptr;  ///< the renderable whose slot this is; null when free
    bool placed = false;                     ///< the vertices are the sprite's as it stands
    float depth = 0;                         ///< the draw depth it was placed at
    uint64_t viewStamp = 0;                  ///< `RenderManager::viewProjectionStamp` when placed
    StrongPtr<Sprite> shown;                 ///< the sprite its source shows now
    const Sprite* placedSprite = nullptr;    ///< the sprite the vertices show: compared, never followed
    MainVertex vertices[4] = {};             ///< placed: ready for the batch
    Mat4 transform;                          ///< the draw transform they were placed under
    Vec2 scale = Vec2(1, 1);                 ///< the renderer's scale they were placed at
    float box[4] = {};                       ///< the placed corners before the transform (`spriteBox`)
};

/// The sprite's quad scaled about its registration point, before any
/// transform: left, top, right, bottom.
void spriteBox(const Sprite& s, const Vec2& scale, float box[4]);
/// Writes the corners (positions and texture coordinates) of the sprite's
/// quad, scaled about its registration point, under the draw transform f.
void placeSpriteCorners(const Sprite& s, const Mat4& f, const Vec2& scale, MainVertex out[4]);
/// Shows the quad's `shown` sprite: its corners placed under the kept
/// transform and scale, or, when its box is the placed one's bit for bit (so
/// that every position would come out the same), its texture coordinates alone.
void placeShownSprite(SpriteQuad& q);
