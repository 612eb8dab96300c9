// sprite-writer: makes the sample sprite sources and compiled fuzzer seeds from art drawn in code.
//
//   sprite-writer sources <repository>  writes the sample data's sprite
//                                       sources under <repository>/data/assetsSrc/
//   sprite-writer corpus <folder>       writes the sprite fuzzer's seed files
//
// The output is the same on every run.

#include "SampleArt.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

bool makeFolders(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        mkdir(path.substr(0, at).c_str(), 0755);
    }
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (!spritefile::saveBytes(path, bytes)) {
        std::fprintf(stderr, "sprite-writer: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sprite-writer sources <repository> | corpus <folder>\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::string target = argv[2];
    if (command == "sources") {
        const std::string root = target + "/data/assetsSrc/";
        for (const auto& file : spritefile::sampleSources()) {
            const std::string path = root + file.first;
            if (!makeFolders(path.substr(0, path.rfind('/'))) || !write(path, file.second)) return 1;
        }
        return 0;
    }
    if (command == "corpus") {
        if (!makeFolders(target)) return 1;
        for (const auto& seed : spritefile::fuzzSeeds()) {
            if (!write(target + "/" + seed.first, seed.second)) return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "sprite-writer: unknown command %s\n", command.c_str());
    return 2;
}
