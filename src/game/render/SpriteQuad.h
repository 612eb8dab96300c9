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

// What every frame reads fills the first two cache lines: the header, the
// colour pair and the corners; the transform, scale and box, read only to
// place a new frame, come after them.
struct alignas(64) SpriteQuad {
    const Renderable* renderable = nullptr;  ///< the renderable whose slot this is; null when free
    StrongPtr<Sprite> shown;                 ///< the sprite its source shows now
    const Sprite* placedSprite = nullptr;    ///< the sprite the corners show: compared, never followed
    uint64_t viewStamp = 0;                  ///< `RenderManager::viewProjectionStamp` when placed
    float depth = 0;                         ///< the draw depth it was placed at
    bool placed = false;                     ///< the corners are the sprite's as it stands
    /// White multipliers and zero addends: the quad goes to the plain-quad
    /// program without its colours being looked at again.
    bool plain = false;
    uint8_t colorScale[4] = {};   ///< every corner's multiplier bytes
    uint8_t colorAdd[4] = {};     ///< every corner's addend bytes
    PlainVertex corners[4] = {};  ///< placed: positions and texture coordinates, ready for the batch
    Mat4 transform;               ///< the draw transform they were placed under
    Vec2 scale = Vec2(1, 1);      ///< the renderer's scale they were placed at
    float box[4] = {};            ///< the placed corners before the transform (`spriteBox`)

    /// Keeps a quad as placed: its corners and the colours all four share
    /// (as a sprite renderer writes them).
    void keep(const MainVertex vertices[4]);
    /// The quad as the main program's four vertices.
    void mainVertices(MainVertex out[4]) const;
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
