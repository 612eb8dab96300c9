#pragma once
/// `RaycastColliderHit`: one object a ray-cast collider's segment crossed, and
/// where the segment first entered any of that object's fixtures. Shared by
/// strong pointer between the collider's lists and whoever reads them.

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "object/GameObject.h"

class RaycastColliderHit : public RefCounted {
public:
    RaycastColliderHit(GameObject* object, const Vec2& pos) : m_object(object), m_pos(pos) {}

    StrongPtr<GameObject> m_object;  ///< the object whose fixture was crossed
    Vec2 m_pos;                      ///< entry point, world pixels
};
