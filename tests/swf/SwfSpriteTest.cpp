// Sprites: timelines into frames, display lists across frames, bounds,
// countLayers, propagateScale and markReferenced on nested sprites.

#include "SwfTestSupport.h"

#include <tinyxml.h>

#include <cfloat>
#include <cmath>

namespace {

using swfw::Matrix2D;
using swfw::Place;

// Sets only the alpha terms; the other multiply and add entries stay as the struct makes them,
// though both flags are on.
swfw::ColorTransform alpha(int mult, int add = 0) {
    swfw::ColorTransform c;
    c.hasMult = c.hasAdd = true;
    c.mult[3] = mult;
    c.add[3] = add;
    return c;
}

// Sets no character, which makes the tag a change to whatever already stands at the depth; a move
// that also names a character replaces it instead.
Place moveTo(int depth, const Matrix2D& m) {
    Place p;
    p.depth = depth;
    p.move = true;
    p.matrix = m;
    return p;
}

class SwfSpriteTest : public SwfTest {};

// What a display-list entry shows: depth, character, x translation (or none), alpha multiply term (or none).
struct Entry {
    int depth, characterId;
    float x;
    int alphaMult;
    bool operator==(const Entry& o) const {
        return depth == o.depth && characterId == o.characterId && x == o.x && alphaMult == o.alphaMult;
    }
};
// Stands for "no matrix" in Entry::x, so an expected entry must not use a real x translation of
// -1; kNoColor limits alphaMult in the same way.
constexpr float kNoMatrix = -1;
constexpr int kNoColor = -1;

// Lives in Entry's own namespace so that gtest finds it by argument lookup and prints readable
// entries when two lists differ.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{depth " << e.depth << " char " << e.characterId << " x " << e.x << " alpha " << e.alphaMult << "}";
}

// A std::map is walked by ascending key, so expected lists must be written in order of depth, not
// in the order of the place tags.
std::vector<Entry> entries(const std::map<int, SwfFrameAction*>& list) {
    std::vector<Entry> out;
    for (const auto& e : list)
        out.push_back(Entry{e.first, e.second->characterId, e.second->hasMatrix ? e.second->matrix(0, 2) : kNoMatrix,
                            e.second->hasColorTransform ? e.second->colorTransform.multAlpha : kNoColor});
    return out;
}

TEST_F(SwfSpriteTest, DisplayListsFollowPlacesMovesReplacesAndRemoves) {
    swfw::TagStream tags;
    tags.defineShape(1, square(1));
    tags.defineShape(1, square(2));
    tags.defineShape(1, square(3));
    swfw::TagStream t;
    Place a = place(1, 1);  // frame 1
    a.matrix = Matrix2D::translate(10, 0);
    a.colorTransform = alpha(200);
    t.placeObject2(a);
    t.placeObject2(place(2, 2));
    t.placeObject2(place(7, 42));  // names no character: dropped
    t.showFrame();
    // Carries no colour, so the alpha of 200 from frame 1 must survive while x goes from 10 to 20.
    t.placeObject2(moveTo(1, Matrix2D::translate(20, 0)));  // frame 2: matrix only
    t.placeObject3(place(3, 3));
    t.showFrame();
    Place replace = place(2, 3);  // frame 3: another character at depth 2
    replace.move = true;
    t.placeObject2(replace);
    t.removeObject2(1);
    t.showFrame();
    Place recolor;  // frame 4: colour only, and a change of an empty depth
    recolor.depth = 2;
    recolor.move = true;
    recolor.colorTransform = alpha(64);
    t.placeObject2(recolor);
    t.removeObject2(3);
    // Nothing was ever placed at depth 9, so this move has nothing to change and frame 4 must show
    // no entry for it.
    t.placeObject2(moveTo(9, Matrix2D::translate(5, 5)));
    t.showFrame();
    t.end();
    tags.defineSprite(10, 4, t);
    StrongPtr<Swf> swf = read(movie(tags));
    SwfSprite* s = sprite(*swf, 10);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frames[0].size(), 2u) << "the place of an undefined character is gone";

    s->buildDisplayLists();
    ASSERT_EQ(s->displayLists.size(), 4u);
    const std::vector<std::vector<Entry>> expected = {
        {{1, 1, 10, 200}, {2, 2, kNoMatrix, kNoColor}},
        {{1, 1, 20, 200}, {2, 2, kNoMatrix, kNoColor}, {3, 3, kNoMatrix, kNoColor}},
        {{2, 3, kNoMatrix, kNoColor}, {3, 3, kNoMatrix, kNoColor}},
        {{2, 3, kNoMatrix, 64}},
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(entries(s->displayLists[i]), expected[i]) << "frame " << i + 1;
    // The tag in frame 2 named no character; its action now holds character 1, taken from the
    // earlier place at depth 1.
    EXPECT_TRUE(s->frames[1][0].hasCharacter) << "a move is completed in place";
    EXPECT_EQ(s->frames[1][0].characterId, 1);
}

// Only the place at depth 3 may be left in the sprite's frame, and skipping the other two must not
// write a log line.
TEST_F(SwfSpriteTest, TheFirstPlaceObjectAndPlacesOnTheMainTimelineAreIgnored) {
    swfw::TagStream tags;
    tags.defineShape(1, square(1));
    tags.placeObject2(place(1, 1));  // main timeline: nothing keeps it
    swfw::TagStream t;
    t.placeObject(1, 2, Matrix2D());
    t.placeObject2(place(3, 1));
    t.showFrame();
    t.end();
    tags.defineSprite(10, 1, t);
    StrongPtr<Swf> swf = read(movie(tags));
    ASSERT_NE(sprite(*swf, 10), nullptr);
    ASSERT_EQ(sprite(*swf, 10)->frames[0].size(), 1u);
    EXPECT_EQ(sprite(*swf, 10)->frames[0][0].depth, 3);
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(SwfSpriteTest, ASpriteWithATemplateIsNotShownInsideItsParent) {
    TiXmlElement element("go");
    swfw::TagStream tags;
    tags.defineShape(1, square(1));
    tags.defineSprite(10, 1, timeline({{place(1, 1)}}));
    tags.defineSprite(11, 1, timeline({{place(1, 10), place(2, 1)}}));
    StrongPtr<Swf> swf = read(movie(tags));
    // Set before buildDisplayLists, since that is the step expected to leave out depth 1; the
    // plain shape at depth 2 stays.
    sprite(*swf, 10)->templ = new GoTempl(nullptr, &element);
    SwfSprite* parent = sprite(*swf, 11);
    parent->buildDisplayLists();
    EXPECT_EQ(entries(parent->displayLists[0]), (std::vector<Entry>{{2, 1, kNoMatrix, kNoColor}}));
}

// The square spans 0 to 100 both ways. Moved, it covers x 1000 to 1100 and y -200 to -100; scaled
// by -2, it covers x -200 to 0 and y 0 to 100. Together that is x -200 to 1100 and y -200 to 100.
TEST_F(SwfSpriteTest, BoundsCoverWhatTheFramesPlaceUnderTheirMatrices) {
    swfw::TagStream tags;
    tags.defineShape(1, square(1, 100));
    tags.defineSprite(5, 0, timeline({}));  // no frames: inverted bounds
    Place moved = place(1, 1);
    moved.matrix = Matrix2D::translate(1000, -200);
    Place empty = place(3, 5);
    // Tripling the inverted FLT_MAX bounds would overflow to infinity, and taking the smallest and
    // largest corners of the result would make the parent's bounds endless. A sprite without area
    // must therefore add nothing.
    empty.matrix = Matrix2D::scale(3, 3);
    Place scaled = place(2, 1);
    scaled.matrix = Matrix2D::scale(-2, 1);
    tags.defineSprite(10, 2, timeline({{moved, empty}, {scaled}}));
    StrongPtr<Swf> swf = read(movie(tags));

    const SwfBounds& none = sprite(*swf, 5)->bounds;
    // With min above max the bounds hold no point, and joining them with a real box by min and max
    // gives just that box.
    EXPECT_EQ(none.minX, FLT_MAX);
    EXPECT_EQ(none.maxX, -FLT_MAX);
    EXPECT_EQ(sprite(*swf, 5)->countLayers(), 0);

    const SwfBounds& b = sprite(*swf, 10)->bounds;
    EXPECT_EQ(b.minX, -200);
    EXPECT_EQ(b.maxX, 1100);
    EXPECT_EQ(b.minY, -200);
    EXPECT_EQ(b.maxY, 100);
}

TEST_F(SwfSpriteTest, CountLayersGivesNestedSpritesBlocksOfTheirOwn) {
    swfw::TagStream tags;
    tags.defineShape(1, square(1));
    tags.defineSprite(10, 1, timeline({{place(1, 1), place(2, 1)}}));  // shapes only: one layer
    tags.defineSprite(11, 1, timeline({{place(1, 1), place(2, 10), place(3, 1), place(4, 10), place(5, 10)}}));
    Place hidden = place(3, 10);
    hidden.colorTransform = alpha(0);
    Place shown = place(4, 10);
    shown.colorTransform = alpha(0, 10);  // multiply plus add is not 0: still drawn
    tags.defineSprite(12, 2, timeline({{place(1, 11), place(2, 11), hidden}, {shown}}));
    StrongPtr<Swf> swf = read(movie(tags));

    SwfSprite* shapesOnly = sprite(*swf, 10);
    EXPECT_EQ(shapesOnly->countLayers(), 1);
    SwfSprite* mixed = sprite(*swf, 11);
    EXPECT_EQ(mixed->countLayers(), 6);
    // One layer is 0.0001. The shape at depth 3 can't share layer 0 with the shape at depth 1,
    // because the sprite at depth 2 is drawn between them, and neighbouring sprites at depths 4
    // and 5 still get a layer each. The last offset is 4, and the count of 6 leaves one layer
    // beyond that sprite's own.
    const float offsets[] = {0, 0.0001f, 0.0002f, 0.0003f, 0.0004f};
    for (int depth = 1; depth <= 5; ++depth)
        EXPECT_FLOAT_EQ(mixed->displayLists[0].at(depth)->layerOffset, offsets[depth - 1]) << "depth " << depth;

    SwfSprite* outer = sprite(*swf, 12);
    EXPECT_EQ(outer->countLayers(), 15) << "frame 2: 1 + 6 + 6 for the two copies, 1 for the shown sprite, + 1";
    // The first copy of sprite 11 starts at layer 1 and takes its full count of 6, so the second
    // starts at 7. The lists are read only after countLayers, as this test never calls
    // buildDisplayLists itself.
    EXPECT_FLOAT_EQ(outer->displayLists[0].at(2)->layerOffset, 0.0007f);
    // The second copy ends the count at 7 + 6 = 13. Were the hidden sprite at depth 3 given a
    // layer, this offset would be 0.0014 and the total 16.
    EXPECT_FLOAT_EQ(outer->displayLists[1].at(4)->layerOffset, 0.0013f) << "frame 2 counts on after the kept entries";
}

TEST_F(SwfSpriteTest, PropagateScaleRaisesWhatASpritePlacesByTheLargerColumnOfEachMatrix) {
    swfw::TagStream tags;
    tags.defineShape(1, square(0));  // character 0: reached by every remove action
    tags.defineShape(1, square(1));
    Place rotated = place(1, 1);
    rotated.matrix = Matrix2D();
    // A quarter turn leaves nothing in the scale terms, so code that read only scaleX and scaleY
    // would pass on 0. The length of each column is 2.
    rotated.matrix->scaleX = rotated.matrix->scaleY = 0;
    rotated.matrix->rotateSkew0 = 2;  // 90 degrees at scale 2
    rotated.matrix->rotateSkew1 = -2;
    tags.defineSprite(10, 1, timeline({{rotated}}));
    Place twice = place(1, 10);
    // The columns have lengths 3 and 0.5, and the larger counts: 0.1 * 3 = 0.3 for sprite 10.
    twice.matrix = Matrix2D::scale(3, 0.5);
    swfw::TagStream t = timeline({{twice, place(2, 1)}});
    tags.defineSprite(11, 1, t);
    swfw::TagStream withRemove;
    withRemove.placeObject2(place(1, 11));
    withRemove.removeObject2(1);
    withRemove.showFrame();
    withRemove.end();
    tags.defineSprite(12, 1, withRemove);
    tags.defineSprite(13, 1, timeline({{place(1, 1)}}));  // not placed by 12
    StrongPtr<Swf> swf = read(movie(tags));
    SwfSprite* top = sprite(*swf, 12);
    top->displayScale = 0.1f;
    top->propagateScale();

    EXPECT_FLOAT_EQ(sprite(*swf, 11)->displayScale, 0.1f);
    EXPECT_FLOAT_EQ(sprite(*swf, 10)->displayScale, 0.3f);
    EXPECT_FLOAT_EQ(shape(*swf, 1)->displayScale, 0.6f) << "the larger of 0.1 (through 11) and 0.3 * 2 (through 10)";
    // The remove action brings no matrix to multiply by, so the 0.1 of sprite 12 arrives
    // unchanged.
    EXPECT_FLOAT_EQ(shape(*swf, 0)->displayScale, 0.1f);
    // Sprite 13 shares shape 1 with the tree below 12, but scales go only from a sprite to what it
    // places, never back up to other users.
    EXPECT_FLOAT_EQ(sprite(*swf, 13)->displayScale, SwfSprite::kDefaultDisplayScale);

    // A scale already above the candidate stays.
    sprite(*swf, 10)->displayScale = 5;
    // The candidate for sprite 10 is again 0.3 and loses to 5, yet the walk must still go on below
    // it: shape 1 gets 5 * 2 = 10. Stopping at a sprite that was not raised would leave the shape
    // at 0.6.
    top->propagateScale();
    EXPECT_FLOAT_EQ(sprite(*swf, 10)->displayScale, 5);
    EXPECT_FLOAT_EQ(shape(*swf, 1)->displayScale, 10) << "passed on from the raised sprite";
}

// Sprite 11 reaches shape 1 only through sprite 10, so the mark has to go down more than one
// level. A caller that wants the starting sprite marked as well must do that itself.
TEST_F(SwfSpriteTest, MarkReferencedMarksEverythingPlacedBelowButNotTheSpriteItself) {
    swfw::TagStream tags;
    tags.defineShape(1, square(1));
    tags.defineShape(1, square(2));
    tags.defineSprite(10, 1, timeline({{place(1, 1)}}));
    tags.defineSprite(11, 2, timeline({{place(1, 10)}, {place(2, 10)}}));
    StrongPtr<Swf> swf = read(movie(tags));
    sprite(*swf, 11)->markReferenced();
    EXPECT_TRUE(shape(*swf, 1)->referenced);
    EXPECT_TRUE(sprite(*swf, 10)->referenced);
    EXPECT_FALSE(shape(*swf, 2)->referenced);
    EXPECT_FALSE(sprite(*swf, 11)->referenced);
}

TEST_F(SwfSpriteTest, SharedSpritesAreWalkedOnceAndDeepLayerCountsAreCapped) {
    // Each sprite places the one before it twice: 2^40 paths from the top. The
    // reader refuses such art, so the second place is added once the file is read.
    swfw::TagStream tags;
    tags.defineShape(1, square(1));
    tags.defineSprite(100, 1, timeline({{place(1, 1)}}));
    // Ascending ids matter: a place is dropped when its character is not defined, so each sprite
    // must follow the one it places.
    for (int id = 101; id <= 140; ++id) tags.defineSprite(id, 1, timeline({{place(1, id - 1)}}));
    StrongPtr<Swf> swf = read(movie(tags));
    for (int id = 101; id <= 140; ++id) {
        ASSERT_NE(sprite(*swf, id), nullptr);
        std::vector<SwfFrameAction>& frame = sprite(*swf, id)->frames[0];
        SwfFrameAction bigger = frame[0];
        // A depth of its own keeps both places on the display list; at depth 1 they would compete
        // for one entry.
        bigger.depth = 2;
        bigger.hasMatrix = true;
        // Makes the added path the larger one at every level, so the right scale is found only by
        // taking it all 40 times.
        bigger.matrix = Mat3::scale(Vec2(1.01f, 1.01f));
        // This may move the frame's actions in memory, and display lists hold SwfFrameAction
        // pointers, so the frames are changed before countLayers is called.
        frame.push_back(bigger);
    }
    SwfSprite* top = sprite(*swf, 140);
    // Following every path would take 2^40 steps here and in markReferenced, so a walk that
    // repeats shared sprites would not finish.
    top->propagateScale();
    top->markReferenced();
    // 0.05 * 1.01^40 is about 0.0744, while the path through the unscaled places gives 0.05, far
    // outside the tolerance.
    EXPECT_NEAR(shape(*swf, 1)->displayScale, 0.05 * std::pow(1.01, 40), 1e-4);
    EXPECT_TRUE(sprite(*swf, 100)->referenced);
    // The count more than doubles at each level, so without the cap it would pass 2^40 and
    // overflow a 32-bit int.
    EXPECT_EQ(top->countLayers(), SwfSprite::kMaxLayers);
    EXPECT_TRUE(m_log.saw("/test.swf: sprite 140 needs more than"));
}

}  // namespace
