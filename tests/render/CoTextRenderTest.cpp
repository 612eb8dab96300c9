// The text component: its renderable in the placement's space, and key
// expansion once per change of the text.

#include "object/CoPlacement.h"
#include "object/ComponentFamily.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "render/CoRenderLayer.h"
#include "render/CoTextRender.h"
#include "render/WoGraphical.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class C>
C* add(GameObject& o) {
    StrongPtr<Component> c = C::MyDef::instance()->createComponent();
    o.setComponent(C::typeName(), c.get());
    return static_cast<C*>(c.get());
}

TEST(CoTextRender, DrawsInItsSpaceAndExpandsKeysOncePerChange) {
    StrongPtr<Env> env(new Env);
    StrongPtr<GameObject> o(new GameObject);
    o->m_envDir = env->m_rootDir.get();
    add<CoPlacement>(*o)->m_spaceName = "ui";
    add<CoRenderLayer>(*o);
    CoTextRender* text = add<CoTextRender>(*o);
    text->setText("$(fiz) there");
    o->start();

    std::vector<Renderable*> found;
    const float everywhere[4] = {-1e9f, -1e9f, 1e9f, 1e9f};
    WoGraphical::of(*env, "ui")->query(everywhere, found, false);
    ASSERT_EQ(found.size(), 1u) << "registered without bounds, in the placement's space";
    EXPECT_EQ(found[0], &text->m_renderable);

    found[0]->m_draw();
    EXPECT_EQ(text->m_expandedText, "hello there");
    EXPECT_FALSE(text->m_dirty);
    // Written without marking it changed: the shown text stays until it is.
    text->m_text = "other";
    text->draw();
    EXPECT_EQ(text->m_expandedText, "hello there");
    text->setText("other");
    text->draw();
    EXPECT_EQ(text->m_expandedText, "other");
    o->kill();
}

}  // namespace
