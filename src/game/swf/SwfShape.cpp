#include "swf/SwfShape.h"

SwfShape::~SwfShape() = default;
