/*
 * Hands the convex pieces of splines and polygons to visitConvexPoly in stored order; without
 * pieces nothing is called.
 */
#include "shape/ShapeVistor.h"

#include "shape/ShapeConvexPoly.h"
#include "shape/ShapePoly.h"
#include "shape/ShapeSpline.h"

void ShapeVistor::visitSpline(ShapeSpline& spline) {
    for (const auto& piece : spline.pieces()) visitConvexPoly(*piece);
}

void ShapeVistor::visitPoly(ShapePoly& poly) {
    for (const auto& piece : poly.pieces()) visitConvexPoly(*piece);
}
