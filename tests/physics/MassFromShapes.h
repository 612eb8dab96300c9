#pragma once
// What b2Body::ResetMassData makes of a dynamic body's fixtures, computed from
// their shapes directly with its operations in its order, so that a test can
// ask for the body's own values exactly.

#include <box2d/box2d.h>

struct MassFromShapes {
    float mass = 0.0f;
    b2Vec2 center{0.0f, 0.0f};  ///< local centre of mass
    float inertia = 0.0f;       ///< about the body origin, as b2Body::GetInertia gives it
};

inline MassFromShapes massFromShapes(b2Body& body) {
    MassFromShapes m;
    float central = 0.0f;
    for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetDensity() == 0.0f) continue;
        b2MassData md;
        f->GetShape()->ComputeMass(&md, f->GetDensity());
        m.mass += md.mass;
        m.center += md.mass * md.center;
        central += md.I;
    }
    if (m.mass > 0.0f) m.center *= 1.0f / m.mass;
    central = central > 0.0f ? central - m.mass * b2Dot(m.center, m.center) : 0.0f;
    m.inertia = central + m.mass * b2Dot(m.center, m.center);
    return m;
}
