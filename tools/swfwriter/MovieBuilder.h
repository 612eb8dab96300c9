#pragma once
// Makes one sample movie: the stage every sample movie shares (60 frames a
// second, one frame on the main timeline), its characters defined one after
// another, each with the next free id (every shape with each fill in a style
// group of its own, PickableShape.h), and the sprites the game looks up by name
// exported.

#include "PickableShape.h"
#include "SwfWriter.h"

#include <cassert>
#include <string>
#include <utility>
#include <vector>

namespace sampleart {

/// The game's 1920 x 1080 screen in twips: the stage of the movies whose art
/// is drawn where it stands on the screen.
constexpr int kScreenWidth = 38400, kScreenHeight = 21600;

class MovieBuilder {
public:
    using Frames = std::vector<std::vector<swfw::Place>>;

    /// A movie of `width` by `height` twips whose exports are named after `root`.
    MovieBuilder(int width, int height, std::string root = "") : m_root(std::move(root)) {
        m_movie.frameRate = 60;
        m_movie.frame = swfw::Rect{0, width, 0, height};
    }

    /// The main timeline, for the tags that define nothing (a background colour).
    swfw::TagStream& tags() { return m_movie.tags; }

    /// Defines the shape under the next id, each of its fills in a style
    /// group of its own so that it is picked wherever it is drawn; gives the id.
    int shape(const swfw::Shape& drawn) {
        swfw::Shape s = pickableShape(drawn);
        s.id = m_nextId++;
        m_movie.tags.defineShape(3, s);
        return s.id;
    }
    /// Defines a sprite of these frames under the next id; gives the id.
    int sprite(const Frames& frames) {
        const int id = m_nextId++;
        defineReserved(id, frames);
        return id;
    }
    /// The same, exported as the root and `name`.
    int exported(const std::string& name, const Frames& frames) {
        const int id = sprite(frames);
        exportAs(id, name);
        return id;
    }

    /// Exports the character `id` as the root and `name`.
    void exportAs(int id, const std::string& name) { m_exports.emplace_back(id, m_root + name); }
    /// Writes the exports made so far in one ExportAssets tag; the art of one
    /// weapon or figure added to a shared movie exports in a tag of its own.
    void writeExports() {
        if (m_exports.empty()) return;
        m_movie.tags.exportAssets(m_exports);
        m_exports.clear();
    }

    /// Numbers on from `id`: a movie may number its shapes from 1 and its
    /// sprites from a round number, or each part it adds from its own.
    void skipTo(int id) {
        assert(id >= m_nextId);
        m_nextId = id;
    }
    /// Sets the next id aside for a sprite that `defineReserved` defines later,
    /// so that it keeps its place in the numbering.
    int reserve() { return m_nextId++; }
    /// Defines the sprite of these frames under an id set aside by `reserve`.
    void defineReserved(int id, const Frames& frames) {
        assert(id < m_nextId);
        m_movie.tags.defineSprite(id, int(frames.size()), swfw::timeline(frames));
    }

    /// The whole file: the exports not yet written, the movie's one frame, the end.
    std::string finish() {
        writeExports();
        m_movie.tags.showFrame();
        m_movie.tags.end();
        return m_movie.bytes();
    }

private:
    swfw::Movie m_movie;
    std::string m_root;
    std::vector<std::pair<int, std::string>> m_exports;
    int m_nextId = 1;
};

}  // namespace sampleart
