#include "weapons/GunAimFrame.h"

#include "object/CoPlacement.h"
#include "object/GameObject.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"

#include <string>

namespace {

// Asked for by every gun at every step: the names are made once.
const std::string& aimSpotName() {
    static const std::string name("aimSpot");
    return name;
}

const std::string& aimJointName() {
    static const std::string name("joint");
    return name;
}

}  // namespace

Vec2 aimPositionOf(GameObject* target) {
    GameObject* spot = target->findChild(aimSpotName());
    return positionOf(spot ? spot : target);
}

CoRevoluteJoint* aimJointOf(GameObject* gun) {
    GameObject* joint = gun->findChild(aimJointName());
    return joint && !joint->isDead() ? joint->find<CoRevoluteJoint>() : nullptr;
}

bool frameGunAndJoint(GameObject* gun, GunAimFrame& frame) {
    // Every gun frames itself at every step: the joint is looked up once.
    CoRevoluteJoint* aimJoint = aimJointOf(gun);
    if (!aimJoint) return false;
    CoPlacement* gunPlacement = gun->find<CoPlacement>();
    CoPlacement* jointPlacement = aimJoint->getOwner()->find<CoPlacement>();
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
