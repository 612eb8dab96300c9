#include "BenchData.h"

#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"

#include <stdlib.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

const std::string& benchScratchFolder() {
    static const std::string folder = [] {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tarnwing-bench-XXXXXX";
        if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
        std::atexit([] { std::filesystem::remove_all(benchScratchFolder()); });
        for (const char* sub : {"swfTempls", "swfCache", "sprites", "swfSprites", "spritePack", "save/objects"})
            std::filesystem::create_directories(std::filesystem::path(pattern) / sub);
        return pattern;
    }();
    return folder;
}

void mountSampleObjects() {
    fs::mount("/objects", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/objects"));
    fs::mount("/save", new fs::MountImplFopen(benchScratchFolder() + "/save"));
    fs::alias("/objects/save", "/save/objects");
}
