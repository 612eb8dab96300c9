// libFuzzer target for the sprite loader: any bytes given as a compiled
// sprite file must give a sprite or a null one with a report, never a read
// past the data, a crash or endless recursion. The input is loaded as the
// pack "p", so a record that names that pack names the file being loaded.
// A sprite that loads has every animation played through a sprite source,
// both ways, looping and not. Runs without GL: textures keep no GL name.

#include "core/Log.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "platform/MessageBox.h"
#include "render/AnimPlayParams.h"
#include "render/CoSpriteSource.h"
#include "render/Sprite.h"
#include "render/SpriteAnim.h"
#include "render/Texture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string g_folder;

void removeTemp() {
    unlink((g_folder + "/pack.png").c_str());
    rmdir(g_folder.c_str());
}

void playEverything(Sprite* sprite) {
    volatile float sink = 0;
    const Texture& texture = *sprite->m_texture;
    const int w = int(texture.m_width) < 64 ? int(texture.m_width) : 64;
    const int h = int(texture.m_height) < 64 ? int(texture.m_height) : 64;
    for (int y = -1; y <= h; ++y) {
        for (int x = -1; x <= w; ++x) sink = sink + texture.alphaAt(x, y);
    }
    for (const auto& entry : sprite->m_anims->m_anims) {
        for (int variant = 0; variant < 4; ++variant) {
            StrongPtr<CoSpriteSource> source(new CoSpriteSource());
            source->setSprite(sprite);
            AnimPlayRequest request(entry.first);
            request->m_reverse = (variant & 1) != 0;
            request.setLoop((variant & 2) != 0);
            source->playAnim(request.params());
            for (int step = 0; step < 20; ++step) {
                source->update(0.037f * float(step % 5));
                if (Sprite* shown = source->getSprite()) sink = sink + shown->m_rect[0];
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogImpl(StrongPtr<LogImpl>(new LogImpl()));
    setBoxAnswerForTest(BoxAnswer::Retry);
    Texture::setGlUploads(false);
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string name = base + "/tarnwing-sprite-fuzz-XXXXXX";
    if (!mkdtemp(&name[0])) return 0;
    g_folder = name;
    std::atexit(removeTemp);
    fs::resetForTests();
    fs::mount("/assets/spritePack/p", new fs::MountImplFopen(g_folder));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen((g_folder + "/pack.png").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Sprite::clearCacheForTests();
    if (Sprite* sprite = Sprite::find("/spritePack/p/pack.png")) playEverything(sprite);
    Sprite::clearCacheForTests();
    return 0;
}
