#pragma once
/// A colour transform of a placed character: multiply terms in 8.8 fixed point
/// (256 = 1.0) and add terms, each red, green, blue, alpha.

struct SwfColorTransform {
    int multRed = 256, multGreen = 256, multBlue = 256, multAlpha = 256;
    int addRed = 0, addGreen = 0, addBlue = 0, addAlpha = 0;
};
