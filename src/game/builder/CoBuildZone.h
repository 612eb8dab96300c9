#pragma once
/// Tag component "buildZone", without properties or hooks: its presence is what
/// counts. Its object's shape source, under the object's placement, outlines an area
/// in which the builder's pieces must lie (tested by bounding box).

#include "object/ComponentFamily.h"

class CoBuildZone : public ComponentT<CoBuildZone> {
public:
    static constexpr const char* className = "CoBuildZone";
    struct MyDef : ComponentDefT<CoBuildZone> {
        MyDef();
    };
};
using CoTemplCoBuildZone = CoTemplT<CoBuildZone>;
