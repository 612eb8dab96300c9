// A weapon's template properties may come from a player's saved ship and
// name any template: what the made shot, effect or seedling lacks is one
// error line, the object is dropped, and nothing reaches the error box.

#include "object/GoTempl.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "weapons/CoGun.h"
#include "weapons/CoGunManager.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

// A barrel's animator that plays whatever it is asked (the test guns' barrels have no art).
struct AnyClipSource {
    // Together with the null below, a request here starts nothing: no clip ever counts as running,
    // however often a weapon asks.
    void playAnim(AnimPlayParams*) {}
    AnimPlayParams* currentAnim() { return nullptr; }
    // Yes to every name, so no clip counts as missing and the error lines counted below are about
    // templates only.
    bool hasAnim(const std::string&) const { return true; }
};

// The live objects made from the template at `path`.
int liveMadeFrom(ShipLevel& level, const std::string& path) {
    // Counts by template path alone, whoever made the object, so a piece that the level itself
    // places from `path` would count too.
    int count = 0;
    // The list can still hold objects that have died, hence the isDead check.
    for (const StrongPtr<GameObject>& o : level.env->m_objects)
        if (!o->isDead() && templPathOf(o.get()) == path) ++count;
    return count;
}

// Each row builds its own level, fires the gun three times and reads the log at the end. Three
// shots must leave a single error line, so a weapon that complains on every shot fails the row, as
// does one that stays silent.
TEST(MadeFromProperty, AShotOrEffectLackingWhatItsWeaponNeedsIsOneLineAndIsNotMade) {
    struct Case {
        const char* name;
        // It must have a child named "barrel", since the loop hangs an animator on
        // /blue.G0.barrel.
        const char* piece;       // the gun piece's template
        std::string weapon;      // the weapon's element
        const char* bad;         // the template that lacks something
        // Searched for straight after "): ", so it has to begin where the message proper begins.
        const char* says;        // the end of the one error line
        // Set only in the two muzzle effect rows, where the effect is what lacks something and the
        // shot still goes. Null leaves the shot unchecked; it does not claim that nothing was
        // made.
        const char* madeAnyway;  // a template whose object the shot still makes, or null
    };
    // "/plate" has a placement and a body but no team, "/camera" no placement,
    // "/shell" all a plain shot has but no explosive, chaser, rod or seedling.
    const Case cases[] = {
        {"cannon, a plate for a shell", "/turret", "<cannon><bulletTempl>/plate</bulletTempl></cannon>", "/plate",
         "its shot /plate has no teamOwned: it does not shoot", nullptr},
        {"cannon, no placement", "/turret", "<cannon><bulletTempl>/camera</bulletTempl></cannon>", "/camera",
         "its shot /camera has no placement: it does not shoot", nullptr},
        {"cannon, no explosive", "/turret", "<cannon><bulletTempl>/shell</bulletTempl></cannon>", "/shell",
         "its shot /shell has no explosive: it does not shoot", nullptr},
        {"cannon's muzzle effect", "/turret",
         "<cannon><bulletTempl>/arms/lobShell</bulletTempl><fireEffectTempl>/camera</fireEffectTempl></cannon>",
         "/camera", "its muzzle effect /camera has no placement: it shows none", "/arms/lobShell"},
        {"time bomber", "/turret", "<timeBomber><bulletTempl>/plate</bulletTempl></timeBomber>", "/plate",
         "its shot /plate has no teamOwned: it does not shoot", nullptr},
        {"mirv, no canister", "/turret", "<mirv><bulletTempl>/arms/lobShell</bulletTempl></mirv>", "/arms/lobShell",
         "its shot /arms/lobShell has no mirvCanister: it does not shoot", nullptr},
        {"mirv's sub-shells", "/turret",
         "<mirv><bulletTempl>/arms/canister</bulletTempl><subBulletTempl>/plate</subBulletTempl>"
         "<numSubBullets>3</numSubBullets></mirv>",
         "/plate", "its sub-shell /plate has no cannonShell: it does not shoot", nullptr},
        {"flamer", "/turret", "<flamer><bulletTempl>/camera</bulletTempl><bulletsInBurst>3</bulletsInBurst></flamer>",
         "/camera", "its shot /camera has no placement: it does not shoot", nullptr},
        {"rifle, a plate for a bullet", "/turret", "<rifle><bulletTempl>/plate</bulletTempl></rifle>", "/plate",
         "its shot /plate has no teamOwned: it does not shoot", nullptr},
        {"rifle, no cannon shell", "/turret", "<rifle><bulletTempl>/arms/lobShell</bulletTempl></rifle>",
         "/arms/lobShell", "its shot /arms/lobShell has no cannonShell: it does not shoot", nullptr},
        {"rifle's muzzle effect", "/turret",
         "<rifle><bulletTempl>/shell</bulletTempl><fireEffectTempl>/camera</fireEffectTempl></rifle>", "/camera",
         "its muzzle effect /camera has no placement: it shows none", "/shell"},
        {"rapid rifle", "/turret", "<rapidRifle><bulletTempl>/camera</bulletTempl><fireVel>100</fireVel></rapidRifle>",
         "/camera", "its shot /camera has no placement: it does not shoot", nullptr},
        {"rocket launcher", "/turret", "<rocketLauncher><rocketTempl>/shell</rocketTempl></rocketLauncher>", "/shell",
         "its shot /shell has no targetChaser: it does not shoot", nullptr},
        {"lightning gun", "/turret", "<lightningGun><bulletTempl>/shell</bulletTempl></lightningGun>", "/shell",
         "its shot /shell has no lightningRod: it does not shoot", nullptr},
        {"seedling launcher", "/catapult", "<seedlingLauncher><seedlingTempl>/shell</seedlingTempl></seedlingLauncher>",
         "/shell", "its seedling /shell has no seedling: it does not throw", nullptr},
        {"seedling launcher's loaded seedling", "/catapult",
         "<seedlingLauncher><preFireSeedlingTempl>/plate</preFireSeedlingTempl></seedlingLauncher>", "/plate",
         "its loaded seedling /plate has no transformAttach: the arm shows none", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gun piece carries a lobTargetSource in every row, whatever its weapon, so that one
        // setup fits them all.
        ShipLevel level(ship("blue", 0, 0,
                             "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" + piece("V", "/core", 0, 0) +
                                 piece("G0", c.piece, 40, 0,
                                       "<gun><fireRate>1</fireRate><dps>10</dps></gun><lobTargetSource/>" + c.weapon) +
                                 weld("W", 20, 0, {"V", "G0"})) +
                        enemy("red", 400));
        AnyClipSource clips;
        StrongPtr<CoAnimator> animator(new CoAnimator);
        // Done before the first frame, so no frame runs with the barrel's animator lacking its
        // source.
        level.go("/blue.G0.barrel")->setComponent(CoAnimator::typeName(), animator.get());
        animator->setSource(&clips);
        level.frames(1);
        // The ship's manager and the gun's own lob source get the same enemy piece, both set by
        // hand.
        level.go("/blue")->co<CoGunManager>()->m_target = level.go("/red.V");
        level.go("/blue.G0")->co<CoLobTargetSource>()->m_lastTarget = level.go("/red.V");
        // Three shots, with the frames of bursts, swings and splits between them.
        int madeAnyway = 0;
        for (int shot = 0; shot < 3; ++shot) {
            // Firing the event directly fixes the moment of the shot, so the counts below are
            // taken one frame after it.
            level.go("/blue.G0")->co<CoGun>()->m_fireEvent->fire();
            level.frames(1);
            // Counted before the long wait, in which a shot may end, and summed over the three
            // shots.
            if (c.madeAnyway) madeAnyway += liveMadeFrom(level, c.madeAnyway);
            EXPECT_EQ(liveMadeFrom(level, c.bad), 0) << "nothing is made from " << c.bad;
            // Four seconds at 60 frames a second.
            level.frames(240);
        }
        // The streamed front() runs only when the expectation fails, which means there is a line
        // to show.
        EXPECT_TRUE(level.log.lines("engError").empty()) << level.log.lines("engError").front();
        const std::vector<std::string> errors = level.log.lines("error");
        // This one can fail on an empty list as well, so front() needs the guard.
        EXPECT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.front() + " ...");
        // EXPECT does not stop the test: without this, errors[0] would be read from an empty list.
        // The remaining rows still run.
        if (errors.size() != 1u) continue;
        // The line reads like "... on /blue.G0 (...level.xml:...): its shot /plate has no
        // teamOwned: it does not shoot"; the three checks look for its parts separately.
        EXPECT_NE(errors[0].find(" on /blue.G0 ("), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("level.xml:"), std::string::npos) << errors[0] << ": the saved ship's file and line";
        EXPECT_NE(errors[0].find(std::string("): ") + c.says), std::string::npos) << errors[0];
        // Checked again after the last wait, for anything made late, such as a sub-shell at a
        // split.
        EXPECT_EQ(liveMadeFrom(level, c.bad), 0) << "nothing is made from " << c.bad;
        if (c.madeAnyway) {
            // Above zero, not an exact number, as one frame after firing a shot may already be
            // gone.
            EXPECT_GT(madeAnyway, 0) << "the shot itself still goes";
        }
    }
}

}  // namespace
