#pragma once
/// Drawing helpers shared by the effect components: how each one joins the
/// graphical world of its object, and how a float colour becomes the four
/// bytes of a vertex colour. Main thread only.

#include "core/Matrix.h"

#include <cstdint>
#include <functional>

class Component;
class CoPlacement;
struct Renderable;

/// Sets the renderable's owner and draw callback and adds it to the graphical
/// world named by the placement's "spaceName". Without a placement or an
/// environment it reports on channel "error" (naming the component's tag and
/// the object's template) and returns false: the component then draws nothing.
bool registerDrawable(Component& component, const char* tagName, CoPlacement* placement, Renderable& renderable,
                      std::function<void()> draw);

/// The four vertex-colour bytes of an RGBA colour: each component times 255,
/// truncated. Components are clamped to [0, 1] first (NaN reads 0), so a
/// colour past 1 stays at full strength instead of wrapping to a dim byte.
void colorToBytes(const Vec4& color, uint8_t out[4]);
