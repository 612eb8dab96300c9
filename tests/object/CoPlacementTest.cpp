/*
 * Checks how a placement component stores a game object's transform and hands it on. The tests
 * build a bare object with a placement, store transforms through its setters or an XML template,
 * and look at what comes out: the stored and the parallax-shifted transform, the cached inverse,
 * the change event and the store mark. Later tests start trees of objects, where a parent's
 * transform and a child's offset give the child's place, and save and reload templates with good
 * and bad numbers. Log captures are opened before the step whose report they are to hear.
 */
#include "ErrorCapture.h"
#include "LogCapture.h"

#include "object/CoPlacement.h"
#include "object/CoTempl.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "render/WoGraphical.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cmath>
#include <functional>

namespace {
// The object becomes the holder of the component, since the local pointer to it ends here. What
// out receives is a bare pointer, good for as long as the returned object lives, so callers keep
// that object in a variable even where they use the placement alone.
StrongPtr<GameObject> objectWithPlacement(CoPlacement** out = nullptr) {
    StrongPtr<GameObject> o(new GameObject);
    StrongPtr<Component> c = CoPlacement::MyDef::instance()->createComponent();
    o->setComponent(CoPlacement::typeName(), c.get());
    if (out) *out = static_cast<CoPlacement*>(c.get());
    return o;
}

// Rotation is applied to a point first and translation after it, so the position of the result is
// (x, y) whatever the angle.
Mat3 at(float x, float y, float angle = 0) { return Mat3::translation(Vec2(x, y)) * Mat3::rotation(angle); }

// Compares the nine elements with an absolute tolerance, for results that went through sines,
// products or an inverse.
void expectNear(const Mat3& a, const Mat3& b) {
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-4f) << "element " << i;
}

std::string str(const TiXmlNode& n) {
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    n.Accept(&printer);
    return printer.Str();
}
}  // namespace

TEST(CoPlacement, NewPlacement) {
    CoPlacement* p = nullptr;
    auto o = objectWithPlacement(&p);
    EXPECT_EQ(p->getTransform(), Mat3::identity());
    EXPECT_EQ(p->m_childOffset, Mat3::identity());
    EXPECT_EQ(p->m_spaceName, "default");
    EXPECT_EQ(p->m_parallaxScale, 0.f);
    EXPECT_EQ(p->m_parallaxAxis, -1);
    EXPECT_EQ(positionOf(o.get()), Vec2(0, 0));
    EXPECT_EQ(positionOf(nullptr), Vec2(0, 0));
    EXPECT_EQ(CoPlacement::typeName(), "placement");
    // The definition found by name is the same single instance that the class hands out, not an
    // equal copy.
    EXPECT_EQ(findDef("placement"), CoPlacement::MyDef::instance());
}

TEST(CoPlacement, PositionOfAnObjectWithoutPlacementIsReported) {
    StrongPtr<GameObject> bare(new GameObject);
    // The capture has to be in place before positionOf runs, since the report is made during that
    // call.
    ErrorCapture errors;
    EXPECT_EQ(positionOf(bare.get()), Vec2(0, 0));
    EXPECT_TRUE(errors.saw("Requested missing component placement"));
}

TEST(CoPlacement, EventFiresOnEveryStoreOfTheTransform) {
    CoPlacement* p = nullptr;
    auto o = objectWithPlacement(&p);
    std::vector<Mat3> seen;
    // The handler returns false and is called again at the next store, so seen grows by one entry
    // for each firing. The subscription lasts although the returned pointer is dropped.
    p->m_transformChangedEvent.subscribe(o.get(), [&](const Mat3& m) {
        seen.push_back(m);
        return false;
    });
    p->setTransform(at(1, 2));
    p->setParallaxedTransform(at(3, 4));  // no parallax: stored as it is
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], at(1, 2));
    EXPECT_EQ(seen[1], at(3, 4));
    EXPECT_EQ(p->getStoredTransform(), at(3, 4));

    TiXmlDocument doc;
    doc.Parse(
        "<placement><unparallaxedTransform><translate>5, 6</translate></unparallaxedTransform>"
        "<spaceName>ui</spaceName><parallaxAxis>0</parallaxAxis></placement>");
    StrongPtr<CoTempl> t = CoPlacement::MyDef::instance()->createTemplate(doc.RootElement());
    // Given an existing component, instantiate fills that one instead of making a new one, so the
    // listener subscribed above hears the template's store.
    t->instantiate(p);
    ASSERT_EQ(seen.size(), 3u);  // the transform fires; space and axis do not
    EXPECT_EQ(seen[2], at(5, 6));
    EXPECT_EQ(p->m_spaceName, "ui");
    EXPECT_EQ(p->m_parallaxAxis, 0);
}

TEST(CoPlacement, ParallaxPathOnlyForNonZeroScale) {
    CoPlacement* p = nullptr;
    auto o = objectWithPlacement(&p);
    p->setTransform(at(100, 0));
    // Addresses are compared, not values: with a scale of 0 no shifted copy is made and callers
    // get a reference to the stored matrix.
    EXPECT_EQ(&p->getTransform(), &p->getStoredTransform());  // the stored transform itself
    // The choice of path tests for exactly zero, without a tolerance, so even a scale this small
    // leaves the direct path.
    p->m_parallaxScale = 1e-6f;
    EXPECT_NE(&p->getTransform(), &p->getStoredTransform());
    // Outside an environment there is no view to follow: no shift.
    EXPECT_EQ(p->getTransform(), at(100, 0));
}

namespace {
// An object with a placement in an environment whose space "default" looks at (640, 360).
struct ParallaxWorld {
    // Links the chain a shift needs: the object's m_envDir leads to the directory, its m_env to
    // the environment, and there the space named by the placement gives the view centre. Without
    // m_envDir the object counts as outside an environment and gets no shift.
    ParallaxWorld() {
        dir->m_env = env.get();
        WoGraphical* space = WoGraphical::of(*env, "default");
        space->m_viewCenter[0] = 640;
        space->m_viewCenter[1] = 360;
        object = objectWithPlacement(&placement);
        object->m_envDir = dir.get();
    }
    // Declared before object, so these two are released after it and the object's link to the
    // directory holds until the object is gone.
    StrongPtr<Env> env{new Env};
    StrongPtr<EnvDir> dir{new EnvDir};
    StrongPtr<GameObject> object;
    CoPlacement* placement = nullptr;
};
}  // namespace

TEST(CoPlacement, ParallaxShiftsThePositionWithTheView) {
    // The shift is the view centre times the scale: (640, 360) * 0.5 = (320, 180). Axis -1 adds
    // both parts to (100, 0) and gives (420, 180), axis 0 adds x alone and gives (420, 0), axis 1
    // adds y alone and gives (100, 180).
    const struct {
        int axis;
        Vec2 position;
    } cases[] = {{-1, Vec2(420, 180)}, {0, Vec2(420, 0)}, {1, Vec2(100, 180)}};
    for (const auto& c : cases) {
        ParallaxWorld w;
        w.placement->m_parallaxScale = 0.5f;
        w.placement->m_parallaxAxis = c.axis;
        w.placement->setTransform(at(100, 0, 0.3f));
        const Mat3 effective = w.placement->getTransform();
        EXPECT_EQ(effective.getPosition(), c.position) << "axis " << c.axis;
        EXPECT_NEAR(effective.getAngle(), 0.3f, 1e-6f);  // only the position moves
        EXPECT_EQ(positionOf(w.object.get()), c.position);
    }
}

TEST(CoPlacement, ParallaxedTransformStoresWithoutTheShift) {
    ParallaxWorld w;
    w.placement->m_parallaxScale = 0.5f;
    std::vector<Vec2> fired;
    w.placement->m_transformChangedEvent.subscribe(w.object.get(), [&](const Mat3& m) {
        fired.push_back(m.getPosition());
        return false;
    });
    // The caller names the place as seen, and the placement takes the shift off before storing:
    // (420, 180) - (320, 180) = (100, 0). The event carries the stored value, while getTransform
    // adds the shift again.
    w.placement->setParallaxedTransform(at(420, 180));
    EXPECT_EQ(w.placement->getStoredTransform().getPosition(), Vec2(100, 0));
    EXPECT_EQ(fired, std::vector<Vec2>{Vec2(100, 0)});
    EXPECT_EQ(w.placement->getTransform().getPosition(), Vec2(420, 180));

    // Each space has its own view.
    WoGraphical* ui = WoGraphical::of(*w.env, "ui");
    // Now the shift is (200, 100) * 0.5 = (100, 50), so the stored (100, 0) shows at (200, 50).
    // Changing the space name is enough; no new store is needed for the new view to count.
    ui->m_viewCenter[0] = 200;
    ui->m_viewCenter[1] = 100;
    w.placement->m_spaceName = "ui";
    EXPECT_EQ(w.placement->getTransform().getPosition(), Vec2(200, 50));
}

TEST(CoPlacement, InverseOfTheStoredTransform) {
    CoPlacement* p = nullptr;
    auto o = objectWithPlacement(&p);
    // Uneven scale together with rotation makes this a matrix whose inverse can't be had by
    // negating the translation and the angle.
    Mat3 m = at(30, -20, 0.7f) * Mat3::scale(Vec2(2, 0.5f));
    p->setTransform(m);
    expectNear(p->getInverseTransform() * p->getTransform(), Mat3::identity());
    // The check above has already filled the cached inverse with that of m. A store that failed to
    // mark it stale would therefore show up here, as the old inverse instead of a move by (-1,
    // -1).
    p->setTransform(at(1, 1));  // the cache goes stale with every store
    expectNear(p->getInverseTransform(), at(-1, -1));
}

// A store is kept, and its inverse made anew, whoever listens; only the
// listeners other than the writer hear it.
TEST(CoPlacement, EveryStoreIsKeptWhoeverListens) {
    struct Case {
        const char* name;
        int listeners;
        bool writerListens;
        int heard;
    };
    const Case cases[] = {
        {"nobody", 0, false, 0},
        {"the writer alone", 0, true, 0},
        {"one other", 1, false, 1},
        {"the writer and two others", 2, true, 2},
    };
    for (const Case& c : cases) {
        CoPlacement* p = nullptr;
        auto o = objectWithPlacement(&p);
        int heard = 0;
        for (int i = 0; i < c.listeners; ++i) {
            p->m_transformChangedEvent.subscribe(o.get(), [&heard](const Mat3&) {
                ++heard;
                return false;
            });
        }
        auto writer = p->m_transformChangedEvent.subscribe(o.get(), [](const Mat3&) { return false; });
        // Dropping the pointer alone would not end the subscription, so it is cancelled first.
        // With writer null, setTransformFrom below gets no handler to pass over.
        if (!c.writerListens) {
            writer->cancel();
            writer = nullptr;
        }
        // Fills the cached inverse and lets a firing clear a cancelled writer off the list. The
        // store that follows then starts from a cached inverse that has to be replaced, also when
        // nobody is there to be told.
        p->setTransform(at(5, 5));
        expectNear(p->getInverseTransform(), at(-5, -5));
        // The preparing store was heard by the other listeners, so the count starts again from
        // zero.
        heard = 0;
        p->setTransformFrom(at(1, 2, 0.5f), writer.get());
        EXPECT_EQ(p->getStoredTransform(), at(1, 2, 0.5f)) << c.name;
        expectNear(p->getInverseTransform() * p->getTransform(), Mat3::identity());
        EXPECT_EQ(heard, c.heard) << c.name;
    }
}

// A writer that stops listening leaves the list to whoever comes next: its
// stores reach that listener, also when it is the only one on the list.
TEST(CoPlacement, AStoreByAWriterThatLeftReachesTheListenersAfterIt) {
    // With one later listener the list is as long as when the writer was alone on it; with two it
    // is longer. Both must be served, so being alone on the list can't be taken to mean being the
    // writer.
    for (const int after : {1, 2}) {
        SCOPED_TRACE(after);
        CoPlacement* p = nullptr;
        auto o = objectWithPlacement(&p);
        auto writer = p->m_transformChangedEvent.subscribe(o.get(), [](const Mat3&) { return false; });
        // The writer is the sole listener here, so this store has nobody to tell.
        p->setTransformFrom(at(1, 1), writer.get());
        writer->cancel();
        int heard = 0;
        std::vector<StrongPtr<PlacementEvent::Handler>> listeners;
        for (int i = 0; i < after; ++i) {
            listeners.push_back(p->m_transformChangedEvent.subscribe(o.get(), [&heard](const Mat3&) {
                ++heard;
                return false;
            }));
        }
        // The writer is cancelled but still held, so its address stays valid and can't be reused
        // by a new handler. It names none of the later listeners, and nobody is passed over.
        p->setTransformFrom(at(2, 2), writer.get());
        EXPECT_EQ(heard, after);
    }
}

// A store mark hears every store however it is made, each handler still
// hears it too, and the mark counts the first store after each look only.
TEST(CoPlacement, AStoreMarkHearsEveryStoreAlongsideTheHandlers) {
    CoPlacement* p = nullptr;
    auto o = objectWithPlacement(&p);
    EXPECT_FALSE(p->isListenedTo());
    int heardCount = 0;
    // The placement sets the flag in this very object, so the mark has to stay alive until
    // clearStoreMark takes it back.
    CoPlacement::StoreMark mark;
    mark.heardCount = &heardCount;
    ASSERT_TRUE(p->setStoreMark(&mark));
    EXPECT_TRUE(p->isListenedTo());
    int handled = 0;
    auto writer = p->m_transformChangedEvent.subscribe(o.get(), [&handled](const Mat3&) {
        ++handled;
        return false;
    });

    TiXmlDocument doc;
    doc.Parse("<placement><transform><translate>5, 6</translate></transform></placement>");
    StrongPtr<CoTempl> templ = CoPlacement::MyDef::instance()->createTemplate(doc.RootElement());
    // The mark is expected to hear the writer's own store, which the handler is spared: the writer
    // is the sole handler, hence 0 there. The parallaxed store and the template both give (5, 6),
    // so storing an unchanged transform counts as a store too.
    const struct {
        const char* how;
        std::function<void()> store;
        int handled;
    } stores[] = {
        {"setTransform", [&] { p->setTransform(at(1, 2)); }, 1},
        {"by the writer", [&] { p->setTransformFrom(at(3, 4), writer.get()); }, 0},
        {"parallaxed", [&] { p->setParallaxedTransform(at(5, 6)); }, 1},
        {"by a template", [&] { templ->instantiate(p); }, 1},
    };
    for (const auto& c : stores) {
        SCOPED_TRACE(c.how);
        // Clearing heard is what makes the mark count again; until then further stores leave
        // heardCount as it is.
        mark.heard = false;
        const int counted = heardCount;
        handled = 0;
        c.store();
        EXPECT_TRUE(mark.heard);
        EXPECT_EQ(heardCount, counted + 1);
        EXPECT_EQ(handled, c.handled);
        c.store();  // heard already: not counted again
        EXPECT_EQ(heardCount, counted + 1);
    }

    // One mark at a time; only its own setter takes it back.
    CoPlacement::StoreMark other;
    EXPECT_FALSE(p->setStoreMark(&other));
    // other does not hold the place, so this must leave mark in it; the store below proves that by
    // reaching mark.
    p->clearStoreMark(&other);
    mark.heard = false;
    p->setTransform(at(7, 8));
    EXPECT_TRUE(mark.heard);
    EXPECT_FALSE(other.heard);
    p->clearStoreMark(&mark);
    mark.heard = false;
    p->setTransform(at(9, 9));
    EXPECT_FALSE(mark.heard);
    writer->cancel();
    writer = nullptr;
    p->setTransform(at(9, 9));  // a firing drops the cancelled handler
    EXPECT_FALSE(p->isListenedTo());
    // With the first mark cleared the place is free again, so other is now accepted. It is taken
    // back before it goes out of scope.
    EXPECT_TRUE(p->setStoreMark(&other));
    p->clearStoreMark(&other);

    // A placement that follows another on demand moves without a store: no mark.
    CoPlacement* source = nullptr;
    auto sourceObject = objectWithPlacement(&source);
    // No mark is set at this point, so the refusal below comes from following alone.
    p->followOnDemand(source, Mat3::identity(), nullptr);
    EXPECT_FALSE(p->setStoreMark(&mark));
}

TEST(CoPlacement, ChildrenArePlacedWhenTheParentStarts) {
    CoPlacement* parentPlacement = nullptr;
    auto parent = objectWithPlacement(&parentPlacement);
    parentPlacement->setTransform(at(100, 50, static_cast<float>(M_PI / 2)));
    parentPlacement->m_spaceName = "far";

    CoPlacement* childPlacement = nullptr;
    auto child = objectWithPlacement(&childPlacement);
    childPlacement->m_childOffset = Mat3::translation(Vec2(10, 0));
    // Parent and child are linked in both directions before the start, as the start is what places
    // the children.
    child->setParent(parent.get());
    parent->addChild(child.get());
    StrongPtr<GameObject> bare(new GameObject);  // a child without placement is left alone
    parent->addChild(bare.get());

    parent->start();
    // The offset is applied in the parent's frame: a quarter turn makes (10, 0) into (0, 10),
    // which added to (100, 50) is (100, 60), and the child takes on the parent's angle.
    expectNear(childPlacement->getTransform(), at(100, 60, static_cast<float>(M_PI / 2)));
    EXPECT_EQ(childPlacement->m_spaceName, "far");

    // Afterwards children do not follow, and a new offset moves nothing.
    childPlacement->m_childOffset = Mat3::translation(Vec2(50, 0));
    parentPlacement->setTransform(at(0, 0));
    expectNear(childPlacement->getTransform(), at(100, 60, static_cast<float>(M_PI / 2)));
}

TEST(CoPlacement, TemplateWriteBackRoundTrip) {
    TiXmlDocument doc;
    doc.Parse(
        "<placement><transform><translate>10, 20</translate><rotate>0.5</rotate></transform>"
        "<childOffset><translate>1, 2</translate></childOffset><parallaxScale>0.5</parallaxScale>"
        "</placement>");
    StrongPtr<CoTempl> t = CoPlacement::MyDef::instance()->createTemplate(doc.RootElement());
    // Written into an empty element, so what appears comes from the template alone. Properties the
    // template has not set, such as spaceName, get no element.
    TiXmlElement out("placement");
    t->writeXml(out);
    EXPECT_EQ(str(out),
              "<placement><transform><translate>10, 20</translate><rotate>0.5</rotate>"
              "</transform><childOffset><translate>1, 2</translate></childOffset>"
              "<parallaxScale>0.5</parallaxScale></placement>");
    StrongPtr<CoTempl> again = CoPlacement::MyDef::instance()->createTemplate(&out);
    // With nullptr a new component is made, without a game object around it.
    StrongPtr<Component> a = t->instantiate(nullptr);
    StrongPtr<Component> b = again->instantiate(nullptr);
    expectNear(static_cast<CoPlacement*>(a.get())->getStoredTransform(),
               static_cast<CoPlacement*>(b.get())->getStoredTransform());
    EXPECT_EQ(static_cast<CoPlacement*>(b.get())->m_parallaxScale, 0.5f);
}

TEST(CoPlacement, MalformedTransformIsReportedAndReadAsIdentity) {
    TiXmlDocument doc;
    // The document has no file name, so the place in the report starts directly with the colon
    // before the line number.
    doc.Parse("<placement><transform><translate>ten, 20</translate></transform></placement>");
    LogCapture errors("error");
    StrongPtr<CoTempl> t = CoPlacement::MyDef::instance()->createTemplate(doc.RootElement());
    EXPECT_TRUE(
        errors.saw(":1: Bad value \"<translate>ten, 20</translate>\" for property transform of placement: "
                   "expected a transform"));
    // The bad value leaves the property set, to the identity; it is not treated as missing.
    ASSERT_TRUE(t->get<Mat3>("transform"));
    EXPECT_EQ(*t->get<Mat3>("transform"), Mat3::identity());
}

// Numbers no transform can carry: a zero scale has no inverse, and a number
// near float's range overflows whatever is multiplied by it. Each is one
// "error" line at the element, and the offset is the identity, which is what
// a placement without one has.
TEST(CoPlacement, AnOffsetBeyondTheBoundsIsReportedAtItsLineAndReadAsNone) {
    // Three outcomes are covered: steps that parse but give a matrix out of bounds, numbers that
    // are not finite, which get a message of their own, and good offsets. The last case also shows
    // that steps multiply from left to right in the order written, with xmirror as a scale of (-1,
    // 1).
    const struct {
        const char* steps;
        const char* reported;  // after "ship.xml:3: "; empty for a good offset
        Mat3 expected;
    } cases[] = {
        {"<translate>0, -200</translate><scale>0</scale>", "Bad value", Mat3::identity()},
        {"<translate>0, -200</translate><scale>1e20</scale>", "Bad value", Mat3::identity()},
        {"<translate>0, -200</translate><scale>1e30, 1e30</scale>", "Bad value", Mat3::identity()},
        {"<scale>-0, 1</scale>", "Bad value", Mat3::identity()},
        {"<rotate>1e30</rotate><scale>1e30</scale>", "Bad value", Mat3::identity()},
        {"<translate>1e30, 0</translate>", "Bad value", Mat3::identity()},
        {"<scale>nan, 1</scale>", "Property childOffset of placement holds a number that is not finite",
         Mat3::identity()},
        {"<scale>inf, inf</scale>", "Property childOffset of placement holds a number that is not finite",
         Mat3::identity()},
        {"<translate>0, -200</translate>", "", Mat3::translation(Vec2(0, -200))},
        {"<translate>-40, 20</translate><rotate>3.14159265</rotate><xmirror/>", "",
         at(-40, 20, 3.14159265f) * Mat3::scale(Vec2(-1, 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        TiXmlDocument doc("ship.xml");
        doc.Parse((std::string("<placement>\n\n<childOffset>") + c.steps + "</childOffset></placement>").c_str());
        LogCapture errors("error");
        StrongPtr<CoTempl> t = CoPlacement::MyDef::instance()->createTemplate(doc.RootElement());
        StrongPtr<Component> made = t->instantiate(nullptr);
        expectNear(static_cast<CoPlacement*>(made.get())->m_childOffset, c.expected);
        if (!*c.reported) {
            EXPECT_EQ(errors.lines(), std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(errors.lines().size(), 1u);
        // rfind with start 0 can match at the beginning alone, so this asks whether the line
        // starts with the text.
        EXPECT_EQ(errors.lines()[0].rfind(std::string("ship.xml:3: ") + c.reported, 0), 0u) << errors.lines()[0];
        EXPECT_NE(errors.lines()[0].find(c.steps), std::string::npos) << errors.lines()[0];
    }
}

// An offset set in memory and saved reads back as it was: a small scale that
// is usable exactly, and one too small to use as the numbers it holds, so
// that reading it reports it and takes none, as the same steps in a file do.
TEST(CoPlacement, ASavedOffsetReadsBackAsItWas) {
    const struct {
        Mat3 offset;
        const char* reported;  // after "ship.xml:1: "; empty for a good offset
        Mat3 expected;
    } cases[] = {
        {Mat3::translation(Vec2(-3.25e-5f, 0.1f)) * Mat3::scale(Vec2(1.2345678e-4f, 2)), "",
         Mat3::translation(Vec2(-3.25e-5f, 0.1f)) * Mat3::scale(Vec2(1.2345678e-4f, 2))},
        {Mat3::translation(Vec2(0, -200)) * Mat3::scale(Vec2(1e-7f, 1e-7f)),
         "Bad value \"<translate>0, -200</translate><scale>1e-07, 1e-07</scale>\" for property childOffset",
         Mat3::identity()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        // A template without an element has nothing set, so childOffset is the one property that
        // gets written.
        StrongPtr<CoTempl> t = CoPlacement::MyDef::instance()->createTemplate(nullptr);
        // set takes the offset without judging its size: the second case is accepted here and
        // refused when it is read back.
        ASSERT_TRUE(t->set<Mat3>("childOffset", c.offset));
        TiXmlElement written("placement");
        t->writeXml(written);
        TiXmlDocument saved("ship.xml");
        // The saved text is parsed again, so the numbers pass through their decimal form and must
        // be written with enough digits to give the same floats; the comparison below is exact.
        saved.Parse(str(written).c_str());
        LogCapture errors("error");
        StrongPtr<CoTempl> back = CoPlacement::MyDef::instance()->createTemplate(saved.RootElement());
        StrongPtr<Component> made = back->instantiate(nullptr);
        EXPECT_EQ(static_cast<CoPlacement*>(made.get())->m_childOffset, c.expected) << str(written);
        if (!*c.reported) {
            EXPECT_EQ(errors.lines(), std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(errors.lines().size(), 1u);
        EXPECT_EQ(errors.lines()[0].rfind(std::string("ship.xml:1: ") + c.reported, 0), 0u) << errors.lines()[0];
    }
}

// Offsets each within bounds can still multiply out of them when nested.
TEST(CoPlacement, AChildNestedOutOfBoundsIsReportedAndTakesItsParentsPlace) {
    CoPlacement* root = nullptr;
    auto rootObject = objectWithPlacement(&root);
    root->setTransform(at(100, 50));
    // One such offset is within bounds. Two nested ones multiply their scales to 10000 * 10000 =
    // 1e8, which is out of them.
    const Mat3 scaled = Mat3::translation(Vec2(10, 0)) * Mat3::scale(Vec2(10000, 10000));
    CoPlacement* middle = nullptr;
    auto middleObject = objectWithPlacement(&middle);
    middle->m_childOffset = scaled;
    CoPlacement* inner = nullptr;
    auto innerObject = objectWithPlacement(&inner);
    inner->m_childOffset = scaled;
    rootObject->addChild(middleObject.get());
    middleObject->setParent(rootObject.get());
    middleObject->addChild(innerObject.get());
    innerObject->setParent(middleObject.get());

    LogCapture errors("error");
    // Placing runs from the root down: middle gets its transform first, and inner falls back to
    // that one, since its own product is out of bounds. One report results.
    rootObject->start();
    expectNear(middle->getTransform(), at(100, 50) * scaled);
    expectNear(inner->getTransform(), middle->getTransform());
    EXPECT_EQ(errors.lines(), std::vector<std::string>{"an object made by code: the offsets of the objects this one is "
                                                       "nested in scale or move it out of bounds; it takes its "
                                                       "parent's place"});

    // A child made after its parent started is placed by the same rule.
    CoPlacement* late = nullptr;
    auto lateObject = objectWithPlacement(&late);
    late->m_childOffset = scaled;
    middleObject->addChild(lateObject.get());
    lateObject->setParent(middleObject.get());
    // The parent has already started, so the late child has to be placed by this call. Its offset
    // gives the same 1e8 and so a second line.
    placeUnderParent(lateObject.get());
    expectNear(late->getTransform(), middle->getTransform());
    EXPECT_EQ(errors.lines().size(), 2u);

    // A parent that code shrank to nothing is followed without a report.
    middle->setTransform(Mat3::scale(Vec2(0, 0)));
    placeUnderParent(lateObject.get());
    EXPECT_EQ(late->getTransform(), Mat3::scale(Vec2(0, 0)) * scaled);
    EXPECT_EQ(errors.lines().size(), 2u);
}

TEST(CoPlacement, HandlerDroppingTheLastHolderDuringTheEvent) {
    CoPlacement* p = nullptr;
    auto o = objectWithPlacement(&p);
    // A weak pointer watches without keeping the object alive; o is its last holder.
    WeakPtr<GameObject> watch(o);
    // The subscriptions belong to another object, so they don't end when o is let go in the middle
    // of the firing.
    StrongPtr<GameObject> listener(new GameObject);
    int calls = 0;
    p->m_transformChangedEvent.subscribe(listener.get(), [&](const Mat3&) {
        o = nullptr;  // the object and its placement must last until the firing ends
        ++calls;
        return false;
    });
    p->m_transformChangedEvent.subscribe(listener.get(), [&](const Mat3&) {
        ++calls;
        return false;
    });
    // The firing itself has to hold the object, as p is a bare pointer and o is emptied by the
    // first handler. After this line the object is gone and p must not be used.
    p->setTransform(at(1, 1));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(watch);
}
