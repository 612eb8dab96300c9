#pragma once
/// `implementationOf<I>`: a component's side of the interface I (a second
/// base that component classes add), or null. Whether a class implements I
/// never changes, and a cast that fails searches the whole class hierarchy:
/// each class's answer is kept, so a component whose class lacks I costs a
/// look-up instead (walks over a ship's pieces ask every component of every
/// piece). Classes are told apart by their type record's address, one per
/// class in this program (a class seen under two would only be entered
/// twice). Main thread only.

#include "object/Component.h"

#include <typeinfo>
#include <utility>
#include <vector>

template <class I>
I* implementationOf(Component* component) {
    if (!component) return nullptr;
    static std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* type = &typeid(*component);
    for (const auto& entry : known) {
        if (entry.first == type) return entry.second ? dynamic_cast<I*>(component) : nullptr;
    }
    I* found = dynamic_cast<I*>(component);
    known.emplace_back(type, found != nullptr);
    return found;
}
