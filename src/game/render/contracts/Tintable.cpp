#include "render/contracts/Tintable.h"

#include "object/ComponentInterface.h"
#include "object/GameObject.h"

namespace {

void tintTree(GameObject* object, const Vec4& color, void (Tintable::*set)(const Vec4&)) {
    if (!object) return;
    // An object may carry both renderers (bitmap stand-ins keep the SWF one):
    // every one of them is tinted, not just the first.
    for (const auto& entry : object->components()) {
        // Whether a class is tintable is kept per class: a flashing piece's tree
        // is tinted at every step.
        if (Tintable* art = implementationOf<Tintable>(entry.second.get())) (art->*set)(color);
    }
    for (const StrongPtr<GameObject>& child : object->children()) tintTree(child.get(), color, set);
}

}  // namespace

void setColorScaleRecursive(GameObject* object, const Vec4& color) {
    tintTree(object, color, &Tintable::setColorScale);
}

void setColorAddRecursive(GameObject* object, const Vec4& color) { tintTree(object, color, &Tintable::setColorAdd); }
