#include "render/SpriteBuild.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Config.h"
#include "fs/FileSystem.h"
#include "render/GlTextureSetup.h"
#include "render/ImageCodec.h"
#include "render/RenderManager.h"
#include "render/SpriteByteWriter.h"
#include "render/SpriteConfig.h"

#include <GL/glew.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

const char kSourceRoot[] = "/assetsSrc";
const int kDefaultMaxTextureSize = 131072;

struct SpriteBuildState {
    std::map<std::string, StrongPtr<DirSpriteFiles>> dirs;
    bool settingsRead = false;
    int maxTextureSize = kDefaultMaxTextureSize;
    bool squareTextures = false;
};

SpriteBuildState& state() {
    static SpriteBuildState s;
    return s;
}

void readTextureSettings() {
    SpriteBuildState& s = state();
    if (s.settingsRead) return;
    s.settingsRead = true;
    if (!g_config) return;
    s.maxTextureSize = g_config->getInt("maxTextureSize", kDefaultMaxTextureSize);
    s.squareTextures = g_config->getBool("squareTextures", false);
    if (s.maxTextureSize < 1) {
        logLine("error", formatMessage("%s: maxTextureSize %d is below 1; using %d", g_config->path().c_str(),
                                       s.maxTextureSize, kDefaultMaxTextureSize)
                             .c_str());
        s.maxTextureSize = kDefaultMaxTextureSize;
    }
}

int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v && p < (1 << 30)) p <<= 1;
    return p;
}

// Grows the list to hold `index` and puts the name there.
void setAt(std::vector<std::string>& list, int index, const std::string& name) {
    if (list.size() <= size_t(index)) list.resize(size_t(index) + 1);
    list[size_t(index)] = name;
}

void deleteGlTexture(unsigned& name) {
    if (g_renderManager) {
        g_renderManager->deleteTexture(name);
    } else {
        const GLuint n = name;
        glDeleteTextures(1, &n);
        name = 0;
    }
}

// Uploads the pixels with GL building the mipmap chain, then appends every
// level as GL returns it. False when GL would not take the image.
bool appendMipLevels(SpriteByteWriter& out, const RgbaImage& image, const std::string& sourcePath) {
    GlTextureSetup setup;
    setup.generateMipmaps = true;
    unsigned texture = setup.create();
    // The levels are read back as tightly packed rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Only the upload's own errors say whether GL took the image.
    while (glGetError() != GL_NO_ERROR) {}
    GlTextureSetup::uploadRgba(0, image.width, image.height, image.rgba.data());
    bool good = glGetError() == GL_NO_ERROR;

    const size_t countAt = out.data.size();
    out.i32(0);
    int levels = 0;
    std::vector<uint8_t> pixels;
    for (int level = 0; good; ++level) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        if (width < 1 || height < 1) {
            good = false;
            break;
        }
        pixels.assign(size_t(width) * size_t(height) * 4, 0);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        out.i32(width);
        out.i32(height);
        out.bytes(pixels.data(), pixels.size());
        ++levels;
        if (width <= 1 && height < 2) break;
    }
    good = good && glGetError() == GL_NO_ERROR;
    out.patchI32(countAt, levels);
    deleteGlTexture(texture);
    if (!good) {
        logLine("error",
                formatMessage("%s: GL would not take the %d x %d image", sourcePath.c_str(), image.width, image.height)
                    .c_str());
    }
    return good;
}

}  // namespace

SpriteFileName parseSpriteFileName(const std::string& name) {
    SpriteFileName out;
    const size_t firstDot = name.find('.');
    const size_t lastDot = name.rfind('.');
    const std::string stem = name.substr(0, firstDot);
    if (lastDot != std::string::npos) out.ext = name.substr(lastDot + 1);
    const std::vector<std::string> parts = splitAt(stem, '_');
    if (parts.size() > 0) out.sprite = parts[0];
    if (parts.size() > 1) out.anim = parts[1];
    if (parts.size() > 2) {
        // Like atoi, but a number too large for an int stays large instead of wrapping.
        const long long n = std::strtoll(parts[2].c_str(), nullptr, 10);
        out.frame = int(std::min<long long>(std::max<long long>(n, INT_MIN), kMaxSpriteFrame));
    }
    return out;
}

DirSpriteFiles* scanSpriteDir(const std::string& dir) {
    SpriteBuildState& s = state();
    auto found = s.dirs.find(dir);
    if (found != s.dirs.end()) return found->second.get();
    StrongPtr<DirSpriteFiles> files(new DirSpriteFiles());
    s.dirs[dir] = files;

    std::vector<std::string> names;
    fs::walk(dir, fs::WalkInfo([&](const std::string& name) { names.push_back(name); },
                               [](const std::string&) { return fs::WalkInfo(true); }));
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const SpriteFileName parsed = parseSpriteFileName(name);
        if (parsed.ext != "png" && parsed.ext != "xml") continue;
        if (parsed.frame >= kMaxSpriteFrame) {
            logLine("error", formatMessage("%s%s: frame numbers stop below %d; file left out", dir.c_str(),
                                           name.c_str(), kMaxSpriteFrame)
                                 .c_str());
            continue;
        }
        StrongPtr<SpriteFiles>& sprite = files->m_sprites[parsed.sprite];
        if (!sprite) sprite = new SpriteFiles();
        if (!parsed.anim.empty()) {
            StrongPtr<AnimFiles>& anim = sprite->m_anims[parsed.anim];
            if (!anim) anim = new AnimFiles();
            if (anim->m_settings.empty()) anim->m_settings = parsed.sprite + "_" + parsed.anim + ".xml";
            if (parsed.frame >= 0) {
                setAt(parsed.ext == "xml" ? anim->m_frameSettings : anim->m_frameImages, parsed.frame, name);
            } else if (parsed.ext == "xml") {
                anim->m_settings = name;
            }
        } else if (parsed.ext == "xml") {
            sprite->m_settings = name;
        } else {
            sprite->m_image = name;
            if (sprite->m_settings.empty()) sprite->m_settings = name + ".xml";
        }
    }
    return files.get();
}

namespace {

bool readSourceImage(const std::string& path, RgbaImage& image) {
    std::string why;
    if (imageCodec::readPng(path, image, &why)) return true;
    // One bad source costs the sprites made from it, never the game.
    logLine("error", formatMessage("%s: %s; the sprite is not built", path.c_str(), why.c_str()).c_str());
    return false;
}

}  // namespace

bool compileImageRecord(SpriteByteWriter& out, const std::string& sourcePath, const SpriteConfig& settings) {
    readTextureSettings();
    const size_t rootLength = sizeof(kSourceRoot) - 1;
    const std::string key =
        sourcePath.compare(0, rootLength, kSourceRoot) == 0 ? sourcePath.substr(rootLength) : sourcePath;
    const auto& packs = spritePackList();
    const auto inPack = packs.find(key);
    const std::string pack = inPack == packs.end() ? std::string() : inPack->second;

    RgbaImage image;
    if (!readSourceImage(sourcePath, image)) return false;
    const std::vector<uint8_t> mask = spriteHitMask(image.rgba.data(), image.width, image.height);
    const int width = image.width, height = image.height;
    premultiplyAlpha(image.rgba);

    const SpriteBuildState& s = state();
    int targetWidth = s.squareTextures ? nextPowerOfTwo(width) : width;
    int targetHeight = s.squareTextures ? nextPowerOfTwo(height) : height;
    targetWidth = std::min(targetWidth, s.maxTextureSize);
    targetHeight = std::min(targetHeight, s.maxTextureSize);
    if (pack.empty() && (targetWidth != width || targetHeight != height) &&
        !imageCodec::scale(image, targetWidth, targetHeight)) {
        logLine(
            "error",
            formatMessage("%s: could not be scaled to %d x %d", sourcePath.c_str(), targetWidth, targetHeight).c_str());
        return false;
    }

    const Vec2 reg = settings.registrationPoint();
    writeSpriteRecordHead(out, width, height, reg.x(), reg.y(), settings.scale(), settings.compress(), key, pack);
    if (!pack.empty()) return true;
    out.i32(int32_t(mask.size()));
    out.bytes(mask.data(), mask.size());
    return appendMipLevels(out, image, sourcePath);
}

namespace {

// The sprite's source files in the folder (an empty set when it has none there).
const SpriteFiles& spriteFilesIn(const std::string& dir, const std::string& sprite) {
    StrongPtr<SpriteFiles>& entry = scanSpriteDir(dir)->m_sprites[sprite];
    if (!entry) entry = new SpriteFiles();
    return *entry;
}

// The newest modification time among the files the compiled sprite is made
// from: its image and settings and every frame image and frame settings file.
int64_t newestSourceTime(const std::string& dir, const SpriteFiles& files) {
    int64_t newest = fs::modTime(dir + files.m_image);
    if (!files.m_settings.empty()) newest = std::max(newest, fs::modTime(dir + files.m_settings));
    for (const auto& anim : files.m_anims) {
        for (const std::string& name : anim.second->m_frameImages) {
            if (!name.empty()) newest = std::max(newest, fs::modTime(dir + name));
        }
        for (const std::string& name : anim.second->m_frameSettings) {
            if (!name.empty()) newest = std::max(newest, fs::modTime(dir + name));
        }
    }
    return newest;
}

// Settings without a registration point get the image's centre, written back
// so the source tree says where the point is. False (reported) when the image
// cannot be read.
bool ensureRegistrationPoint(SpriteConfig& settings, const std::string& source) {
    if (settings.hasOwnRegistrationPoint()) return true;
    RgbaImage image;
    if (!readSourceImage(source, image)) return false;
    settings.setRegistrationPoint(Vec2(float(image.width / 2), float(image.height / 2)));
    // A read-only source tree costs the next build this guess again, nothing more.
    fs::ReportToLog toLog;
    if (!settings.write()) {
        logLine("error", formatMessage("%s could not be written; the registration point is worked out again next time",
                                       settings.path().c_str())
                             .c_str());
    }
    return true;
}

// The file's opening: whether it is a pack, and then the pack's table of sub-images.
void appendSubSpriteTable(SpriteByteWriter& out, const SubSpriteMap* subSprites) {
    if (!subSprites) {
        out.i32(0);
        return;
    }
    out.i32(1);
    out.i32(int32_t(subSprites->m_subSprites.size()));
    for (const auto& sub : subSprites->m_subSprites) {
        out.str(sub.first);
        out.f32(sub.second->m_left);
        out.f32(sub.second->m_top);
        out.f32(sub.second->m_right);
        out.f32(sub.second->m_bottom);
    }
}

// Frame numbers without an image are left out (logged): the stored frames are
// the images there are. Maps each frame number to its stored place, -1 where
// left out; `frameCount` gets the number stored.
std::vector<int> storedFramePlaces(const AnimFiles& anim, const std::string& dir, const std::string& sprite,
                                   const std::string& animName, int& frameCount) {
    std::vector<int> stored(anim.m_frameImages.size(), -1);
    frameCount = 0;
    for (size_t i = 0; i < anim.m_frameImages.size(); ++i) {
        if (!anim.m_frameImages[i].empty()) {
            stored[i] = frameCount++;
        } else {
            logLine("error", formatMessage("%s%s_%s: no image for frame %d; the frame is left out", dir.c_str(),
                                           sprite.c_str(), animName.c_str(), int(i))
                                 .c_str());
        }
    }
    return stored;
}

// Appends the record of every stored frame, each with its own settings where
// it has a file of them; `times` gets each frame's cumulative end time at its
// settings' frame rate. False when a frame cannot be compiled.
bool appendFrameRecords(SpriteByteWriter& out, const std::string& dir, const AnimFiles& anim,
                        const std::vector<int>& stored, const StrongPtr<SpriteConfig>& animSettings,
                        std::vector<float>& times) {
    float time = 0;
    for (size_t i = 0; i < anim.m_frameImages.size(); ++i) {
        if (stored[i] < 0) continue;
        StrongPtr<SpriteConfig> frameSettings = animSettings;
        if (i < anim.m_frameSettings.size() && !anim.m_frameSettings[i].empty()) {
            frameSettings = new SpriteConfig(dir + anim.m_frameSettings[i], animSettings.get());
        }
        if (!compileImageRecord(out, dir + anim.m_frameImages[i], *frameSettings)) return false;
        time += 1.0f / frameSettings->frameRate();
        times.push_back(time);
    }
    return true;
}

// The stored frames in the order a "frames" setting plays them, each for one
// frame at the animation's rate (its end times replace `times`); frames it
// names without an image are left out (logged). Empty without the setting:
// the frames play in stored order.
std::vector<int> playOrder(const SpriteConfig& animSettings, const std::vector<int>& stored,
                           std::vector<float>& times) {
    std::vector<int> order;
    if (!animSettings.hasFrames()) return order;
    const float rate = animSettings.frameRate();
    times.clear();
    for (int index : animSettings.frames()) {
        if (index < 0 || size_t(index) >= stored.size() || stored[size_t(index)] < 0) {
            logLine("error", formatMessage("%s: frames names frame %d, which has no image; left out",
                                           animSettings.path().c_str(), index)
                                 .c_str());
            continue;
        }
        order.push_back(stored[size_t(index)]);
        times.push_back(float(order.size()) / rate);
    }
    return order;
}

// The animation's tail: play order, end times, events (in frames), and the
// events' times in seconds.
void appendPlayTables(SpriteByteWriter& out, const std::vector<int>& order, const std::vector<float>& times,
                      const SpriteConfig& animSettings) {
    out.i32(int32_t(order.size()));
    for (int index : order) out.i32(index);
    out.i32(int32_t(times.size()));
    for (float t : times) out.f32(t);
    const auto& events = animSettings.events();
    out.i32(int32_t(events.size()));
    for (const auto& event : events) {
        out.f32(event->m_time);
        out.str(event->m_name);
    }
    out.i32(int32_t(events.size()));
    for (const auto& event : events) out.f32(event->m_time / animSettings.frameRate());
}

// Appends one animation: its settings, its frames' records and its play tables.
// False when a frame cannot be compiled.
bool appendAnim(SpriteByteWriter& out, const std::string& dir, const std::string& sprite, const std::string& animName,
                const AnimFiles& anim, SpriteConfig* dirSettings) {
    StrongPtr<SpriteConfig> animSettings(new SpriteConfig(dir + anim.m_settings, dirSettings));
    int frameCount = 0;
    const std::vector<int> stored = storedFramePlaces(anim, dir, sprite, animName, frameCount);
    out.str(animName);
    out.i32(frameCount);
    out.byte(animSettings->loop() ? 1 : 0);
    out.f32(animSettings->loopDuration());
    out.byte(animSettings->maintainLast() ? 1 : 0);
    std::vector<float> times;
    if (!appendFrameRecords(out, dir, anim, stored, animSettings, times)) return false;
    const std::vector<int> order = playOrder(*animSettings, stored, times);
    appendPlayTables(out, order, times, *animSettings);
    return true;
}

}  // namespace

bool compileSpriteFile(const std::string& spritePath, const SubSpriteMap* subSprites, const std::string& root,
                       const DataBuildKeepFn& keep) {
    const std::string source = root + spritePath;
    const std::string output = "/assets" + spritePath;
    keep(output);

    const size_t cut = source.find_last_of("/\\");
    const std::string dir = source.substr(0, cut + 1);
    const SpriteFileName parsed = parseSpriteFileName(source.substr(cut + 1));
    const SpriteFiles& files = spriteFilesIn(dir, parsed.sprite);
    // Every record names the pack its image is in, so a changed pack list
    // may change any compiled file, also one whose image left its pack.
    const int64_t newest = std::max(newestSourceTime(dir, files), spritePackListTime());
    if (fs::modTime(output) >= newest) return false;

    StrongPtr<SpriteConfig> dirSettings(new SpriteConfig(dir + "all.xml", nullptr));
    StrongPtr<SpriteConfig> imageSettings(new SpriteConfig(source + ".xml", dirSettings.get()));
    // A pack's settings lie beside its PNG in "/spritePack", which is cleaned.
    if (root != kSourceRoot) keep(imageSettings->path());
    if (!ensureRegistrationPoint(*imageSettings, source)) return false;

    SpriteByteWriter out;
    appendSubSpriteTable(out, subSprites);
    if (!compileImageRecord(out, source, *imageSettings)) return false;
    out.i32(int32_t(files.m_anims.size()));
    for (const auto& named : files.m_anims) {
        if (!appendAnim(out, dir, parsed.sprite, named.first, *named.second, dirSettings.get())) return false;
    }

    if (!writeBuildOutput(output, out.data)) {
        logLine("error",
                formatMessage("%s could not be written; it is compiled again next time", output.c_str()).c_str());
        return false;
    }
    return true;
}

bool buildSprites(const DataBuildKeepFn& keep) {
    // Every output lands inside the data tree: a link there must not carry a
    // compiled file, a pack or a settings file somewhere else.
    fs::RefuseLinkedWrites insideOnly;
    std::vector<fs::GlobRet> files;
    fs::glob(kSourceRoot, ".png", files);
    if (files.empty()) return false;  // no source tree: leave what is built alone
    syncSpritePackList(files);
    buildSpritePacks(keep);
    for (const auto& entry : spritePackList()) {
        if (!entry.second.empty()) keep("/assets" + spritePackPath(entry.second));
    }
    std::vector<StrongPtr<PackSaveInfo>> packs;
    packs.swap(g_packSaveInfos);
    for (const auto& pack : packs) compileSpriteFile(pack->m_path, pack->m_subSprites.get(), "", keep);

    for (const fs::GlobRet& file : files) {
        // Frames ("hull_walk_0.png") are compiled into their sprite's file.
        if (file.name.find('_') != std::string::npos) continue;
        compileSpriteFile(file.folder + file.name, nullptr, kSourceRoot, keep);
    }
    return true;
}

void resetSpriteBuildForTests() {
    state() = SpriteBuildState();
    resetSpritePacksForTests();
}
