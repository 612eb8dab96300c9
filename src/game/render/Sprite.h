#pragma once
/// `Sprite`: one bitmap image to draw — a rectangle of a `Texture` with a
/// registration point (the texture pixel put at the object's origin) — and,
/// for the base image of a sprite file, its animation table and, for a pack,
/// its table of sub-images.
///
/// Sprites come only from compiled sprite files (see `SpriteFileReader`) under
/// "/assets": `Sprite::find` loads a path the first time it is asked for and
/// keeps the sprite (or the failure) for the rest of the run. A sprite in a
/// pack shares the pack's texture; its rectangle is its sub-image and its
/// registration point is shifted by the sub-image's left and top.
///
/// A file that cannot be used gives a null sprite and one line on channel
/// "error" naming the file; an animation that cannot be used is left out of
/// the table with one such line. Main thread only; loading needs the GL
/// context (unless `Texture::setGlUploads(false)`).

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "render/Texture.h"

#include <map>
#include <string>

class SpriteAnimMap;

/// A named rectangle of a pack, in pack pixels.
class SubSprite : public RefCounted {
public:
    std::string m_name;  ///< the image's path relative to the source tree
    float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

/// Sub-images by name.
class SubSpriteMap : public RefCounted {
public:
    std::map<std::string, StrongPtr<SubSprite>> m_subSprites;
};

class Sprite : public RefCounted {
public:
    /// The sprite of a path (the image's path relative to the source tree,
    /// beginning with "/"), loading it on the first request; null when it
    /// cannot be loaded. A path is tried once per run.
    static Sprite* find(const std::string& path);
    /// Reads the compiled file "/assets" + path; null when it cannot be opened or used.
    static StrongPtr<Sprite> load(const std::string& path);
    /// Forgets every sprite and animation table, for tests that load fixtures again.
    static void clearCacheForTests();

    std::string m_name;                    ///< the path it was loaded under; empty for animation frames
    StrongPtr<Texture> m_texture;          ///< holds the pixels; shared by the sprites of a pack
    float m_rect[4] = {};                  ///< left, top, right, bottom in texture pixels
    Vec2 m_reg = Vec2(0, 0);               ///< registration point in texture pixels
    SpriteAnimMap* m_anims = nullptr;      ///< the file's animation table (kept by g_spriteAnimMaps)
    StrongPtr<SubSpriteMap> m_subSprites;  ///< a pack's sub-images; null otherwise
};

/// Every path asked for, with its sprite or null when loading failed.
extern std::map<std::string, StrongPtr<Sprite>> g_spriteCache;
