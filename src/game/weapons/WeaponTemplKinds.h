#pragma once
/// The kinds of template (`PropertyKind`) that the weapons' template
/// properties declare: what each weapon makes of the template it fires, one
/// declaration per kind, shared by every weapon that fires that kind. A shot
/// made from a template lacking what its weapon needs is dropped with a line
/// (`madeObjectIsOfKind`). Main thread only.

class PropertyKind;

/// A shot fired from the muzzle (`makeProjectile`): placed at the fire spot,
/// a body given the fire velocity, a team of its weapon's.
const PropertyKind& shotKind();
/// A shot that explodes (`makeLobbedCharge`): a shot with an explosive, which
/// takes the gun's damage.
const PropertyKind& chargeKind();
/// A rifle's bullet: a shot that is a cannon shell, which takes its damage.
const PropertyKind& rifleBulletKind();
/// A lightning gun's rod: a shot that strikes.
const PropertyKind& lightningRodKind();
/// A mirv's canister: a charge that splits.
const PropertyKind& mirvCanisterKind();
/// A fragment of a split canister: placed, thrown and a cannon shell, with no team.
const PropertyKind& mirvFragmentKind();
/// A rocket: a shot that chases its target and explodes, as a charge does.
const PropertyKind& rocketKind();
/// A seedling thrown by its launcher: placed, thrown, of its team, a seedling.
const PropertyKind& seedlingKind();
/// The seedling shown on the launcher before the throw: attached to its spot,
/// drawn in a layer.
const PropertyKind& preFireSeedlingKind();
/// A hinge that holds what a weapon caught: a placed revolute joint.
const PropertyKind& hingeKind();
