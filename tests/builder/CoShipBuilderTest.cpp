// The ship builder on the game's own sample data: its builder, tool and
// tooltip templates and the sample pieces' SWF art, in a level of the test's
// own (a scratch folder mounted beside the sample tree), driven by a scripted
// pointer and scripted tool keys.

#include "LogCapture.h"
#include "SampleData.h"
#include "app/Startup.h"
#include "builder/CoBuilderSelectable.h"
#include "builder/CoBuilderTrayPiece.h"
#include "builder/CoResourceManager.h"
#include "builder/CoShipBuilder.h"
#include "engine/Input.h"
#include "engine/InputFocusGroup.h"
#include "engine/PointerTestSupport.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "physics/WoPhysical.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "render/CoTextRender.h"
#include "ship/CoShip.h"
#include "ship/CoWeld.h"
#include "swf/CoSwfRender.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>
#include "TestClock.h"

namespace {

// Keys of the tool actions in the default bindings.
const int kLeftCtrl = 306;    // "buildModDelete"
const int kRightShift = 303;  // "buildModClone"
const int kLeftAlt = 308;     // "buildModMultiGrab", a grab key

// Pointer spots ("ui" and world points coincide: both spaces look at the
// middle of the screen at scale 1).
const Vec2 kOnWood(960, 540);
const Vec2 kOnStone(1000, 540);
const Vec2 kOnGun(1040, 540);
const Vec2 kOnCrate(700, 540);
const Vec2 kEmpty(1500, 200);

// Piece templates the sample data has no example of.
const char* const kTemplates =
    "<go name=\"bonePlate\" templs=\"/ship/woodPlate\" instance=\"false\"><shipMaterial><name>bone</name>"
    "</shipMaterial></go>"
    "<go name=\"normalPlate\" templs=\"/ship/woodPlate\" instance=\"false\"><shipMaterial><name>normal</name>"
    "</shipMaterial></go>"
    "<go name=\"brassPlate\" templs=\"/ship/woodPlate\" instance=\"false\"><shipMaterial><name>brass</name>"
    "</shipMaterial></go>"
    "<go name=\"glassPlate\" templs=\"/ship/woodPlate\" instance=\"false\"><shipMaterial><name>glass</name>"
    "</shipMaterial></go>"
    "<go name=\"bare\" instance=\"false\"><piece/></go>"
    "<go name=\"halfPlate\" templs=\"/ship/woodPlate\" instance=\"false\"><piece><costMaterial>2.5</costMaterial>"
    "</piece></go>";

std::string shipPieceAt(const std::string& name, const std::string& templ, float x, float y,
                        const std::string& extra = "") {
    return "<go name=\"" + name + "\" templs=\"" + templ + "\"><placement><childOffset><translate>" +
           std::to_string(x) + ", " + std::to_string(y) + "</translate></childOffset></placement>" + extra + "</go>";
}

// The player's ship at the middle of the screen: wood, stone and a gun mount
// in a row; a crate with the sample plate's art that can be picked but is no
// piece; the builder last.
std::string level(bool withBuilder = true, const char* shipAt = "960, 540") {
    return std::string("<go name=\"ship\"><placement><transform><translate>") + shipAt +
           "</translate></transform></placement><ship/>"
           "<teamOwned><teamId>0</teamId></teamOwned><resourceManager/>" +
           shipPieceAt("wood", "/ship/woodPlate", 0, 0) + shipPieceAt("stone", "/ship/stonePlate", 40, 0) +
           shipPieceAt("gun", "/ship/gunMount", 80, 0) +
           "</go>"
           "<go name=\"crate\"><placement><transform><translate>700, 540</translate></transform></placement>"
           "<renderLayer/><swfSource><sprite>/ships/woodPlate</sprite></swfSource>"
           "<swfRender><scale>0.05</scale></swfRender><builderSelectable/></go>" +
           (withBuilder ? "<go name=\"shipBuilder\" templs=\"/templs/builder/shipBuilder\"/>" : "");
}

// The look an icon's art plays now ("" when none was asked for), and that
// it plays it once.
std::string lookOf(GameObject* icon) {
    if (!icon) return "(no icon)";
    AnimPlayParams* p = icon->co<CoAnimator>()->currentAnim();
    if (!p) return "";
    EXPECT_TRUE(p->m_clearQueue && p->m_loopSet && !p->m_loop) << p->m_name << " plays once";
    return p->m_name;
}

std::vector<std::string> iconLooks(GameObject* tooltip) {
    std::vector<std::string> looks;
    for (const char* icon : {"ballistic", "fire", "explosive", "crush"})
        looks.push_back(lookOf(tooltip->findDescendant(icon)));
    return looks;
}

class BuilderLevel {
public:
    // `playerShip`: the "/playerShip/ship" template's filter group, or none
    // for a level without that template.
    // `hidden`: folders of the sample tree that the level is made without.
    explicit BuilderLevel(const std::string& gos = level(), const char* playerShip = "0",
                          const std::vector<std::string>& hidden = {}) {
        resetInput();
        for (const std::string& folder : hidden) {
            m_scratch.write("hidden" + folder + "/none.txt", "");
            fs::mount("/objects" + folder, new fs::MountImplFopen(m_scratch.at("hidden" + folder)));
        }
        m_scratch.write("objects.xml", std::string("<gos>") + kTemplates + "</gos>");
        m_scratch.write("level/objects.xml", "<gos>" + gos + "</gos>");
        std::string ship = "<gos><go name=\"ship\" instance=\"false\"><placement/><ship/>";
        if (playerShip)
            ship += std::string("<filterGroupFamily><filterGroup>") + playerShip + "</filterGroup></filterGroupFamily>";
        m_scratch.write("playerShip/objects.xml", ship + "</go></gos>");
        fs::mount("/objects/buildertest", new fs::MountImplFopen(m_scratch.path()));
        mountFonts();
        CoGame::LevelArgs args;
        if (playerShip) args["/playerShip"] = "/buildertest/playerShip";
        env = createLevelEnv("/buildertest/level", args, {});
        // As the director's intro leaves it: the ships stand still.
        WoPhysical::of(*env)->m_enabled = false;
        builder = CoShipBuilder::find(env);
    }
    ~BuilderLevel() {
        endCurrentLevel();
        resetInput();
    }
    BuilderLevel(const BuilderLevel&) = delete;
    BuilderLevel& operator=(const BuilderLevel&) = delete;

    GameObject* go(const std::string& path) { return env->findGo("/activeLevel/" + path); }

    // One frame with the pointer at the point: input, then thinkers.
    void frame(const Vec2& point = kEmpty) {
        m_pointer.moveTo(point);
        env->think(kDt);
        env->m_time += kDt;
    }
    void press(int key) {
        keyDown(key);
        frame(m_last);
    }
    void release(int key) {
        keyUp(key);
        frame(m_last);
    }
    void hover(const Vec2& point) {
        m_last = point;
        frame(point);
    }

    std::string toolPath() const {
        return builder->m_tool ? builder->m_tool->getTempl()->getPath() : std::string("(none)");
    }
    std::string label(const std::string& key) {
        return builder->m_infoBox->findDescendant("label")->co<CoTextRender>()->textKey(key);
    }
    std::string labelText() { return builder->m_infoBox->findDescendant("label")->co<CoTextRender>()->getText(); }
    GoTempl* templ(const std::string& path) { return env->findTempl(path); }

    LogCapture log;
    Env* env = nullptr;
    CoShipBuilder* builder = nullptr;

private:
    SampleData m_data;
    ScratchFolder m_scratch;
    ScopedTestPointer m_pointer;
    Vec2 m_last = kEmpty;
};

}  // namespace

TEST(CoShipBuilder, FindsThePlayerShipAndMakesTheGrabTool) {
    BuilderLevel t;
    ASSERT_TRUE(t.builder);
    EXPECT_EQ(t.builder->m_infoBox.get(), t.builder->getOwner()->findDescendant("infoBox"));
    t.frame();
    EXPECT_EQ(t.builder->m_ship.get(), t.go("ship"));
    EXPECT_EQ(t.toolPath(), "/templs/builder/tools/grab");
    EXPECT_EQ(t.builder->m_tool->getParent(), t.builder->getOwner()->findDescendant("buildSpace"));
    GameObject* first = t.builder->m_tool.get();
    t.frame();
    EXPECT_EQ(t.builder->m_tool.get(), first) << "found once, one tool";
}

TEST(CoShipBuilder, WithoutAPlayerShipItSaysSoOnceAndKeepsOneTool) {
    struct Case {
        const char* name;
        const char* playerShip;  // the filter group of "/playerShip/ship"; null: no such template
    } cases[] = {{"no template", nullptr}, {"no ship of its group", "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuilderLevel t(level(), c.playerShip);
        t.frame();
        GameObject* tool = t.builder->m_tool.get();
        ASSERT_TRUE(tool);
        EXPECT_EQ(t.toolPath(), "/templs/builder/tools/grab");
        for (int i = 0; i < 5; ++i) t.frame();
        EXPECT_EQ(t.builder->m_tool.get(), tool) << "no new grab tool every frame";
        EXPECT_FALSE(t.builder->m_ship);
        EXPECT_EQ(t.log.lines("shipBuilder"), std::vector<std::string>{"no ship to build on wat"});
        EXPECT_TRUE(t.log.lines("engError").empty());
    }
}

TEST(CoShipBuilder, ToolKeys) {
    BuilderLevel t;
    t.frame();
    const std::string grab = "/templs/builder/tools/grab";

    // Holding delete makes the delete tool; clone is ignored while it is held.
    t.press(kLeftCtrl);
    EXPECT_EQ(t.toolPath(), "/templs/builder/tools/delete");
    EXPECT_EQ(t.builder->m_toolKey, "buildModDelete");
    // Held, so the dead tools can still be asked whether they died.
    StrongPtr<GameObject> deleteTool = t.builder->m_tool;
    t.press(kRightShift);
    EXPECT_EQ(t.builder->m_tool.get(), deleteTool.get());
    t.release(kRightShift);
    EXPECT_EQ(t.builder->m_tool.get(), deleteTool.get());
    // Its release brings a fresh grab tool; clone then makes the eye drop.
    t.release(kLeftCtrl);
    EXPECT_EQ(t.toolPath(), grab);
    EXPECT_TRUE(deleteTool->isDead());
    EXPECT_TRUE(t.builder->m_toolKey.empty());
    t.press(kRightShift);
    EXPECT_EQ(t.toolPath(), "/templs/builder/tools/eyeDrop");
    t.release(kRightShift);
    EXPECT_EQ(t.toolPath(), grab);

    // A grab key replaces the grab tool on its press and again on its release.
    StrongPtr<GameObject> before = t.builder->m_tool;
    t.press(kLeftAlt);
    StrongPtr<GameObject> held = t.builder->m_tool;
    EXPECT_NE(held.get(), before.get());
    EXPECT_TRUE(before->isDead());
    EXPECT_EQ(t.toolPath(), grab);
    t.release(kLeftAlt);
    EXPECT_NE(t.builder->m_tool.get(), held.get());
    EXPECT_TRUE(held->isDead());
    EXPECT_EQ(t.toolPath(), grab);
    int live = 0;
    for (const StrongPtr<GameObject>& tool : t.builder->getOwner()->findDescendant("buildSpace")->children())
        live += tool->isDead() ? 0 : 1;
    EXPECT_EQ(live, 1) << "one tool at a time";
}

TEST(CoShipBuilder, HoverPicksPiecesAndTheirTooltips) {
    BuilderLevel t;
    t.frame();
    GameObject* wood = t.go("ship.wood");
    GameObject* stone = t.go("ship.stone");
    GameObject* infoBox = t.builder->m_infoBox.get();

    t.hover(kOnWood);
    EXPECT_EQ(t.builder->m_hovered.get(), wood);
    EXPECT_TRUE(wood->co<CoBuilderSelectable>()->m_isHovered);
    EXPECT_EQ(t.builder->m_tooltipTarget.get(), wood);
    GameObject* woodTip = t.builder->m_infoBox.get();
    ASSERT_NE(woodTip, infoBox);
    EXPECT_TRUE(infoBox->isDead()) << "the first tooltip takes the info box's place";
    EXPECT_EQ(woodTip->getTempl()->getPath(), CoShipBuilder::kPieceTooltipTempl);
    EXPECT_EQ(woodTip->getParent(), infoBox->getParent());
    EXPECT_EQ(woodTip->co<CoPlacement>()->getStoredTransform(), infoBox->co<CoPlacement>()->getStoredTransform());
    EXPECT_EQ(t.label("name"), "Wood plate");

    // The same piece again: the tooltip is not rebuilt.
    t.hover(kOnWood + Vec2(5, 5));
    EXPECT_EQ(t.builder->m_infoBox.get(), woodTip);

    // Another piece: a new tooltip; the hover flag moves.
    t.hover(kOnStone);
    EXPECT_EQ(t.builder->m_hovered.get(), stone);
    EXPECT_FALSE(wood->co<CoBuilderSelectable>()->m_isHovered);
    EXPECT_TRUE(stone->co<CoBuilderSelectable>()->m_isHovered);
    EXPECT_TRUE(woodTip->isDead());
    GameObject* stoneTip = t.builder->m_infoBox.get();
    EXPECT_EQ(t.builder->m_tooltipTarget.get(), stone);

    // Empty space clears the hover and leaves the tooltip.
    t.hover(kEmpty);
    EXPECT_FALSE(t.builder->m_hovered);
    EXPECT_FALSE(stone->co<CoBuilderSelectable>()->m_isHovered);
    EXPECT_EQ(t.builder->m_infoBox.get(), stoneTip);
    EXPECT_FALSE(stoneTip->isDead());

    // A pickable object that is neither piece nor flag clears the hover too.
    t.hover(kOnStone);
    ASSERT_EQ(t.builder->m_hovered.get(), stone);
    t.hover(kOnCrate);
    EXPECT_FALSE(t.builder->m_hovered);
    EXPECT_FALSE(t.go("crate")->co<CoBuilderSelectable>()->m_isHovered);
    EXPECT_EQ(t.builder->m_infoBox.get(), stoneTip);
}

TEST(CoShipBuilder, PiecesUnderTheInterfaceNeitherLightNorShowTheirTooltip) {
    // The ship panned to the left edge: the wood plate lies under the left
    // bar (x up to 220), the gun mount just right of it.
    BuilderLevel t(level(true, "160, 540"));
    t.frame();
    GameObject* gun = t.go("ship.gun");
    const Vec2 onWood(160, 540);
    const Vec2 onGun(245, 540);

    t.hover(onWood);
    EXPECT_FALSE(t.builder->m_hovered) << "the bar covers the wood plate";
    EXPECT_FALSE(t.go("ship.wood")->co<CoBuilderSelectable>()->m_isHovered);
    EXPECT_FALSE(t.builder->m_tooltipTarget);
    t.hover(onGun);
    EXPECT_EQ(t.builder->m_hovered.get(), gun);
    EXPECT_EQ(t.builder->m_tooltipTarget.get(), gun);

    // A menu opened over the builder takes the pointer from every piece...
    GameObject* crate = t.go("crate");
    StrongPtr<InputFocusGroup> menu(new InputFocusGroup(crate));
    t.hover(onGun);
    EXPECT_FALSE(t.builder->m_hovered);
    EXPECT_FALSE(gun->co<CoBuilderSelectable>()->m_isHovered);
    // ...and gives it back when it closes.
    crate->kill();
    t.hover(onGun + Vec2(2, 0));
    EXPECT_EQ(t.builder->m_hovered.get(), gun);
}

TEST(CoShipBuilder, SelectingShowsThePieceTooltipOnce) {
    BuilderLevel t;
    t.frame();
    GameObject* wood = t.go("ship.wood");
    GameObject* stone = t.go("ship.stone");
    t.builder->setSelected(wood);
    EXPECT_EQ(t.builder->m_selected.get(), wood);
    EXPECT_TRUE(wood->co<CoBuilderSelectable>()->m_isSelected);
    EXPECT_EQ(t.builder->m_tooltipTarget.get(), wood);
    GameObject* tip = t.builder->m_infoBox.get();
    t.builder->setSelected(wood);
    EXPECT_EQ(t.builder->m_infoBox.get(), tip);
    t.builder->setSelected(stone);
    EXPECT_FALSE(wood->co<CoBuilderSelectable>()->m_isSelected);
    EXPECT_TRUE(stone->co<CoBuilderSelectable>()->m_isSelected);
    EXPECT_EQ(t.builder->m_tooltipTarget.get(), stone);
    // Clearing the selection leaves the tooltip.
    GameObject* stoneTip = t.builder->m_infoBox.get();
    t.builder->setSelected(nullptr);
    EXPECT_FALSE(t.builder->m_selected);
    EXPECT_FALSE(stone->co<CoBuilderSelectable>()->m_isSelected);
    EXPECT_EQ(t.builder->m_infoBox.get(), stoneTip);
}

// Each tooltip's backdrop holds what the tooltip shows and ends below it:
// the resources' single line stands on a backdrop of one line, not on the
// piece tooltip's, whose lower half would stay empty.
TEST(CoShipBuilder, EachTooltipsBackdropEndsBelowWhatItShows) {
    BuilderLevel t;
    t.frame();
    auto at = [](GameObject* o, const Vec2& offset) {
        return o->co<CoPlacement>()->getStoredTransform().transformPoint(offset);
    };
    auto onBack = [](GameObject* tip, const Vec2& point) {
        return tip->findDescendant("back")->co<CoSwfRender>()->hitTest(point);
    };
    const float lineHeight = 24;  // the label's 20-pixel font
    {
        StrongPtr<GameObject> tip = t.builder->resourcesTooltip(nullptr);
        ASSERT_TRUE(tip);
        GameObject* label = tip->findDescendant("label");
        EXPECT_TRUE(onBack(tip.get(), at(label, Vec2(0, 0))));
        EXPECT_TRUE(onBack(tip.get(), at(label, Vec2(440, lineHeight))));
        EXPECT_FALSE(onBack(tip.get(), at(label, Vec2(0, 2.5f * lineHeight)))) << "an empty line under the text";
        tip->kill();
    }
    {
        StrongPtr<GameObject> tip = t.builder->pieceTooltip(t.templ("/ship/stonePlate"));
        ASSERT_TRUE(tip);
        GameObject* label = tip->findDescendant("label");
        EXPECT_TRUE(onBack(tip.get(), at(label, Vec2(0, 0))));
        // Two lines, the piece's name and then its cost, end above the icons.
        const float textBottom = at(label, Vec2(0, 2 * lineHeight)).y();
        for (const char* icon : {"ballistic", "fire", "explosive", "crush"}) {
            GameObject* iconObject = tip->findDescendant(icon);
            ASSERT_TRUE(iconObject) << icon;
            EXPECT_TRUE(onBack(tip.get(), at(iconObject, Vec2(0, 20)))) << icon;
            CoSwfRender* art = iconObject->find<CoSwfRender>();
            ASSERT_TRUE(art) << icon;
            EXPECT_FALSE(art->hitTest(Vec2(at(iconObject, Vec2(0, 0)).x(), textBottom))) << icon;
        }
        tip->kill();
    }
}

TEST(CoShipBuilder, PieceTooltipTexts) {
    struct Case {
        const char* templ;
        const char* tooltip;
        const char* text;
        const char* material;  // the "material" entry; null: not set
    } cases[] = {
        {"/ship/stonePlate", CoShipBuilder::kPieceTooltipTempl, "$(structureTooltip)", "20"},
        {"/buildertest/bare", CoShipBuilder::kPieceTooltipTempl, "$(structureTooltip)", "0"},  // no costs
        {"/buildertest/halfPlate", CoShipBuilder::kPieceTooltipTempl, "$(structureTooltip)", "2.5"},
        {"/ship/gunMount", CoShipBuilder::kGunTooltipTempl, "$(gunTooltip)", nullptr},
    };
    BuilderLevel t;
    t.frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        GoTempl* templ = t.templ(c.templ);
        ASSERT_TRUE(templ);
        StrongPtr<GameObject> tip = t.builder->pieceTooltip(templ);
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->getTempl()->getPath(), c.tooltip);
        CoTextRender* label = tip->findDescendant("label")->co<CoTextRender>();
        EXPECT_EQ(label->getText(), c.text);
        EXPECT_EQ(label->textKey("material"), c.material ? c.material : "");
        tip->kill();
    }
}

TEST(CoShipBuilder, MaterialHintsPlayOnTheIcons) {
    // Per material: ballistic, fire, explosive, crush.
    using Looks = std::vector<std::string>;
    struct Case {
        const char* templ;
        Looks looks;
    } cases[] = {
        {"/buildertest/normalPlate", {"on", "on", "on", "on"}},
        {"/buildertest/bonePlate", {"on", "off", "off", "on"}},
        {"/buildertest/brassPlate", {"off", "on", "off", "off"}},
        {"/ship/woodPlate", {"off", "on", "off", "on"}},
        {"/ship/stonePlate", {"off", "off", "on", "on"}},
        {"/ship/steelPlate", {"off", "off", "on", "off"}},
        {"/buildertest/bare", {"", "", "", ""}},  // no material: the icons as the template made them
    };
    BuilderLevel t;
    t.frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        StrongPtr<GameObject> tip = t.builder->pieceTooltip(t.templ(c.templ));
        ASSERT_TRUE(tip);
        EXPECT_EQ(iconLooks(tip.get()), c.looks);
        tip->kill();
    }
}

TEST(CoShipBuilder, AGunShowsTheIconOfItsDamageTypeAtItsAttachSpot) {
    BuilderLevel t;
    t.frame();
    StrongPtr<GameObject> tip = t.builder->pieceTooltip(t.templ("/ship/gunMount"));
    ASSERT_TRUE(tip);
    std::vector<GameObject*> icons;
    for (const StrongPtr<GameObject>& child : tip->children()) {
        GoTempl* templ = child->getTempl();
        if (templ && templ->getPath().find("damageTypeIcons") != std::string::npos) icons.push_back(child.get());
    }
    ASSERT_EQ(icons.size(), 1u) << "no material icons on a gun's tooltip";
    EXPECT_EQ(icons[0]->getTempl()->getPath(), "/swf/ui/builder/materialHint/damageTypeIcons/explosive");
    EXPECT_EQ(icons[0]->getParent(), tip.get());
    EXPECT_EQ(lookOf(icons[0]), "on");
    const Vec2 attach =
        tip->findDescendant("attachIcon")->co<CoPlacement>()->getStoredTransform().transformPoint(Vec2(0, 0));
    const Vec2 iconAt = icons[0]->co<CoPlacement>()->getStoredTransform().transformPoint(Vec2(0, 0));
    EXPECT_NEAR(iconAt.x(), attach.x(), 1e-3f);
    EXPECT_NEAR(iconAt.y(), attach.y(), 1e-3f);
}

// A material may come from a player's saved ship: a name the hints do not
// know is one line with the template's place, never the error box.
TEST(CoShipBuilder, AnUnknownMaterialIsOneErrorLinePerTemplate) {
    BuilderLevel t;
    t.frame();
    for (int i = 0; i < 2; ++i) {
        StrongPtr<GameObject> tip = t.builder->pieceTooltip(t.templ("/buildertest/glassPlate"));
        ASSERT_TRUE(tip) << "the tooltip stays";
        EXPECT_EQ(iconLooks(tip.get()), (std::vector<std::string>{"", "", "", ""}));
        tip->kill();
    }
    EXPECT_TRUE(t.log.lines("engError").empty());
    const std::string where = t.templ("/buildertest/glassPlate")->sourceLocation();
    EXPECT_NE(where.find("objects.xml:"), std::string::npos) << where;
    EXPECT_EQ(t.log.lines("error"),
              std::vector<std::string>{"templ /buildertest/glassPlate (" + where +
                                       ") has unhandled material named glass: no material hints"});
}

TEST(CoShipBuilder, MissingTooltipOrIconTemplatesAreLoggedOnce) {
    BuilderLevel t;
    t.frame();
    // The gun's damage type names an icon the art lacks: the tooltip shows without it.
    t.templ("/ship/gunMount")->getComponentTempl("gun")->set<std::string>("hintDamageType", "sonic");
    for (int i = 0; i < 2; ++i) {
        StrongPtr<GameObject> tip = t.builder->pieceTooltip(t.templ("/ship/gunMount"));
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->findDescendant("label")->co<CoTextRender>()->getText(), "$(gunTooltip)");
        EXPECT_EQ(tip->children().size(), 3u) << "the back, the label and the attach spot; no icon";
        tip->kill();
    }
    EXPECT_EQ(t.log.lines("error"),
              std::vector<std::string>{"shipBuilder: no template /swf/ui/builder/materialHint/damageTypeIcons/sonic"});
}

TEST(CoShipBuilder, WithoutTheTooltipTemplatesThePointerStillHovers) {
    BuilderLevel t(level(), "0", {"/templs/ui"});
    t.frame();
    GameObject* infoBox = t.builder->m_infoBox.get();
    for (const Vec2& p : {kOnWood, kEmpty, kOnStone, kOnGun}) t.hover(p);
    EXPECT_EQ(t.builder->m_hovered.get(), t.go("ship.gun"));
    EXPECT_EQ(t.builder->m_infoBox.get(), infoBox);
    EXPECT_FALSE(infoBox->isDead());
    EXPECT_EQ(t.log.lines("error"),
              (std::vector<std::string>{"shipBuilder: no template /templs/ui/builderHud/tooltipPiece",
                                        "shipBuilder: no template /templs/ui/builderHud/tooltipGun"}));
}

TEST(CoShipBuilder, TheResourcesTooltipRanksTheCountsByTheLevelsMedals) {
    BuilderLevel t(level() +
                   "<go name=\"logic\"><levelLogic/></go>"
                   "<go name=\"info\"><levelInfo><goldMaterial>10</goldMaterial><silverMaterial>20</silverMaterial>"
                   "<goldGun>1</goldGun><silverGun>2</silverGun></levelInfo></go>");
    t.frame();
    t.go("logic")->co<CoLevelLogic>()->m_level = t.go("info");
    CoResourceManager* resources = t.go("ship")->co<CoResourceManager>();
    struct Case {
        int material, guns;
        const char *starsMaterial, *starsGuns;
        const char* target;
    } cases[] = {
        {10, 1, "2", "2", "crate"},  // at gold
        {11, 2, "1", "1", "ship.wood"},
        {20, 3, "1", "0", "ship.stone"},
        {21, 0, "0", "2", "crate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        resources->m_materialUsed = c.material;
        resources->m_gunsUsed = c.guns;
        t.builder->showTooltip(t.go(c.target), CoShipBuilder::kResourcesTooltip);
        EXPECT_EQ(t.builder->m_tooltipTarget.get(), t.go(c.target));
        EXPECT_EQ(t.builder->m_infoBox->getTempl()->getPath(), CoShipBuilder::kResourcesTooltipTempl);
        EXPECT_EQ(t.labelText(), "$(resourceTooltip)");
        EXPECT_EQ(t.label("material"), std::to_string(c.material));
        EXPECT_EQ(t.label("guns"), std::to_string(c.guns));
        EXPECT_EQ(t.label("starsMaterial"), c.starsMaterial);
        EXPECT_EQ(t.label("starsGuns"), c.starsGuns);
    }
}

TEST(CoShipBuilder, ATrayEntryShowsThePieceItStandsFor) {
    BuilderLevel t(
        level() +
        "<go name=\"entry\"><builderTrayPiece><pieceTempl>/ship/gunMount</pieceTempl></builderTrayPiece></go>");
    t.frame();
    t.builder->showTooltip(t.go("entry"), CoShipBuilder::kTrayTooltip);
    EXPECT_EQ(t.builder->m_tooltipTarget.get(), t.go("entry"));
    EXPECT_EQ(t.builder->m_infoBox->getTempl()->getPath(), CoShipBuilder::kGunTooltipTempl);
    EXPECT_EQ(t.label("name"), "Gun mount");
    // Null and the present target change nothing.
    GameObject* shown = t.builder->m_infoBox.get();
    t.builder->showTooltip(nullptr, CoShipBuilder::kPieceTooltip);
    t.builder->showTooltip(t.go("entry"), CoShipBuilder::kPieceTooltip);
    EXPECT_EQ(t.builder->m_infoBox.get(), shown);
}

TEST(CoShipBuilder, KillingTheBuilderSwitchesPhysicsBackOn) {
    BuilderLevel t;
    t.frame();
    EXPECT_FALSE(WoPhysical::of(*t.env)->m_enabled);
    t.builder->getOwner()->kill();
    EXPECT_TRUE(WoPhysical::of(*t.env)->m_enabled);
    EXPECT_EQ(CoShipBuilder::find(t.env), nullptr);
}

// The piece last picked and the one under the pointer lose their highlight
// as the build phase ends: the battle shows them as they are.
TEST(CoShipBuilder, KillingTheBuilderEndsItsHighlights) {
    BuilderLevel t;
    t.frame();
    CoBuilderSelectable* wood = t.go("ship.wood")->co<CoBuilderSelectable>();
    CoBuilderSelectable* stone = t.go("ship.stone")->co<CoBuilderSelectable>();
    t.builder->setSelected(wood->getOwner());
    t.builder->setHovered(stone->getOwner());
    ASSERT_EQ(wood->m_mode, CoBuilderSelectable::kSelected);
    ASSERT_EQ(stone->m_mode, CoBuilderSelectable::kHovered);
    t.builder->getOwner()->kill();
    for (CoBuilderSelectable* piece : {wood, stone}) {
        EXPECT_FALSE(piece->m_isSelected || piece->m_isHovered);
        EXPECT_EQ(piece->m_mode, CoBuilderSelectable::kNormal);
    }
}

TEST(CoShipBuilder, AWeldLosingItsPiecesLeavesTheShipOnlyWhileTheBuilderLives) {
    for (bool building : {true, false}) {
        SCOPED_TRACE(building);
        BuilderLevel t(
            "<go name=\"ship\"><placement><transform><translate>960, 540</translate></transform></placement>"
            "<ship/><teamOwned><teamId>0</teamId></teamOwned>" +
            shipPieceAt("a", "/ship/woodPlate", 0, 0) + shipPieceAt("b", "/ship/woodPlate", 40, 0) +
            shipPieceAt("w", "/ship/weld", 20, 0,
                        "<weld><pieces><entry>parent.a</entry><entry>parent.b</entry></pieces></weld>") +
            "</go>" + (building ? "<go name=\"shipBuilder\" templs=\"/templs/builder/shipBuilder\"/>" : ""));
        t.frame();
        GameObject* weld = t.go("ship.w");
        ASSERT_TRUE(weld);
        GoTempl* shipTempl = t.go("ship")->getTempl();
        ASSERT_TRUE(shipTempl);
        ASSERT_EQ(shipTempl->m_childrenByName.count("w"), 1u);
        weld->co<CoWeld>()->removePiece(t.go("ship.b"));
        // Both ways the weld dies; in the build phase it leaves the ship's
        // template too, so the ship saves without it.
        EXPECT_TRUE(weld->isDead());
        EXPECT_EQ(shipTempl->m_childrenByName.count("w"), building ? 0u : 1u);
    }
}
