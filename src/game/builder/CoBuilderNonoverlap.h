#pragma once
/// Tag component "builderNonoverlap", without properties or hooks: its presence is what
/// counts. Its object's shape (from its shape source) must not overlap the rivetable
/// or non-overlap areas of other pieces.

#include "object/ComponentFamily.h"

class CoBuilderNonoverlap : public ComponentT<CoBuilderNonoverlap> {
public:
    static constexpr const char* className = "CoBuilderNonoverlap";
    struct MyDef : ComponentDefT<CoBuilderNonoverlap> {
        MyDef();
    };
};
using CoTemplCoBuilderNonoverlap = CoTemplT<CoBuilderNonoverlap>;
