/*
 * Finds the joint a gun turns on and copies the transforms an aim calculation needs into a
 * `GunAimFrame`. `frameGunAndJoint` looks up the child and hands it to `frameGunAtJoint`, which
 * gathers the components with `findGunAimParts` and reads transforms through `frameGunParts` once
 * that has succeeded. The position and velocity helpers stand apart from this path and keep no
 * state.
 */
#include "weapons/GunAimFrame.h"

#include "object/CoPlacement.h"
#include "object/GameObject.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"

// Asked for by every gun at every step: the names are made once.
const std::string& aimSpotName() {
    static const std::string name("aimSpot");
    return name;
}

const std::string& aimJointName() {
    static const std::string name("joint");
    return name;
}

namespace {

// A killed child can still be found by name, so it is treated here like a missing one.
CoRevoluteJoint* aimJointIn(GameObject* jointChild) {
    return jointChild && !jointChild->isDead() ? jointChild->find<CoRevoluteJoint>() : nullptr;
}

}  // namespace

Vec2 aimPositionOf(GameObject* target) { return aimPositionAt(target, target->findChild(aimSpotName())); }

Vec2 aimPositionAt(GameObject* target, GameObject* aimSpot) { return positionOf(aimSpot ? aimSpot : target); }

CoRevoluteJoint* aimJointOf(GameObject* gun) { return aimJointIn(gun->findChild(aimJointName())); }

bool frameGunAndJoint(GameObject* gun, GunAimFrame& frame) {
    return frameGunAtJoint(gun, gun->findChild(aimJointName()), frame);
}

bool frameGunAtJoint(GameObject* gun, GameObject* jointChild, GunAimFrame& frame) {
    GunAimParts parts;
    if (!findGunAimParts(gun, jointChild, parts)) return false;
    frameGunParts(gun, parts, frame);
    return true;
}

// On false, `parts` may be half filled: a joint without a placement beside it leaves `joint` set
// and `jointPlacement` null. Use the parts only after true.
bool findGunAimParts(GameObject* gun, GameObject* jointChild, GunAimParts& parts) {
    parts.joint = aimJointIn(jointChild);
    if (!parts.joint) return false;
    parts.gunPlacement = gun->find<CoPlacement>();
    parts.jointPlacement = jointChild->find<CoPlacement>();
    return parts.gunPlacement && parts.jointPlacement;
}

// Dereferences both placements unchecked. Range, speeds and gravity in the frame are left as the
// caller had them.
void frameGunParts(GameObject* gun, const GunAimParts& parts, GunAimFrame& frame) {
    frame.gun = gun;
    frame.joint = parts.joint;
    frame.gunTransform = parts.gunPlacement->getTransform();
    frame.jointTransform = parts.jointPlacement->getTransform();
}

Vec2 bodyVelocityOf(GameObject* object) {
    const CoBody* body = object->find<CoBody>();
    return body ? body->getLinearVelocity() : Vec2(0, 0);
}

// The climb stops at the first body, even one at rest.
Vec2 bodyVelocityAt(GameObject* object, const Vec2& point) {
    for (GameObject* o = object; o; o = o->getParent()) {
        if (CoBody* body = o->find<CoBody>()) return body->getVelocityAtPoint(point);
    }
    return Vec2(0, 0);
}
