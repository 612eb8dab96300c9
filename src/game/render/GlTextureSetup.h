#pragma once
/// `GlTextureSetup`: how the engine makes its 2D GL textures of art (fonts,
/// sprites, gradients) and hands them RGBA pixels. Every such texture clamps
/// at its edges; what differs between users (filtering, whether GL builds the
/// mipmap chain) is a field here, so a caller states only that. Main thread
/// only; needs the GL context.

struct GlTextureSetup {
    enum class Filter { Nearest, Linear };

    Filter filter = Filter::Linear;  ///< used when minifying and magnifying alike
    bool generateMipmaps = false;    ///< GL rebuilds the mipmap chain whenever level 0 is uploaded

    /// Generates a texture name, binds it (through the render manager's
    /// binding cache when there is one, so the cache stays true) and sets the
    /// filter, clamp-to-edge wrapping and mipmap generation. Returns the name;
    /// the texture stays bound.
    unsigned create() const;

    /// Uploads `width` x `height` RGBA bytes, rows tightly packed and first
    /// row first, as level `level` of the bound texture. Null `rgba` sizes
    /// the level and leaves its texels undefined.
    static void uploadRgba(int level, int width, int height, const void* rgba);
    /// Replaces the `width` x `height` rectangle at `x`, `y` of level 0 of the
    /// bound texture with RGBA bytes, rows tightly packed and first row first.
    static void uploadRgbaRect(int x, int y, int width, int height, const void* rgba);
};
