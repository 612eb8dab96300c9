#pragma once
/// `CoShipDetritus` (tag "shipDetritus"): marks an object that must not
/// outlive its first active think: it kills its object at that think. The
/// time runs only while the object is active. No properties. Thinks at
/// priority 200, after everything else of the frame.

#include "object/ComponentFamily.h"

class CoTransformAttach;

class CoShipDetritus : public ComponentT<CoShipDetritus> {
public:
    static constexpr const char* className = "CoShipDetritus";
    struct MyDef : ComponentDefT<CoShipDetritus> {
        MyDef();
    };

    void start(int phase) override;
    void update(float dt) override;

    CoTransformAttach* m_transformAttach = nullptr;  ///< sibling, wired at start; unused
};
using CoTemplCoShipDetritus = CoTemplT<CoShipDetritus>;
