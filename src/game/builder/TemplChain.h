#pragma once
/// Reading a component property along a template's chain of parents.

#include "object/CoTempl.h"
#include "object/GoTempl.h"

#include <string>
#include <vector>

/// The value of a property of the template's component of that tag as the
/// template chain gives it: the template's own, else that of the first parent
/// template that sets it; null when none does.
template <class T>
const T* chainValue(GoTempl* templ, const std::string& tag, const std::string& name) {
    std::vector<CoTempl*> chain;
    templ->findCoTempls(tag, chain);
    for (const CoTempl* t : chain) {
        if (t->hasOwnProperty(name)) return t->get<T>(name);
    }
    return nullptr;
}
