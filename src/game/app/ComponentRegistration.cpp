// Registration of every component class, in the game's fixed order. Each
// definition is entered in the registry before the first template is read:
// start-up and every test program call registerAllComponents() first.
//
// Adding a class: include its header below and uncomment its line in the list.
// A line stays commented until its class exists; the registry never holds a
// stand-in.

#include "app/ComponentRegistration.h"

#include "object/ComponentDef.h"
#include "object/ComponentFamily.h"

// Classes of the object model.
#include "object/CoPlacement.h"
#include "object/CoSpawner.h"
#include "object/CoTimedKill.h"
#include "object/CoTransformAttach.h"

// Classes of the physics layer.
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
#include "physics/WoPhysical.h"
#include "weapons/CoTargetChaser.h"

// Classes of the shape layer.
#include "shape/CoShapeSource.h"

// Classes of the renderer.
#include "render/CoAnimator.h"
#include "render/CoRandomAnimator.h"
#include "render/CoRenderLayer.h"
#include "render/CoSpoolingText.h"
#include "render/CoSpriteRender.h"
#include "render/CoSpriteSource.h"
#include "render/CoTextRender.h"
#include "render/WoGraphical.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"

// Classes of the effects.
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

// Classes of the ships.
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

// Classes of the user interface.
#include "flow/hud/CoLevelTimer.h"
#include "ui/CoFocusGroup.h"
#include "ui/CoUiButton.h"
#include "ui/CoUiCheckBox.h"
#include "ui/CoUiDispatch.h"
#include "ui/CoUiTab.h"
#include "ui/CoUiTarget.h"
#include "ui/CoUiTargetCursor.h"

// Classes of the game flow.
#include "builder/hud/CoBuilderHudButtonGo.h"
#include "builder/tools/CoBuilderToolDelete.h"
#include "builder/tools/CoBuilderToolEnemyEdit.h"
#include "builder/tools/CoBuilderToolGrab.h"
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

// Classes of the weapons.
#include "weapons/CoBackLaser.h"
#include "weapons/CoCannon.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoCannonTargetSource.h"
#include "weapons/CoEnemyShipAi.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoFlamer.h"
#include "weapons/CoForceShieldShell.h"
#include "weapons/CoGun.h"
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
#include "weapons/CoTimeBomber.h"

// Classes of the ship builder.
#include "builder/CoBuildTutorial.h"
#include "builder/CoBuildZone.h"
#include "builder/CoBuilderNonoverlap.h"
#include "builder/CoBuilderRivetable.h"
#include "builder/CoBuilderSaveable.h"
#include "builder/CoBuilderSelectable.h"
#include "builder/CoBuilderTrayPiece.h"
#include "builder/CoResourceManager.h"
#include "builder/CoShipBuilder.h"
#include "builder/CoTargetFlag.h"
#include "builder/contracts/ResourceLimits.h"
#include "builder/hud/CoBuilderLeftBar.h"
#include "builder/hud/CoBuilderResourceDisplay.h"
#include "builder/hud/CoTutorialBox.h"
#include "builder/tools/CoBuilderTool.h"
#include "builder/tools/CoGrabDingus.h"

namespace {

// The builder's budget reads the running level's limits from the player's
// progress, which lives above it.
void installBuilderResourceLimits() {
    // The lambda captures nothing and gets the environment as its argument, so installing it needs
    // no environment to exist yet and ties the budget to no particular one. It keeps nothing
    // between calls: the limits are built afresh from whatever environment is passed. If
    // levelMaxMaterial() gave 500 on one call and 800 on the next, the second result would carry
    // 800.
    setResourceLimitsSource([](Env& env) {
        ResourceLimits limits;
        // An environment without player data is an accepted case: the null result skips both
        // assignments and the limits stay as ResourceLimits constructs them. Keep the test, since
        // the pointer is dereferenced straight after it.
        if (CoPlayerData* data = findPlayerData(env)) {
            // Material and guns are read from the same player data in the same call, so the two
            // limits belong to one state of the progress. A further limit added to ResourceLimits
            // has to be filled here too, or it keeps its constructed value even when player data
            // is found.
            limits.maxMaterial = data->levelMaxMaterial();
            limits.maxGuns = data->levelMaxGuns();
        }
        // Returned by value, so the caller holds a snapshot: progress made later shows up only
        // when the source is asked again.
        return limits;
    });
}

}  // namespace

// Works in three stages: the two world kinds, then one registerDef call for each class's MyDef,
// then the hook that feeds the builder its limits. Nothing here remembers an earlier call, so a
// second call runs every line again; that it changes nothing depends on registerWorldKind,
// registerDef and setResourceLimitsSource each accepting a repeat. Keep that in mind when adding a
// step of another kind.
void registerAllComponents() {
    // The worlds an environment makes on first use.
    WoPhysical::registerWorldKind();
    // The frame's render pass fetches the graphical worlds "default", "ui" and "new" through
    // WoGraphical::of and uses the results without a null test, so this kind has to be registered
    // before the first frame is drawn.
    WoGraphical::registerWorldKind();

    // The order of entry is the order of these lines. Spelling it out in one function makes it the
    // same on every run and build, which static initialisers spread over several source files
    // would not give, as C++ leaves their order between files open. The list does not follow the
    // include groups above: this first run mixes render, weapons, effects, shape and physics
    // classes. Do not sort or regroup it to match. The compiler does not notice an included class
    // that has no line here; its definition would just not be entered by this function.
    registerDef(CoAnimator::MyDef::instance());
    registerDef(CoLobChaser::MyDef::instance());
    registerDef(CoLobTargetable::MyDef::instance());
    registerDef(CoPieceDeathEffect::MyDef::instance());
    registerDef(CoRandomAnimator::MyDef::instance());
    registerDef(CoShapeSource::MyDef::instance());
    registerDef(CoSplineFollower::MyDef::instance());
    registerDef(CoSpoolingText::MyDef::instance());
    registerDef(CoTargetChaser::MyDef::instance());
    registerDef(CoTurnToVelocity::MyDef::instance());
    registerDef(CoPlacement::MyDef::instance());
    registerDef(CoTransformAttach::MyDef::instance());
    // The user interface run draws on several folders: besides the ui classes it holds two menus
    // and the splash screen from flow/menus, the ship reticle from flow/camera and the tutorial
    // box from builder/hud. CoUiTargetCursor is not in it but further down, among the ship
    // classes.
    registerDef(CoFocusGroup::MyDef::instance());
    registerDef(CoOptionsMenu::MyDef::instance());
    registerDef(CoShipReticle::MyDef::instance());
    registerDef(CoSplashScreen::MyDef::instance());
    registerDef(CoTutorialBox::MyDef::instance());
    registerDef(CoUiButton::MyDef::instance());
    registerDef(CoUiCheckBox::MyDef::instance());
    registerDef(CoUiDispatch::MyDef::instance());
    registerDef(CoUiTab::MyDef::instance());
    registerDef(CoUiTarget::MyDef::instance());
    registerDef(CoUiVictoryMenu::MyDef::instance());
    registerDef(CoBarRender::MyDef::instance());
    registerDef(CoGroundDebugDraw::MyDef::instance());
    registerDef(CoLobPathRender::MyDef::instance());
    // The particle classes break the alphabetical run around them: emitter, system, then the
    // modifiers, with each plain one directly before its "To" counterpart where there is one.
    registerDef(CoParticleEmitter::MyDef::instance());
    registerDef(CoParticleSystem::MyDef::instance());
    registerDef(CoParticleModColor::MyDef::instance());
    registerDef(CoParticleModToColor::MyDef::instance());
    registerDef(CoParticleModScale::MyDef::instance());
    registerDef(CoParticleModToScale::MyDef::instance());
    registerDef(CoParticleModDrag::MyDef::instance());
    registerDef(CoParticleModGravity::MyDef::instance());
    registerDef(CoParticleModAccel::MyDef::instance());
    registerDef(CoRenderLayer::MyDef::instance());
    registerDef(CoScreenDarken::MyDef::instance());
    registerDef(CoShapeRender::MyDef::instance());
    registerDef(CoShapeRenderFill::MyDef::instance());
    registerDef(CoSpriteRender::MyDef::instance());
    registerDef(CoSpriteSource::MyDef::instance());
    registerDef(CoTextRender::MyDef::instance());
    registerDef(CoTileLineBetween::MyDef::instance());
    registerDef(CoTrailFx::MyDef::instance());
    // The physics run. Three classes from the physics folder are entered elsewhere:
    // CoSplineFollower and CoTurnToVelocity in the first run, and CoWoPhysicalSettings as the last
    // definition of all.
    registerDef(CoBalloon::MyDef::instance());
    registerDef(CoBody::MyDef::instance());
    registerDef(CoDebrisManager::MyDef::instance());
    registerDef(CoDistanceJoint::MyDef::instance());
    registerDef(CoFilterGroupFamily::MyDef::instance());
    registerDef(CoForceApplier::MyDef::instance());
    registerDef(CoPrismaticJoint::MyDef::instance());
    registerDef(CoRaycastCollider::MyDef::instance());
    registerDef(CoRevoluteJoint::MyDef::instance());
    registerDef(CoRevoluteSpring::MyDef::instance());
    registerDef(CoSpring::MyDef::instance());
    registerDef(CoSurfaceWalker::MyDef::instance());
    registerDef(CoWeldJoint::MyDef::instance());
    // The first of two runs of ship classes; the second starts at CoBalloonBase. Two builder
    // classes, CoBuilderSaveable and CoResourceManager, have their place in this run and not with
    // the rest of the builder.
    registerDef(CoBuilderSaveable::MyDef::instance());
    registerDef(CoCrewMan::MyDef::instance());
    registerDef(CoCrewManager::MyDef::instance());
    registerDef(CoCrewManSpot::MyDef::instance());
    registerDef(CoPiece::MyDef::instance());
    registerDef(CoPowerManager::MyDef::instance());
    registerDef(CoResourceManager::MyDef::instance());
    registerDef(CoShip::MyDef::instance());
    registerDef(CoTeamOwned::MyDef::instance());
    registerDef(CoUiTargetCursor::MyDef::instance());
    registerDef(CoWeld::MyDef::instance());
    // Here the source is entered before the render class, while the sprite pair above has them the
    // other way round, so the list as a whole follows no source-first rule.
    registerDef(CoSwfSource::MyDef::instance());
    registerDef(CoSwfRender::MyDef::instance());
    // The main weapons run, up to CoTimeBomber. The other weapons classes are split: CoLobChaser,
    // CoLobTargetable and CoTargetChaser stand in the first run, and the three AI classes and
    // CoMine near the end.
    registerDef(CoBackLaser::MyDef::instance());
    registerDef(CoCannon::MyDef::instance());
    registerDef(CoCannonShell::MyDef::instance());
    registerDef(CoCannonTargetSource::MyDef::instance());
    registerDef(CoExplosive::MyDef::instance());
    registerDef(CoFlamer::MyDef::instance());
    registerDef(CoForceShieldShell::MyDef::instance());
    registerDef(CoGun::MyDef::instance());
    registerDef(CoGunManager::MyDef::instance());
    registerDef(CoLightningGun::MyDef::instance());
    registerDef(CoLightningRod::MyDef::instance());
    registerDef(CoLobTargetSource::MyDef::instance());
    registerDef(CoMirv::MyDef::instance());
    registerDef(CoMirvCanister::MyDef::instance());
    registerDef(CoPowerLobTargetSource::MyDef::instance());
    registerDef(CoRapidRifle::MyDef::instance());
    registerDef(CoRifle::MyDef::instance());
    registerDef(CoRocketLauncher::MyDef::instance());
    registerDef(CoSeedling::MyDef::instance());
    registerDef(CoSeedlingLauncher::MyDef::instance());
    registerDef(CoTimeBomber::MyDef::instance());
    // The second ship run, holding the ship classes that the first one leaves out.
    registerDef(CoBalloonBase::MyDef::instance());
    registerDef(CoHealth::MyDef::instance());
    registerDef(CoMotor::MyDef::instance());
    registerDef(CoShipDetritus::MyDef::instance());
    registerDef(CoShipMaterial::MyDef::instance());
    registerDef(CoVictoryPiece::MyDef::instance());
    registerDef(CoCamera::MyDef::instance());
    registerDef(CoCameraGameAuto::MyDef::instance());
    // The builder run. The builder's four tool classes are not part of it; they follow after
    // CoTutorial, with CoBuilderTool ahead of the three whose names extend it.
    registerDef(CoBuilderHudButtonGo::MyDef::instance());
    registerDef(CoBuilderNonoverlap::MyDef::instance());
    registerDef(CoBuilderResourceDisplay::MyDef::instance());
    registerDef(CoBuilderRivetable::MyDef::instance());
    registerDef(CoBuilderSelectable::MyDef::instance());
    registerDef(CoBuilderTrayPiece::MyDef::instance());
    registerDef(CoBuildZone::MyDef::instance());
    registerDef(CoBuilderLeftBar::MyDef::instance());
    registerDef(CoBuildTutorial::MyDef::instance());
    registerDef(CoGrabDingus::MyDef::instance());
    registerDef(CoShipBuilder::MyDef::instance());
    registerDef(CoTargetFlag::MyDef::instance());
    registerDef(CoTutorial::MyDef::instance());
    registerDef(CoBuilderTool::MyDef::instance());
    registerDef(CoBuilderToolDelete::MyDef::instance());
    registerDef(CoBuilderToolEnemyEdit::MyDef::instance());
    registerDef(CoBuilderToolGrab::MyDef::instance());
    registerDef(CoCutscene::MyDef::instance());
    registerDef(CoDirector::MyDef::instance());
    registerDef(CoGame::MyDef::instance());
    registerDef(CoLevelInfo::MyDef::instance());
    registerDef(CoLevelLogic::MyDef::instance());
    registerDef(CoLevelSelectMenu::MyDef::instance());
    registerDef(CoLevelTimer::MyDef::instance());
    // The limits source installed at the end of this function reads this class. It looks the
    // player data up only when it is asked for limits, not while it is being installed.
    registerDef(CoPlayerData::MyDef::instance());
    registerDef(CoStartScreen::MyDef::instance());
    registerDef(CoEnemyShipAi::MyDef::instance());
    registerDef(CoGunTraceAi::MyDef::instance());
    registerDef(CoPlayerShipAi::MyDef::instance());
    registerDef(CoMine::MyDef::instance());
    // CoPlacement and CoTransformAttach, from the same object folder, are entered much earlier;
    // these two come almost last.
    registerDef(CoSpawner::MyDef::instance());
    registerDef(CoTimedKill::MyDef::instance());
    // Component has a definition of its own and is entered like the others, but after nearly all
    // of them. Nothing that runs during registration may count on finding it there first.
    registerDef(Component::MyDef::instance());
    registerDef(CoWoPhysicalSettings::MyDef::instance());
    // This enters no definition; it hands the builder a function to call later. It sits here so
    // that whatever calls registerAllComponents, test programs included, gets the limits source
    // along with the classes.
    installBuilderResourceLimits();
}
