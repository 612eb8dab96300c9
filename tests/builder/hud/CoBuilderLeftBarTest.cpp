// The builder's left bar in a build phase (BuilderBarTestLevel.h): its trays
// and tabs, locked and unaffordable entries, new pieces taken from the trays
// into the grab tool with a scripted pointer, and the clear button's dialog.

#include "builder/CoBuilderSelectable.h"
#include "builder/CoBuilderTrayPiece.h"
#include "builder/ShipWelds.h"
#include "builder/hud/BuilderBarTestLevel.h"
#include "builder/tools/CoBuilderToolGrab.h"
#include "engine/Config.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/menus/CoOptionsMenu.h"
#include "object/EnvDir.h"
#include "render/CoRenderLayer.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ui/CoUiButton.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace bartest;

namespace {

// Callers use the result unchecked, so the name must be that of a part in the level with a button
// component to find.
CoUiButton* buttonOf(BarLevel& level, const std::string& name) { return level.part(name)->find<CoUiButton>(); }

// Matches by identity of the entry's tray piece, not by name. The result points into the bar's own
// list, so it holds only as long as that list is left unchanged. Null when no entry stands for the
// part.
const CoBuilderLeftBar::TrayEntry* entryOf(BarLevel& level, const std::string& name) {
    for (const CoBuilderLeftBar::TrayEntry& e : level.bar->m_entries) {
        if (e.trayPiece == level.part(name)) return &e;
    }
    return nullptr;
}

// The pointer has to go to the button the bar assigned to the entry ("b0" for "wood"), so the
// position comes from the entry. There is no null check: the name must be that of an existing
// entry.
Vec2 buttonAt(BarLevel& level, const std::string& entry) { return positionOf(entryOf(level, entry)->button); }

// The offset the ship's file holds for the piece: the first "translate" after its name.
Vec2 savedOffsetOf(BarLevel& level, const std::string& piece) {
    const std::string file = level.savedShip();
    // The closing quote is part of the search text, so "B" cannot match a piece whose name merely
    // starts with B.
    const size_t at = file.find("<go name=\"" + piece + "\"");
    // A name that was not found passes its npos on, so the search for the offset is skipped
    // instead of starting from a bad position.
    const size_t translate = at == std::string::npos ? at : file.find("<translate>", at);
    // These values stay when the piece or its offset is absent from the file, so a missing entry
    // fails a comparison instead of passing as an offset of 0, 0.
    float x = -1e9f, y = -1e9f;
    if (translate != std::string::npos) std::sscanf(file.c_str() + translate, "<translate>%f, %f", &x, &y);
    return Vec2(x, y);
}

}  // namespace

TEST(CoBuilderLeftBar, EntriesTakeTheirNearestButtonAndTheBarOpensOnTheGunTray) {
    BarLevel level;
    ASSERT_EQ(level.bar->m_entries.size(), 4u);
    const char* expected[][2] = {{"wood", "b0"}, {"stone", "b1"}, {"steel", "b2"}, {"fixedGun", "g0"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e[0]);
        // Stops here on a missing entry, because the next line dereferences it.
        ASSERT_TRUE(entryOf(level, e[0]));
        EXPECT_EQ(entryOf(level, e[0])->button, level.part(e[1]));
    }
    EXPECT_TRUE(level.part("g0")->isActive());
    // Both trays stand where the first one does; the gun tray shows.
    EXPECT_EQ(positionOf(level.part("pieceTrayGun")), positionOf(level.part("pieceTrayStructure")));
    EXPECT_TRUE(level.part("pieceTrayGun")->isActive());
    EXPECT_FALSE(level.part("pieceTrayStructure")->isActive());
    EXPECT_TRUE(buttonOf(level, "tabGun")->isSelected());
    EXPECT_FALSE(buttonOf(level, "tabStructure")->isSelected());

    // Goes through the pointer instead of selectTab, so this also covers the tab button's own
    // handling of a click.
    level.click(positionOf(level.part("tabStructure")));
    EXPECT_TRUE(level.part("b0")->isActive());
    EXPECT_FALSE(level.part("spare")->isActive()) << "a button no entry uses stays hidden";
    EXPECT_TRUE(level.part("pieceTrayStructure")->isActive());
    EXPECT_FALSE(level.part("pieceTrayGun")->isActive());
    EXPECT_TRUE(buttonOf(level, "tabStructure")->isSelected());
    EXPECT_FALSE(buttonOf(level, "tabGun")->isSelected());
}

TEST(CoBuilderLeftBar, ALockedEntryShowsItsLockStaysDisabledAndHasNoTooltipButNotInAnEnemyBuild) {
    // The same bar is built twice, and nearly every expectation below is stated as equal to
    // enemyBuild or its opposite: "steel" is locked in a player build and an ordinary entry in an
    // enemy build.
    for (bool enemyBuild : {false, true}) {
        SCOPED_TRACE(enemyBuild ? "enemy build" : "player build");
        BarLevel level("", Limits(), false, enemyBuild);
        // The bar opens on the gun tray, so the structure tray is brought up before its entries
        // are hovered and pressed.
        level.bar->selectTab(0);
        const CoBuilderLeftBar::TrayEntry* steel = entryOf(level, "steel");
        // A locked entry gets no overlay for being unaffordable; its lock takes that place. In an
        // enemy build "steel" has an overlay like the others.
        EXPECT_EQ(steel->overlay == nullptr, !enemyBuild);
        EXPECT_EQ(steel->button->children().empty(), enemyBuild) << "the lock stands on the button";
        if (!enemyBuild) {
            EXPECT_EQ(positionOf(steel->button->children()[0].get()), positionOf(steel->button));
        }
        EXPECT_EQ(buttonOf(level, "b2")->isDisabled(), !enemyBuild) << "affordable, and still disabled when locked";
        for (const char* open : {"wood", "stone"}) {
            ASSERT_TRUE(entryOf(level, open)->overlay) << open;
            EXPECT_EQ(positionOf(entryOf(level, open)->overlay), positionOf(level.part(open))) << open;
        }

        level.frame(buttonAt(level, "steel"));
        level.frames(2);
        // Compares two truths: in a player build the target must be anything but "steel", in an
        // enemy build exactly "steel".
        EXPECT_EQ(level.builder->m_tooltipTarget.get() == level.part("steel"), enemyBuild);
        // An open entry is hovered in both builds, which shows that tooltips work and that the
        // missing one above is due to the lock.
        level.frame(buttonAt(level, "wood"));
        level.frames(2);
        EXPECT_EQ(level.builder->m_tooltipTarget.get(), level.part("wood"));
        // Pressing a locked entry makes nothing.
        level.press(buttonAt(level, "steel"));
        EXPECT_EQ(level.newPieces().size(), enemyBuild ? 1u : 0u);
        // Let go where it was pressed, over the bar, so the piece made in the enemy build is not
        // carried to the ship.
        level.release(buttonAt(level, "steel"));
    }
}

TEST(CoBuilderLeftBar, RunningShortDisablesWhatNoLongerFitsAndADeletionBringsItBack) {
    // The core uses 1 of 10; a 5-material plate leaves 4: "stone" (5) no longer fits.
    BarLevel level(at("big", "/bartest/p5", 40, 0));
    level.bar->selectTab(0);
    level.frames(2);
    struct Case {
        const char* entry;
        bool disabled;
    };
    for (const Case& c : {Case{"wood", false}, Case{"stone", true}, Case{"fixedGun", false}}) {
        SCOPED_TRACE(c.entry);
        const CoBuilderLeftBar::TrayEntry* e = entryOf(level, c.entry);
        // The gun entry stands in the other tray, which is brought up before its overlay and
        // button are read. The structure tray is selected again after the loop for the checks that
        // follow.
        if (std::string(c.entry) == "fixedGun") level.bar->selectTab(1);
        EXPECT_EQ(e->overlay->isActive(), c.disabled);
        EXPECT_EQ(e->button->find<CoUiButton>()->isDisabled(), c.disabled);
    }
    level.bar->selectTab(0);
    // Frees the plate's 5 material: use falls from 6 to 1 of 10, so 9 are left and "stone" at 5
    // fits again.
    level.ship()->findChild("big")->kill();
    // The entries are brought up to date by the frames that run, not by the kill itself.
    level.frames(2);
    EXPECT_FALSE(entryOf(level, "stone")->overlay->isActive());
    EXPECT_FALSE(buttonOf(level, "b1")->isDisabled());
    // The lock stays whatever the budget.
    EXPECT_TRUE(buttonOf(level, "b2")->isDisabled());
}

TEST(CoBuilderLeftBar, ATrayPressTakesANewPieceIntoTheGrabUnlessAnotherToolIsHeld) {
    for (bool deleteTool : {false, true}) {
        SCOPED_TRACE(deleteTool ? "delete tool" : "grab tool");
        BarLevel level;
        level.bar->selectTab(0);
        // Chosen before the press, since the tool held at that moment decides whether the tray
        // hands out a piece.
        if (deleteTool) level.builder->setTool("delete");
        const Vec2 from = buttonAt(level, "wood");
        level.press(from);
        if (deleteTool) {
            EXPECT_TRUE(level.newPieces().empty());
            continue;
        }
        ASSERT_EQ(level.newPieces().size(), 1u);
        GameObject* piece = level.ship()->findChild(level.newPieces()[0]);
        // Three things must agree after one press: the piece is in the ship, it is the builder's
        // selection, and the grab tool is already carrying it.
        EXPECT_EQ(level.builder->m_selected.get(), piece);
        EXPECT_TRUE(level.builder->m_tool->co<CoBuilderToolGrab>()->isGrabbing());
        EXPECT_LT((positionOf(piece) - from).length(), 1.0f) << "the piece starts under the pointer";
        // Carried over the ship and let go there, it stays and is saved.
        level.frame(kShip + Vec2(40, 0));
        level.frame(kShip + Vec2(40, 0));
        level.release(kShip + Vec2(40, 0));
        level.frames(2);
        EXPECT_EQ(level.newPieces().size(), 1u);
        EXPECT_LT((positionOf(piece) - (kShip + Vec2(40, 0))).length(), 1.0f);
        // Looks for the generated name in the saved file, so a piece that only lives in the
        // running level would fail here.
        EXPECT_NE(level.savedShip().find(level.newPieces()[0]), std::string::npos);
    }
}

TEST(CoBuilderLeftBar, ANewPieceDroppedBackOverTheBarIsRemovedFromTemplateAndFile) {
    BarLevel level;
    level.bar->selectTab(0);
    const Vec2 from = buttonAt(level, "wood");
    level.press(from);
    ASSERT_EQ(level.newPieces().size(), 1u);
    // Copied while the piece exists: once it is removed the list is empty, and the name is still
    // needed to search the template and the file.
    const std::string name = level.newPieces()[0];
    // A move of 5 units stays over the bar, so this is a real drag that nevertheless ends where
    // pieces are thrown away.
    level.frame(from + Vec2(5, 0));
    level.release(from + Vec2(5, 0));
    level.frames(2);
    EXPECT_TRUE(level.newPieces().empty());
    // The object, the ship's template and the saved file are checked separately, because a piece
    // left in either of the last two would outlast the removed object.
    EXPECT_EQ(level.ship()->getTempl()->m_childrenByName.count(name), 0u);
    EXPECT_EQ(level.savedShip().find(name), std::string::npos);
}

TEST(CoBuilderLeftBar, NewPiecesAreNamedAndLayeredByTheShipsNextIdUnlessTheirTemplateFixesTheLayer) {
    BarLevel level;
    CoShip* ship = level.ship()->co<CoShip>();
    struct Case {
        int tab;
        const char* entry;
        float layer;  // < 0: the next id
    };
    for (const Case& c : {Case{0, "wood", -1}, Case{0, "wood", -1}, Case{1, "fixedGun", 7}}) {
        SCOPED_TRACE(c.entry);
        level.bar->selectTab(c.tab);
        // Read anew in each round and before the press: the press takes one id, and the welds of
        // the piece placed in the round before took more.
        const int id = ship->m_nextId;
        // The count of pieces already placed spreads the drops: the offsets are -40, -80 and -120,
        // so no piece lands on an earlier one.
        const Vec2 to = kShip + Vec2(0, -40.0f * float(level.newPieces().size() + 1));
        level.press(buttonAt(level, c.entry));
        const std::string name = "name" + std::to_string(id);
        GameObject* piece = level.ship()->findChild(name);
        ASSERT_TRUE(piece) << name;
        // Checked before the piece is let go, while the press has taken its single id and no weld
        // has taken another.
        EXPECT_EQ(ship->m_nextId, id + 1);
        // Both "wood" pieces lie on the layer of their own id, while "fixedGun" keeps the 7 of its
        // template whatever its id.
        EXPECT_FLOAT_EQ(piece->co<CoRenderLayer>()->getLayer(), c.layer < 0 ? float(id) : c.layer);
        // Placed on the ship; its welds take the next ids.
        level.frame(to);
        level.frame(to);
        level.release(to);
        EXPECT_FALSE(piece->isDead());
    }
}

TEST(CoBuilderLeftBar, ANewPieceUnderAMirroredShipIsMirroredAndUnderThePointer) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        BarLevel level("", Limits(), mirrored);
        level.bar->selectTab(0);
        const Vec2 from = buttonAt(level, "wood");
        level.press(from);
        ASSERT_EQ(level.newPieces().size(), 1u);
        GameObject* piece = level.ship()->findChild(level.newPieces()[0]);
        // Mirroring and position are read from the same transform, so a piece that is mirrored
        // correctly but thrown to the other side of the ship fails the distance check.
        const Mat3 m = piece->co<CoPlacement>()->getTransform();
        EXPECT_EQ(m.isMirrored(), mirrored);
        EXPECT_LT((m.getPosition() - from).length(), 1.0f);
        level.release(from);
    }
}

TEST(CoBuilderLeftBar, ClearAsksOnceAndNoClosesTheQuestion) {
    BarLevel level;
    const Vec2 clear = positionOf(level.part("buttonClear"));
    level.click(clear);
    ASSERT_TRUE(level.bar->m_confirm);
    // Keeps the dialog alive after the bar lets go of it, so that the end of the test can still
    // ask whether it is dead.
    StrongPtr<GameObject> dialog = level.bar->m_confirm;
    level.bar->onClear();
    EXPECT_EQ(level.bar->m_confirm, dialog) << "a second clear while asking is ignored";
    int dialogs = 0;
    // Dead children may still be in the list, so only live ones holding a "buttonYes" count as a
    // question.
    for (const StrongPtr<GameObject>& c : level.part("bar")->children())
        dialogs += !c->isDead() && c->findDescendant("buttonYes") ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
    level.click(positionOf(dialog->findDescendant("buttonNo")));
    EXPECT_TRUE(dialog->isDead());
    EXPECT_FALSE(level.bar->m_confirm);
}

TEST(CoBuilderLeftBar, TheQuestionDrawsOverTheTutorialsPopups) {
    BarLevel level;
    level.click(positionOf(level.part("buttonClear")));
    ASSERT_TRUE(level.bar->m_confirm);
    GoTempl* popupTempl = level.env->findTempl("/templs/tutorial/box");
    ASSERT_TRUE(popupTempl);
    StrongPtr<GameObject> popup = popupTempl->instantiate(levelObjectDir(*level.env), nullptr, true, nullptr, true);
    ASSERT_TRUE(popup);
    const CoRenderLayer* question = level.bar->m_confirm->find<CoRenderLayer>();
    const CoRenderLayer* hud = level.part("bar")->getParent()->find<CoRenderLayer>();
    ASSERT_TRUE(question && hud);
    // Together with the next check this fixes the order from back to front: the bar, then the
    // popup, then the question.
    EXPECT_TRUE(hud->drawsBefore(*popup->find<CoRenderLayer>())) << "the popups point at the bar's entries";
    EXPECT_TRUE(popup->find<CoRenderLayer>()->drawsBefore(*question));
}

TEST(CoBuilderLeftBar, TheCheatButtonIsThereOnlyWithCheatsAndWinsWithNothingUsed) {
    for (bool cheats : {false, true}) {
        SCOPED_TRACE(cheats);
        ScratchFolder config;
        // The configuration is in place before the level is built, because the cheat button is
        // looked for as soon as the bar exists.
        fs::mount("/config", new fs::MountImplFopen(config.path()));
        g_config = new Config("/config/config.xml");
        g_config->setBool("cheats", cheats);
        {
            // The core and the plate use 6 material, so the zero expected after the cheat is a
            // real reset and not the starting value. The block ends the level before the
            // configuration is cleared.
            BarLevel level(at("big", "/bartest/p5", 40, 0));
            GameObject* cheat = nullptr;
            for (const StrongPtr<GameObject>& c : level.part("bar")->children()) {
                // Children without a template are passed over, as there is no path to compare.
                if (c->templIfSet() && c->templIfSet()->getPath() == CoBuilderLeftBar::kCheatButtonTempl)
                    cheat = c.get();
            }
            EXPECT_EQ(cheat != nullptr, cheats);
            CoLevelLogic* logic = level.env->findGo("/activeLevel/logic")->co<CoLevelLogic>();
            if (cheat) {
                EXPECT_EQ(positionOf(cheat), Vec2(1400, 20));
                level.bar->beatLevelCheat();
                EXPECT_TRUE(logic->m_ending);
                EXPECT_EQ(logic->m_losingTeam, 1);
                EXPECT_EQ(logic->m_materialUsed, 0);
                EXPECT_EQ(logic->m_gunsUsed, 0);
            }
        }
        // Cleared in each round, so that neither the next round nor a later test sees this cheats
        // setting.
        g_config = nullptr;
    }
}

TEST(CoBuilderLeftBar, ATrayPieceIsFreedWithItsLevel) {
    // Declared outside the block and weak: it outlives the level without keeping the piece alive.
    WeakPtr<GameObject> piece;
    {
        BarLevel level;
        level.bar->selectTab(0);
        level.press(buttonAt(level, "wood"));
        ASSERT_EQ(level.newPieces().size(), 1u);
        piece = level.ship()->findChild(level.newPieces()[0]);
        level.frame(kShip + Vec2(40, 0));
        level.frame(kShip + Vec2(40, 0));
        level.release(kShip + Vec2(40, 0));
        // Shows the piece survived being let go, so that its absence after the block is due to the
        // end of the level.
        ASSERT_TRUE(piece.get());
    }
    // Carried from the tray into the world, it left no reference behind.
    EXPECT_FALSE(piece.get());
}

// Every entry that starts a grab first ends the one running: B, turned about
// its weld with the core onto the core (an overlap), goes back where it was,
// unturned and welded there, before a tray click or the handle's move buttons
// take over; the turned placement is never welded in or saved.
TEST(CoBuilderLeftBar, AGrabStartedWhileATurnRunsPutsTheTurnedPieceBackFirst) {
    enum Entry { kTray, kHandleMove, kHandleMoveMore };
    const std::pair<const char*, Entry> entries[] = {
        {"a tray click", kTray},
        {"the handle's move button", kHandleMove},
        {"the handle's move-all button", kHandleMoveMore},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.first);
        BarLevel level(at("B", "/bartest/p1", 40, 0) + at("C", "/bartest/p1", 80, 0));
        level.bar->selectTab(0);
        // B and C come from the ship's text, so their welds are built here. B at 40 then has two,
        // one with the core at 0 and one with C at 80.
        rebuildShipWelds(level.ship());
        level.frames(1);
        GameObject* b = level.ship()->findChild("B");
        ASSERT_EQ(b->co<CoPiece>()->getWelds().size(), 2u);
        // Turned about the weld at (20, 0), the one farther from the pointer.
        level.frame(kShip + Vec2(55, 0));
        keyDown(grabtest::kEndKey);
        // The pointer goes half way round the pivot at (20, 0), from its right over (20, 35) to
        // its left. B's centre, 20 to the right of the pivot, ends 20 to its left, on the core at
        // 0. The steps between lead the turn round that side.
        for (const Vec2& p : {Vec2(55, 0), Vec2(50, 20), Vec2(20, 35), Vec2(-15, 0)}) level.frame(kShip + p);
        CoBuilderToolGrab* tool = level.builder->m_tool->co<CoBuilderToolGrab>();
        ASSERT_EQ(tool->m_state, CoBuilderToolGrab::kRotating);
        ASSERT_LT((positionOf(b) - kShip).length(), 1.0f) << "turned onto the core";
        if (e.second == kTray) {
            level.press(buttonAt(level, "wood"));
        } else {
            // The handle follows B as it turns towards the pointer: come to rest over the button.
            const char* name = e.second == kHandleMove ? "buttonTranslate" : "buttonTranslateMore";
            ASSERT_TRUE(tool->m_handle);
            // Each frame aims at where the button is now, because moving the pointer turns B and
            // with it the handle. Repeating this lets the two settle.
            for (int i = 0; i < 20; ++i) level.frame(positionOf(tool->m_handle->findDescendant(name)));
            // Guards the case itself: had B already come back to its place, the check for being
            // put back would prove nothing.
            ASSERT_GT((positionOf(b) - kShip - Vec2(40, 0)).length(), 10.0f) << "still turned";
            // Presses where the pointer rests instead of looking the button up again, so the press
            // adds no further turn.
            level.press(level.pointer());
        }
        EXPECT_EQ(tool->m_state, CoBuilderToolGrab::kMoving);
        EXPECT_NEAR((positionOf(b) - kShip - Vec2(40, 0)).length(), 0.0f, 0.05f) << "put back";
        // The angle is checked as well as the position, since a piece could be back in its place
        // and still be turned.
        EXPECT_NEAR(b->co<CoPlacement>()->getStoredTransform().getAngle(), 0.0f, 1e-3f);
        if (e.second == kTray) {
            EXPECT_FALSE(b->co<CoBuilderSelectable>()->m_isGrabbed);
            EXPECT_EQ(b->co<CoPiece>()->getWelds().size(), 2u) << "welded where it was";
            // Exactly one piece is held, the new one, so the turned piece was let go and not
            // carried along.
            ASSERT_EQ(tool->m_grabbed.size(), 1u);
            EXPECT_EQ(tool->m_grabbed[0].get(), level.ship()->findChild(level.newPieces()[0]));
        } else {
            // The move-all button may take further pieces along, so only the first is checked: it
            // must be B.
            ASSERT_FALSE(tool->m_grabbed.empty());
            EXPECT_EQ(tool->m_grabbed[0].get(), b) << "the handle grabs its piece anew";
        }
        keyUp(grabtest::kEndKey);
        // Let go without having moved, so B must stay at 40 after either handle button, and the
        // new tray piece is dropped over the bar.
        level.release(level.pointer());
        level.frames(2);
        EXPECT_NEAR((positionOf(b) - kShip - Vec2(40, 0)).length(), 0.0f, 0.05f);
        EXPECT_EQ(b->co<CoPiece>()->getWelds().size(), 2u);
        // The file is checked last, after the release and two frames, so a turned placement
        // written at any step and not replaced would show.
        EXPECT_EQ(savedOffsetOf(level, "B"), Vec2(40, 0)) << level.savedShip();
    }
}

// The bar's Menu button opens the options menu over the build, once per click.
TEST(CoBuilderLeftBar, TheMenuButtonOpensTheOptions) {
    BarLevel level;
    // The live options menus in the bar's directory, by their templates.
    auto menus = [&level]() {
        std::vector<std::string> found;
        for (const auto& named : level.part("bar")->m_envDir->m_objects) {
            GameObject* o = named.second.get();
            // An entry may be empty or hold a dead object, and both are skipped before the search
            // for a menu.
            if (o && !o->isDead() && o->find<CoOptionsMenu>()) found.push_back(o->getTempl()->getPath());
        }
        return found;
    };
    ASSERT_TRUE(menus().empty());
    level.click(positionOf(level.part("buttonMenu")));
    // Comparing the whole list checks two things at once: a single menu was opened, and it came
    // from the options template.
    EXPECT_EQ(menus(), std::vector<std::string>{CoBuilderLeftBar::kOptionsTempl});
}

// Resting the pointer on the resource display shows the resources tooltip on it.
TEST(CoBuilderLeftBar, HoveringTheResourceDisplayShowsTheResourcesTooltip) {
    BarLevel level;
    // No tooltip is up at the start, so the target found below comes from the hovering.
    EXPECT_FALSE(level.builder->m_tooltipTarget);
    level.frame(positionOf(level.part("resourceDisplay")));
    level.frames(2);
    EXPECT_EQ(level.builder->m_tooltipTarget.get(), level.part("resourceDisplay"));
    ASSERT_TRUE(level.builder->m_infoBox);
    EXPECT_EQ(level.builder->m_infoBox->getTempl()->getPath(), CoShipBuilder::kResourcesTooltipTempl);
}
