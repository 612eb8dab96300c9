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
    CoRevoluteJoint* aimJoint = aimJointIn(jointChild);
    if (!aimJoint) return false;
    CoPlacement* gunPlacement = gun->find<CoPlacement>();
    CoPlacement* jointPlacement = jointChild->find<CoPlacement>();
    if (!gunPlacement || !jointPlacement) return false;
    frame.gun = gun;
    frame.joint = aimJoint;
    frame.gunTransform = gunPlacement->getTransform();
    frame.jointTransform = jointPlacement->getTransform();
    return true;
}

Vec2 bodyVelocityOf(GameObject* object) {
    const CoBody* body = object->find<CoBody>();
    return body ? body->getLinearVelocity() : Vec2(0, 0);
}

Vec2 bodyVelocityAt(GameObject* object, const Vec2& point) {
    for (GameObject* o = object; o; o = o->getParent()) {
        if (CoBody* body = o->find<CoBody>()) return body->getVelocityAtPoint(point);
    }
    return Vec2(0, 0);
}
