#pragma once
// Defines the characters of a sample movie one after another, each with the
// next free id, and exports the sprites the game looks up by name.

#include "SwfWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace sampleart {

struct MovieBuilder {
    swfw::TagStream& tags;
    std::vector<std::pair<int, std::string>>& exports;
    /// Put before every exported name.
    std::string root;
    int nextId = 1;

    /// Defines the shape under the next id; gives the id.
    int shape(swfw::Shape s) {
        s.id = nextId++;
        tags.defineShape(3, s);
        return s.id;
    }
    /// Defines a sprite of these frames under the next id; gives the id.
    int sprite(const std::vector<std::vector<swfw::Place>>& frames) {
        const int id = nextId++;
        tags.defineSprite(id, int(frames.size()), swfw::timeline(frames));
        return id;
    }
    /// The same, exported as the root and `name`.
    int exported(const std::string& name, const std::vector<std::vector<swfw::Place>>& frames) {
        const int id = sprite(frames);
        exports.emplace_back(id, root + name);
        return id;
    }
};

}  // namespace sampleart
