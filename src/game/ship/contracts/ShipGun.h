#pragma once
/// `ShipGun`: a gun as the ship side sees it. The weapons' gun component
/// implements it as a second base, with nothing to override: its presence is
/// what counts. The part of a ship still reached from the victory piece keeps
/// fighting only while it holds one, and each gun gets a crew chair when the
/// battle intro begins. Ship code finds guns with
/// `GameObject::findComponentImplementing<ShipGun>()`, by what they are
/// rather than by the weapons' tag. Never freed through this interface.

class ShipGun {
protected:
    ~ShipGun() = default;
};
