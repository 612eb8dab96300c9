#pragma once
/// `Tintable`: drawn art whose colours can be tinted from outside it: a
/// colour multiplier and a colour added after the multiplier, RGBA with
/// components in 0..1, applied to every colour the art draws from its next
/// draw on. The sprite renderer and the SWF renderer implement it as a second
/// base, next to their component base:
///
///   class CoX : public ComponentT<CoX>, public Tintable { ... };
///
/// `setColorScaleRecursive` and `setColorAddRecursive` tint every such
/// component of an object tree, so that a hit piece greys and flashes, and
/// the builder marks its selection, whichever renderer draws the art. An
/// object is never freed through this interface. Main thread only.

#include "core/Matrix.h"

class GameObject;

class Tintable {
public:
    /// Multiplies every drawn colour, channel by channel.
    virtual void setColorScale(const Vec4& color) = 0;
    /// Added to every drawn colour after the multiplier.
    virtual void setColorAdd(const Vec4& color) = 0;

protected:
    ~Tintable() = default;
};

/// Sets the colour multiplier of every `Tintable` component of the object and
/// of its descendants (depth first, in child order); objects with none are
/// passed through to their children. A null object is ignored.
void setColorScaleRecursive(GameObject* object, const Vec4& color);
/// The same with the colour added after the multiplier.
void setColorAddRecursive(GameObject* object, const Vec4& color);
