#pragma once
// The game's own sample data as the running game sees it: "/objects" and
// "/assets" from the repository, and the templates generated from its SWF art
// written to a scratch folder instead of the source tree, so that levels
// naming "/swf/..." templates load in full; the save folder is scratch too.
// Only the SWF art of "/assets" is mounted unless all of it is asked for: its
// bitmaps need a render manager. The system's fonts are mounted as start-up
// mounts them, for the text the levels show.
// The file system is reset on both ends.

#include "MadeTessellations.h"
#include "app/Startup.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"

#include <filesystem>

class SampleData {
public:
    explicit SampleData(bool allAssets = false) {
        fs::resetForTests();
        resetSwfRegistriesForTests();
        fs::mount("/objects", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/objects"));
        if (allAssets) {
            fs::mount("/assets", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets"));
        } else {
            fs::mount("/assets/swf", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets/swf"));
        }
        for (const char* folder : {"swfTempls", "swfCache"}) std::filesystem::create_directories(m_scratch.at(folder));
        seedSwfCache(m_scratch.at("swfCache"));
        fs::mount("/objects/swf", new fs::MountImplFopen(m_scratch.at("swfTempls")));
        fs::mount("/swfCache", new fs::MountImplFopen(m_scratch.at("swfCache")));
        // The levels' progress (a level marks itself started) is saved where
        // the game keeps it, outside the data tree: here, in scratch.
        std::filesystem::create_directories(m_scratch.at("save"));
        fs::mount("/save", new fs::MountImplFopen(m_scratch.at("save")));
        fs::alias("/objects/save", "/save/objects");
        mountFonts();
        importSwfAssets();
        keepSwfCache(m_scratch.at("swfCache"));
    }
    ~SampleData() {
        resetSwfRegistriesForTests();
        fs::resetForTests();
    }
    SampleData(const SampleData&) = delete;
    SampleData& operator=(const SampleData&) = delete;

    /// The scratch folder; its "save" folder is the game's "/save".
    ScratchFolder& scratch() { return m_scratch; }

private:
    ScratchFolder m_scratch;
};
