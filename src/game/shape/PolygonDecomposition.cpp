#include "shape/PolygonDecomposition.h"

#include <cmath>

namespace {

// A corner must turn by more than this to count as convex.
constexpr double kMinTurn = 0.01;
// The physics engine's polygons hold at most this many vertices.
constexpr int kMaxPieceVertices = 8;

int wrap(int i, int n) { return ((i % n) + n) % n; }

/// The signed turn at v when walking from a through v to b.
double turnAngle(const TriPoint* a, const TriPoint* v, const TriPoint* b) {
    const double ux = v->x - a->x, uy = v->y - a->y;
    const double wx = b->x - v->x, wy = b->y - v->y;
    return std::atan2(ux * wy - uy * wx, ux * wx + uy * wy);
}

int indexIn(const std::vector<TriPoint*>& list, const TriPoint* p) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == p) return static_cast<int>(i);
    return -1;
}

bool allFinite(const VertexList& ring) {
    for (const Vec2& v : ring)
        if (!std::isfinite(v.x()) || !std::isfinite(v.y())) return false;
    return true;
}

}  // namespace

bool mergePieces(std::vector<TriPoint*>& a, std::vector<TriPoint*>& b) {
    const int nA = static_cast<int>(a.size());
    const int nB = static_cast<int>(b.size());
    if (nA == 0 || nB == 0) return false;

    // A shared point: the last index of b that a holds.
    int sb = -1, sa = -1;
    for (int jb = 0; jb < nB; ++jb) {
        const int ia = indexIn(a, b[jb]);
        if (ia >= 0) {
            sb = jb;
            sa = ia;
        }
    }
    if (sb < 0) return false;

    // The shared chain runs forward in a and backward in b; X is its far end.
    int o = 0;
    while (o < nA && b[wrap(sb - o, nB)] == a[wrap(sa + o, nA)]) ++o;
    const int bStart = wrap(sb - o + 1, nB);
    const int aEnd = wrap(sa + o - 1, nA);

    // Y, the chain's other end: the last point after X in a that b holds.
    int bOther = -1, aOther = -1;
    for (int c = 1; c < nA; ++c) {
        const int ia = wrap(aEnd + c, nA);
        const int ib = indexIn(b, a[ia]);
        if (ib >= 0) {
            bOther = ib;
            aOther = ia;
        }
    }
    if (bOther < 0 || bOther == bStart || aOther == aEnd) return false;

    const double turnX = turnAngle(b[wrap(bStart - 1, nB)], a[aEnd], a[wrap(aEnd + 1, nA)]);
    const double turnY = turnAngle(a[wrap(aOther - 1, nA)], a[aOther], b[wrap(bOther + 1, nB)]);
    if (!(turnX > kMinTurn) || !(turnY > kMinTurn)) return false;

    int kA = wrap(aOther - aEnd, nA);
    if (kA == 0) kA = nA;
    int kB = wrap(bStart - bOther, nB);
    if (kB == 0) kB = nB;
    if (kA + kB > kMaxPieceVertices) return false;

    std::vector<TriPoint*> merged;
    merged.reserve(kA + kB);
    for (int i = 0; i < kA; ++i) merged.push_back(a[wrap(aEnd + i, nA)]);
    for (int i = 0; i < kB; ++i) merged.push_back(b[wrap(bOther + i, nB)]);
    b = std::move(merged);
    a.clear();
    return true;
}

bool decomposePolygon(const std::vector<VertexList>& rings, std::vector<VertexList>& pieces, std::string& error) {
    // A coordinate that is not a number would also hide an outline as a hole.
    for (const VertexList& ring : rings)
        if (!allFinite(ring)) {
            if (!error.empty()) error += "; ";
            error += "a ring point is not a finite number";
            return false;
        }
    std::vector<const VertexList*> outers, holes;
    for (const VertexList& ring : rings) (isCounterClockwise(ring) ? outers : holes).push_back(&ring);

    bool ok = true;
    for (const VertexList* outer : outers) {
        std::vector<const VertexList*> used{outer};
        for (const VertexList* hole : holes)
            if (ringTouchesRing(*hole, *outer)) used.push_back(hole);

        // Point storage outlives the triangulator; its identities tie the
        // triangles together for merging.
        size_t total = 0;
        for (const VertexList* ring : used) total += ring->size();
        std::vector<TriPoint> points;
        points.reserve(total);
        Triangulator triangulator;
        for (const VertexList* ring : used) {
            std::vector<TriPoint*> ids;
            for (const Vec2& v : *ring) {
                points.push_back({static_cast<double>(v.x()), static_cast<double>(v.y())});
                ids.push_back(&points.back());
            }
            triangulator.addRing(ids);
        }
        std::vector<Triangulator::Triangle> triangles;
        std::string reason;
        if (!triangulator.triangulate(triangles, reason)) {
            if (!error.empty()) error += "; ";
            error += reason;
            ok = false;
            continue;
        }

        std::vector<std::vector<TriPoint*>> candidates;
        candidates.reserve(triangles.size());
        for (const auto& t : triangles) candidates.push_back({t[0], t[1], t[2]});
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < candidates.size(); ++i)
                for (size_t j = i + 1; j < candidates.size(); ++j)
                    if (!candidates[i].empty() && !candidates[j].empty() && mergePieces(candidates[j], candidates[i]))
                        merged = true;
        }
        for (const auto& candidate : candidates) {
            if (candidate.empty()) continue;
            VertexList piece;
            piece.reserve(candidate.size());
            for (const TriPoint* p : candidate) piece.emplace_back(static_cast<float>(p->x), static_cast<float>(p->y));
            pieces.push_back(std::move(piece));
        }
    }
    return ok;
}
