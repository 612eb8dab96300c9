// Writes the sample SWF art of the demo level: make_sample_swf <repository root>
// writes data/assets/swf/windmill.swf. The movie exports "windmill" (a tower
// with a gradient-lit wall, a round window and its sails at rest) and
// "windmill_spin", the sails turning once over 24 frames. Coordinates in
// twips; the same bytes on every run.

#include "SwfWriter.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace swfw;

ShapeRecord fill1(int f) { return ShapeRecord::styles(std::nullopt, f, std::nullopt); }

// A closed polygon through the points, fill f on its right.
void polygon(std::vector<ShapeRecord>& r, int f, const std::vector<std::pair<int, int>>& pts) {
    r.push_back(ShapeRecord::move(pts[0].first, pts[0].second));
    r.push_back(fill1(f));
    for (size_t i = 1; i <= pts.size(); ++i) {
        const auto& a = pts[i - 1];
        const auto& b = pts[i % pts.size()];
        r.push_back(ShapeRecord::straight(b.first - a.first, b.second - a.second));
    }
}

// A circle of eight quadratic edges, fill f.
void circle(std::vector<ShapeRecord>& r, int f, int cx, int cy, int radius) {
    const double step = M_PI / 4;
    auto at = [&](double a, double rr, bool x) {
        return int(std::lround(x ? cx + rr * std::cos(a) : cy + rr * std::sin(a)));
    };
    int x = at(0, radius, true), y = at(0, radius, false);
    r.push_back(ShapeRecord::move(x, y));
    r.push_back(fill1(f));
    const double cr = radius / std::cos(step / 2);
    for (int k = 0; k < 8; ++k) {
        const int c1 = at((k + 0.5) * step, cr, true), c2 = at((k + 0.5) * step, cr, false);
        const int a1 = at((k + 1) * step, radius, true), a2 = at((k + 1) * step, radius, false);
        r.push_back(ShapeRecord::curved(c1 - x, c2 - y, a1 - c1, a2 - c2));
        x = a1;
        y = a2;
    }
}

Shape tower() {
    Shape s;
    s.id = 1;
    s.bounds = Rect{-1600, 1600, -1000, 6000};
    // The wall lit from the left: a linear gradient across its width.
    Matrix2D m = Matrix2D::scale(3200.0 / 32768.0, 3200.0 / 32768.0);
    s.fills = {FillStyle::linear(m, {{0, Rgba{236, 200, 150, 255}}, {255, Rgba{140, 96, 60, 255}}}),
               FillStyle::solid(Rgba{120, 40, 30, 255}), FillStyle::solid(Rgba{250, 230, 120, 255})};
    polygon(s.records, 1, {{-1000, 0}, {1000, 0}, {1600, 6000}, {-1600, 6000}});
    // The roof: a curved cap over the wall.
    s.records.push_back(ShapeRecord::move(-1200, 0));
    s.records.push_back(fill1(2));
    s.records.push_back(ShapeRecord::curved(1200, -2000, 1200, 2000));
    s.records.push_back(ShapeRecord::straight(-2400, 0));
    // A round window with a hole of its own colour: drawn over the wall.
    circle(s.records, 3, 0, 2200, 450);
    return s;
}

Shape sail() {
    Shape s;
    s.id = 2;
    s.bounds = Rect{-200, 200, -3600, 0};
    s.fills = {FillStyle::solid(Rgba{245, 245, 235, 230})};
    polygon(s.records, 1, {{-60, 0}, {60, 0}, {200, -3600}, {-200, -3600}});
    return s;
}

Shape hub() {
    Shape s;
    s.id = 3;
    s.bounds = Rect{-250, 250, -250, 250};
    s.fills = {FillStyle::solid(Rgba{60, 50, 45, 255})};
    circle(s.records, 1, 0, 0, 250);
    return s;
}

Matrix2D rotation(double angle, int tx, int ty) {
    Matrix2D m;
    m.scaleX = std::cos(angle);
    m.scaleY = std::cos(angle);
    m.rotateSkew0 = std::sin(angle);
    m.rotateSkew1 = -std::sin(angle);
    m.translateX = tx;
    m.translateY = ty;
    return m;
}

// Four sails around the hub at the angle, then the hub over them.
std::vector<Place> sails(double angle) {
    std::vector<Place> out;
    for (int k = 0; k < 4; ++k) {
        Place p;
        p.depth = 10 + k;
        p.characterId = 2;
        p.matrix = rotation(angle + k * M_PI / 2, 0, 0);
        out.push_back(p);
    }
    Place h;
    h.depth = 20;
    h.characterId = 3;
    out.push_back(h);
    return out;
}

TagStream timeline(const std::vector<std::vector<Place>>& frames) {
    TagStream t;
    for (const auto& frame : frames) {
        for (const Place& p : frame) t.placeObject2(p);
        t.showFrame();
    }
    t.end();
    return t;
}

// The sprite of the whole windmill with its sails at the angle: tower, and the sails above its roof.
std::vector<Place> windmillFrame(double angle, bool first) {
    std::vector<Place> out;
    Place t;
    t.depth = 1;
    t.characterId = 1;
    out.push_back(t);
    for (Place p : sails(angle)) {
        p.move = !first;
        Matrix2D m = *p.matrix;
        if (p.characterId == 3) m = Matrix2D();
        m.translateX = 0;
        m.translateY = -400;
        p.matrix = m;
        out.push_back(p);
    }
    if (!first) out.erase(out.begin());  // the tower stays where the first frame put it
    return out;
}

std::string movie() {
    Movie m;
    m.frameRate = 60;
    m.tags.setBackgroundColor(Rgba{120, 170, 220, 255});
    m.tags.defineShape(3, tower());
    m.tags.defineShape(3, sail());
    m.tags.defineShape(3, hub());
    m.tags.defineSprite(10, 1, timeline({windmillFrame(M_PI / 8, true)}));
    std::vector<std::vector<Place>> frames;
    const int n = 24;
    for (int i = 0; i < n; ++i) frames.push_back(windmillFrame(M_PI / 8 + i * (M_PI / 2) / n, i == 0));
    m.tags.defineSprite(11, n, timeline(frames));
    m.tags.exportAssets({{10, "windmill"}, {11, "windmill_spin"}});
    m.tags.showFrame();
    m.tags.end();
    return m.bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sample_swf <repository root>\n";
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/data/assets/swf/windmill.swf";
    std::ofstream out(path, std::ios::binary);
    const std::string bytes = movie();
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        return 1;
    }
    std::cout << "wrote " << path << "\n";
    return 0;
}
