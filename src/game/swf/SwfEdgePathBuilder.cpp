/*
 * Cuts a stream of pen moves, edges and style changes into paths appended to the caller's vector,
 * which must outlive the builder. Edits go to the last path, and a style change or move first
 * closes it if it has an edge. `finish` belongs after the last record.
 */
#include "swf/SwfEdgePathBuilder.h"

SwfEdgePathBuilder::SwfEdgePathBuilder(std::vector<SwfEdgePath>& paths) : m_paths(paths) { m_paths.emplace_back(); }

SwfPoint SwfEdgePathBuilder::penPoint() const {
    // Toward zero, as a cast does; the reader keeps the pen within int range.
    SwfPoint p;
    p.x = static_cast<int>(m_pen.x());
    p.y = static_cast<int>(m_pen.y());
    return p;
}

void SwfEdgePathBuilder::startPathIfNeeded() {
    // A path holding only its start point is reused, so several style changes in a row amend one
    // path instead of leaving empty ones.
    if (current().points.size() < 2) return;
    SwfEdgePath next;
    next.fill0 = m_fill0;
    next.fill1 = m_fill1;
    next.line = m_line;
    next.points.push_back(penPoint());
    m_paths.push_back(std::move(next));
}

void SwfEdgePathBuilder::straight(int dx, int dy) {
    m_pen += Vec2(static_cast<float>(dx), static_cast<float>(dy));
    current().points.push_back(penPoint());
    current().points.push_back(penPoint());
}

void SwfEdgePathBuilder::curved(int cdx, int cdy, int adx, int ady) {
    m_pen += Vec2(static_cast<float>(cdx), static_cast<float>(cdy));
    current().points.push_back(penPoint());
    m_pen += Vec2(static_cast<float>(adx), static_cast<float>(ady));
    current().points.push_back(penPoint());
}

void SwfEdgePathBuilder::moveTo(int x, int y) {
    startPathIfNeeded();
    m_pen = Vec2(static_cast<float>(x), static_cast<float>(y));
    current().points.clear();
    current().points.push_back(penPoint());
}

void SwfEdgePathBuilder::setFill0(int i) {
    startPathIfNeeded();
    // Makes a group's index absolute: after 5 earlier fills, index 2 becomes 7, while 0 stays
    // "none".
    m_fill0 = i != 0 ? i + m_fillBase : 0;
    current().fill0 = m_fill0;
}

void SwfEdgePathBuilder::setFill1(int i) {
    startPathIfNeeded();
    m_fill1 = i != 0 ? i + m_fillBase : 0;
    current().fill1 = m_fill1;
}

void SwfEdgePathBuilder::setLine(int i) {
    startPathIfNeeded();
    m_line = i != 0 ? i + m_lineBase : 0;
    current().line = m_line;
}

void SwfEdgePathBuilder::newStyles(int fillCount, int lineCount) {
    m_fillBase = fillCount;
    m_lineBase = lineCount;
    // Runs before the indices are cleared, because a path started here copies them.
    startPathIfNeeded();
    // The path keeps the indices it had; only what follows starts from none.
    m_fill0 = m_fill1 = m_line = 0;
    current().newStyleGroup = true;
}

void SwfEdgePathBuilder::finish() {
    // Only the last path can be this short, since a new one is started only after an edge.
    if (!m_paths.empty() && m_paths.back().points.size() < 2) m_paths.pop_back();
}
