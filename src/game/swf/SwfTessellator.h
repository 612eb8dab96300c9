#pragma once
/// `SwfTessellator`: turns a shape's fills into triangles, once per shape.
/// For every fill style it flattens the curved edges (samples at least ten
/// twips apart), chains the edges that carry the fill into closed rings,
/// thins the rings to the precision the shape is shown at (`displayScale`:
/// half a pixel), and has the GLU tessellator (odd winding) cut them into
/// triangles. The result is the shape's `vertices` (one list for the whole
/// shape, so fills meeting along an edge share its points) and one triangle
/// index list per fill in `triangles`. Edges that do not close into rings set
/// the shape's `failed`; the rest is still tessellated. Degenerate input
/// (zero-length edges, curves collapsed to a point, fills without area) gives
/// no triangles and never a non-finite vertex. Needs no GL context.
///
/// Costs are bounded for any input: a shape whose fills flatten to more than
/// `kMaxPoints` points gets no triangles (one "swfLoad" line), and thinning
/// removes at most `kMaxThinRun` points in a row, so it is linear in a ring's
/// length. Rings of ordinary art never have such runs and thin as if there
/// were no limit.

#include "core/Matrix.h"
#include "swf/SpiderRings.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

class Swf;
class SwfShape;

/// Tessellates the shape and sets its `failed`; the caller sets `tessellated`.
void tessellateSwfShape(Swf* swf, SwfShape* shape);

class SwfTessellator {
public:
    /// Points the flattened edges of one shape may have, both sides of an edge counted.
    static constexpr size_t kMaxPoints = 1 << 16;
    /// Points thinning may remove between two points it keeps.
    static constexpr size_t kMaxThinRun = 1024;

    SwfTessellator(Swf* swf, SwfShape* shape);
    ~SwfTessellator();
    SwfTessellator(const SwfTessellator&) = delete;
    SwfTessellator& operator=(const SwfTessellator&) = delete;

    /// Segments, rings, thinning, triangles.
    void run();

    bool failed = false;  ///< a chain of segments did not close
    Swf* swf() const { return m_swf; }

    // GLU callbacks reach these.
    void beginPrimitive(unsigned type);
    void addPrimitiveVertex(unsigned index);
    unsigned* combineVertex(double x, double y);

private:
    struct IntPoint {
        int32_t x, y;
        bool operator==(const IntPoint& o) const { return x == o.x && y == o.y; }
    };
    /// Keys compare by their exact bits; hashed as two 32-bit words (FNV-1 style).
    struct FloatPoint {
        uint32_t x, y;
        static FloatPoint of(const Vec2& p);
        bool operator==(const FloatPoint& o) const { return x == o.x && y == o.y; }
    };
    struct PointHash {
        size_t operator()(const IntPoint& p) const { return hashWords(uint32_t(p.x), uint32_t(p.y)); }
        size_t operator()(const FloatPoint& p) const { return hashWords(p.x, p.y); }
        static size_t hashWords(uint32_t a, uint32_t b) {
            uint32_t h = 2166136261u;
            h *= 16777619u;
            h ^= a;
            h *= 16777619u;
            h ^= b;
            return h;
        }
    };
    using Segment = std::vector<Vec2>;
    using RingMap = std::unordered_map<IntPoint, std::vector<Segment*>, PointHash>;

    /// False (nothing kept, logged) when the shape passes `kMaxPoints`.
    bool buildSegments();
    void addSegment(int fill, Segment* segment);
    void buildRings(size_t fill);
    void thinRing(std::vector<Vec2>& ring);
    void tessellateFill(size_t fill);
    unsigned* indexCell(const Vec2& p);
    void emitTriangle(unsigned a, unsigned b, unsigned c);

    Swf* m_swf;
    SwfShape* m_shape;
    std::vector<RingMap> m_ringMaps;
    std::vector<StrongPtr<swftes::SpiderRings>> m_rings;
    std::deque<Segment> m_segmentArena;
    size_t m_points = 0;  ///< in `m_segmentArena`
    std::deque<unsigned> m_cellArena;
    std::unordered_map<FloatPoint, unsigned, PointHash> m_vertexMap;
    std::unordered_map<FloatPoint, int, PointHash> m_useCounts;

    unsigned m_primitiveType = 0;
    int m_primitiveCount = 0;
    unsigned m_triangle[3] = {0, 0, 0};
    unsigned m_stripA = 0, m_stripB = 0;
    unsigned m_fanFirst = 0, m_fanPrevious = 0;
    std::vector<unsigned>* m_output = nullptr;
};
