#pragma once
/// One line style of a shape. Read so that style indices resolve; lines are not drawn.

#include <cstdint>

struct SwfLineStyle {
    int index = 0;                    ///< position in the shape's `lineStyles`
    int width = 0;                    ///< twips
    uint8_t color[4] = {0, 0, 0, 0};  ///< red, green, blue, alpha
};
