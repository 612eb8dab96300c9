#pragma once
/// `CoLobTargetable` (tag "lobTargetable"): marks an object as a target that
/// a ship's gun-trace AI may choose (it takes the lob targetables of other
/// teams that are guns or victory pieces). The environment tracks the objects
/// that carry one, in start order. It has no behaviour: the priority is read
/// and written only by the builder's target flags, and "disabled" is stored
/// only.

#include "object/ComponentFamily.h"

class CoLobTargetable : public ComponentT<CoLobTargetable> {
public:
    static constexpr const char* className = "CoLobTargetable";
    struct MyDef : ComponentDefT<CoLobTargetable> {
        MyDef();
    };

    // Properties, in the order of the definition's table.
    float m_priority = 100.0f;  ///< target priority; a target flag lowers it below 0
    bool m_disabled = false;    ///< stored only
};
using CoTemplCoLobTargetable = CoTemplT<CoLobTargetable>;
