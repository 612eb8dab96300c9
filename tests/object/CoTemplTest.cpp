/*
 * Checks how a component template reads its properties from an XML element, fills components with
 * them, is edited and is written back. A template remembers which properties are set; instantiate
 * passes those values to a new or given component and leaves the rest as they were. The tests use
 * CoProbe, whose speed setter counts its calls, and a local component that edits its own template
 * while being filled. Bad input is logged with file name and line, so the captures are opened
 * before the template is created.
 */
#include "ErrorCapture.h"
#include "TestComponents.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

namespace {
// The document is named probe.xml without a file being read; the name shows up in the reports.
// Elements returned by root() belong to doc, so an Xml must outlive the use of them.
struct Xml {
    explicit Xml(const char* text) : doc("probe.xml") { doc.Parse(text); }
    TiXmlElement* root() { return doc.RootElement(); }
    std::string str() {
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        doc.Accept(&printer);
        return printer.Str();
    }
    TiXmlDocument doc;
};

StrongPtr<CoTempl> probeTempl(Xml& xml) { return CoProbe::MyDef::instance()->createTemplate(xml.root()); }

// Its first property's setter edits the template being applied, as a hook of
// a higher area may: unsets the second property and sets the third.
class CoSelfEditing : public ComponentT<CoSelfEditing> {
public:
    static constexpr const char* className = "CoSelfEditing";
    struct MyDef : ComponentDefT<CoSelfEditing> {
        // Properties are applied in this order. first must stay ahead of the others, or its setter
        // would edit them too late to be noticed.
        MyDef() {
            property("first", &CoSelfEditing::setFirst);
            property("second", &CoSelfEditing::m_second);
            property("third", &CoSelfEditing::m_third);
        }
    };
    void setFirst(int first) {
        m_first = first;
        // Null during the preparing instantiation, so that the setter then just stores its value.
        if (!s_editing) return;
        s_editing->unset("second");
        s_editing->set<int>("third", 30);
    }
    // Points at the template without holding it, and is shared by the whole class, so a test must
    // set it back to null before the template goes.
    static inline CoTempl* s_editing = nullptr;
    int m_first = 0;
    int m_second = 0;
    int m_third = 0;
};
}  // namespace

TEST(CoTempl, ReadsEachPropertyFromItsElement) {
    Xml xml(
        "<probe><speed>2.5</speed><label>hi</label><names><entry>a</entry></names>"
        "<speed>9</speed></probe>");
    StrongPtr<CoTempl> t = probeTempl(xml);
    EXPECT_EQ(t->m_loadedFromXml, 1);
    EXPECT_TRUE(t->hasOwnProperty("speed"));
    EXPECT_TRUE(t->hasProperty("label"));
    EXPECT_FALSE(t->hasOwnProperty("count"));
    EXPECT_FALSE(t->hasOwnProperty("nothing"));
    ASSERT_TRUE(t->get<float>("speed"));
    EXPECT_EQ(*t->get<float>("speed"), 2.5f);  // the first element of the name wins
    EXPECT_EQ(t->get<int>("speed"), nullptr);  // asked with the wrong type
    EXPECT_EQ(t->get<int>("count"), nullptr);  // not set

    StrongPtr<CoTempl> empty = CoProbe::MyDef::instance()->createTemplate(nullptr);
    EXPECT_EQ(empty->m_loadedFromXml, 0);
    EXPECT_FALSE(empty->hasOwnProperty("speed"));
}

TEST(CoTempl, InstantiateSetsOnlyTheSetProperties) {
    Xml xml("<probe><speed>2.5</speed><on>false</on><numbers><entry>4</entry></numbers></probe>");
    StrongPtr<CoTempl> t = probeTempl(xml);
    StrongPtr<Component> made = t->instantiate(nullptr);
    auto* p = dynamic_cast<CoProbe*>(made.get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_speed, 2.5f);
    EXPECT_EQ(p->m_speedSets, 1);  // through the setter
    EXPECT_FALSE(p->m_on);
    EXPECT_EQ(p->m_numbers, std::vector<int>{4});
    EXPECT_EQ(p->m_count, 3);  // constructor defaults stay
    EXPECT_EQ(p->m_label, "none");
}

TEST(CoTempl, AnEditAfterAnInstantiationIsSeenByTheNext) {
    // The builder edits templates while objects are being made from them.
    Xml xml("<probe><speed>2.5</speed></probe>");
    StrongPtr<CoTempl> t = probeTempl(xml);
    auto made = [&] { return StrongPtr<Component>(t->instantiate(nullptr)); };
    // An instantiation before the first edit is needed: whatever the template has worked out about
    // its set properties must be redone after set and unset.
    StrongPtr<Component> before = made();
    EXPECT_EQ(static_cast<CoProbe*>(before.get())->m_count, 3);

    ASSERT_TRUE(t->set<int>("count", 8));
    StrongPtr<Component> set = made();
    EXPECT_EQ(static_cast<CoProbe*>(set.get())->m_count, 8);
    EXPECT_EQ(static_cast<CoProbe*>(set.get())->m_speed, 2.5f);

    t->unset("speed");
    StrongPtr<Component> unset = made();
    EXPECT_EQ(static_cast<CoProbe*>(unset.get())->m_speed, 1.5f);
    // The default comes from the constructor: the setter has not been called for an unset
    // property.
    EXPECT_EQ(static_cast<CoProbe*>(unset.get())->m_speedSets, 0);

    ASSERT_TRUE(t->set<int>("count", 4));  // a new value of a property set already
    EXPECT_EQ(static_cast<CoProbe*>(made().get())->m_count, 4);
}

TEST(CoTempl, AnEditBySetterWhileApplyingIsSeenByTheRestOfTheTable) {
    Xml xml("<selfEditing><first>1</first><second>2</second></selfEditing>");
    StrongPtr<CoTempl> t = CoSelfEditing::MyDef::instance()->createTemplate(xml.root());
    t->instantiate(nullptr);  // lists the set properties before the edit
    // The XML sets second to 2 and leaves third out. During the next run the setter of first
    // unsets second and sets third, so 0 and 30 below show that the edits were seen; values from
    // the earlier list would give 2 and 0.
    CoSelfEditing::s_editing = t.get();
    StrongPtr<Component> made = t->instantiate(nullptr);
    CoSelfEditing::s_editing = nullptr;
    auto* c = static_cast<CoSelfEditing*>(made.get());
    EXPECT_EQ(c->m_first, 1);
    EXPECT_EQ(c->m_second, 0);
    EXPECT_EQ(c->m_third, 30);
}

TEST(CoTempl, LaterTemplateWinsPropertyByProperty) {
    // Parent templates are instantiated into the same component before the
    // object's own one: a value set in the child wins, one set only in the
    // parent stays, one set nowhere keeps the default.
    Xml parentXml("<probe><speed>2</speed><count>5</count></probe>");
    Xml childXml("<probe><speed>7</speed></probe>");
    StrongPtr<Component> c = probeTempl(parentXml)->instantiate(nullptr);
    // Filling a given component returns that same component, with speed changed from 2 to 7 and
    // count still 5.
    EXPECT_EQ(probeTempl(childXml)->instantiate(c.get()), c);
    auto* p = static_cast<CoProbe*>(c.get());
    EXPECT_EQ(p->m_speed, 7.f);
    EXPECT_EQ(p->m_count, 5);
    EXPECT_EQ(p->m_label, "none");
}

TEST(CoTempl, InstantiateRefusesAComponentOfAnotherClass) {
    Xml xml("<probe><speed>2</speed></probe>");
    StrongPtr<Component> other(new CoA);
    ErrorCapture errors;
    // The same pointer comes back instead of a new component of the right class, so a caller who
    // casts the result without looking would have the wrong type.
    EXPECT_EQ(probeTempl(xml)->instantiate(other.get()), other);
    EXPECT_TRUE(errors.saw("Template of probe cannot fill a component of a"));
}

TEST(CoTempl, BadInputIsLoggedWithItsPlaceAndReadAsTheFallback) {
    Xml xml("<probe>\n<speed>fast</speed>\n<colour>red</colour>\n<on>True</on></probe>");
    LogCapture log;
    StrongPtr<CoTempl> t = probeTempl(xml);
    // Logged, never a fatal error: with nobody to answer one the game would end.
    EXPECT_TRUE(log.lines("engError").empty());
    EXPECT_EQ(
        log.lines("error"),
        (std::vector<std::string>{
            "probe.xml:2: Bad value \"fast\" for property speed of probe: expected a number; read as its fallback",
            "probe.xml:4: Bad value \"True\" for property on of probe: expected true or false; read as its "
            "fallback",
            "probe.xml:3: Unknown property colour of probe; ignored",
        }));
    // The fallback is 0, not the component's default of 1.5, and the property counts as set, so an
    // instantiation would overwrite the default with it.
    ASSERT_TRUE(t->get<float>("speed"));
    EXPECT_EQ(*t->get<float>("speed"), 0.f);
    EXPECT_FALSE(*t->get<bool>("on"));
    EXPECT_FALSE(t->hasOwnProperty("colour"));
}

TEST(CoTempl, ANumberThatIsNotFiniteIsLoggedAndTheDefaultKept) {
    // 1e39 is beyond a float's largest value, about 3.4e38, and so becomes infinite. For a pair,
    // one bad number is enough to refuse both.
    const struct {
        const char* element;
        const char* text;
    } cases[] = {
        {"speed", "nan"}, {"speed", "-Infinity"}, {"speed", "1e39"}, {"aim", "1, nan"}, {"aim", "INF, 2"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("<probe>\n<") + c.element + ">" + c.text + "</" + c.element + "></probe>";
        SCOPED_TRACE(text);
        Xml xml(text.c_str());
        LogCapture log;
        StrongPtr<CoTempl> t = probeTempl(xml);
        EXPECT_EQ(log.lines("error"), std::vector<std::string>{std::string("probe.xml:2: Property ") + c.element +
                                                               " of probe holds a number that is not finite (\"" +
                                                               c.text + "\"); it keeps its default"});
        // Unlike a text that is no number, which is read as 0, this leaves the property unset, so
        // instantiate doesn't touch it and the defaults 1.5 and (3, 4) remain.
        EXPECT_FALSE(t->hasOwnProperty(c.element));
        StrongPtr<Component> made = t->instantiate(nullptr);
        auto* p = static_cast<CoProbe*>(made.get());
        EXPECT_EQ(p->m_speed, 1.5f);
        EXPECT_EQ(p->m_speedSets, 0);
        EXPECT_EQ(p->m_aim, Vec2(3, 4));
    }
}

TEST(CoTempl, WriteBackRoundTrip) {
    Xml xml("<probe><colour>red</colour><speed>1.5</speed><count>2</count></probe>");
    StrongPtr<CoTempl> t;
    {
        ErrorCapture quiet;  // the unknown "colour" is reported
        t = probeTempl(xml);
    }
    // Unsetting also makes writeXml remove the count element that is already in the document.
    t->unset("count");
    EXPECT_TRUE(t->set<std::string>("label", "new"));
    EXPECT_TRUE(t->set<std::vector<std::string>>("names", {"p", "q"}));
    EXPECT_FALSE(t->set<int>("label", 3));  // wrong type: nothing changes
    EXPECT_FALSE(t->set<int>("nothing", 3));

    // speed is rewritten where it stands, count goes, and label and names are added at the end.
    // colour stays although the template ignored it on reading, so unknown elements survive a
    // save.
    t->writeXml(*xml.root());
    // Own elements are rewritten in place or appended; others stay untouched.
    EXPECT_EQ(xml.str(),
              "<probe><colour>red</colour><speed>1.5</speed><label>new</label>"
              "<names><entry>p</entry><entry>q</entry></names></probe>");

    // Reading the written element gives the same template.
    ErrorCapture quiet;
    StrongPtr<CoTempl> again = probeTempl(xml);
    EXPECT_EQ(*again->get<float>("speed"), 1.5f);
    EXPECT_EQ(*again->get<std::string>("label"), "new");
    EXPECT_EQ(*again->get<std::vector<std::string>>("names"), (std::vector<std::string>{"p", "q"}));
    EXPECT_FALSE(again->hasOwnProperty("count"));
    // Writing the reread template over its own text must change nothing, so repeated saves don't
    // make the text drift.
    Xml rewritten(xml.str().c_str());
    again->writeXml(*rewritten.root());
    EXPECT_EQ(rewritten.str(), xml.str());
}

TEST(CoTempl, WritingAnUnsetPropertyWithoutElementChangesNothing) {
    Xml xml("<probe><speed>3</speed></probe>");
    StrongPtr<CoTempl> t = probeTempl(xml);
    // The target is not the element the template was read from: speed has no element there and is
    // appended, while unset properties add none.
    Xml target("<probe><other/></probe>");
    t->writeXml(*target.root());
    EXPECT_EQ(target.str(), "<probe><other /><speed>3</speed></probe>");
}

TEST(CoTempl, BaseTemplateHasNothing) {
    // The base class knows no properties, so writing leaves even a speed element alone, and it has
    // no component class to make one of, hence the null result.
    StrongPtr<CoTempl> t(new CoTempl);
    Xml xml("<x><speed>1</speed></x>");
    t->writeXml(*xml.root());
    EXPECT_EQ(xml.str(), "<x><speed>1</speed></x>");
    EXPECT_FALSE(t->hasProperty("speed"));
    EXPECT_EQ(t->instantiate(nullptr), nullptr);
}
