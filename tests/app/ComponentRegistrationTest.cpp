/*
 * Holds the component registry against two hand-written tables: the tags in `kAllTags` and the
 * definition singletons in `builtClasses()`. The one test copies the registry as the test
 * program's `main` left it, joins the two tables into an expected map, and compares the two maps
 * by tag and by address. It then looks into the expected definitions for their names and owners,
 * and registers a second time to see that nothing moves. The order matters: the copy has to come
 * before `builtClasses()` is called, because that call can itself add to the registry.
 */
#include "app/ComponentRegistration.h"
#include "builder/CoBuilderSaveable.h"
#include "builder/hud/CoTutorialBox.h"
#include "flow/camera/CoCamera.h"
#include "flow/camera/CoCameraGameAuto.h"
#include "flow/camera/CoShipReticle.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/CoPlayerData.h"
#include "flow/cutscene/CoCutscene.h"
#include "flow/director/CoDirector.h"
#include "flow/menus/CoLevelSelectMenu.h"
#include "flow/menus/CoOptionsMenu.h"
#include "flow/menus/CoSplashScreen.h"
#include "flow/menus/CoStartScreen.h"
#include "flow/menus/CoUiVictoryMenu.h"
#include "flow/tutorial/CoTutorial.h"
#include "fx/CoBarRender.h"
#include "fx/CoGroundDebugDraw.h"
#include "fx/CoLobPathRender.h"
#include "fx/CoParticleEmitter.h"
#include "fx/CoParticleModAccel.h"
#include "fx/CoParticleModColor.h"
#include "fx/CoParticleModDrag.h"
#include "fx/CoParticleModGravity.h"
#include "fx/CoParticleModScale.h"
#include "fx/CoParticleModToColor.h"
#include "fx/CoParticleModToScale.h"
#include "fx/CoParticleSystem.h"
#include "fx/CoPieceDeathEffect.h"
#include "fx/CoScreenDarken.h"
#include "fx/CoShapeRender.h"
#include "fx/CoShapeRenderFill.h"
#include "fx/CoTileLineBetween.h"
#include "fx/CoTrailFx.h"
#include "object/ComponentDef.h"
#include "render/CoAnimator.h"
#include "render/CoRandomAnimator.h"
#include "render/CoSpoolingText.h"
#include "render/CoSpriteRender.h"
#include "render/CoSpriteSource.h"
#include "render/CoTextRender.h"
#include "ship/CoBalloonBase.h"
#include "ship/CoCrewMan.h"
#include "ship/CoCrewManSpot.h"
#include "ship/CoCrewManager.h"
#include "ship/CoHealth.h"
#include "ship/CoMotor.h"
#include "ship/CoPiece.h"
#include "ship/CoPowerManager.h"
#include "ship/CoShip.h"
#include "ship/CoShipDetritus.h"
#include "ship/CoShipMaterial.h"
#include "ship/CoTeamOwned.h"
#include "ship/CoVictoryPiece.h"
#include "ship/CoWeld.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "weapons/CoBackLaser.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoForceShieldShell.h"
#include "weapons/CoGun.h"

// The classes built so far.
#include "builder/CoBuildTutorial.h"
#include "builder/CoBuildZone.h"
#include "builder/CoBuilderNonoverlap.h"
#include "builder/CoBuilderRivetable.h"
#include "builder/CoBuilderSelectable.h"
#include "builder/CoBuilderTrayPiece.h"
#include "builder/CoResourceManager.h"
#include "builder/CoShipBuilder.h"
#include "builder/CoTargetFlag.h"
#include "builder/hud/CoBuilderHudButtonGo.h"
#include "builder/hud/CoBuilderLeftBar.h"
#include "builder/hud/CoBuilderResourceDisplay.h"
#include "builder/tools/CoBuilderTool.h"
#include "builder/tools/CoBuilderToolDelete.h"
#include "builder/tools/CoBuilderToolEnemyEdit.h"
#include "builder/tools/CoBuilderToolGrab.h"
#include "builder/tools/CoGrabDingus.h"
#include "flow/hud/CoLevelTimer.h"
#include "object/CoPlacement.h"
#include "object/CoSpawner.h"
#include "object/CoTimedKill.h"
#include "object/CoTransformAttach.h"
#include "object/Component.h"
#include "physics/CoBalloon.h"
#include "physics/CoBody.h"
#include "physics/CoDebrisManager.h"
#include "physics/CoDistanceJoint.h"
#include "physics/CoFilterGroupFamily.h"
#include "physics/CoForceApplier.h"
#include "physics/CoPrismaticJoint.h"
#include "physics/CoRaycastCollider.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/CoRevoluteSpring.h"
#include "physics/CoSplineFollower.h"
#include "physics/CoSpring.h"
#include "physics/CoSurfaceWalker.h"
#include "physics/CoTurnToVelocity.h"
#include "physics/CoWeldJoint.h"
#include "physics/CoWoPhysicalSettings.h"
#include "render/CoRenderLayer.h"
#include "shape/CoShapeSource.h"
#include "ui/CoFocusGroup.h"
#include "ui/CoUiButton.h"
#include "ui/CoUiCheckBox.h"
#include "ui/CoUiDispatch.h"
#include "ui/CoUiTab.h"
#include "ui/CoUiTarget.h"
#include "ui/CoUiTargetCursor.h"
#include "weapons/CoCannon.h"
#include "weapons/CoCannonTargetSource.h"
#include "weapons/CoEnemyShipAi.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoFlamer.h"
#include "weapons/CoGunManager.h"
#include "weapons/CoGunTraceAi.h"
#include "weapons/CoLightningGun.h"
#include "weapons/CoLightningRod.h"
#include "weapons/CoLobChaser.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/CoLobTargetable.h"
#include "weapons/CoMine.h"
#include "weapons/CoMirv.h"
#include "weapons/CoMirvCanister.h"
#include "weapons/CoPlayerShipAi.h"
#include "weapons/CoPowerLobTargetSource.h"
#include "weapons/CoRapidRifle.h"
#include "weapons/CoRifle.h"
#include "weapons/CoRocketLauncher.h"
#include "weapons/CoSeedling.h"
#include "weapons/CoSeedlingLauncher.h"
#include "weapons/CoTargetChaser.h"
#include "weapons/CoTimeBomber.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Every tag of the game, in registration order; "mponent" is the base class.
const char* const kAllTags[] = {
    "animator",
    "lobChaser",
    "lobTargetable",
    "pieceDeathEffect",
    "randomAnimator",
    "shapeSource",
    "splineFollower",
    "spoolingText",
    "targetChaser",
    "turnToVelocity",
    "placement",
    "transformAttach",
    "buildTutorial",
    "focusGroup",
    "optionsMenu",
    "shipReticle",
    "splashScreen",
    "tutorialBox",
    "uiButton",
    "uiCheckBox",
    "uiDispatch",
    "uiTab",
    "uiTarget",
    "uiVictoryMenu",
    "barRender",
    "groundDebugDraw",
    "lobPathRender",
    "particleEmitter",
    "particleSystem",
    "particleModColor",
    "particleModToColor",
    "particleModScale",
    "particleModToScale",
    "particleModDrag",
    "particleModGravity",
    "particleModAccel",
    "renderLayer",
    "screenDarken",
    "shapeRender",
    "shapeRenderFill",
    "spriteRender",
    "spriteSource",
    "textRender",
    "tileLineBetween",
    "trailFx",
    "balloon",
    "body",
    "debrisManager",
    "distanceJoint",
    "filterGroupFamily",
    "forceApplier",
    "prismaticJoint",
    "raycastCollider",
    "revoluteJoint",
    "revoluteSpring",
    "spring",
    "surfaceWalker",
    "weldJoint",
    "builderSaveable",
    "crewMan",
    "crewManager",
    "crewManSpot",
    "piece",
    "powerManager",
    "resourceManager",
    "ship",
    "teamOwned",
    "uiTargetCursor",
    "weld",
    "swfSource",
    "swfRender",
    "backLaser",
    "cannon",
    "cannonShell",
    "cannonTargetSource",
    "explosive",
    "flamer",
    "forceShieldShell",
    "gun",
    "gunManager",
    "lightningGun",
    "lightningRod",
    "lobTargetSource",
    "mirv",
    "mirvCanister",
    "powerLobTargetSource",
    "rapidRifle",
    "rifle",
    "rocketLauncher",
    "seedling",
    "seedlingLauncher",
    "timeBomber",
    "balloonBase",
    "health",
    "motor",
    "shipDetritus",
    "shipMaterial",
    "victoryPiece",
    "camera",
    "cameraGameAuto",
    "builderHudButtonGo",
    "builderLeftBar",
    "builderNonoverlap",
    "builderResourceDisplay",
    "builderRivetable",
    "builderSelectable",
    "builderTrayPiece",
    "buildZone",
    "buildTutorial",
    "grabDingus",
    "shipBuilder",
    "targetFlag",
    "tutorial",
    "builderTool",
    "builderToolDelete",
    "builderToolEnemyEdit",
    "builderToolGrab",
    "cutscene",
    "director",
    "game",
    "levelInfo",
    "levelLogic",
    "levelSelectMenu",
    "levelTimer",
    "playerData",
    "startScreen",
    "enemyShipAi",
    "gunTraceAi",
    "playerShipAi",
    "mine",
    "spawner",
    "timedKill",
    "mponent",
    "woPhysicalSettings",
};

// The classes that exist so far, by tag: exactly these are registered (the
// registry never holds a stand-in for a class not built yet).
std::map<std::string, ComponentDef*> builtClasses() {
    // The keys are typed out by hand instead of being read from the definitions, so the test has a
    // second source for each tag and notices when a class changes its own. A new component needs
    // its header, an entry here and its tag in `kAllTags`. The order of the entries is free, since
    // the map sorts them. A key used twice is not reported: building a `std::map` from a list
    // keeps one entry per key, and the other class would drop out of the test. The pointers are
    // plain and own nothing.
    return {
        {"swfSource", CoSwfSource::MyDef::instance()},
        {"swfRender", CoSwfRender::MyDef::instance()},
        {"pieceDeathEffect", CoPieceDeathEffect::MyDef::instance()},
        {"particleSystem", CoParticleSystem::MyDef::instance()},
        {"particleModToScale", CoParticleModToScale::MyDef::instance()},
        {"particleModToColor", CoParticleModToColor::MyDef::instance()},
        {"particleModScale", CoParticleModScale::MyDef::instance()},
        {"particleModGravity", CoParticleModGravity::MyDef::instance()},
        {"particleModDrag", CoParticleModDrag::MyDef::instance()},
        {"particleModColor", CoParticleModColor::MyDef::instance()},
        {"particleModAccel", CoParticleModAccel::MyDef::instance()},
        {"particleEmitter", CoParticleEmitter::MyDef::instance()},
        {"trailFx", CoTrailFx::MyDef::instance()},
        {"tileLineBetween", CoTileLineBetween::MyDef::instance()},
        {"shipDetritus", CoShipDetritus::MyDef::instance()},
        {"shapeRenderFill", CoShapeRenderFill::MyDef::instance()},
        {"shapeRender", CoShapeRender::MyDef::instance()},
        {"screenDarken", CoScreenDarken::MyDef::instance()},
        {"powerManager", CoPowerManager::MyDef::instance()},
        {"playerData", CoPlayerData::MyDef::instance()},
        {"motor", CoMotor::MyDef::instance()},
        {"lobPathRender", CoLobPathRender::MyDef::instance()},
        {"levelInfo", CoLevelInfo::MyDef::instance()},
        {"groundDebugDraw", CoGroundDebugDraw::MyDef::instance()},
        {"crewManager", CoCrewManager::MyDef::instance()},
        {"crewManSpot", CoCrewManSpot::MyDef::instance()},
        {"crewMan", CoCrewMan::MyDef::instance()},
        {"barRender", CoBarRender::MyDef::instance()},
        {"balloonBase", CoBalloonBase::MyDef::instance()},
        {"weld", CoWeld::MyDef::instance()},
        {"victoryPiece", CoVictoryPiece::MyDef::instance()},
        {"textRender", CoTextRender::MyDef::instance()},
        {"teamOwned", CoTeamOwned::MyDef::instance()},
        {"spriteSource", CoSpriteSource::MyDef::instance()},
        {"spriteRender", CoSpriteRender::MyDef::instance()},
        {"spoolingText", CoSpoolingText::MyDef::instance()},
        {"shipMaterial", CoShipMaterial::MyDef::instance()},
        {"ship", CoShip::MyDef::instance()},
        {"piece", CoPiece::MyDef::instance()},
        {"levelLogic", CoLevelLogic::MyDef::instance()},
        {"levelSelectMenu", CoLevelSelectMenu::MyDef::instance()},
        {"health", CoHealth::MyDef::instance()},
        {"gun", CoGun::MyDef::instance()},
        {"game", CoGame::MyDef::instance()},
        {"director", CoDirector::MyDef::instance()},
        {"cutscene", CoCutscene::MyDef::instance()},
        {"startScreen", CoStartScreen::MyDef::instance()},
        {"splashScreen", CoSplashScreen::MyDef::instance()},
        {"optionsMenu", CoOptionsMenu::MyDef::instance()},
        {"levelTimer", CoLevelTimer::MyDef::instance()},
        {"camera", CoCamera::MyDef::instance()},
        {"cameraGameAuto", CoCameraGameAuto::MyDef::instance()},
        {"shipReticle", CoShipReticle::MyDef::instance()},
        {"builderSaveable", CoBuilderSaveable::MyDef::instance()},
        {"buildTutorial", CoBuildTutorial::MyDef::instance()},
        {"builderHudButtonGo", CoBuilderHudButtonGo::MyDef::instance()},
        {"builderToolEnemyEdit", CoBuilderToolEnemyEdit::MyDef::instance()},
        {"grabDingus", CoGrabDingus::MyDef::instance()},
        {"builderTool", CoBuilderTool::MyDef::instance()},
        {"builderToolDelete", CoBuilderToolDelete::MyDef::instance()},
        {"builderToolGrab", CoBuilderToolGrab::MyDef::instance()},
        {"animator", CoAnimator::MyDef::instance()},
        {"lobChaser", CoLobChaser::MyDef::instance()},
        {"lobTargetable", CoLobTargetable::MyDef::instance()},
        {"randomAnimator", CoRandomAnimator::MyDef::instance()},
        {"shapeSource", CoShapeSource::MyDef::instance()},
        {"splineFollower", CoSplineFollower::MyDef::instance()},
        {"targetChaser", CoTargetChaser::MyDef::instance()},
        {"turnToVelocity", CoTurnToVelocity::MyDef::instance()},
        {"placement", CoPlacement::MyDef::instance()},
        {"transformAttach", CoTransformAttach::MyDef::instance()},
        {"focusGroup", CoFocusGroup::MyDef::instance()},
        {"uiButton", CoUiButton::MyDef::instance()},
        {"uiCheckBox", CoUiCheckBox::MyDef::instance()},
        {"uiDispatch", CoUiDispatch::MyDef::instance()},
        {"uiTab", CoUiTab::MyDef::instance()},
        {"uiTarget", CoUiTarget::MyDef::instance()},
        {"uiTargetCursor", CoUiTargetCursor::MyDef::instance()},
        {"uiVictoryMenu", CoUiVictoryMenu::MyDef::instance()},
        {"renderLayer", CoRenderLayer::MyDef::instance()},
        {"balloon", CoBalloon::MyDef::instance()},
        {"body", CoBody::MyDef::instance()},
        {"debrisManager", CoDebrisManager::MyDef::instance()},
        {"distanceJoint", CoDistanceJoint::MyDef::instance()},
        {"filterGroupFamily", CoFilterGroupFamily::MyDef::instance()},
        {"forceApplier", CoForceApplier::MyDef::instance()},
        {"prismaticJoint", CoPrismaticJoint::MyDef::instance()},
        {"raycastCollider", CoRaycastCollider::MyDef::instance()},
        {"revoluteJoint", CoRevoluteJoint::MyDef::instance()},
        {"revoluteSpring", CoRevoluteSpring::MyDef::instance()},
        {"spring", CoSpring::MyDef::instance()},
        {"surfaceWalker", CoSurfaceWalker::MyDef::instance()},
        {"weldJoint", CoWeldJoint::MyDef::instance()},
        {"gunManager", CoGunManager::MyDef::instance()},
        {"cannonShell", CoCannonShell::MyDef::instance()},
        {"cannonTargetSource", CoCannonTargetSource::MyDef::instance()},
        {"lobTargetSource", CoLobTargetSource::MyDef::instance()},
        {"powerLobTargetSource", CoPowerLobTargetSource::MyDef::instance()},
        {"rifle", CoRifle::MyDef::instance()},
        {"cannon", CoCannon::MyDef::instance()},
        {"explosive", CoExplosive::MyDef::instance()},
        {"flamer", CoFlamer::MyDef::instance()},
        {"mirv", CoMirv::MyDef::instance()},
        {"mirvCanister", CoMirvCanister::MyDef::instance()},
        {"rapidRifle", CoRapidRifle::MyDef::instance()},
        {"rocketLauncher", CoRocketLauncher::MyDef::instance()},
        {"timeBomber", CoTimeBomber::MyDef::instance()},
        {"mine", CoMine::MyDef::instance()},
        {"gunTraceAi", CoGunTraceAi::MyDef::instance()},
        {"enemyShipAi", CoEnemyShipAi::MyDef::instance()},
        {"playerShipAi", CoPlayerShipAi::MyDef::instance()},
        {"backLaser", CoBackLaser::MyDef::instance()},
        {"forceShieldShell", CoForceShieldShell::MyDef::instance()},
        {"lightningGun", CoLightningGun::MyDef::instance()},
        {"lightningRod", CoLightningRod::MyDef::instance()},
        {"seedling", CoSeedling::MyDef::instance()},
        {"seedlingLauncher", CoSeedlingLauncher::MyDef::instance()},
        {"builderNonoverlap", CoBuilderNonoverlap::MyDef::instance()},
        {"builderRivetable", CoBuilderRivetable::MyDef::instance()},
        {"buildZone", CoBuildZone::MyDef::instance()},
        {"builderLeftBar", CoBuilderLeftBar::MyDef::instance()},
        {"builderResourceDisplay", CoBuilderResourceDisplay::MyDef::instance()},
        {"builderSelectable", CoBuilderSelectable::MyDef::instance()},
        {"builderTrayPiece", CoBuilderTrayPiece::MyDef::instance()},
        {"resourceManager", CoResourceManager::MyDef::instance()},
        {"shipBuilder", CoShipBuilder::MyDef::instance()},
        {"tutorialBox", CoTutorialBox::MyDef::instance()},
        {"tutorial", CoTutorial::MyDef::instance()},
        {"targetFlag", CoTargetFlag::MyDef::instance()},
        {"spawner", CoSpawner::MyDef::instance()},
        {"timedKill", CoTimedKill::MyDef::instance()},
        {"mponent", Component::MyDef::instance()},
        {"woPhysicalSettings", CoWoPhysicalSettings::MyDef::instance()},
    };
}

}  // namespace

// The test runs in one process with the rest of the suite and reads the real registry, not one of
// its own. It therefore relies on `main` having called `registerAllComponents()` before
// `RUN_ALL_TESTS()`, and on definitions being neither added under other tags nor held by tests
// that ran earlier. Either would show up here as an extra entry or a higher reference count.
TEST(ComponentRegistration, EveryBuiltClassIsRegisteredUnderItsTagAndNothingElse) {
    // The test program has run the start-up registration. Taken before the
    // expected list, whose singletons enter themselves when first made.
    std::map<std::string, ComponentDef*> registered;
    // The copy takes raw pointers with `get()`. Holding the registry's smart pointers instead
    // would add an owner to each definition and upset the reference counts checked further down.
    // The pointers stay usable because the registry keeps its own references while the test runs.
    for (const auto& entry : defRegistry()) registered[entry.first] = entry.second.get();

    // An example of why this stands after the copy: suppose the start-up registration left out
    // `mine`. The copy then has no `mine`, this call makes the singleton and so enters it, and the
    // comparison fails as it should. With the two steps swapped, the call would have filled the
    // gap before the copy was taken, and the omission would pass unnoticed.
    const std::map<std::string, ComponentDef*> built = builtClasses();
    // Filled from both tables: the tag has to be in `kAllTags` and the pointer comes from `built`.
    // An entry present in only one of them never gets here, and the two directions are treated
    // differently below.
    std::map<std::string, ComponentDef*> expected;
    // `buildTutorial` stands twice in the list. The second pass writes the same pointer to the
    // same key, so the map still has one entry for it. For that reason the sizes compared below
    // are those of the maps; the length of the array is larger than its number of distinct tags.
    for (const char* tag : kAllTags) {
        // A tag with no built class is passed over without a failure, so the list may run ahead of
        // the classes. If such a tag were nevertheless registered, it would be in the copy but not
        // in the expected map, and the comparison would report it.
        auto it = built.find(tag);
        if (it != built.end()) expected[tag] = it->second;
    }
    // `expected` can only hold keys that `built` also has, so equal sizes mean that each built
    // class was found in the list. Take a key misspelt as `weldd` in `builtClasses()`: the loop
    // never looks it up, `expected` ends one entry short, and the test stops here. It is an
    // `ASSERT` because going on would make the comparison blame the registry for a mistake in the
    // tables.
    ASSERT_EQ(expected.size(), built.size()) << "a built class has a tag outside the game's list";

    // Map equality covers several failures at once: a class that was not registered, a registered
    // tag that is not expected, and a tag that leads to a different object than the class's
    // singleton. The last is caught because the values are compared as addresses, so a second
    // definition with the same contents does not count as equal.
    EXPECT_EQ(registered, expected);

    // The loop goes over the expected map, not the copy, so it still visits each built class when
    // the comparison above has failed, which does not end the test. The trace adds the tag to the
    // failure messages inside the loop, where the line number alone would not tell which class is
    // meant.
    for (const auto& entry : expected) {
        SCOPED_TRACE(entry.first);
        const ComponentDef* def = entry.second;
        // The key a definition is filed under and the tag it carries are separate values, and the
        // map comparison looked only at the key. A definition filed under `weld` whose own
        // `m_tagName` said something else would pass above and fail here.
        EXPECT_EQ(def->m_tagName, entry.first);
        // The type name is the tag, except the base's, which is empty.
        EXPECT_EQ(def->m_typeName, entry.first == "mponent" ? std::string() : entry.first);
        // The exact number is checked, so it fails in both directions: 1 would mean that one of
        // the two owners holds no reference, 3 that something else keeps one. The maps of this
        // test do not count, since they store raw pointers. A reference kept by an earlier test in
        // the same process would count.
        EXPECT_EQ(def->refCount(), 2);  // its singleton and the registry
    }
    // `placement` is in the tables above, so only the capital letter separates this lookup from
    // one that succeeds. It also fixes what a failed lookup gives: a null pointer, which callers
    // have to expect for an unknown tag.
    EXPECT_EQ(findDef("Placement"), nullptr);  // tags are case-sensitive

    // Registering again changes nothing.
    registerAllComponents();
    // A second registration that stored another reference to the same definition would raise the
    // count from 2 to 3, even if the number of entries stayed the same. One that replaced the
    // definition by a new object would lower the old one's count. The tag is added to the message
    // because the trace of the earlier loop has ended.
    for (const auto& entry : expected) EXPECT_EQ(entry.second->refCount(), 2) << entry.first;
    // Asks the registry itself, because the copy in `registered` dates from before the second call
    // and could not show an entry added since. Together with the counts above this covers both
    // ways a repeat could leave something behind: more entries, or more references to the old
    // ones.
    EXPECT_EQ(defRegistry().size(), expected.size());
}
