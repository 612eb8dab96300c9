// Writes the SWF fuzzer's seed files into the folder given: small movies
// that between them use every record our reader knows.
//   make_swf_seeds fuzz/corpus/swf

#include "SwfWriter.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

using namespace swfw;

namespace {

// The edges run from the origin round four sides and back to it, so the path closes. Style indices
// count from 1: the 1s pick the one fill and the one line given here. Placements refer to the id,
// so it must be unique within a movie.
Shape square(int id, int size, const FillStyle& fill) {
    Shape s;
    s.id = id;
    s.bounds = Rect{0, size, 0, size};
    s.fills = {fill};
    s.lines = {LineStyle{20, Rgba{0, 0, 0, 255}}};
    s.records = {ShapeRecord::move(0, 0),         ShapeRecord::styles(1, std::nullopt, 1),
                 ShapeRecord::straight(size, 0),  ShapeRecord::straight(0, size),
                 ShapeRecord::straight(-size, 0), ShapeRecord::straight(0, -size)};
    return s;
}

std::string shapesMovie() {
    Movie m;
    m.tags.setBackgroundColor(Rgba{10, 20, 30, 255});
    // The first argument is the tag's version, not the shape's id; in this movie the two agree.
    m.tags.defineShape(1, square(1, 400, FillStyle::solid(Rgba{200, 0, 0, 255})));

    Shape groups = square(2, 300, FillStyle::solid(Rgba{0, 200, 0, 255}));
    ShapeRecord next = ShapeRecord::styles(std::nullopt, std::nullopt, std::nullopt);
    // The new lists replace the old ones for the records that follow, so fill 2 below is the {9,
    // 9, 9} one, though the square itself has a single fill.
    next.newStyles = true;
    next.newFills = {FillStyle::solid(Rgba{0, 0, 200, 255}), FillStyle::solid(Rgba{9, 9, 9, 255})};
    next.moveTo = std::make_pair(500, 500);
    groups.records.push_back(next);
    groups.records.push_back(ShapeRecord::styles(std::nullopt, 2, std::nullopt));
    // A control point, then an end point, each relative to the last: (500, 500) bends by (600,
    // 500) to (600, 600), and the next curve returns by (500, 600).
    groups.records.push_back(ShapeRecord::curved(100, 0, 0, 100));
    groups.records.push_back(ShapeRecord::curved(-100, 0, 0, -100));
    m.tags.defineShape(2, groups);

    Shape gradients;
    gradients.id = 3;
    gradients.bounds = Rect{-2000, 2000, -2000, 2000};
    gradients.fills = {
        FillStyle::linear(Matrix2D::scale(0.1, 0.1), {{0, Rgba{255, 0, 0, 128}}, {255, Rgba{0, 0, 255, 255}}}),
        FillStyle::radial(Matrix2D::translate(100, 100), {{0, Rgba{1, 2, 3, 4}}})};
    gradients.lines = {LineStyle{40, Rgba{5, 6, 7, 8}}};
    // Traces (-1000, -1000), (1000, -1000), (1000, 1000), (0, 0) and back: a triangle with its
    // long side split in two, and a fill set for either side of the edge.
    gradients.records = {ShapeRecord::move(-1000, -1000),     ShapeRecord::styles(1, 2, 1),
                         ShapeRecord::straight(2000, 0),      ShapeRecord::straight(0, 2000),
                         ShapeRecord::straight(-1000, -1000), ShapeRecord::straight(-1000, -1000)};
    m.tags.defineShape(3, gradients);
    m.tags.defineShape(4, square(4, 100, FillStyle::solid(Rgba{1, 1, 1, 100})));
    m.tags.exportAssets({{1, "red"}, {3, "gradient"}});
    m.tags.showFrame();
    m.tags.end();
    return m.bytes();
}

std::string spritesMovie() {
    Movie m;
    m.tags.defineShape(1, square(1, 200, FillStyle::solid(Rgba{200, 100, 0, 255})));
    // Version 3 with id 2: versions 1 and 2 store no alpha, which this fill needs.
    m.tags.defineShape(3, square(2, 100, FillStyle::solid(Rgba{0, 100, 200, 128})));

    // A sprite's timeline is a stream with its own end tag. The frame count given to defineSprite
    // must match the showFrame calls: 1 here, 3 for the outer sprite.
    TagStream inner;
    Place a;
    a.depth = 1;
    a.characterId = 1;
    a.matrix = Matrix2D::scale(2, 0.5);
    inner.placeObject2(a);
    inner.showFrame();
    inner.end();
    m.tags.defineSprite(10, 1, inner);

    TagStream outer;
    Place p1;
    p1.depth = 1;
    p1.characterId = 10;
    p1.matrix = Matrix2D::translate(100, -50);
    p1.name = "body";
    outer.placeObject2(p1);
    Place p2;
    p2.depth = 2;
    p2.characterId = 2;
    ColorTransform ct;
    ct.hasMult = ct.hasAdd = true;
    ct.mult[3] = 128;
    ct.add[0] = 20;
    p2.colorTransform = ct;
    p2.ratio = 3;
    // Makes this a mask for depths 3 and 4. It covers just "_marker" at 3, as depth 4 is filled in
    // the second frame, where the mask is removed.
    p2.clipDepth = 4;
    outer.placeObject3(p2);
    Place hidden;
    hidden.depth = 3;
    hidden.characterId = 1;
    hidden.name = "_marker";
    outer.placeObject2(hidden);
    outer.showFrame();
    // With no character id, the move changes the matrix of what already stands at depth 1, sprite
    // 10.
    Place moveOnly;
    moveOnly.depth = 1;
    moveOnly.move = true;
    Matrix2D turn;
    turn.rotateSkew0 = 0.5;
    turn.rotateSkew1 = -0.5;
    moveOnly.matrix = turn;
    outer.placeObject2(moveOnly);
    Place withClass;
    withClass.depth = 4;
    withClass.characterId = 1;
    withClass.className = "Gear";
    withClass.blendMode = 2;
    outer.placeObject3(withClass);
    outer.removeObject2(2);
    outer.showFrame();
    outer.placeObject(1, 5, Matrix2D());
    outer.showFrame();
    outer.end();
    m.tags.defineSprite(11, 3, outer);
    m.tags.exportAssets({{11, "ship"}, {10, "ship_fire_big"}, {10, "/parts/hull"}});
    m.tags.sceneAndFrameLabels({{0, "Scene 1"}}, {{0, "start"}, {2, "end"}});
    m.tags.showFrame();
    m.tags.end();
    return m.bytes();
}

std::string longTagsMovie() {
    Movie m;
    m.tags.tag(9, std::string("\x01\x02\x03", 3), true);  // long header, short length
    m.tags.tag(777, std::string(100, 'x'));               // no handler: skipped by length
    // Tags 1 and 0 are ShowFrame and End, written raw to force the long header on them inside a
    // sprite too.
    TagStream timeline;
    timeline.tag(1, "", true);
    timeline.tag(0, "", true);
    m.tags.defineSprite(1, 1, timeline);
    m.tags.end();
    return m.bytes();
}

std::string emptyMovie() {
    Movie m;
    m.tags.end();
    return m.bytes();
}

// Binary mode keeps newline bytes as they are. A failed open leaves the stream failed, so one test
// at the end covers opening and writing; the folder must already exist.
bool save(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_swf_seeds <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    // The first failure stops the chain, leaving files saved before it in place.
    const bool ok = save(folder, "shapes.swf", shapesMovie()) && save(folder, "sprites.swf", spritesMovie()) &&
                    save(folder, "longTags.swf", longTagsMovie()) && save(folder, "empty.swf", emptyMovie());
    if (!ok) {
        std::cerr << "make_swf_seeds: cannot write into " << folder << "\n";
        return 1;
    }
    return 0;
}
