// sprite-writer: makes compiled sprite files from art drawn in code.
//
//   sprite-writer sample <repository>   writes the sample data's sprites
//                                       under <repository>/data/assets/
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
        std::fprintf(stderr, "usage: sprite-writer sample <repository> | corpus <folder>\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::string target = argv[2];
    if (command == "sample") {
        const std::string folder = target + "/data/assets/sprites";
        if (!makeFolders(folder)) return 1;
        const bool written = write(folder + "/propeller.png", spritefile::encode(spritefile::propellerSprite())) &&
                             write(folder + "/smoke.png", spritefile::encode(spritefile::smokeSprite()));
        return written ? 0 : 1;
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
