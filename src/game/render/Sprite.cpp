/*
 * Builds sprites, their textures and their animation tables from compiled sprite files, and
 * remembers the result for each path. `find` calls `load`, which parses the whole file and then
 * uses `makeSprite` for the base image and, through `makeAnim`, for the frames. A record that
 * names a pack sends `makeSprite` back into `find`, so loading is recursive; the null placeholder
 * in the cache stops cycles and `g_loadDepth` limits chains. A bad base image fails the file,
 * while a bad animation is only left out.
 */
#include "render/Sprite.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileSystem.h"
#include "render/SpriteAnim.h"
#include "render/SpriteFileReader.h"

#include <vector>

// A null entry means either that the path failed or that it is still being loaded; `find` returns
// null for both.
std::map<std::string, StrongPtr<Sprite>> g_spriteCache;

namespace {

// Packs are looked up while a file loads; a chain of packs deeper than this
// is a fault of the data, not something to follow down the stack.
constexpr int kMaxLoadDepth = 8;
// Number of loads now past parsing, and so possibly waiting for a pack; 0 means the file being
// opened was not requested by another sprite file.
int g_loadDepth = 0;

void reportBadFile(const std::string& path, const std::string& what) {
    logLine("error", formatMessage("sprite file assets%s: %s", path.c_str(), what.c_str()).c_str());
}

// Makes the sprite of one record: its own texture, or a rectangle of its pack.
// Null with `error` set when the record cannot be used.
StrongPtr<Sprite> makeSprite(const SpriteRecordData& record, std::string& error) {
    StrongPtr<Sprite> sprite(new Sprite());
    if (!record.pack.empty()) {
        // A record with pack "ui" looks for "/spritePack/ui/pack.png".
        const std::string packPath = "/spritePack/" + record.pack + "/pack.png";
        Sprite* pack = Sprite::find(packPath);
        // The pack is null if it failed or is still loading further up the call chain; a sprite
        // without a sub-image table cannot serve as a pack either.
        if (!pack || !pack->m_subSprites) {
            error = formatMessage("%s names the pack %s, which is missing", record.path.c_str(), packPath.c_str());
            return nullptr;
        }
        auto sub = pack->m_subSprites->m_subSprites.find(record.path);
        if (sub == pack->m_subSprites->m_subSprites.end()) {
            error = formatMessage("the pack %s has no sub-sprite %s", packPath.c_str(), record.path.c_str());
            return nullptr;
        }
        const SubSprite& s = *sub->second;
        sprite->m_texture = pack->m_texture;
        sprite->m_rect[0] = s.m_left;
        sprite->m_rect[1] = s.m_top;
        sprite->m_rect[2] = s.m_right;
        sprite->m_rect[3] = s.m_bottom;
        // The record gives the point relative to the sub-image, while `m_reg` is in texture
        // pixels: (5, 7) in a sub-image at left 100, top 40 becomes (105, 47).
        sprite->m_reg = Vec2(record.regX + s.m_left, record.regY + s.m_top);
        return sprite;
    }

    // GL refuses levels past its limits; check them here rather than let a file raise GL errors.
    const int maxSize = Texture::maxSize();
    if (record.compression != 0 && !Texture::dxtSupported()) {
        error = formatMessage("%s is DXT-compressed, which this GL cannot load", record.path.c_str());
        return nullptr;
    }
    for (size_t i = 0; i < record.levels.size(); ++i) {
        const SpriteLevelData& level = record.levels[i];
        // Each mip level may be half the size of the one before: with a maximum of 4096, level 2
        // may be at most 1024 on a side.
        const int limit = maxSize >> i;
        if (level.width > limit || level.height > limit) {
            error = formatMessage("%s: level %d is %dx%d, more than GL takes (%d)", record.path.c_str(), int(i),
                                  level.width, level.height, limit);
            return nullptr;
        }
    }
    StrongPtr<Texture> texture(new Texture());
    texture->m_width = float(record.width);
    texture->m_height = float(record.height);
    texture->m_compression = record.compression;
    texture->m_hitMask = record.hitMask;
    texture->createGlTexture();
    for (size_t i = 0; i < record.levels.size(); ++i) {
        const SpriteLevelData& level = record.levels[i];
        // On a refusal the texture has not yet been given to the sprite, so returning drops both
        // together.
        if (!texture->uploadLevel(int(i), level.width, level.height, level.bytes, level.byteCount)) {
            error = formatMessage("%s: GL refused level %d", record.path.c_str(), int(i));
            return nullptr;
        }
    }
    sprite->m_texture = texture;
    // Left and top keep their initial 0, so the rectangle covers the whole image.
    sprite->m_rect[2] = float(record.width);
    sprite->m_rect[3] = float(record.height);
    sprite->m_reg = Vec2(record.regX, record.regY);
    return sprite;
}

// Builds one animation; null with `error` set when it cannot be used.
StrongPtr<SpriteAnim> makeAnim(const SpriteAnimData& data, SpriteAnimMap* map, std::string& error) {
    // A fault already recorded in the parsed data costs only this animation; `load` logs it and
    // goes on with the next.
    if (!data.fault.empty()) {
        error = data.fault;
        return nullptr;
    }
    StrongPtr<SpriteAnim> anim(new SpriteAnim());
    anim->m_name = data.name;
    anim->m_loop = data.loop;
    anim->m_loopDuration = data.loopDuration;
    anim->m_maintainLast = data.maintainLast;
    std::vector<StrongPtr<Sprite>> stored;
    for (const SpriteRecordData& record : data.frames) {
        StrongPtr<Sprite> frame = makeSprite(record, error);
        // One unusable frame discards the whole animation, since frame order and times refer to
        // the complete set.
        if (!frame) return nullptr;
        frame->m_anims = map;
        stored.push_back(frame);
    }
    if (data.frameOrder.empty()) {
        anim->m_frames = stored;
    } else {
        // The order may repeat a frame: 0, 1, 0 over two stored frames gives three entries, the
        // first and last being the same `Sprite` object. Indexes must lie within `data.frames`.
        for (int index : data.frameOrder) anim->m_frames.push_back(stored[size_t(index)]);
    }
    anim->m_frameTimes = data.frameTimes;
    anim->buildReversed();
    for (const auto& e : data.events) {
        StrongPtr<SpriteAnimEvent> event(new SpriteAnimEvent());
        event->m_time = e.first;
        event->m_name = e.second;
        anim->m_events.push_back(event);
    }
    anim->m_eventTimes = data.eventTimes;
    return anim;
}

}  // namespace

// The cache owns the result, so a caller that keeps it beyond the cache entry's life needs its own
// reference.
Sprite* Sprite::find(const std::string& path) {
    auto found = g_spriteCache.find(path);
    if (found != g_spriteCache.end()) return found->second.get();
    // Entered before loading: a file whose pack is itself then finds null, not itself again.
    g_spriteCache[path] = nullptr;
    StrongPtr<Sprite> sprite = load(path);
    // Replaces the placeholder with the sprite, or leaves null there so a failed path is not tried
    // again.
    g_spriteCache[path] = sprite;
    return sprite.get();
}

// Does not consult the cache for `path` itself, so a direct call builds a new sprite and animation
// table each time; packs it names still come from the cache.
StrongPtr<Sprite> Sprite::load(const std::string& path) {
    const std::string filePath = "assets" + path;
    if (!fs::isSafePath(filePath)) {
        reportBadFile(path, "the path leaves the assets folder");
        return nullptr;
    }
    // The outermost load sees depth 0, so eight loads can be nested and a ninth is refused.
    if (g_loadDepth >= kMaxLoadDepth) {
        reportBadFile(path, formatMessage("packs nest more than %d deep", kMaxLoadDepth));
        return nullptr;
    }
    fs::OpenOpts opts(filePath);
    opts.errorIfMissing = false;  // a missing sprite is a data fault, reported below
    StrongPtr<fs::File> file = fs::open(opts);
    if (!file) {
        // A pack that cannot be opened is reported once, by the file that names it.
        if (g_loadDepth == 0) reportBadFile(path, "cannot be opened");
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    const std::string unread = file->readWhole(bytes);
    if (!unread.empty()) {
        reportBadFile(path, unread);
        return nullptr;
    }
    // Drops the file before any pack is loaded, so a chain of packs does not hold a file per
    // level.
    file = nullptr;

    SpriteFileData data;
    SpriteFileReader reader(bytes.data(), bytes.size());
    if (!reader.read(data)) {
        reportBadFile(path, reader.error());
        return nullptr;
    }

    // The destructor lowers the count on every return below, failures included. It is raised only
    // here, after opening, so the "cannot be opened" test above sees the depth of the requesting
    // file.
    struct DepthScope {
        DepthScope() { ++g_loadDepth; }
        ~DepthScope() { --g_loadDepth; }
    } depth;

    StrongPtr<SubSpriteMap> subSprites;
    // A file marked as having sub-images gets a table even if the list is empty, which
    // `makeSprite` tells apart from a file that is no pack.
    if (data.hasSubSprites) {
        subSprites = new SubSpriteMap();
        for (const SubSpriteData& s : data.subSprites) {
            StrongPtr<SubSprite> sub(new SubSprite());
            sub->m_name = s.name;
            sub->m_left = s.left;
            sub->m_top = s.top;
            sub->m_right = s.right;
            sub->m_bottom = s.bottom;
            subSprites->m_subSprites[s.name] = sub;  // a later duplicate replaces the earlier
        }
    }
    std::string error;
    StrongPtr<Sprite> base = makeSprite(data.base, error);
    if (!base) {
        reportBadFile(path, error);
        return nullptr;
    }
    base->m_name = path;
    base->m_subSprites = subSprites;

    StrongPtr<SpriteAnimMap> map(new SpriteAnimMap());
    map->m_baseSprite = base.get();
    // `m_anims` is a bare pointer, for the base and for the frames alike, so it does not keep the
    // table alive.
    base->m_anims = map.get();
    for (const SpriteAnimData& a : data.anims) {
        StrongPtr<SpriteAnim> anim = makeAnim(a, map.get(), error);
        if (!anim) {
            reportBadFile(path, formatMessage("animation %s left out: %s", a.name.c_str(), error.c_str()));
            continue;
        }
        // If two animations share a name, the later usable one replaces the earlier.
        map->m_anims[a.name] = anim;
    }
    // This list keeps the table alive after the local reference ends; without it the sprites'
    // `m_anims` would dangle.
    g_spriteAnimMaps.push_back(map);
    return base;
}

void Sprite::clearCacheForTests() {
    // Both are cleared together because cached sprites point into the animation tables. Any
    // pointer obtained earlier from `find` must not be used afterwards unless its holder has its
    // own reference, and even then its `m_anims` is no longer valid.
    g_spriteCache.clear();
    g_spriteAnimMaps.clear();
}
