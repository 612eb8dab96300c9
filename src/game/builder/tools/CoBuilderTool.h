#pragma once
/// `CoBuilderTool` (tag "builderTool"): a tool marker without properties or
/// behaviour. The builder's tools are components of their own, none derived
/// from this; a template may carry it without effect.

#include "object/ComponentFamily.h"

class CoBuilderTool : public ComponentT<CoBuilderTool> {
public:
    static constexpr const char* className = "CoBuilderTool";
    struct MyDef : ComponentDefT<CoBuilderTool> {
        MyDef();
    };
};
using CoTemplCoBuilderTool = CoTemplT<CoBuilderTool>;
