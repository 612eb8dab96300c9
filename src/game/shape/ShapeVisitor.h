#pragma once
/// Visitor over the concrete shape classes. Visitors live on their user's
/// stack and are never deleted through this base, so it has no virtual
/// destructor. The defaults make a visitor that only handles convex polygons
/// see every convex piece of polygons and splines too.

class ShapeSpline;
class ShapePolyLine;
class ShapeLine;
class ShapeCircle;
class ShapeConvexPoly;
class ShapePoly;

class ShapeVisitor {
public:
    /// Visits each of the spline's band pieces as a convex polygon.
    virtual void visitSpline(ShapeSpline& spline);
    virtual void visitPolyLine(ShapePolyLine&) {}
    virtual void visitLine(ShapeLine&) {}
    virtual void visitCircle(ShapeCircle&) {}
    virtual void visitConvexPoly(ShapeConvexPoly&) {}
    /// Visits each of the polygon's convex pieces.
    virtual void visitPoly(ShapePoly& poly);

protected:
    ~ShapeVisitor() = default;
};
