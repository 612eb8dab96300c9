#include "render/contracts/Tintable.h"

#include "object/Component.h"
#include "object/GameObject.h"

#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// The tintable side of a component, or null. Whether a class is tintable
// never changes: a flashing piece's tree is tinted at every step, and a cast
// that fails for each of its components costs more than this look-up by class.
// Classes are told apart by their type record's address, which is one per
// class in this program (a class seen under two would only be entered twice).
Tintable* tintableOf(Component* component) {
    if (!component) return nullptr;
    static std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* type = &typeid(*component);
    for (const auto& entry : known) {
        if (entry.first == type) return entry.second ? dynamic_cast<Tintable*>(component) : nullptr;
    }
    Tintable* art = dynamic_cast<Tintable*>(component);
    known.emplace_back(type, art != nullptr);
    return art;
}

void tintTree(GameObject* object, const Vec4& color, void (Tintable::*set)(const Vec4&)) {
    if (!object) return;
    // An object may carry both renderers (bitmap stand-ins keep the SWF one):
    // every one of them is tinted, not just the first.
    for (const auto& entry : object->components()) {
        if (Tintable* art = tintableOf(entry.second.get())) (art->*set)(color);
    }
    for (const StrongPtr<GameObject>& child : object->children()) tintTree(child.get(), color, set);
}

}  // namespace

void setColorScaleRecursive(GameObject* object, const Vec4& color) {
    tintTree(object, color, &Tintable::setColorScale);
}

void setColorAddRecursive(GameObject* object, const Vec4& color) { tintTree(object, color, &Tintable::setColorAdd); }
