#pragma once
/// The closed rings of one fill of a shape, found by the tessellator: each
/// ring a list of points in twips, the last not repeating the first.

#include "core/Matrix.h"
#include "core/RefCounted.h"

#include <vector>

namespace swftes {

class SpiderRings : public RefCounted {
public:
    std::vector<std::vector<Vec2>> rings;
};

}  // namespace swftes
