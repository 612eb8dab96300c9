#pragma once
/// Tag component "builderRivetable", without properties: its presence is what
/// counts. Its object's shape (from its shape source) is a rivetable area: where
/// the object's piece may overlap other pieces and be welded to them. Weld code
/// finds it as `RivetableArea`. At start it marks its object's body as a
/// builder-only area (`CoBody::markBuilderArea`), parked while a battle runs.

#include "object/ComponentFamily.h"
#include "ship/contracts/RivetableArea.h"

class CoBuilderRivetable : public ComponentT<CoBuilderRivetable>, public RivetableArea {
public:
    static constexpr const char* className = "CoBuilderRivetable";
    struct MyDef : ComponentDefT<CoBuilderRivetable> {
        MyDef();
    };

    void start(int phase) override;
};
using CoTemplCoBuilderRivetable = CoTemplT<CoBuilderRivetable>;
