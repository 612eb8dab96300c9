#pragma once
/// Component "builderLeftBar": the builder's bar along the left edge of the
/// screen. So far only its presence counts: the level camera keeps the left
/// enemy indicator clear of it.

#include "object/ComponentFamily.h"

class CoBuilderLeftBar : public ComponentT<CoBuilderLeftBar> {
public:
    static constexpr const char* className = "CoBuilderLeftBar";
    struct MyDef : ComponentDefT<CoBuilderLeftBar> {
        MyDef();
    };
};
using CoTemplCoBuilderLeftBar = CoTemplT<CoBuilderLeftBar>;
