#pragma once
/// Our SWF writer: makes uncompressed ("FWS") SWF movies for the tests, the
/// fuzzer's seeds and the tools that make sample art. It writes the records
/// the game reads: shapes (versions 1 to 4) with solid and gradient fills,
/// line styles and all edge kinds; sprites with their timelines; PlaceObject,
/// PlaceObject2 and PlaceObject3; RemoveObject2; exports; the background
/// colour; scene and frame-label data.
///
/// Coordinates are twips (1/20 pixel). Anything the format cannot hold (a
/// value too wide for its field, a bitmap fill, a translucent colour in a
/// shape version without alpha) throws `std::invalid_argument`. Values the
/// format can hold are written as given, even when a reader would reject
/// them (a style index beyond its list, a sprite that places itself): the
/// tests need such files.

#include "BitWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace swfw {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

/// A RECT: the four edges in twips.
struct Rect {
    int xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

/// A MATRIX: x' = scaleX x + rotateSkew1 y + translateX,
///           y' = rotateSkew0 x + scaleY y + translateY.
/// The scale and rotate parts are written only when they differ from the identity.
struct Matrix2D {
    double scaleX = 1, scaleY = 1;
    double rotateSkew0 = 0, rotateSkew1 = 0;
    int translateX = 0, translateY = 0;  ///< twips

    static Matrix2D translate(int x, int y) {
        Matrix2D m;
        m.translateX = x;
        m.translateY = y;
        return m;
    }
    static Matrix2D scale(double sx, double sy) {
        Matrix2D m;
        m.scaleX = sx;
        m.scaleY = sy;
        return m;
    }
};

/// A CXFORMWITHALPHA: multiply terms in 8.8 fixed point (256 = 1.0), add terms
/// as they are. A part is written only when its flag is set.
struct ColorTransform {
    bool hasMult = false;
    bool hasAdd = false;
    int mult[4] = {256, 256, 256, 256};  ///< red, green, blue, alpha
    int add[4] = {0, 0, 0, 0};           ///< red, green, blue, alpha
};

struct GradientStop {
    uint8_t ratio = 0;
    Rgba color;
};

struct FillStyle {
    enum class Type { Solid, Linear, Radial, Bitmap };
    Type type = Type::Solid;
    Rgba color;                       ///< solid fills
    Matrix2D matrix;                  ///< gradient fills
    std::vector<GradientStop> stops;  ///< gradient fills, at most 15
    int bitmapId = 0;                 ///< refused: the game has no bitmaps in SWF files

    static FillStyle solid(Rgba c) {
        FillStyle f;
        f.color = c;
        return f;
    }
    static FillStyle linear(const Matrix2D& m, std::vector<GradientStop> s) {
        FillStyle f;
        f.type = Type::Linear;
        f.matrix = m;
        f.stops = std::move(s);
        return f;
    }
    static FillStyle radial(const Matrix2D& m, std::vector<GradientStop> s) {
        FillStyle f = linear(m, std::move(s));
        f.type = Type::Radial;
        return f;
    }
};

struct LineStyle {
    int width = 20;  ///< twips
    Rgba color;
};

/// One shape record. Edges are relative to the pen; a move-to is absolute.
struct ShapeRecord {
    enum class Kind { StyleChange, Straight, Curved };
    Kind kind = Kind::StyleChange;

    // Style change: each part is written only when set.
    std::optional<std::pair<int, int>> moveTo;
    std::optional<int> fill0, fill1, line;  ///< 1-based in the current style group; 0 = none
    bool newStyles = false;                 ///< starts a new style group with the lists below
    std::vector<FillStyle> newFills;
    std::vector<LineStyle> newLines;

    // Edges: straight uses dx, dy (written as horizontal, vertical or general);
    // curved uses the control delta (dx, dy) then the anchor delta (ax, ay).
    int dx = 0, dy = 0, ax = 0, ay = 0;

    static ShapeRecord move(int x, int y) {
        ShapeRecord r;
        r.moveTo = std::make_pair(x, y);
        return r;
    }
    static ShapeRecord styles(std::optional<int> f0, std::optional<int> f1, std::optional<int> l) {
        ShapeRecord r;
        r.fill0 = f0;
        r.fill1 = f1;
        r.line = l;
        return r;
    }
    static ShapeRecord straight(int dx, int dy) {
        ShapeRecord r;
        r.kind = Kind::Straight;
        r.dx = dx;
        r.dy = dy;
        return r;
    }
    static ShapeRecord curved(int cx, int cy, int ax, int ay) {
        ShapeRecord r;
        r.kind = Kind::Curved;
        r.dx = cx;
        r.dy = cy;
        r.ax = ax;
        r.ay = ay;
        return r;
    }
};

struct Shape {
    int id = 1;
    Rect bounds;
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    std::vector<ShapeRecord> records;  ///< the end record is added by the writer
};

/// A PlaceObject2 or PlaceObject3: each part is written only when set.
struct Place {
    int depth = 1;
    bool move = false;  ///< changes what is already at the depth
    std::optional<int> characterId;
    std::optional<Matrix2D> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<int> ratio;
    std::optional<std::string> name;
    std::optional<int> clipDepth;
    std::optional<std::string> className;  ///< PlaceObject3 only
    std::optional<int> blendMode;          ///< PlaceObject3 only
};

/// A sequence of tags: a movie's main timeline or a sprite's.
class TagStream {
public:
    /// One tag with the given body; the long header form when the body has 63
    /// bytes or more, or when asked for.
    void tag(int code, const std::string& body, bool longForm = false);
    /// Bytes as they stand, for damaged files.
    void raw(const std::string& bytes) { m_bytes += bytes; }

    void end() { tag(0, ""); }
    void showFrame() { tag(1, ""); }
    void setBackgroundColor(Rgba c);
    /// DefineShape, DefineShape2, DefineShape3 or DefineShape4 by `version`.
    void defineShape(int version, const Shape& shape);
    /// DefineSprite with the given timeline; the timeline's End tag is the caller's.
    void defineSprite(int id, int frameCount, const TagStream& timeline);
    /// The first PlaceObject: character, depth and matrix.
    void placeObject(int characterId, int depth, const Matrix2D& matrix);
    void placeObject2(const Place& place);
    void placeObject3(const Place& place);
    void removeObject2(int depth);
    /// ExportAssets: (character id, name) pairs.
    void exportAssets(const std::vector<std::pair<int, std::string>>& exports);
    /// DefineSceneAndFrameLabelData: (frame offset, scene name) and (frame number, label) pairs.
    void sceneAndFrameLabels(const std::vector<std::pair<uint32_t, std::string>>& scenes,
                             const std::vector<std::pair<uint32_t, std::string>>& labels);

    const std::string& bytes() const { return m_bytes; }

private:
    void placeBody(BitWriter& w, const Place& place, bool third);
    std::string m_bytes;
};

/// A sprite's timeline: each frame's place actions with a ShowFrame after
/// each, then End.
TagStream timeline(const std::vector<std::vector<Place>>& frames);

/// A whole movie: header fields and the main timeline.
struct Movie {
    int version = 10;
    Rect frame{0, 11000, 0, 8000};
    double frameRate = 30;
    int frameCount = 1;
    TagStream tags;

    /// The file: "FWS", version, file length, frame rect, rate and count, then the tags.
    std::string bytes() const;
};

/// Record writers, exposed for hand-made damaged tags.
void writeRect(BitWriter& w, const Rect& r);
void writeMatrix(BitWriter& w, const Matrix2D& m);
void writeColorTransform(BitWriter& w, const ColorTransform& c);

}  // namespace swfw
