#pragma once
/// `GunAimFrame`: what a target source reads of its gun before aiming, taken
/// fresh each time (the sources keep nothing between frames), and
/// `AimSolution`, what an aim gives back. Transforms are world transforms of
/// the gun object and of its "joint" child; pixels, seconds, radians. The
/// cannon source leaves the lob fields at zero, the lob source the range.

#include "core/Matrix.h"

#include <string>

class CoPlacement;
class CoRevoluteJoint;
class GameObject;

struct GunAimFrame {
    GameObject* gun = nullptr;         ///< the gun object; not owning
    CoRevoluteJoint* joint = nullptr;  ///< the aim joint of its "joint" child; not owning
    float range = 0.0f;                ///< length of a straight shot's scored line
    Vec2 gunVelocity;                  ///< linear velocity of the gun object's body
    float shotSpeed = 0.0f;            ///< launch speed of a lobbed shot
    bool highAngle = false;            ///< take the steep lob
    Mat3 gunTransform;                 ///< G: the gun object's world transform
    Mat3 jointTransform;               ///< J: the "joint" child's world transform
    float gravity = 0.0f;              ///< the world's gravity y, pixels per second squared
};

struct AimSolution {
    float jointAngle = 0.0f;  ///< the joint's target angle
    float flightTime = 0.0f;  ///< lobs: seconds to the target
    Vec2 launchVelocity;      ///< lobs: world launch velocity
    Vec2 direction;           ///< straight shots: unit vector from the pivot to the aim point
};

/// "aimSpot", the name of the target's child that guns aim at.
const std::string& aimSpotName();
/// "joint", the name of the gun's child that carries its aim joint.
const std::string& aimJointName();

/// The position the gun aims at: the target's direct child "aimSpot" when it
/// has one, else the target itself.
Vec2 aimPositionOf(GameObject* target);
/// `aimPositionOf` with the target's "aimSpot" child already found (null: none).
Vec2 aimPositionAt(GameObject* target, GameObject* aimSpot);

/// The "revoluteJoint" of the gun object's direct child "joint", or null.
CoRevoluteJoint* aimJointOf(GameObject* gun);
/// Fills the gun, its aim joint and their transforms into the frame; false
/// without an aim joint.
bool frameGunAndJoint(GameObject* gun, GunAimFrame& frame);
/// `frameGunAndJoint` with the gun's "joint" child already found (null: none).
bool frameGunAtJoint(GameObject* gun, GameObject* jointChild, GunAimFrame& frame);
/// What `frameGunAtJoint` reads its transforms from: the aim joint of the
/// "joint" child (null: none) and the placements of the gun and that child.
struct GunAimParts {
    CoRevoluteJoint* joint = nullptr;
    CoPlacement* gunPlacement = nullptr;
    CoPlacement* jointPlacement = nullptr;
};
/// Finds the parts without reading a transform; false when `frameGunAtJoint` would be.
bool findGunAimParts(GameObject* gun, GameObject* jointChild, GunAimParts& parts);
/// Fills the frame from parts that `findGunAimParts` found.
void frameGunParts(GameObject* gun, const GunAimParts& parts, GunAimFrame& frame);
/// The linear velocity of the object's "body", or (0, 0) without one.
Vec2 bodyVelocityOf(GameObject* object);
/// The velocity at `point` of the body of the nearest object from `object`
/// upward that has one; (0, 0) when none has.
Vec2 bodyVelocityAt(GameObject* object, const Vec2& point);
/// The rotation angle of a transform: atan2(-m10, m11) in row-vector terms.
inline float rotationOf(const Mat3& m) { return m.getAngle(); }
