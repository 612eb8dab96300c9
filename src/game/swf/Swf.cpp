#include "swf/Swf.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "fs/FileSystem.h"
#include "swf/SwfCache.h"
#include "swf/SwfGradientTexture.h"
#include "swf/SwfReader.h"
#include "swf/SwfShape.h"
#include "swf/SwfSprite.h"

#include <algorithm>

namespace {

// Set when the registries are torn down at process exit (a cancelled fatal
// error exits from anywhere). Constant-initialised, so it can be read through
// the whole of static teardown, by movies that die with the registry or later.
bool g_registriesGone = false;

// The movies and the sprites they export, in one object so that they end together.
struct SwfRegistries {
    std::map<std::string, StrongPtr<Swf>> movies;
    std::map<std::string, SwfSprite*> sprites;
    ~SwfRegistries() { g_registriesGone = true; }
};

SwfRegistries& registries() {
    static SwfRegistries r;
    return r;
}

std::map<std::string, StrongPtr<Swf>>& swfRegistry() { return registries().movies; }

std::map<std::string, SwfSprite*>& swfSpriteRegistry() { return registries().sprites; }

// Moved by every change of the sprite registry: an answer kept below holds
// while it stays.
uint64_t g_spriteRegistryChanges = 0;

// The last few answers of `findSwfSprite`: every bullet of a volley names
// the same sprite, looked up in a registry of every export of every movie.
struct KeptSpriteFind {
    std::string name;
    SwfSprite* sprite = nullptr;
    uint64_t at = UINT64_MAX;  // the registry's change count then; never when unset
};
constexpr unsigned kKeptSpriteFinds = 4;
// Made on first use: a look-up may come before this file's statics are made.
KeptSpriteFind* keptSpriteFinds() {
    static KeptSpriteFind kept[kKeptSpriteFinds];
    return kept;
}
unsigned g_nextKeptSpriteFind = 0;

std::string fullExportName(const std::string& exportName) {
    return !exportName.empty() && exportName[0] == '/' ? exportName : "/" + exportName;
}

}  // namespace

Swf::~Swf() {
    for (StrongPtr<SwfChar>& c : characters) {
        if (!c || c->kind != SwfChar::kSprite) continue;
        SwfSprite* sprite = static_cast<SwfSprite*>(c.get());
        sprite->anims.clear();
        // At exit the sprite registry may be gone already; it no longer matters.
        if (g_registriesGone) continue;
        auto registered = swfSpriteRegistry().find(sprite->name);
        if (registered != swfSpriteRegistry().end() && registered->second == sprite) {
            swfSpriteRegistry().erase(registered);
            ++g_spriteRegistryChanges;
        }
    }
}

StrongPtr<Swf> Swf::get(const std::string& path) {
    auto found = swfRegistry().find(path);
    if (found != swfRegistry().end()) return found->second;
    StrongPtr<Swf> swf(new Swf);
    swf->load(path);
    swfRegistry()[path] = swf;
    return swf;
}

void Swf::load(const std::string& path) {
    name = path;
    fs::OpenOpts opts("/assets" + path);
    opts.errorIfMissing = false;
    StrongPtr<fs::File> file = fs::open(opts);
    if (!file) {
        logText("swfLoad", (path + ": the file cannot be opened; nothing is read from it").c_str());
        return;
    }
    std::vector<uint8_t> bytes;
    const std::string unread = file->readWhole(bytes);
    if (!unread.empty()) {
        logText("swfLoad", (path + ": the file " + unread + "; nothing is read from it").c_str());
        return;
    }
    SwfCacheData cache;
    const bool haveCache = readCacheFile(path, cache);
    loadFromMemory(path, bytes.data(), bytes.size(), haveCache ? &cache : nullptr);
}

bool Swf::readCacheFile(const std::string& path, SwfCacheData& cache) {
    const std::string cachePath = "/swfCache" + path;
    if (!swfCacheIsFresh(fs::modTime(cachePath), fs::modTime("/assets" + path))) return false;
    fs::OpenOpts opts(cachePath);
    opts.errorIfMissing = false;
    StrongPtr<fs::File> file = fs::open(opts);
    if (!file) return false;
    std::vector<uint8_t> bytes;
    std::string why = file->readWhole(bytes);
    if (why.empty() && bytes.empty()) return false;
    if (why.empty()) {
        // A cache of another version is out of date, not damaged: it is rebuilt without a word.
        int32_t version = 0;
        if (readSwfCacheVersion(bytes.data(), bytes.size(), version) && version != SWF_CACHE_VERSION) return false;
        if (decodeSwfCache(bytes.data(), bytes.size(), cache, why)) return true;
    }
    logText("swfLoad", (path + ": the tessellation cache is not used (" + why + "); it is rebuilt").c_str());
    return false;
}

bool Swf::writeCache() const {
    // Totals over the whole run, for the "swfcache" channel.
    static long long verticesWritten = 0, verticesUsed = 0, indicesWritten = 0;
    SwfCacheData cache;
    for (const StrongPtr<SwfChar>& c : characters) {
        if (!c) continue;
        if (c->kind == SwfChar::kSprite) {
            cache.scales[c->id] = c->displayScale;
        } else if (c->referenced) {
            const SwfShape* shape = static_cast<const SwfShape*>(c.get());
            if (!shape->tessellated) continue;
            SwfCacheShape& out = cache.shapes[c->id];
            out.vertices = shape->vertices;
            out.triangles = shape->triangles;
            std::vector<bool> used(shape->vertices.size(), false);
            for (const auto& list : shape->triangles) {
                indicesWritten += static_cast<long long>(list.size());
                for (unsigned i : list)
                    if (i < used.size()) used[i] = true;
            }
            verticesWritten += static_cast<long long>(shape->vertices.size());
            verticesUsed += std::count(used.begin(), used.end(), true);
        }
    }
    if (!writeSwfCacheFile("/swfCache" + name, cache)) return false;
    logText("swfcache", formatString("%d %d %d %d", verticesWritten, verticesUsed, indicesWritten, 0).c_str());
    return true;
}

void Swf::loadFromMemory(const std::string& path, const uint8_t* bytes, size_t size, SwfCacheData* cache) {
    name = path;
    SwfReader reader(this, bytes, size);
    if (cache) {
        reader.cachedScales.insert(cache->scales.begin(), cache->scales.end());
        reader.cachedShapes = std::move(cache->shapes);
        reader.cacheMissing = false;
    }
    if (reader.readHeader()) reader.readTags();
    if (reader.fileFailed()) {
        logText("swfLoad", (path + ": " + reader.fileFailure() + "; the file is skipped").c_str());
        characters.clear();
        exports.clear();
    } else {
        linkExports();
    }
    if (reader.cacheMissing) cacheMissing = true;
}

SwfChar* Swf::character(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= characters.size()) return nullptr;
    return characters[static_cast<size_t>(id)].get();
}

void Swf::linkExports() {
    for (auto it = exports.begin(); it != exports.end();) {
        // The name becomes a template path and the folders of its file: one
        // that could leave the templates' folder, or name none, is not taken.
        if (!isSafeSwfExportName(it->first)) {
            logText("swfLoad", formatString("%s: the export \"%s\" has an empty, \".\" or \"..\" part, a NUL byte or "
                                            "a backslash; it is skipped",
                                            name, it->first)
                                   .c_str());
            it = exports.erase(it);
            continue;
        }
        if (character(it->second)) {
            ++it;
            continue;
        }
        logText("swfLoad", formatString("%s: the export %s names character %d, which is not defined; it is skipped",
                                        name, it->first, it->second)
                               .c_str());
        it = exports.erase(it);
    }

    for (const auto& e : exports) {
        SwfSprite* sprite = asSwfSprite(character(e.second));
        if (!sprite) continue;
        sprite->name = fullExportName(e.first);
        sprite->shortName = sprite->name.substr(sprite->name.rfind('/') + 1);
        swfSpriteRegistry()[sprite->name] = sprite;
        ++g_spriteRegistryChanges;
    }
    // Instances named with a leading "_" are marks for the art's authors, not art.
    for (const auto& e : exports) {
        SwfSprite* sprite = asSwfSprite(character(e.second));
        if (!sprite) continue;
        for (std::vector<SwfFrameAction>& frame : sprite->frames)
            frame.erase(std::remove_if(frame.begin(), frame.end(),
                                       [](const SwfFrameAction& a) {
                                           return !a.instanceName.empty() && a.instanceName[0] == '_';
                                       }),
                        frame.end());
    }
    // "owner_anim" makes this sprite the animation anim of the sprite "owner".
    for (const auto& e : exports) {
        SwfSprite* sprite = asSwfSprite(character(e.second));
        const std::string full = fullExportName(e.first);
        const size_t underscore = full.find('_');
        if (!sprite || underscore == std::string::npos) continue;
        const std::string owner = full.substr(0, underscore);
        const std::string anim = full.substr(underscore + 1);
        SwfSprite* ownerSprite = findSwfSprite(owner);
        if (!ownerSprite) {
            engError(formatString("swfLoad owner %s does not exist for anim %s in %s", owner, anim, name));
            continue;
        }
        ownerSprite->anims[anim] = sprite;
    }
}

bool isSafeSwfExportName(const std::string& exportName) {
    if (exportName.find('\0') != std::string::npos || exportName.find('\\') != std::string::npos) return false;
    const std::string full = fullExportName(exportName);
    size_t start = 1;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

void unloadSwfAssets() {
    // Objects still alive may hold sprites; dropping the blocks frees the buffers all the same.
    for (auto& entry : swfRegistry())
        for (const StrongPtr<SwfChar>& c : entry.second->characters)
            if (c) c->releaseRenderBlocks();
    resetSwfRegistriesForTests();
    resetGradientTexture();
}

SwfSprite* findSwfSprite(const std::string& fullName) {
    KeptSpriteFind* kept = keptSpriteFinds();
    for (unsigned i = 0; i < kKeptSpriteFinds; ++i) {
        if (kept[i].at == g_spriteRegistryChanges && kept[i].name == fullName) return kept[i].sprite;
    }
    auto found = swfSpriteRegistry().find(fullName);
    SwfSprite* sprite = found == swfSpriteRegistry().end() ? nullptr : found->second;
    KeptSpriteFind& entry = kept[g_nextKeptSpriteFind++ % kKeptSpriteFinds];
    entry.name = fullName;
    entry.sprite = sprite;
    entry.at = g_spriteRegistryChanges;
    return sprite;
}

void resetSwfRegistriesForTests() {
    swfSpriteRegistry().clear();
    ++g_spriteRegistryChanges;
    swfRegistry().clear();
}
