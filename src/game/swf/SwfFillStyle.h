#pragma once
/// One fill style of a shape: solid, gradient or bitmap, as read from the file.

#include "core/Matrix.h"

#include <cstdint>
#include <vector>

struct SwfGradientStop {
    uint8_t color[4] = {0, 0, 0, 0};  ///< red, green, blue, alpha
    uint8_t ratio = 0;                ///< position along the gradient, 0 to 255
};

struct SwfFillStyle {
    int index = 0;                    ///< position in the shape's `fillStyles`
    int type = 0;                     ///< the fill style type byte: 0x00 solid, 0x10-0x13 gradients, 0x40+ bitmaps
    uint8_t color[4] = {0, 0, 0, 0};  ///< solid colour, or the first gradient stop's; none for bitmaps
    Mat3 gradientMatrix = Mat3::identity();  ///< gradient square to shape space, twips
    std::vector<SwfGradientStop> stops;      ///< gradient stops in file order
    int gradientRow = 0;                     ///< row of the gradient texture, set when drawn
};
