/*
 * Turns the pack list into square PNG sheets. The list is read once into a process-wide map, which
 * `syncSpritePackList` matches to the images that exist and `buildSpritePacks` inverts into one
 * image list per pack. `buildSpritePack` compares file times, tries growing squares until a
 * `PackNode` tree takes every readable image, writes the rendered sheet and queues its rectangles
 * in `g_packSaveInfos`. Syncing must come before building, or new and vanished images are not
 * accounted for.
 */
#include "render/SpritePackBuilder.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/TextLines.h"
#include "fs/FileSystem.h"
#include "render/ImageCodec.h"
#include "render/PackNode.h"

#include <algorithm>
#include <set>

std::vector<StrongPtr<PackSaveInfo>> g_packSaveInfos;

namespace {

const char kListPath[] = "/assetsSrc/spritePackWindows.csv";

// `loaded` records that a read was tried, not that it worked, so a missing list file is not opened
// again at every call.
struct PackListState {
    bool loaded = false;
    std::map<std::string, std::string> list;
};

PackListState& listState() {
    static PackListState s;
    return s;
}

}  // namespace

bool writeBuildOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A read-only or full data tree must not stop the game: the caller logs
    // the failure and the output is built again next time.
    fs::ReportToLog toLog;
    fs::OpenOpts opts(path);
    opts.read = false;
    StrongPtr<fs::File> file = fs::open(opts);
    if (!file) return false;
    // The result is held back rather than returned at once because the file must be closed after a
    // failed write too; for the same reason `close()` stands first in the `&&` below.
    const bool written = file->writeAll(bytes.data(), int64_t(bytes.size()));
    // The file takes its place only when closed whole; a failed write leaves
    // the old one (or none), so it never looks fresh.
    return file->close() && written;
}

int64_t spritePackListTime() { return fs::modTime(kListPath); }

bool isSafePackName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 is needed: built from the bare literal, the string would end at its NUL and
    // that character would not be refused. Dots within a longer name pass, so "a..b" is accepted.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string spritePackPath(const std::string& name) { return "/spritePack/" + name + "/pack.png"; }

// Nothing is trimmed or unquoted. "/a.png,ui" maps "/a.png" to "ui", and "/a.png," lists the image
// in no pack. Entries already in `out` stay unless a line names the same image.
void parseSpritePackList(const std::string& text, const std::string& sourcePath,
                         std::map<std::string, std::string>& out) {
    size_t at = 0;
    int lineNumber = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        // The last line counts even without a line end.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        ++lineNumber;
        // A CR LF pair is one line end.
        at = end;
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
        if (line.empty()) continue;
        // The first comma splits the line, so an image path cannot hold one: "/a,b.png,ui" would
        // give image "/a" and pack "b.png,ui".
        const size_t comma = line.find(',');
        if (comma == std::string::npos) {
            logLine("error", formatMessage("%s line %d: no comma between image and pack; line skipped",
                                           sourcePath.c_str(), lineNumber)
                                 .c_str());
            continue;
        }
        const std::string image = line.substr(0, comma);
        const std::string pack = line.substr(comma + 1);
        if (!pack.empty() && !isSafePackName(pack)) {
            logLine("error", formatMessage("%s line %d: pack name \"%s\" is not a plain folder name; %s is in no pack",
                                           sourcePath.c_str(), lineNumber, pack.c_str(), image.c_str())
                                 .c_str());
            // The image stays listed with an empty pack, which also overrides a pack that an
            // earlier line gave it.
            out[image] = "";
            continue;
        }
        out[image] = pack;
    }
}

std::map<std::string, std::string>& spritePackList() {
    PackListState& s = listState();
    if (!s.loaded) {
        s.loaded = true;
        std::string text;
        if (readWholeFile(kListPath, text)) parseSpritePackList(text, kListPath, s.list);
    }
    return s.list;
}

// Changes the map in memory only. The keys must match `folder + name` exactly, since an entry
// spelled otherwise is dropped as gone; with no sources the list ends up empty.
void syncSpritePackList(const std::vector<fs::GlobRet>& sources) {
    std::set<std::string> found;
    for (const fs::GlobRet& file : sources) found.insert(file.folder + file.name);
    std::map<std::string, std::string>& list = spritePackList();
    // `emplace` leaves an existing entry alone, so images already assigned keep their pack.
    for (const std::string& path : found) list.emplace(path, "");
    for (auto it = list.begin(); it != list.end();) {
        // `erase` returns the following iterator, so the loop never steps from a removed entry.
        it = found.count(it->first) ? std::next(it) : list.erase(it);
    }
}

void buildSpritePacks(const DataBuildKeepFn& keep) {
    // Both maps are ordered, so a pack's images arrive sorted by path: /a in "ui", /b in none and
    // /c in "ui" give "ui" the list /a, /c.
    std::map<std::string, std::vector<std::string>> packs;
    for (const auto& entry : spritePackList()) {
        if (!entry.second.empty()) packs[entry.second].push_back(entry.first);
    }
    for (const auto& pack : packs) buildSpritePack(pack.first, pack.second, keep);
}

void buildSpritePack(const std::string& name, const std::vector<std::string>& images, const DataBuildKeepFn& keep) {
    if (!isSafePackName(name)) {
        logLine("error",
                formatMessage("sprite pack \"%s\" is not a plain folder name; not built", name.c_str()).c_str());
        return;
    }
    const std::string packPath = spritePackPath(name);
    // Reported before the time check, so that a pack which is up to date, and returns early below,
    // is kept by the clean step as well.
    keep(packPath);

    const int64_t packTime = fs::modTime(packPath);
    // Equal times count as fresh. With the list at 100, the PNG at 120 and its compiled file at
    // 130, an image at 125 forces a build and one at 120 does not. The list has one time for all
    // packs, so any edit to it makes every older pack stale.
    bool outOfDate = spritePackListTime() > packTime || fs::modTime("/assets" + packPath) < packTime;
    for (const std::string& image : images) outOfDate = outOfDate || fs::modTime("/assetsSrc" + image) > packTime;
    if (!outOfDate) return;

    std::vector<StrongPtr<PackSprite>> sprites;
    for (const std::string& image : images) {
        StrongPtr<PackSprite> sprite(new PackSprite());
        sprite->m_path = image;
        // This text is logged only when the path check fails, because `readPng` is then not called
        // and cannot set a reason.
        std::string why = "not a path under /assetsSrc";
        if (!fs::isSafePath(image) || !imageCodec::readPng("/assetsSrc" + image, sprite->m_image, &why)) {
            // The pack is built from the images that can be read.
            logLine(
                "error",
                formatMessage("%s: %s; left out of sprite pack %s", image.c_str(), why.c_str(), name.c_str()).c_str());
            continue;
        }
        sprites.push_back(sprite);
    }
    auto largerSide = [](const PackSprite& s) { return std::max(s.m_image.width, s.m_image.height); };
    // Images with equal larger sides keep their list order, so the order of insertion depends only
    // on the list and the image sizes.
    std::stable_sort(sprites.begin(), sprites.end(),
                     [&](const StrongPtr<PackSprite>& a, const StrongPtr<PackSprite>& b) {
                         return largerSide(*a) > largerSide(*b);
                     });

    StrongPtr<PackNode> root;
    int side = 16;
    for (;; side += 16) {
        if (side > kMaxPackSide) {
            logLine("error", formatMessage("sprite pack %s does not fit in %d x %d pixels; not built", name.c_str(),
                                           kMaxPackSide, kMaxPackSide)
                                 .c_str());
            return;
        }
        // Each size starts from an empty tree, so nothing placed in a smaller square carries over.
        // The tree is given raw pointers, and `sprites` keeps the images alive until rendering and
        // collecting are done. With no readable image the first size succeeds and a 16 x 16 pack
        // is written.
        root = new PackNode(0, 0, side, side);
        bool all = true;
        for (const auto& sprite : sprites) {
            if (!root->insert(sprite.get())) {
                all = false;
                break;
            }
        }
        if (all) break;
    }

    RgbaImage buffer;
    buffer.width = side;
    buffer.height = side;
    // Four bytes per pixel: at the largest side, 16384 x 16384 x 4 is 1 GiB.
    buffer.rgba.assign(size_t(side) * size_t(side) * 4, 0);
    root->render(buffer);
    std::vector<uint8_t> png;
    if (!imageCodec::encodePng(buffer, png) || !writeBuildOutput(packPath, png)) {
        logLine("error", formatMessage("sprite pack %s could not be written", packPath.c_str()).c_str());
        return;
    }
    // Queued only after the PNG is written, with rectangles from the same tree that was rendered,
    // so the table and the picture agree.
    StrongPtr<PackSaveInfo> info(new PackSaveInfo());
    info->m_subSprites = new SubSpriteMap();
    root->collect(*info->m_subSprites);
    info->m_path = packPath;
    g_packSaveInfos.push_back(info);
}

void resetSpritePacksForTests() {
    listState() = PackListState();
    g_packSaveInfos.clear();
}
