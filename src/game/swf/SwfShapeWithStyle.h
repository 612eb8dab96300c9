#pragma once
/// The shape the DefineShape tags make, read with its styles: fill and line
/// style arrays, then the shape records turned into paths. A style index
/// beyond its group's list, an unknown fill type or a pen that leaves the
/// twips range fails the shape, which is then not defined.

#include "swf/SwfShape.h"

class SwfReader;

class SwfShapeWithStyle : public SwfShape {
public:
    /// The largest pen coordinate, in twips, a shape may reach.
    static constexpr float kMaxCoordinate = 1073741824.0f;

    SwfShapeWithStyle(Swf* owner, int charId) : SwfShape(owner, charId) {}
    ~SwfShapeWithStyle() override;

    /// The handler of DefineShape, DefineShape2, DefineShape3 and DefineShape4;
    /// the last reads its id and bounds and defines nothing.
    static void readDefineShape(SwfReader& r);

private:
    void readFillStyles(SwfReader& r);
    void readLineStyles(SwfReader& r);
    void readShapeRecords(SwfReader& r);
    /// Resolves every path's style indices and takes the bounds of its points.
    void resolvePaths();
};
