#pragma once
/// `CoFilterGroupFamily` marks the root of a subtree of objects that belong
/// together, such as the pieces of one ship, with a collision group id. Every
/// body at or below it takes that id as both of its filter groups when it
/// starts, so the world's filter-group exclude bits can take categories out of
/// the collision test between bodies of the same family. Group ids are not
/// allocated: each family's template states its number. Data only: the
/// component has no hooks.

#include "object/ComponentFamily.h"

class CoFilterGroupFamily : public ComponentT<CoFilterGroupFamily> {
public:
    static constexpr const char* className = "CoFilterGroupFamily";
    struct MyDef : ComponentDefT<CoFilterGroupFamily> {
        MyDef();
    };

    /// The group of the family nearest the root among `object` and its
    /// ancestors (later finds overwrite earlier ones); false when none has one.
    static bool rootGroup(GameObject* object, int& group);

    /// The family's group id, given to bodies as a 16-bit group; 0 is no group.
    /// Templates state it; 0 when one does not.
    int m_filterGroup = 0;
};
using CoTemplCoFilterGroupFamily = CoTemplT<CoFilterGroupFamily>;
