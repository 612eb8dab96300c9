// Every motion component that works through its object's body checks at start
// that the body is there; on an object without one it reports that and stays
// idle: it never thinks and never touches the missing body.

#include "physics/CoBalloon.h"
#include "physics/CoForceApplier.h"
#include "physics/CoRaycastCollider.h"
#include "physics/CoTurnToVelocity.h"

#include "object/ErrorCapture.h"
#include "physics/MotionWorld.h"

#include <string>

using namespace motion;

namespace {

template <class C>
class RequireSibling : public ::testing::Test {};

using BodyComponents = ::testing::Types<CoBalloon, CoRaycastCollider, CoForceApplier, CoTurnToVelocity>;

// Each case is named after its component's tag.
struct TagName {
    template <class C>
    static std::string GetName(int) {
        return C::typeName();
    }
};

TYPED_TEST_SUITE(RequireSibling, BodyComponents, TagName);

// A force applier gets a force, so that one left running would have something to apply.
void arm(CoForceApplier* applier) { applier->setForce(Vec2(10, 0)); }
void arm(Component*) {}

TYPED_TEST(RequireSibling, WithoutABodyItIsReportedAndIdle) {
    MotionWorld w;
    MotionWorld::Spec spec;
    spec.body = false;
    GameObject* o = w.make(spec);
    arm(MotionWorld::attach<TypeParam>(o));
    ErrorCapture errors;
    o->start();
    w.frames(3);
    EXPECT_TRUE(errors.saw(TypeParam::typeName() + " on an object without a body"));
    EXPECT_EQ(w.env->getThinker()->size(), 0u);
}

}  // namespace
