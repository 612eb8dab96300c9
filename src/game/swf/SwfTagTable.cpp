#include "swf/SwfTagTable.h"

#include "swf/Swf.h"
#include "swf/SwfReader.h"
#include "swf/SwfShapeWithStyle.h"
#include "swf/SwfSprite.h"

#include <utility>
#include <vector>

namespace {

struct Tables {
    std::array<SwfTagHandler, 1024> handlers{};
    std::array<std::string, 1024> names;
};

// End: the innermost timeline level stops.
void readEnd(SwfReader& r) { r.stopFlags.back() = true; }

// ShowFrame: what follows belongs to the next frame.
void readShowFrame(SwfReader& r) { r.frameCounters.back() += 1; }

// SetBackgroundColor: read for completeness; the game has its own background.
void readBackgroundColor(SwfReader& r) { r.skipBytes(3); }

// ExportAssets: names for character ids. Kept only when the whole tag reads.
void readExportAssets(SwfReader& r) {
    const uint32_t count = r.readUI16();
    std::vector<std::pair<std::string, int>> read;
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        const int id = static_cast<int>(r.readUI16());
        std::string name = r.readString();
        read.emplace_back(std::move(name), id);
    }
    if (!r.ok()) return;
    for (auto& e : read) r.swf->exports[e.first] = e.second;
}

// DefineSceneAndFrameLabelData: read through, nothing kept.
void readSceneData(SwfReader& r) {
    for (int list = 0; list < 2 && r.ok(); ++list) {
        const uint32_t count = r.readEncodedU32();
        for (uint32_t i = 0; i < count && r.ok(); ++i) {
            r.readEncodedU32();
            r.readString();
        }
    }
}

Tables& tables() {
    static Tables t;
    return t;
}

// Explicit calls, not static registration objects in each file: the engine is
// a static library, and the linker drops files nothing refers to.
void registerAll() {
    registerSwfTagHandler({0}, "stop", &readEnd);
    registerSwfTagHandler({1}, "endFrame", &readShowFrame);
    registerSwfTagHandler({2, 22, 32, 83}, "defineShape", &SwfShapeWithStyle::readDefineShape);
    registerSwfTagHandler({4, 26, 70}, "placeObject2", &SwfSprite::readPlaceObject);
    registerSwfTagHandler({9}, "bgColor", &readBackgroundColor);
    registerSwfTagHandler({28}, "removeObject2", &SwfSprite::readRemoveObject);
    registerSwfTagHandler({39}, "sprite", &SwfSprite::readDefineSprite);
    registerSwfTagHandler({56}, "exportSymbol", &readExportAssets);
    registerSwfTagHandler({86}, "sceneDef", &readSceneData);
}

Tables& filledTables() {
    static bool filled = [] {
        registerAll();
        return true;
    }();
    (void)filled;
    return tables();
}

}  // namespace

const std::array<SwfTagHandler, 1024>& swfTagHandlers() { return filledTables().handlers; }

const std::array<std::string, 1024>& swfTagNames() { return filledTables().names; }

void registerSwfTagHandler(std::initializer_list<int> codes, const char* name, SwfTagHandler handler) {
    Tables& t = tables();
    for (int code : codes) {
        if (code < 0 || code >= 1024) continue;
        t.handlers[static_cast<size_t>(code)] = handler;
        t.names[static_cast<size_t>(code)] = name;
    }
}
