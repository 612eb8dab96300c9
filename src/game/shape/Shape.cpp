#include "shape/Shape.h"

#include <algorithm>
#include <cfloat>

ShapeBox ShapeBox::empty() { return {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}; }

void ShapeBox::add(const Vec2& p) {
    minX = std::min(minX, p.x());
    minY = std::min(minY, p.y());
    maxX = std::max(maxX, p.x());
    maxY = std::max(maxY, p.y());
}

void ShapeBox::unite(const ShapeBox& other) {
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
}
