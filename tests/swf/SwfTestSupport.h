#pragma once
// Shared by the SWF tests: movies made with our writer, read from memory under
// a test name, with the "swfLoad" lines captured and the registries emptied
// around each test.

#include "LogCapture.h"
#include "SwfWriter.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "swf/Swf.h"
#include "swf/SwfShape.h"
#include "swf/SwfSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// Enters the definitions an object showing SWF art is built with.
inline void enterSwfObjectDefs() {
    CoPlacement::MyDef::instance();
    CoSwfSource::MyDef::instance();
    CoSwfRender::MyDef::instance();
}

/// The registries emptied and the repository's sample art mounted at
/// "/assets" around each test.
class SwfSampleArtFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetSwfRegistriesForTests();
        fs::resetForTests();
        fs::mount("/assets", new fs::MountImplFopen(std::string(TARNWING_SOURCE_DIR) + "/data/assets"));
    }
    void TearDown() override {
        resetSwfRegistriesForTests();
        fs::resetForTests();
    }
};

class SwfTest : public ::testing::Test {
protected:
    void SetUp() override { resetSwfRegistriesForTests(); }
    void TearDown() override { resetSwfRegistriesForTests(); }

    /// Reads the bytes as the file `path`.
    static StrongPtr<Swf> read(const std::string& bytes, const std::string& path = "/test.swf") {
        StrongPtr<Swf> swf(new Swf);
        swf->loadFromMemory(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return swf;
    }
    /// A movie of the tags, ended with a frame and an End tag.
    static std::string movie(const swfw::TagStream& tags) {
        swfw::Movie m;
        m.tags = tags;
        m.tags.showFrame();
        m.tags.end();
        return m.bytes();
    }

    static SwfShape* shape(const Swf& swf, int id) {
        SwfChar* c = swf.character(id);
        return c && c->kind == SwfChar::kShape ? static_cast<SwfShape*>(c) : nullptr;
    }
    static SwfSprite* sprite(const Swf& swf, int id) {
        SwfChar* c = swf.character(id);
        return c && c->kind == SwfChar::kSprite ? static_cast<SwfSprite*>(c) : nullptr;
    }

    /// A closed square of `size` twips at the origin, filled with fill 1.
    static swfw::Shape square(int id, int size = 100) {
        swfw::Shape s;
        s.id = id;
        s.bounds = swfw::Rect{0, size, 0, size};
        s.fills = {swfw::FillStyle::solid(swfw::Rgba{255, 0, 0, 255})};
        s.records = {swfw::ShapeRecord::move(0, 0),         swfw::ShapeRecord::styles(1, std::nullopt, std::nullopt),
                     swfw::ShapeRecord::straight(size, 0),  swfw::ShapeRecord::straight(0, size),
                     swfw::ShapeRecord::straight(-size, 0), swfw::ShapeRecord::straight(0, -size)};
        return s;
    }
    /// A place of a character at a depth, optionally moved by (x, y).
    static swfw::Place place(int depth, int characterId) {
        swfw::Place p;
        p.depth = depth;
        p.characterId = characterId;
        return p;
    }
    /// A timeline: the frames' places, a ShowFrame after each, then End.
    static swfw::TagStream timeline(const std::vector<std::vector<swfw::Place>>& frames) {
        return swfw::timeline(frames);
    }

    LogCapture m_log{"swfLoad"};
};
