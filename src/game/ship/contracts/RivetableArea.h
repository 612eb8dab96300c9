#pragma once
/// `RivetableArea`: marks an object whose shape (from its shape source) is a
/// rivetable area, where the object's piece may overlap other pieces and be
/// welded to them. The builder's marker component implements it as a second
/// base, with nothing to override: its presence is what counts. Weld code
/// finds it with `GameObject::findComponentImplementing<RivetableArea>()`, by
/// what it is rather than by the builder's tag. Never freed through this
/// interface.

class RivetableArea {
protected:
    ~RivetableArea() = default;
};
