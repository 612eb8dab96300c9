#pragma once
/// `Texture`: one GL texture of bitmap art, with the logical size of the
/// source image and its hit mask. Texture coordinates are always pixel
/// positions divided by `m_width` and `m_height`: the GL storage may have been
/// scaled when the image was compiled.
///
/// The hit mask holds one bit per source pixel (index y x width + x, bit
/// i mod 8 of byte i div 8, least significant first), set where alpha >= 1.
/// A texture owns its GL name: when the last reference goes, the name is
/// deleted through the render manager, so its binding cache never keeps a
/// freed name. Main thread only; the GL calls need the GL context.

#include "core/RefCounted.h"

#include <cstdint>
#include <vector>

class Texture : public RefCounted {
public:
    Texture() = default;
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// 1 when the mask bit of pixel (x, y) is set, else 0. Points outside the
    /// image are clear.
    float alphaAt(int x, int y) const;

    /// Generates the GL name and binds it with linear filtering and
    /// clamped edges. Does nothing while uploads are off.
    void createGlTexture();
    /// Uploads one level of width x height RGBA bytes (compression 0) or of
    /// `byteCount` compressed bytes (compression 1 to 3). The caller has
    /// checked the sizes against the GL limits. False when GL refused it (the
    /// errors are logged on "glerr").
    bool uploadLevel(int level, int width, int height, const uint8_t* bytes, int byteCount);

    /// GL_MAX_TEXTURE_SIZE, asked once (16384 while uploads are off).
    static int maxSize();
    /// Whether the DXT modes can be uploaded (true while uploads are off).
    static bool dxtSupported();

    /// Whether textures reach GL. Tools and the loader's fuzzer run without a
    /// GL context and switch this off; the loader then checks and keeps
    /// everything but the GL name.
    static void setGlUploads(bool enabled);
    static bool glUploads();

    unsigned m_glName = 0;           ///< from glGenTextures; 0 without GL
    float m_width = 0;               ///< source image width in pixels
    float m_height = 0;              ///< source image height in pixels
    int m_compression = 0;           ///< 0 none, 1 to 3 DXT1, DXT3, DXT5
    std::vector<uint8_t> m_hitMask;  ///< one bit per source pixel
};
