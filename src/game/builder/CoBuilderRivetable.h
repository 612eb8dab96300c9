#pragma once
/// Tag component "builderRivetable", without properties or hooks: its presence is what
/// counts. Its object's shape (from its shape source) is a rivetable area: where the
/// object's piece may overlap other pieces and be welded to them. Weld code
/// finds it as `RivetableArea`.

#include "object/ComponentFamily.h"
#include "ship/contracts/RivetableArea.h"

class CoBuilderRivetable : public ComponentT<CoBuilderRivetable>, public RivetableArea {
public:
    static constexpr const char* className = "CoBuilderRivetable";
    struct MyDef : ComponentDefT<CoBuilderRivetable> {
        MyDef();
    };
};
using CoTemplCoBuilderRivetable = CoTemplT<CoBuilderRivetable>;
