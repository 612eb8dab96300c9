#pragma once
/// The XML form of shapes. A shape is one element ("poly", "convexPoly",
/// "circle", "line", "polyLine", "spline" or "multi") inside a holder element,
/// such as a shape source's "shape" property. Vectors are "x, y" texts; lists
/// are elements with one "entry" child per item.

#include "core/RefCounted.h"

class Shape;
class TiXmlElement;

/// Reads the holder's first child element into a new, rebuilt shape; null
/// when there is none or its name is not a shape's. "poly", "convexPoly",
/// "circle", "line" and "multi" match in any case, "polyLine" and "spline"
/// only as spelled. Value children that are missing leave their member at its
/// default (zero, empty, open).
StrongPtr<Shape> readShape(const TiXmlElement* holder);

/// Appends the shape's element to holder. A spline always gets "vertices",
/// "handleTypes" and "cyclic".
void writeShape(const Shape& shape, TiXmlElement* holder);
