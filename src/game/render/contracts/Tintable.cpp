#include "render/contracts/Tintable.h"

#include "object/Component.h"
#include "object/GameObject.h"

namespace {

void tintTree(GameObject* object, const Vec4& color, void (Tintable::*set)(const Vec4&)) {
    if (!object) return;
    // An object may carry both renderers (bitmap stand-ins keep the SWF one):
    // every one of them is tinted, not just the first.
    for (const auto& entry : object->components()) {
        if (auto* art = dynamic_cast<Tintable*>(entry.second.get())) (art->*set)(color);
    }
    for (const StrongPtr<GameObject>& child : object->children()) tintTree(child.get(), color, set);
}

}  // namespace

void setColorScaleRecursive(GameObject* object, const Vec4& color) {
    tintTree(object, color, &Tintable::setColorScale);
}

void setColorAddRecursive(GameObject* object, const Vec4& color) { tintTree(object, color, &Tintable::setColorAdd); }
