/*
 * Breaks splines and polygons down into their convex pieces, passing each to the virtual
 * visitConvexPoly in stored order.
 */
#include "shape/ShapeVisitor.h"

#include "shape/ShapeConvexPoly.h"
#include "shape/ShapePoly.h"
#include "shape/ShapeSpline.h"

void ShapeVisitor::visitSpline(ShapeSpline& spline) {
    for (const auto& piece : spline.pieces()) visitConvexPoly(*piece);
}

void ShapeVisitor::visitPoly(ShapePoly& poly) {
    for (const auto& piece : poly.pieces()) visitConvexPoly(*piece);
}
