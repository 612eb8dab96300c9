// Files the reader did not make: each damage is one "swfLoad" line naming the
// file, and the file (or only the damaged character) is skipped; the reader
// never reads outside the file, loops or recurses without end.

#include "SwfTestSupport.h"
#include "swf/SwfReader.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using swfw::Place;
using swfw::ShapeRecord;
using swfw::TagStream;

struct BadCase {
    const char* what;
    std::string bytes;
    const char* logged;                        // part of the one "swfLoad" line
    // The table is filled first and run by one loop at the end of the test, after the blocks that
    // built the rows have closed. A callable stored here must therefore own what it uses and not
    // refer to a block's locals.
    std::function<void(const Swf&)> survives;  // what is left; null: the whole file is skipped
};

// Lowest byte first, the byte order of SWF numbers: 1000 is 0x3e8 and becomes e8 03 00 00.
std::string le32(uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
}

class SwfBadInputTest : public SwfTest {
protected:
    // Shape 1 is complete before the damage starts, so a case can tell a skipped character (1 is
    // still there) from a skipped file (1 is gone too). The bytes of `rest` go in as they are,
    // broken tags included.
    static std::string withShapeThen(const TagStream& rest) {
        TagStream tags;
        tags.defineShape(1, square(1));
        tags.raw(rest.bytes());
        return movie(tags);
    }
    // `frames` is only the count stated in the sprite's header; it need not match the ShowFrame
    // tags in `timeline`. Ids come from square(), not from defineShape's first argument, so the
    // last shape is character 2, and finding it shows that reading went on behind the sprite.
    static std::string sprite10(const TagStream& timeline, int frames = 1) {
        TagStream tags;
        tags.defineShape(1, square(1));
        tags.defineSprite(10, frames, timeline);
        tags.defineShape(1, square(2));  // read after the damaged sprite
        return movie(tags);
    }
    // Sprites nested by DefineSprite tags, the innermost first, each placing `placed` and,
    // unless `ends` is false, ended by its End tag.
    static TagStream nested(int levels, bool ends, int placed) {
        TagStream inner;
        inner.placeObject2(place(1, placed));
        inner.showFrame();
        if (ends) inner.end();
        // Each turn wraps the timeline so far in the next sprite, so ids rise outwards from 101.
        // With three levels the loop makes 101 and 102, and the last defineSprite below makes 103,
        // the only one at the top of the file.
        for (int level = 1; level < levels; ++level) {
            TagStream outer;
            outer.defineSprite(100 + level, 1, inner);
            outer.placeObject2(place(1, placed));
            outer.showFrame();
            if (ends) outer.end();
            inner = outer;
        }
        TagStream tags;
        tags.defineSprite(100 + levels, 1, inner);
        return tags;
    }
    // The lists are captured by copy because the check runs long after the call that made it.
    static std::function<void(const Swf&)> keeps(std::vector<int> defined, std::vector<int> missing) {
        return [defined, missing](const Swf& swf) {
            for (int id : defined) EXPECT_NE(swf.character(id), nullptr) << "character " << id;
            for (int id : missing) EXPECT_EQ(swf.character(id), nullptr) << "character " << id;
        };
    }
};

TEST_F(SwfBadInputTest, EachDamageIsLoggedAndSkipsTheFileOrTheCharacter) {
    const std::string good = movie(TagStream());
    std::vector<BadCase> cases;

    // The file's structure.
    cases.push_back({"an empty file", "", "does not begin with FWS", nullptr});
    // The six letters replace the signature, the version and half of the length field, so the
    // total size stays that of a good file.
    cases.push_back({"a bad signature", "GIF89a" + good.substr(6), "does not begin with FWS", nullptr});
    cases.push_back({"a compressed file", "CWS" + good.substr(3), "compressed SWF file (CWS)", nullptr});
    cases.push_back({"a file ending inside its header", good.substr(0, 6), "ends inside its header", nullptr});
    // The length field is bytes 4 to 7. A stated length of 4 would end the file before the 8 bytes
    // that every SWF file starts with.
    cases.push_back({"a header length shorter than the header", "FWS\x0a" + le32(4) + good.substr(8),
                     "shorter than the header", nullptr});
    {
        TagStream tags;
        tags.defineShape(1, square(1));
        tags.defineShape(1, square(2));
        const std::string whole = movie(tags);
        // The header still states the full length, which the remaining half contradicts. Nothing
        // is kept, not even a shape that lies whole in that half.
        cases.push_back({"a truncated file", whole.substr(0, whole.size() / 2), "the file is cut short", nullptr});
    }
    {
        TagStream rest;
        // A tag header is the code times 64 plus the length, where a length of 63 means that a
        // 32-bit length follows. Here 0x027f is 9 * 64 + 63, and only 3 of the 1000 promised bytes
        // exist.
        rest.raw(std::string("\x7f\x02", 2) + le32(1000) + "abc");  // long SetBackgroundColor of 1000 bytes
        cases.push_back({"a tag length past the end", withShapeThen(rest), "past the end of the file", nullptr});
    }
    {
        swfw::Movie m;
        m.tags.defineShape(1, square(1));
        m.tags.raw(std::string("\x3f\x02\x05", 3));  // a long header, and the file ends after a byte of its length
        cases.push_back({"a long-form header with a short length", m.bytes(), "long tag header", nullptr});
    }

    // Strings, styles and coordinates.
    {
        swfw::BitWriter body;
        body.ui16(1);
        body.ui16(1);
        body.bytes("square");  // no zero byte
        TagStream rest;
        // Code 56 is ExportAssets: one entry, for character 1. The name runs up to the end of the
        // tag, so the search for its zero byte has to stop there. Only the export is lost.
        rest.tag(56, body.data());
        cases.push_back(
            {"a string without its zero byte", withShapeThen(rest), "has no terminating zero byte", [](const Swf& swf) {
                 EXPECT_NE(swf.character(1), nullptr);
                 EXPECT_TRUE(swf.exports.empty());
             }});
    }
    for (bool line : {false, true}) {
        swfw::Shape s = square(2);
        s.lines = {swfw::LineStyle{}};
        // Style indices count from 1, with 0 for no style, so in a list of one entry index 2 is
        // the first that is out of range.
        s.records.push_back(line ? ShapeRecord::styles(std::nullopt, std::nullopt, 2)
                                 : ShapeRecord::styles(std::nullopt, 3, std::nullopt));
        TagStream rest;
        rest.defineShape(3, s);
        cases.push_back(
            {line ? "a line style index beyond the list" : "a fill style index beyond the list", withShapeThen(rest),
             line ? "uses line style 2 of a group of 1" : "uses fill style 3 of a group of 1", keeps({1}, {2})});
    }
    {
        swfw::BitWriter body;
        body.ui16(2);
        swfw::writeRect(body, swfw::Rect{});
        body.ui8(1);
        body.ui8(0x05);  // no such fill type
        // Bytes to read on with, so that the report is about the type and not about a tag that
        // ends too soon.
        body.bytes(std::string(8, '\0'));
        TagStream rest;
        rest.tag(22, body.data());
        cases.push_back({"an unknown fill style type", withShapeThen(rest), "unknown type 0x05", keeps({1}, {2})});
    }
    {
        swfw::Shape s = square(2);
        // Each record holds the largest value its bit field allows: 2^30 - 1 for a move and 65535
        // for an edge. The pen position is their sum, x = 1073741823 + 2 * 65535 = 1073872893, so
        // the range has to be checked on the running position and not on single records.
        s.records = {ShapeRecord::move(1073741823, 0), ShapeRecord::styles(1, std::nullopt, std::nullopt),
                     ShapeRecord::straight(65535, 0), ShapeRecord::straight(65535, 0)};
        TagStream rest;
        rest.defineShape(2, s);
        cases.push_back({"a pen beyond the twips range", withShapeThen(rest), "draws beyond", keeps({1}, {2})});
    }

    // Characters and sprites.
    for (bool bySprite : {false, true}) {
        TagStream rest;
        if (bySprite)
            rest.defineSprite(1, 1, timeline({{}}));
        else
            rest.defineShape(1, square(1, 500));
        // Shapes and sprites share one set of ids. The second shape is 500 wide, so a right edge
        // of 100 proves that the first one was not replaced.
        cases.push_back({bySprite ? "a shape's id redefined by a sprite" : "a character id redefined",
                         withShapeThen(rest), "character 1 is defined a second time", [](const Swf& swf) {
                             ASSERT_NE(shape(swf, 1), nullptr);
                             EXPECT_EQ(shape(swf, 1)->bounds.maxX, 100) << "the first definition stays";
                         }});
    }
    {
        TagStream rest;
        rest.exportAssets({{1, "square"}, {55, "nothing"}});
        cases.push_back({"an export naming no character", withShapeThen(rest),
                         "the export nothing names character 55, which is not defined", [](const Swf& swf) {
                             EXPECT_EQ(swf.exports.size(), 1u);
                             EXPECT_EQ(swf.exports.count("square"), 1u);
                         }});
    }
    {
        TagStream t;
        t.placeObject2(place(1, 1));
        t.showFrame();
        cases.push_back({"a sprite without an End tag", sprite10(t), "sprite 10 has no End tag", keeps({1, 2}, {10})});
    }
    {
        TagStream t;
        t.raw(std::string("\xB2\x06", 2));  // a PlaceObject2 of 50 bytes in a sprite that ends sooner
        t.showFrame();
        t.end();
        cases.push_back(
            {"a tag past the end of its sprite", sprite10(t), "past the end of its sprite", keeps({1, 2}, {10})});
    }
    {
        // Forty sprites lack their End tag, yet one line is allowed for all of them, and shape 2
        // behind them must still be read.
        TagStream tags = nested(40, false, 1);
        tags.defineShape(1, square(2));
        cases.push_back({"nested sprites without End tags", movie(tags), "has no End tag", keeps({2}, {101, 140})});
    }
    {
        // Derived from the reader's own limit, so the case stays too deep if the limit changes.
        // Only the innermost sprite, 101, is required to be missing.
        TagStream tags = nested(SwfReader::kMaxNesting + 5, true, 1);
        tags.defineShape(1, square(2));
        cases.push_back({"sprites nested too deep", movie(tags), "nested more than", keeps({2}, {101})});
    }
    {
        TagStream t;
        t.showFrame();
        t.placeObject2(place(1, 1));
        t.end();
        cases.push_back({"actions after the last frame", sprite10(t), "after its last frame", keeps({1, 2}, {10})});
    }
    {
        TagStream t;
        // Depth 1 is still empty here, and this remove gives no report. The one after the frame
        // does, although it changes nothing either: what counts is that no ShowFrame follows it.
        t.removeObject2(1);
        t.showFrame();
        t.removeObject2(1);
        t.end();
        cases.push_back({"a remove after the last frame", sprite10(t), "after its last frame", keeps({1, 2}, {10})});
    }
    {
        TagStream t;
        t.tag(26, std::string("\x02", 1));  // has character, but no depth or id follows
        t.showFrame();
        t.end();
        cases.push_back({"a place cut short by its tag", sprite10(t), "placeObject2 (code 26) ends before its data",
                         keeps({1, 2}, {10})});
    }
    cases.push_back({"a sprite placing itself", sprite10(timeline({{place(1, 10)}})), "sprite 10 places itself",
                     keeps({1, 2}, {10})});
    {
        // nested() places the same id on every level, so 101, 102 and 103 all place 103, and all
        // three must go with a single report.
        TagStream tags = nested(3, true, 103);  // the innermost places the outermost
        tags.defineShape(1, square(2));
        cases.push_back(
            {"a sprite placing itself through others", movie(tags), "places itself", keeps({2}, {101, 102, 103})});
    }
    // The timeline has one frame, while the header claims 65535, the most its 16-bit field can
    // state.
    cases.push_back({"more frames than the file holds", sprite10(timeline({{}}), 65535), "more than the file can hold",
                     keeps({1, 2}, {10})});
    for (int secondDepth : {2, 1}) {
        // Each sprite places the one before it twice: sprite 100 + k reaches 2^(k + 1) - 1 instances,
        // drawn, or (placed twice at one depth) walked by the hit test.
        TagStream tags;
        tags.defineShape(1, square(1));
        tags.defineSprite(100, 1, timeline({{place(1, 1)}}));
        // A sprite counts itself and twice the one below: 1, 3, 7 and so on up to 16383 for sprite
        // 113. Sprite 114 would reach 32767 and is dropped, so 115 places nothing that exists and
        // starts again at 1. That leaves 120 at 63, which is why it stays without a second report.
        for (int k = 1; k <= 20; ++k)
            tags.defineSprite(100 + k, 1, timeline({{place(1, 99 + k), place(secondDepth, 99 + k)}}));
        // The ids and the message below are worked out for this limit; another value stops the
        // build here instead of failing the cases in a puzzling way.
        static_assert(SwfReader::kMaxSpriteInstances == 16384, "sprite 113 reaches 16383 instances, 114 twice that");
        cases.push_back(
            {secondDepth == 2 ? "sprites that double the one below" : "sprites that place one twice at a depth",
             movie(tags), "sprite 114 shows more than 16384 sprite instances in one frame",
             keeps({1, 100, 113, 115, 120}, {114})});
    }
    {
        TagStream t;
        // A placed object stays on show until it is removed, so each of the 2100 frames lists all
        // 2100 objects. That makes 4410000 entries out of a small file.
        for (int depth = 1; depth <= 2100; ++depth) t.placeObject2(place(depth, 1));
        for (int frame = 0; frame < 2100; ++frame) t.showFrame();
        t.end();
        cases.push_back(
            {"display lists beyond the allowance", sprite10(t, 2100), "would take the file past", keeps({1, 2}, {10})});
    }

    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so that only this file's lines are counted.
        LogCapture log("swfLoad");
        StrongPtr<Swf> swf = read(c.bytes, "/bad.swf");
        std::string all;
        for (const std::string& l : log.lines()) all += l + "\n";
        // This has to be an ASSERT, since the first line is indexed next. It ends the whole test,
        // so later cases do not run after a wrong count.
        ASSERT_EQ(log.lines().size(), 1u) << all;
        const std::string& line = log.lines()[0];
        EXPECT_EQ(line.rfind("/bad.swf: ", 0), 0u) << line;
        EXPECT_NE(line.find(c.logged), std::string::npos) << line;
        if (c.survives) {
            c.survives(*swf);
        } else {
            EXPECT_NE(line.find("the file is skipped"), std::string::npos) << line;
            EXPECT_TRUE(swf->characters.empty());
            EXPECT_TRUE(swf->exports.empty());
        }
        // What did load is sound to use.
        for (const StrongPtr<SwfChar>& ch : swf->characters)
            if (ch && ch->kind == SwfChar::kSprite) {
                // The kind was tested just above, which makes the cast valid. The results of the
                // calls are not looked at: they only have to return for each sprite that was kept,
                // the doubling ones included.
                SwfSprite* s = static_cast<SwfSprite*>(ch.get());
                s->countLayers();
                s->propagateScale();
                s->markReferenced();
            }
    }
}

TEST_F(SwfBadInputTest, ALongTagHeaderWithAShortLengthReadsLikeTheShortForm) {
    TagStream t;
    // The last argument asks for the long header even though the body has only 5 bytes: flags,
    // depth and character id. ShowFrame and End below get the same header with a length of 0.
    t.tag(
        26,
        [] {
            swfw::BitWriter w;
            w.ui8(0x02);  // has character
            w.ui16(1);
            w.ui16(1);
            return w.data();
        }(),
        true);
    t.tag(1, "", true);
    t.tag(0, "", true);
    TagStream tags;
    tags.defineShape(1, square(1));
    tags.defineSprite(10, 1, t);
    tags.tag(777, std::string(10, 'x'));  // no handler: skipped by its length
    StrongPtr<Swf> swf = read(movie(tags));
    ASSERT_NE(sprite(*swf, 10), nullptr);
    EXPECT_EQ(sprite(*swf, 10)->frames[0].size(), 1u);
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(SwfBadInputTest, AFileOfUnhandledTagsGivesAnEmptyMovie) {
    TagStream tags;
    tags.tag(777, "abc");
    // 200 bytes do not fit the short header, which holds at most 62, so together with the 3-byte
    // tag above both header forms are skipped.
    tags.tag(1000, std::string(200, 'z'));
    StrongPtr<Swf> swf = read(movie(tags));
    EXPECT_TRUE(swf->characters.empty());
    EXPECT_TRUE(swf->exports.empty());
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(SwfBadInputTest, TheFuzzerSeedsReadWithoutAReport) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TARNWING_SOURCE_DIR "/fuzz/corpus/swf")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // The movie itself is not checked, only the log. Passing the file's own name makes a
        // report say which seed caused it.
        read(bytes.str(), "/" + entry.path().filename().string());
        ++files;
    }
    // Without this an empty folder would pass, as the loop would have nothing to read.
    EXPECT_GE(files, 4);
    // The message is evaluated only when the check fails, so the first line is not indexed while
    // the log is empty.
    EXPECT_TRUE(m_log.lines().empty()) << m_log.lines()[0];
}

}  // namespace
