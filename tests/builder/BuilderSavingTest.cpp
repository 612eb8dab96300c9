/*
 * Checks that builder objects write themselves into their templates, and that the text saved to
 * level.xml builds the same ship again. The round-trip tests change a running level, ask the ship
 * to save, run one frame, take the file's objects with savedGos and make a second level from them.
 * The other tests call saveToTemplate or refreshTempl directly and look at the templates without
 * reading a file. Placements are set and read as world transforms while a childOffset is relative
 * to the ship, so the ship's own transform takes part in each comparison of positions.
 */
#include "builder/CoBuilderSaveable.h"
#include "object/CoTempl.h"
#include "object/GoTempl.h"
#include "render/CoRenderLayer.h"
#include "ship/ShipTestLevel.h"

#include <gtest/gtest.h>

using namespace shiptest;

namespace {

// Appended to a piece's elements to give it the component whose saveToTemplate the tests rely on.
const char* kSaveable = "<builderSaveable/>";

// A turned ship away from the origin, so that an offset written as the world
// transform, or with the ship applied the wrong way round, reads back wrong.
std::string turnedShip(const std::string& body) {
    return "<go name=\"ship\"><placement><transform><translate>300, 200</translate><rotate>0.5</rotate>"
           "</transform></placement><ship/>" +
           body + "</go>";
}

// Two plates side by side and the weld between them, all saveable. The
// plates keep bodies of their own, so moving one leaves the other in place.
std::string twoWeldedPlates() {
    const std::string own = std::string(kSaveable) + "<body><mergeable>false</mergeable></body>";
    // The weld names its plates by paths through its parent, so the entries depend on the plates'
    // names A and B and on all three being children of the ship.
    return turnedShip(piece("A", "/plate", -20, 0, own) + piece("B", "/plate", 20, 0, own) +
                      "<go name=\"w\" templs=\"/weldBase\"><placement><childOffset><translate>0, 0</translate>"
                      "</childOffset></placement><weld><pieces><entry>parent.A</entry><entry>parent.B</entry>"
                      "</pieces></weld><builderSaveable/></go>");
}

// The saved level file's "go" elements, to read into a new level.
std::string savedGos(ShipLevel& level) {
    // The first opening tag and the last closing tag bound the text, so a nested list stays inside
    // it. The 5 is the length of the opening tag: with the tags at 10 and 50, the text starts at
    // 15 and is 35 long. If either tag is absent the result is empty, which the first test asserts
    // against.
    std::string saved = level.scratch.read("level.xml");
    const size_t open = saved.find("<gos>");
    const size_t close = saved.rfind("</gos>");
    if (open == std::string::npos || close == std::string::npos) return "";
    return saved.substr(open + 5, close - open - 5);
}

// The object and its placement are used without a check, so the path must name an object that has
// one. Tests assert that a reloaded object exists before they come here.
Mat3 worldOf(ShipLevel& level, const std::string& path) {
    return level.go(path)->co<CoPlacement>()->getStoredTransform();
}

// Compares all nine matrix elements. The tolerance leaves room for float products and for the trip
// through text.
void expectNear(const Mat3& a, const Mat3& b) {
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-3f) << "element " << i;
}

// False both when the template has no component template under the tag and when it has one that
// does not set the property itself, so an absent component and an unwritten value read alike.
bool ownsProperty(GoTempl* templ, const std::string& tag, const std::string& name) {
    auto it = templ->coTempls().find(tag);
    return it != templ->coTempls().end() && it->second->hasOwnProperty(name);
}

}  // namespace

// Plate A is moved, plate B only gets a layer, and the weld is left alone, so one save covers a
// changed offset, an unchanged one, a layer and a list of pieces.
TEST(BuilderSaving, ASavedShipReloadsWithThePiecesPlacementsLayersAndWelds) {
    Mat3 movedA;
    std::string gos;
    {
        // The inner scope ends the first level before the second is made; only the matrix and the
        // text outlive it.
        ShipLevel level(twoWeldedPlates());
        const Mat3 ship = worldOf(level, "/ship");
        // Built from the ship's transform, since setTransform takes a world transform: A ends at
        // (-25, 15) in the ship's space, turned a further 0.3.
        movedA = ship * Mat3::translation(Vec2(-25, 15)) * Mat3::rotation(0.3f);
        level.go("/ship.A")->co<CoPlacement>()->setTransform(movedA);
        level.go("/ship.B")->co<CoRenderLayer>()->setLayer(7);
        level.go("/ship")->co<CoShip>()->requestSave();
        level.frames(1);
        gos = savedGos(level);
    }
    ASSERT_FALSE(gos.empty());

    ShipLevel reloaded(gos);
    ASSERT_TRUE(reloaded.go("/ship.A"));
    ASSERT_TRUE(reloaded.go("/ship.B"));
    expectNear(worldOf(reloaded, "/ship.A"), movedA);
    expectNear(worldOf(reloaded, "/ship.B"), worldOf(reloaded, "/ship") * Mat3::translation(Vec2(20, 0)));
    EXPECT_EQ(reloaded.go("/ship.B")->co<CoRenderLayer>()->getLayer(), 7);
    GameObject* weld = reloaded.go("/ship.w");
    ASSERT_TRUE(weld);
    ASSERT_EQ(weld->co<CoWeld>()->m_pieces.size(), 2u);
    // The weld listing two pieces is one half of the link; each plate must also know its weld.
    EXPECT_EQ(reloaded.pieceOf("/ship.A")->getWelds().size(), 1u);
    EXPECT_EQ(reloaded.pieceOf("/ship.B")->getWelds().size(), 1u);
}

TEST(BuilderSaving, AWeldMadeByCodeWritesItsPieces) {
    std::string gos;
    {
        ShipLevel level(turnedShip(piece("A", "/plate", -20, 0, kSaveable) + piece("B", "/plate", 20, 0, kSaveable)));
        GameObject* ship = level.go("/ship");
        // The new template is placed inside the ship's template, which is what the save writes;
        // its name becomes the object's path, "/ship.weld9", after the reload.
        StrongPtr<GoTempl> templ =
            level.env->findTempl("/weldBase")->createInDir(level.templates.get(), ship->getTempl());
        templ->setName("weld9");
        StrongPtr<GameObject> weld = templ->create(ship, false);
        weld->setComponent(CoBuilderSaveable::typeName(), new CoBuilderSaveable);
        // The pieces are given to the component and not to its template, so they reach the file
        // only if saving writes them back. They are added, like the saveable component, before
        // start().
        weld->co<CoWeld>()->addPiece(level.go("/ship.A"));
        weld->co<CoWeld>()->addPiece(level.go("/ship.B"));
        weld->start();
        ship->co<CoShip>()->requestSave();
        level.frames(1);
        gos = savedGos(level);
    }
    ShipLevel reloaded(gos);
    GameObject* weld = reloaded.go("/ship.weld9");
    ASSERT_TRUE(weld) << gos;
    EXPECT_EQ(weld->co<CoWeld>()->m_pieces.size(), 2u) << gos;
}

TEST(BuilderSaving, WritesOnlyWhatTheObjectHasAndAlwaysRaisesTheEvent) {
    struct Case {
        const char* components;
        bool offset;
        bool layer;
    };
    // Each row pairs the components present with the properties expected in the template
    // afterwards. The first row has neither, yet the event must still be raised once.
    const Case cases[] = {
        {"", false, false},
        {"<placement/>", true, false},
        {"<renderLayer/>", false, true},
        {"<placement/><renderLayer/>", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        ShipLevel level(turnedShip(std::string("<go name=\"x\">") + c.components + kSaveable + "</go>"));
        GameObject* x = level.go("/ship.x");
        int raised = 0;
        auto* saveable = x->co<CoBuilderSaveable>();
        // Subscribed before the save, because the event is raised during saveToTemplate itself; no
        // frame is run in between.
        saveable->m_onSaving->subscribe(x, [&raised] { ++raised; });
        saveable->saveToTemplate();
        EXPECT_EQ(raised, 1);
        EXPECT_EQ(ownsProperty(x->getTempl(), "placement", "childOffset"), c.offset);
        EXPECT_EQ(ownsProperty(x->getTempl(), "renderLayer", "layer"), c.layer);
    }
}

TEST(BuilderSaving, AnUnmovedPieceWritesItsOffsetExplicitly) {
    // The plate's offset comes from its parent template; after a save the
    // ship's own template holds it.
    ShipLevel level("<go name=\"base\" instance=\"false\"><placement/><ship/>" +
                    piece("A", "/plate", 40, -10, kSaveable) + "</go>" +
                    "<go name=\"ship\" templs=\"/base\"><placement><transform><translate>300, 200</translate>"
                    "</transform></placement></go>");
    GameObject* a = level.go("/ship.A");
    ASSERT_TRUE(a);
    a->co<CoBuilderSaveable>()->saveToTemplate();
    GoTempl* templ = a->getTempl();
    // The plate came from the base template, so this shows that saving moved it to a template
    // inside the ship's own and left the base out of it.
    EXPECT_EQ(templ->m_outer, level.go("/ship")->getTempl());
    const Mat3* offset = templ->getComponentTempl("placement")->get<Mat3>("childOffset");
    ASSERT_TRUE(offset);
    expectNear(*offset, Mat3::translation(Vec2(40, -10)));
}

TEST(BuilderSaving, RefreshTemplFollowsTheParentsTemplate) {
    // The "other" object is a second root whose child Q starts with a template outside the ship's.
    ShipLevel level(turnedShip(piece("A", "/plate", 0, 0)) +
                    "<go name=\"other\"><placement/><go name=\"Q\"><placement/></go></go>");
    GameObject* ship = level.go("/ship");
    GoTempl* shipTempl = ship->getTempl();
    GameObject* a = level.go("/ship.A");
    GoTempl* aTempl = a->getTempl();

    // A root keeps its template; so does a child already under its parent's.
    ship->refreshTempl();
    EXPECT_EQ(ship->getTempl(), shipTempl);
    a->refreshTempl();
    EXPECT_EQ(a->getTempl(), aTempl);

    // Moved under the ship, Q gets a child template of the ship's, made once.
    StrongPtr<GameObject> q(level.go("/other.Q"));
    GoTempl* oldTempl = q->getTempl();
    // The move takes three steps: the parent link, the ship's child list and the name. The strong
    // pointer holds Q throughout.
    q->setParent(ship);
    ship->addChild(q.get());
    ship->nameChild("Q", q.get());
    // Counted after the object has moved but before its template follows, so the final count of
    // one more comes from refreshTempl alone. A second refresh must find the template already in
    // place and add nothing.
    const size_t before = shipTempl->m_children.size();
    q->refreshTempl();
    GoTempl* moved = q->getTempl();
    ASSERT_NE(moved, oldTempl);
    EXPECT_EQ(moved->m_outer, shipTempl);
    EXPECT_EQ(moved->m_name, "Q");
    EXPECT_TRUE(moved->m_attached);
    q->refreshTempl();
    EXPECT_EQ(q->getTempl(), moved);
    EXPECT_EQ(shipTempl->m_children.size(), before + 1);
}
