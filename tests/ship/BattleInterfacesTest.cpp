// The ship side reaches the flow's level logic, camera and director through
// the interfaces it owns: any tracked component that implements them answers,
// whatever its tag.

#include "ship/contracts/BattleListeners.h"
#include "ship/contracts/BattlePhase.h"
#include "ship/contracts/CameraShaker.h"

#include "object/ComponentFamily.h"
#include "object/Env.h"
#include "object/EnvDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for all three flow components, under a tag of its own.
class CoBattleProbe : public ComponentT<CoBattleProbe>,
                      public VictoryPieceListener,
                      public GunLostListener,
                      public CameraShaker,
                      public BattlePhase {
public:
    static constexpr const char* className = "CoBattleProbe";
    struct MyDef : ComponentDefT<CoBattleProbe> {
        // The finders look among tracked components, so without this flag the probe would stay
        // invisible to them.
        MyDef() { m_trackInEnv = true; }
    };
    void onVictoryPieceDestroyed(GameObject* piece) override { m_lost.push_back(piece); }
    void onGunLost(GameObject* gun) override { m_gunsLost.push_back(gun); }
    void shake() override { ++m_shakes; }
    bool battleIntroStarted() const override { return m_introStarted; }
    bool battleStarted() const override { return m_battleStarted; }
    bool enemyEditMode() const override { return m_enemyEdit; }

    std::vector<GameObject*> m_lost;
    std::vector<GameObject*> m_gunsLost;
    int m_shakes = 0;
    bool m_introStarted = false;
    bool m_battleStarted = false;
    bool m_enemyEdit = false;
};

TEST(BattleInterfaces, ATrackedImplementerIsFoundWithoutTheFlowsTags) {
    StrongPtr<Env> env(new Env);
    EXPECT_EQ(findVictoryPieceListener(env.get()), nullptr);
    EXPECT_EQ(findGunLostListener(env.get()), nullptr);
    EXPECT_EQ(findCameraShaker(env.get()), nullptr);
    // With nobody to ask, the phase questions answer false instead of failing.
    EXPECT_FALSE(isBattleIntroStarted(env.get()));
    EXPECT_FALSE(isEnemyEditMode(env.get()));

    StrongPtr<GameObject> object(new GameObject);
    // The object gets its directory in the env before it starts, which ties it to the env that the
    // finders are given.
    object->m_envDir = env->m_rootDir.get();
    StrongPtr<Component> component = CoBattleProbe::MyDef::instance()->createComponent();
    object->setComponent(CoBattleProbe::typeName(), component.get());
    object->start();
    auto* probe = static_cast<CoBattleProbe*>(component.get());

    EXPECT_EQ(findVictoryPieceListenerObject(env.get()), object.get());
    // The finder returns an interface pointer. Comparing it with probe converts probe to that same
    // base first, so the differing base addresses under multiple inheritance do not matter.
    ASSERT_EQ(findVictoryPieceListener(env.get()), probe);
    findVictoryPieceListener(env.get())->onVictoryPieceDestroyed(object.get());
    // Comparing with a one-element vector checks both the argument and that the call arrived
    // exactly once.
    EXPECT_EQ(probe->m_lost, std::vector<GameObject*>{object.get()});
    ASSERT_EQ(findGunLostListener(env.get()), probe);
    findGunLostListener(env.get())->onGunLost(object.get());
    EXPECT_EQ(probe->m_gunsLost, std::vector<GameObject*>{object.get()});
    ASSERT_EQ(findCameraShaker(env.get()), probe);
    findCameraShaker(env.get())->shake();
    EXPECT_EQ(probe->m_shakes, 1);

    // The flags are raised one at a time, so a query wired to the wrong flag shows up: with only
    // the intro started, the battle must still read as not started.
    probe->m_introStarted = true;
    EXPECT_TRUE(isBattleIntroStarted(env.get()));
    EXPECT_FALSE(isBattleStarted(env.get()));
    probe->m_battleStarted = true;
    EXPECT_TRUE(isBattleStarted(env.get()));
    EXPECT_FALSE(isEnemyEditMode(env.get()));
    probe->m_enemyEdit = true;
    EXPECT_TRUE(isEnemyEditMode(env.get()));

    // The local StrongPtr keeps the component alive and its flags stay true. The null and false
    // answers below therefore come from the killed object no longer being found, not from the
    // probe's state.
    object->kill();
    EXPECT_EQ(findVictoryPieceListenerObject(env.get()), nullptr);
    EXPECT_EQ(findGunLostListener(env.get()), nullptr);
    EXPECT_EQ(findCameraShaker(env.get()), nullptr);
    EXPECT_FALSE(isBattleStarted(env.get()));
    EXPECT_FALSE(isEnemyEditMode(env.get()));
}

}  // namespace
