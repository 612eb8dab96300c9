#pragma once
/// `CoForceShieldShell` (tag "forceShieldShell"): marks the shell of a force
/// shield. It has no health: beams and lightning that reach it stop there and
/// deal it nothing. It carries no properties and no behaviour of its own.

#include "object/ComponentFamily.h"

class CoForceShieldShell : public ComponentT<CoForceShieldShell> {
public:
    static constexpr const char* className = "CoForceShieldShell";
    struct MyDef : ComponentDefT<CoForceShieldShell> {
        MyDef() {}
    };
};
using CoTemplCoForceShieldShell = CoTemplT<CoForceShieldShell>;
