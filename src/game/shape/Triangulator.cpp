#include "shape/Triangulator.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cmath>
#include <deque>
#include <exception>

namespace {

/// How many rings enclose a face: odd levels are inside the region.
struct FaceNesting {
    int level = -1;
};

/// The caller's point a vertex stands for; none for corners the library made.
struct VertexOwner {
    TriPoint* point = nullptr;
};

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<VertexOwner, Kernel>;
using FaceInfoBase = CGAL::Triangulation_face_base_with_info_2<FaceNesting, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, FaceInfoBase>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;
using FaceHandle = Cdt::Face_handle;

/// Floods the faces reachable from start without crossing a constraint,
/// giving them `level`; constrained edges met on the way go to `border`.
void markRegion(const Cdt& cdt, FaceHandle start, int level, std::deque<Cdt::Edge>& border) {
    if (start->info().level != -1) return;
    std::deque<FaceHandle> queue{start};
    while (!queue.empty()) {
        FaceHandle face = queue.front();
        queue.pop_front();
        if (face->info().level != -1) continue;
        face->info().level = level;
        for (int i = 0; i < 3; ++i) {
            FaceHandle next = face->neighbor(i);
            if (next->info().level != -1) continue;
            if (cdt.is_constrained(Cdt::Edge(face, i)))
                border.emplace_back(face, i);
            else
                queue.push_back(next);
        }
    }
}

/// Levels every face by the number of constraints crossed from the outside.
void markNesting(const Cdt& cdt) {
    for (FaceHandle face : cdt.all_face_handles()) face->info().level = -1;
    std::deque<Cdt::Edge> border;
    markRegion(cdt, cdt.infinite_face(), 0, border);
    while (!border.empty()) {
        Cdt::Edge edge = border.front();
        border.pop_front();
        FaceHandle next = edge.first->neighbor(edge.second);
        if (next->info().level == -1) markRegion(cdt, next, edge.first->info().level + 1, border);
    }
}

}  // namespace

void Triangulator::addRing(const std::vector<TriPoint*>& ring) { m_rings.push_back(ring); }

bool Triangulator::triangulate(std::vector<Triangle>& out, std::string& error) const {
    out.clear();
    for (const auto& ring : m_rings)
        for (const TriPoint* p : ring)
            if (!std::isfinite(p->x) || !std::isfinite(p->y)) {
                error = "a ring point is not a finite number";
                return false;
            }
    try {
        Cdt cdt;
        for (const auto& ring : m_rings) {
            std::vector<Cdt::Vertex_handle> handles;
            handles.reserve(ring.size());
            for (TriPoint* p : ring) {
                Cdt::Vertex_handle v = cdt.insert(Cdt::Point(p->x, p->y));
                if (v->info().point == nullptr) v->info().point = p;
                handles.push_back(v);
            }
            for (size_t i = 0; i < handles.size(); ++i) {
                Cdt::Vertex_handle a = handles[i];
                Cdt::Vertex_handle b = handles[(i + 1) % handles.size()];
                if (a != b) cdt.insert_constraint(a, b);
            }
        }
        // Crossing constraints are split at new corners that belong to no
        // caller point; such rings cannot be triangulated over the caller's points.
        for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
            if (v->info().point == nullptr) {
                error = "rings cross each other";
                return false;
            }
        markNesting(cdt);
        for (FaceHandle face : cdt.finite_face_handles()) {
            if (face->info().level % 2 != 1) continue;
            out.push_back(
                {face->vertex(0)->info().point, face->vertex(1)->info().point, face->vertex(2)->info().point});
        }
    } catch (const std::exception& e) {
        out.clear();
        error = std::string("triangulation failed: ") + e.what();
        return false;
    }
    return true;
}
