#pragma once
/// A box in twips. An empty box is inverted (minimum at plus, maximum at minus
/// the largest float) so that adding a point sets it.

#include <algorithm>
#include <cfloat>

struct SwfBounds {
    float minX = FLT_MAX, minY = FLT_MAX;
    float maxX = -FLT_MAX, maxY = -FLT_MAX;

    bool empty() const { return minX > maxX || minY > maxY; }
    void add(float x, float y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
};
