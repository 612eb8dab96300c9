/*
 * Describes, as lists of component types, what a template must make for each thing a weapon fires
 * or places. Each function builds its kind on the first call and returns the same object
 * afterwards. Richer kinds extend a simpler one by calling its function, so the base is built
 * first whatever order callers use.
 */
#include "weapons/WeaponTemplKinds.h"

#include "object/CoPlacement.h"
#include "object/CoTransformAttach.h"
#include "object/PropertyKind.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "render/CoRenderLayer.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoLightningRod.h"
#include "weapons/CoMirvCanister.h"
#include "weapons/CoSeedling.h"
#include "weapons/CoTargetChaser.h"

const PropertyKind& shotKind() {
    static const PropertyKind s = PropertyKind::templMaking<CoPlacement, CoBody, CoTeamOwned>("a shot");
    return s;
}

const PropertyKind& chargeKind() {
    static const PropertyKind s = shotKind().with<CoExplosive>("an explosive shot");
    return s;
}

const PropertyKind& rifleBulletKind() {
    static const PropertyKind s = shotKind().with<CoCannonShell>("a rifle bullet");
    return s;
}

const PropertyKind& lightningRodKind() {
    static const PropertyKind s = shotKind().with<CoLightningRod>("a lightning rod");
    return s;
}

// The chain runs through `chargeKind` and `shotKind`, so this asks for `CoPlacement`, `CoBody`,
// `CoTeamOwned`, `CoExplosive` and `CoMirvCanister`; a component added to either base is demanded
// here too.
const PropertyKind& mirvCanisterKind() {
    static const PropertyKind s = chargeKind().with<CoMirvCanister>("a mirv canister");
    return s;
}

// Built from nothing, because extending `shotKind` would also demand `CoTeamOwned`.
const PropertyKind& mirvFragmentKind() {
    static const PropertyKind s = PropertyKind::templMaking<CoPlacement, CoBody, CoCannonShell>("a mirv fragment");
    return s;
}

const PropertyKind& rocketKind() {
    // Its chaser first: what a rocket is, before what any charge is.
    static const PropertyKind s = shotKind().with<CoTargetChaser, CoExplosive>("a rocket");
    return s;
}

const PropertyKind& seedlingKind() {
    static const PropertyKind s = shotKind().with<CoSeedling>("a seedling");
    return s;
}

const PropertyKind& preFireSeedlingKind() {
    static const PropertyKind s =
        PropertyKind::templMaking<CoTransformAttach, CoRenderLayer>("a seedling waiting to be thrown");
    return s;
}

const PropertyKind& hingeKind() {
    static const PropertyKind s = PropertyKind::templMaking<CoPlacement, CoRevoluteJoint>("a hinge joint");
    return s;
}
