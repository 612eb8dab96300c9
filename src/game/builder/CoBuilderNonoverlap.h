#pragma once
/// Tag component "builderNonoverlap", without properties: its presence is what
/// counts. Its object's shape (from its shape source) must not overlap the
/// rivetable or non-overlap areas of other pieces. At start it marks its
/// object's body as a builder-only area (`CoBody::markBuilderArea`), parked
/// while a battle runs.

#include "object/ComponentFamily.h"

class CoBuilderNonoverlap : public ComponentT<CoBuilderNonoverlap> {
public:
    static constexpr const char* className = "CoBuilderNonoverlap";
    struct MyDef : ComponentDefT<CoBuilderNonoverlap> {
        MyDef();
    };

    void start(int phase) override;
};
using CoTemplCoBuilderNonoverlap = CoTemplT<CoBuilderNonoverlap>;
