#include "object/TemplTestSupport.h"

#include "object/CoSpawner.h"
#include "object/CoTempl.h"
#include "object/InstantiationContext.h"
#include "object/TemplNotFoundException.h"

#include "LogCapture.h"
#include "ScopedServices.h"
#include "fs/FileWriter.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

class GoTemplTest : public TemplTest {
protected:
    void SetUp() override {
        TemplTest::SetUp();
        m_root = openTree();
        m_env = new Env(m_root.get());
    }
    // A started object of a top-level template, made into its directory.
    StrongPtr<GameObject> make(const std::string& path) {
        GoTempl* t = m_env->findTempl(path);
        EXPECT_TRUE(t) << path;
        if (!t) return nullptr;
        return t->instantiate(m_env->findDir(t->m_dir->m_templPath), nullptr, true, nullptr, true);
    }
    static std::vector<std::string> chainOf(GoTempl* t) {
        std::vector<GoTempl*> chain;
        t->collectParentTempls(chain);
        std::vector<std::string> out;
        for (GoTempl* c : chain) out.push_back(c->getPath());
        return out;
    }

    StrongPtr<TemplDir> m_root;
    StrongPtr<Env> m_env;
};

TEST_F(GoTemplTest, ReadsNameParentsComponentsAndChildren) {
    GoTempl* ship = m_env->findTempl("ship");
    ASSERT_TRUE(ship);
    EXPECT_EQ(ship->m_name, "ship");
    EXPECT_EQ(ship->m_children.size(), 3u);
    EXPECT_EQ(ship->m_childrenByName.size(), 2u);
    EXPECT_EQ(ship->m_childrenByName["gun"]->m_outer, ship);
    EXPECT_EQ(ship->m_childrenByName["gun"]->getPath(), "/ship.gun");
    EXPECT_EQ(ship->coTempls().count("probe"), 1u);
    EXPECT_EQ(ship->ownComponentTempl("probe")->m_goTempl, ship);
    // Two spaces between the names give no empty parent.
    EXPECT_EQ(m_env->findTempl("mixedOwn")->m_parentNames, (std::vector<std::string>{"red", "blue"}));
    // An element whose name is no registered tag is ignored.
    EXPECT_TRUE(m_env->findTempl("unknownTag")->coTempls().empty());
    EXPECT_EQ(m_env->findTempl("ui/hud")->getPath(), "/ui/hud");
}

TEST_F(GoTemplTest, ParentsApplyInOrderAndTheTemplateOverridesThem) {
    struct Case {
        const char* templ;
        float speed;
        int count;
        const char* label;
    } cases[] = {
        {"base", 1, 3, "base"},      {"red", 2, 3, "base"}, {"mixed", 3, 7, "base"},  // the parent named second wins
        {"mixedOwn", 9, 7, "base"},   // the template's own value wins over both
        {"skin", 1.5f, 3, "button"},  // a parent path from the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        StrongPtr<GameObject> o = make(c.templ);
        ASSERT_TRUE(probe(o.get()));
        EXPECT_EQ(probe(o.get())->m_speed, c.speed);
        EXPECT_EQ(probe(o.get())->m_count, c.count);
        EXPECT_EQ(probe(o.get())->m_label, c.label);
        EXPECT_EQ(o->getTempl(), m_env->findTempl(c.templ));
        EXPECT_EQ(o->getState(), GameObject::Started);
    }
}

TEST_F(GoTemplTest, ChildTemplates) {
    StrongPtr<GameObject> ship = make("ship");
    // "spare" is not instantiated; the unnamed child is made but not named.
    ASSERT_EQ(ship->children().size(), 2u);
    GameObject* gun = ship->findChild("gun");
    ASSERT_TRUE(gun);
    EXPECT_EQ(probe(gun)->m_label, "gun");
    EXPECT_EQ(gun->getParent(), ship.get());
    EXPECT_EQ(probe(ship->children()[1].get())->m_label, "deck");
    EXPECT_FALSE(ship->findChild("spare"));
    EXPECT_EQ(gun->getState(), GameObject::Started);

    // The parent's "gun" and the template's own "gun" fill one object.
    StrongPtr<GameObject> big = make("bigShip");
    ASSERT_EQ(big->children().size(), 2u);
    GameObject* bigGun = big->findChild("gun");
    EXPECT_EQ(probe(bigGun)->m_label, "gun");
    EXPECT_EQ(probe(bigGun)->m_count, 2);
    EXPECT_EQ(bigGun->getTempl(), m_env->findTempl("bigShip.gun"));

    StrongPtr<GameObject> onlySpare = make("onlySpare");
    EXPECT_TRUE(onlySpare->children().empty());

    // A nested template whose parent is its sibling, named through "parent".
    StrongPtr<GameObject> hud = make("ui/hud");
    EXPECT_EQ(probe(hud->findChild("icon"))->m_label, "button");
}

TEST_F(GoTemplTest, ActiveFlagAndDirectoryEntry) {
    EXPECT_FALSE(make("hidden")->isActive());
    EXPECT_TRUE(make("capital")->isActive());  // only the exact word "false" counts
    StrongPtr<GameObject> first = make("base");
    StrongPtr<GameObject> second = make("base");
    EnvDir* dir = m_env->findDir("/");
    EXPECT_EQ(dir->m_objects["base"].get(), first.get());
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->m_envDir, dir);
}

// A build keeps what it looked up for the next build of the same template:
// each of these changes between two builds must be seen by the second.
TEST_F(GoTemplTest, ARenamedTemplateIsEnteredUnderItsNewName) {
    EnvDir* dir = m_env->findDir("/");
    StrongPtr<GameObject> first = make("base");
    m_env->findTempl("base")->setName("basis");
    StrongPtr<GameObject> second = make("basis");
    EXPECT_EQ(dir->m_objects["base"].get(), first.get());
    EXPECT_EQ(dir->m_objects["basis"].get(), second.get());
}

TEST_F(GoTemplTest, ANameForgottenInItsDirectoryGoesToTheNextBuild) {
    EnvDir* dir = m_env->findDir("/");
    StrongPtr<GameObject> first = make("base");
    StrongPtr<GameObject> second = make("base");
    // Another object of the name is not the one named: nothing is forgotten.
    dir->forgetObject("base", second.get());
    EXPECT_EQ(dir->m_objects["base"].get(), first.get());
    dir->forgetObject("base", first.get());
    StrongPtr<GameObject> third = make("base");
    EXPECT_EQ(dir->m_objects["base"].get(), third.get());
}

TEST_F(GoTemplTest, AParentRenamedBetweenBuildsIsNoLongerFound) {
    EXPECT_EQ(probe(make("red").get())->m_label, "base");
    m_env->findTempl("base")->setName("basis");
    LogCapture log;
    EXPECT_EQ(probe(make("red").get())->m_label, "none");
    EXPECT_TRUE(log.saw("engError", "Parent templ base not found"));
}

TEST_F(GoTemplTest, AnAliasOverTheTemplatesDirectoryMovesWhereItsParentsAreFound) {
    GoTempl* templ = m_env->findTempl("ui/deep/fromParentDir");
    EnvDir* root = m_env->m_rootDir.get();
    root->findDir("elsewhere");
    // Held, so the alias itself (not the old directory going) is what changes the walk.
    StrongPtr<EnvDir> deep(m_env->findDir("ui/deep"));
    EXPECT_EQ(probe(templ->instantiate(root, nullptr, false, nullptr, true).get())->m_label, "button");
    root->alias("/ui/deep", "/elsewhere");
    LogCapture log;
    // "../hud.button" now goes up from /elsewhere, to the root, which has no "hud".
    EXPECT_EQ(probe(templ->instantiate(root, nullptr, false, nullptr, true).get()), nullptr);
    EXPECT_TRUE(log.saw("engError", "Parent templ ../hud.button not found"));
}

TEST_F(GoTemplTest, EachEnvironmentOnOneTreeBuildsInItsOwnDirectories) {
    StrongPtr<Env> other(new Env(m_root.get()));
    GoTempl* templ = m_env->findTempl("ui/deep/fromParentDir");
    // The parent is found in the ui directory of the building environment,
    // where its name is entered.
    for (Env* env : {m_env.get(), other.get(), m_env.get()}) {
        StrongPtr<GameObject> made = templ->instantiate(env->m_rootDir.get(), nullptr, false, nullptr, true);
        EXPECT_EQ(env->findDir("ui")->m_objects.count("button"), 1u);
    }
    EXPECT_NE(m_env->findDir("ui")->m_objects["button"], other->findDir("ui")->m_objects["button"]);
}

// A template path in a component template names what a fresh look-up would,
// whatever the templates went through since the last build that resolved it.
TEST_F(GoTemplTest, ATemplatePathInAComponentFollowsEditsOfTheTemplates) {
    struct Case {
        const char* name;
        // Edits the templates of the environment; gives what "egg" names afterwards.
        std::function<GoTempl*(Env&)> edit;
    };
    const std::vector<Case> cases = {
        {"renamed",
         [](Env& env) -> GoTempl* {
             env.findTempl("spawn/egg")->setName("hatched");
             return nullptr;
         }},
        {"taken out",
         [](Env& env) -> GoTempl* {
             env.findTempl("spawn/egg")->detachFromDir();
             return nullptr;
         }},
        {"replaced",
         [](Env& env) {
             StrongPtr<GoTempl> made = env.findTempl("base")->createInDir(env.m_templDir->childDir("spawn"), nullptr);
             made->setName("egg");
             return made.get();
         }},
    };
    for (const Case& c : cases) {
        StrongPtr<TemplDir> tree = openTree();
        StrongPtr<Env> env(new Env(tree.get()));
        GoTempl* once = env->findTempl("spawn/once");
        StrongPtr<GoTempl> egg(env->findTempl("spawn/egg"));
        auto spawnee = [&] {
            StrongPtr<GameObject> made = once->instantiate(env->findDir("spawn"), nullptr, false, nullptr, true);
            return made->co<CoSpawner>()->m_spawneeTempl.get();
        };
        EXPECT_EQ(spawnee(), egg.get()) << c.name;
        GoTempl* expected = c.edit(*env);
        EXPECT_EQ(spawnee(), expected) << c.name;
    }
}

TEST_F(GoTemplTest, CreateMakesAChildInTheParentsDirectory) {
    StrongPtr<GameObject> ship = make("ship");
    GoTempl* base = m_env->findTempl("base");
    StrongPtr<GameObject> made = base->create(ship.get(), false);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getParent(), ship.get());
    EXPECT_EQ(ship->findChild("base"), made.get());
    EXPECT_EQ(made->getState(), GameObject::Created);
    EXPECT_EQ(made->m_envDir.get(), ship->m_envDir.get());
    LogCapture log;
    EXPECT_FALSE(base->create(nullptr, true));
    EXPECT_TRUE(log.saw("engError", "GoTempl cannot create with Null parentGo"));
}

TEST_F(GoTemplTest, BadParentsAreReportedWithTheTemplatePathAndSkipped) {
    {
        LogCapture log;
        StrongPtr<GameObject> o = make("orphan");
        ASSERT_TRUE(o);
        EXPECT_TRUE(log.saw("engError", "Parent templ nowhere not found"));
        EXPECT_EQ(probe(o.get())->m_label, "base");  // the next parent still applies
    }
    {
        // A missing directory is reported at the look-up, and nothing ends.
        LogCapture log;
        StrongPtr<GameObject> o = make("lost");
        ASSERT_TRUE(o);
        EXPECT_EQ(log.lines("engError"),
                  (std::vector<std::string>{"Template directory not found in path nofolder/base"}));
        EXPECT_FALSE(probe(o.get()));
    }
    LogCapture log;
    EXPECT_EQ(m_env->findTempl("nofolder/x"), nullptr);
    EXPECT_TRUE(log.saw("engError", "nofolder/x"));
    EXPECT_EQ(m_env->findTempl("ui/missing"), nullptr);  // a missing name is no error
    EXPECT_EQ(log.lines("engError").size(), 1u);
}

TEST_F(GoTemplTest, ParentCyclesAreReportedOnceWithTheirPlaceAndCut) {
    struct Case {
        const char* name;
        const char* report;
    } cases[] = {
        {"cycle/a", "cycle/objects.xml:3: GoTempl /cycle/a inherits from itself"},
        {"cycle/me", "cycle/objects.xml:4: GoTempl /cycle/me inherits from itself"},
        {"cycle/nest", "cycle/objects.xml:6: GoTempl /cycle/nest contains itself"},
        // Each of two children inherits its outer template: without the cut
        // the copies would double at every level.
        {"cycle/tree", "cycle/objects.xml:10: GoTempl /cycle/tree contains itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        StrongPtr<GameObject> o = make(c.name);
        ASSERT_TRUE(o);
        ASSERT_EQ(log.lines("error").size(), 1u);
        EXPECT_NE(log.lines("error")[0].find(c.report), std::string::npos) << log.lines("error")[0];
        EXPECT_TRUE(log.lines("engError").empty());
    }
    StrongPtr<GameObject> a = make("cycle/a");
    EXPECT_EQ(probe(a.get())->m_label, "a");
    // The chain stops where the cycle closes.
    LogCapture log;
    EXPECT_EQ(chainOf(m_env->findTempl("cycle/a")), (std::vector<std::string>{"/cycle/b"}));
    EXPECT_TRUE(log.saw("error", "GoTempl /cycle/a inherits from itself"));

    // The children of the tree are made once, without copies of the tree inside.
    StrongPtr<GameObject> tree = make("cycle/tree");
    for (const char* child : {"l", "r"}) {
        ASSERT_TRUE(tree->findChild(child));
        EXPECT_TRUE(tree->findChild(child)->children().empty());
    }
}

TEST_F(GoTemplTest, InheritanceChain) {
    EXPECT_EQ(chainOf(m_env->findTempl("mixed")), (std::vector<std::string>{"/blue", "/base", "/red", "/base"}));
    // A nested template also inherits from the namesakes in its outer template's parents.
    EXPECT_EQ(chainOf(m_env->findTempl("bigShip.gun")), (std::vector<std::string>{"/ship.gun"}));
    GoTempl* mixed = m_env->findTempl("mixed");
    EXPECT_TRUE(mixed->hasComponentTempl("probe"));
    EXPECT_FALSE(mixed->hasComponentTempl("timedKill"));
    std::vector<CoTempl*> found;
    mixed->findCoTempls("probe", found);
    EXPECT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], m_env->findTempl("blue")->ownComponentTempl("probe"));
    // A template's own component template comes before its parents'.
    GoTempl* mixedOwn = m_env->findTempl("mixedOwn");
    mixedOwn->findCoTempls("probe", found);
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0], mixedOwn->ownComponentTempl("probe"));
}

TEST_F(GoTemplTest, ChildTemplatesMadeOnDemand) {
    GoTempl* big = m_env->findTempl("bigShip");
    GoTempl* attached = big->getOrCreateChild("turret", true);
    EXPECT_TRUE(attached->m_attached);
    EXPECT_EQ(attached->m_element->Parent(), big->m_element);
    EXPECT_EQ(big->getOrCreateChild("turret", true), attached);

    // Detached: kept out of the XML, inheriting from the parent's namesake.
    GoTempl* gun = big->getOrCreateChild("gun", false);
    EXPECT_EQ(gun, big->m_childrenByName["gun"].get());  // exists already
    GoTempl* deck = m_env->findTempl("red")->getOrCreateChild("deck", false);
    EXPECT_FALSE(deck->m_attached);
    EXPECT_TRUE(deck->m_parentNames.empty());
    GoTempl* bigDeck = m_env->findTempl("bigShip")->getOrCreateChild("gunner", false);
    EXPECT_TRUE(bigDeck->m_parentNames.empty());
    m_env->findTempl("ship")->getOrCreateChild("mast", true);
    GoTempl* mast = big->getOrCreateChild("mast", false);
    EXPECT_EQ(mast->m_parentNames, (std::vector<std::string>{"/ship.mast"}));

    // A child object made by code takes its template from its parent's on demand.
    StrongPtr<GameObject> ship = make("ship");
    StrongPtr<GameObject> crew(new GameObject);
    crew->setParent(ship.get());
    ship->addChild(crew.get());
    ship->nameChild("crew", crew.get());
    ASSERT_TRUE(crew->getTempl());
    EXPECT_EQ(crew->getTempl()->getPath(), "/ship.crew");
}

TEST_F(GoTemplTest, ComponentTemplatesMadeOnDemand) {
    GoTempl* hidden = m_env->findTempl("hidden");
    CoTempl* made = hidden->getComponentTempl("probe");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->m_goTempl, hidden);
    EXPECT_EQ(hidden->getComponentTempl("probe"), made);
    EXPECT_EQ(hidden->getComponentTempl("noSuchTag"), nullptr);
}

TEST_F(GoTemplTest, RenameDetachAndDerive) {
    GoTempl* red = m_env->findTempl("red");
    StrongPtr<GoTempl> held(red);
    red->setName("crimson");
    EXPECT_EQ(m_env->findTempl("red"), nullptr);
    EXPECT_EQ(m_env->findTempl("crimson"), red);
    EXPECT_STREQ(red->m_element->Attribute("name"), "crimson");

    GoTempl* ship = m_env->findTempl("ship");
    StrongPtr<GoTempl> heldShip(ship);
    ship->detachFromDir();
    EXPECT_EQ(m_env->findTempl("ship"), nullptr);
    EXPECT_FALSE(ship->m_attached);
    // The detached template keeps its own copy of the XML, children included.
    EXPECT_STREQ(ship->m_childrenByName["gun"]->m_element->Attribute("name"), "gun");
    EXPECT_EQ(ship->m_childrenByName["gun"]->m_element->Parent(), ship->m_element);

    StrongPtr<GoTempl> derived = m_env->findTempl("blue")->createInDir(m_root->childDir("empty"), nullptr);
    EXPECT_STREQ(derived->m_element->Attribute("templs"), "/blue");
    EXPECT_EQ(derived->m_parentNames, (std::vector<std::string>{"/blue"}));
    StrongPtr<GameObject> o = derived->instantiate(m_env->findDir("empty"), nullptr, true, nullptr, true);
    EXPECT_EQ(probe(o.get())->m_speed, 3);
    EXPECT_STREQ(m_root->childDir("empty")->firstDocument().Value(), "/objects/empty/objects.xml");
}

TEST_F(GoTemplTest, SaveAndReloadIsByteStable) {
    useScratchCopy();
    m_root = openTree();
    m_env = new Env(m_root.get());
    GoTempl* blue = m_env->findTempl("blue");
    ASSERT_TRUE(blue->ownComponentTempl("probe")->set<float>("speed", 4.5f));
    std::vector<std::string> saved;
    {
        ScopedServices saving(&Services::templSaved, [&saved](const std::string& path) { saved.push_back(path); });
        ASSERT_TRUE(blue->save());
    }
    EXPECT_EQ(saved, (std::vector<std::string>{"/objects/objects.xml"}));
    const std::string first = m_scratch.read("objects.xml");

    StrongPtr<TemplDir> again = openTree();
    GoTempl* reread = again->findTempl("blue", nullptr);
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread->ownComponentTempl("probe")->get<float>("speed"), 4.5f);
    ASSERT_TRUE(reread->save());
    EXPECT_EQ(m_scratch.read("objects.xml"), first);

    // A new template in a folder without documents makes its "objects.xml".
    StrongPtr<GoTempl> derived = reread->createInDir(again->childDir("empty"), nullptr);
    derived->setName("navy");
    ASSERT_TRUE(derived->save());
    StrongPtr<TemplDir> third = openTree();
    GoTempl* navy = third->findTempl("empty/navy", nullptr);
    ASSERT_TRUE(navy);
    EXPECT_EQ(navy->m_parentNames, (std::vector<std::string>{"/blue"}));
}

TEST_F(GoTemplTest, SaveWritesOnlyTheComponentTemplatesThatChanged) {
    useScratchCopy();
    // Texts as a person writes them; a written value reads "2.5".
    m_scratch.write("objects.xml",
                    "<gos><go name=\"plate\"><probe><speed>2.50</speed><count>7</count></probe></go>"
                    "<go name=\"other\"><probe><speed>1.0</speed></probe></go></gos>");
    m_root = openTree();
    m_env = new Env(m_root.get());
    GoTempl* plate = m_env->findTempl("plate");
    ASSERT_TRUE(plate);
    CoTempl* probe = plate->ownComponentTempl("probe");
    struct Step {
        const char* does;
        std::function<void()> edit;
        const char* plateHolds;  // the plate's element as saved
    };
    const Step steps[] = {
        {"nothing changed", [] {}, "<probe><speed>2.50</speed><count>7</count></probe>"},
        {"the value it holds", [&] { probe->set<float>("speed", 2.5f); },
         "<probe><speed>2.50</speed><count>7</count></probe>"},
        {"a new value", [&] { probe->set<float>("speed", 4.0f); }, "<probe><speed>4</speed><count>7</count></probe>"},
        {"unset", [&] { probe->unset("count"); }, "<probe><speed>4</speed></probe>"},
        {"unset again", [&] { probe->unset("count"); }, "<probe><speed>4</speed></probe>"},
    };
    for (const Step& step : steps) {
        step.edit();
        ASSERT_TRUE(plate->save()) << step.does;
        // The printed file indents its elements: compare without that.
        std::string saved;
        for (char c : m_scratch.read("objects.xml")) {
            if (c == '\n') continue;
            if (c == ' ' && !saved.empty() && (saved.back() == '>' || saved.back() == ' ')) continue;
            saved += c;
        }
        EXPECT_NE(saved.find(step.plateHolds), std::string::npos) << step.does << ": " << saved;
        // The other template was never touched.
        EXPECT_NE(saved.find("<probe><speed>1.0</speed></probe>"), std::string::npos) << step.does << ": " << saved;
    }
    // What was written reads back.
    StrongPtr<TemplDir> again = openTree();
    GoTempl* reread = again->findTempl("plate", nullptr);
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread->ownComponentTempl("probe")->get<float>("speed"), 4.0f);
    EXPECT_EQ(reread->ownComponentTempl("probe")->get<int>("count"), nullptr);
}

TEST_F(GoTemplTest, ABackgroundSaveLandsWithTheFileWriterAndAFailureIsReportedOnceUntilOneLands) {
    useScratchCopy();
    m_root = openTree();
    m_env = new Env(m_root.get());
    GoTempl* blue = m_env->findTempl("blue");
    std::vector<std::string> saved;
    ScopedServices saving(&Services::templSaved, [&saved](const std::string& path) { saved.push_back(path); });
    LogCapture log;

    // Handed, not yet landed: nothing is told before the writer has landed it.
    ASSERT_TRUE(blue->ownComponentTempl("probe")->set<float>("speed", 5.5f));
    ASSERT_TRUE(blue->saveInBackground());
    EXPECT_TRUE(saved.empty());
    fs::drainWrites();
    EXPECT_EQ(saved, (std::vector<std::string>{"/objects/objects.xml"}));
    EXPECT_NE(m_scratch.read("objects.xml").find("<speed>5.5</speed>"), std::string::npos);

    // A folder where the file must go: each save fails, one line says so.
    std::filesystem::remove(m_scratch.at("objects.xml"));
    m_scratch.write("objects.xml/keep", "mine");
    for (float speed : {6.5f, 7.5f}) {
        blue->ownComponentTempl("probe")->set<float>("speed", speed);
        ASSERT_TRUE(blue->saveInBackground());
        fs::drainWrites();
    }
    ASSERT_EQ(log.lines("error").size(), 1u) << "one line for a file that keeps failing";
    const std::string line = log.lines("error")[0];
    EXPECT_NE(line.find("/objects/objects.xml not saved"), std::string::npos) << line;
    EXPECT_NE(line.find(std::strerror(EISDIR)), std::string::npos) << "the cause: " << line;
    EXPECT_EQ(m_scratch.read("objects.xml/keep"), "mine") << "what stands there is left alone";
    EXPECT_EQ(saved.size(), 1u);

    // The next save that lands writes the change held in memory and clears the report.
    std::filesystem::remove_all(m_scratch.at("objects.xml"));
    ASSERT_TRUE(blue->saveInBackground());
    fs::drainWrites();
    EXPECT_NE(m_scratch.read("objects.xml").find("<speed>7.5</speed>"), std::string::npos);
    EXPECT_EQ(saved.size(), 2u);
    std::filesystem::remove(m_scratch.at("objects.xml"));
    m_scratch.write("objects.xml/keep", "mine");
    ASSERT_TRUE(blue->saveInBackground());
    fs::drainWrites();
    EXPECT_EQ(log.lines("error").size(), 2u) << "a failure after a success is reported again";
}

}  // namespace

namespace {

// Stands in for the vector-graphics layer's SWF source class: a component
// whose template may be substituted.
class CoSwfSource : public ComponentT<CoSwfSource> {
public:
    static constexpr const char* className = "CoSwfSource";
    struct MyDef : ComponentDefT<CoSwfSource> {
        MyDef() {}
        StrongPtr<CoTempl> createTemplate(const TiXmlElement* element) override {
            return StrongPtr<CoTempl>(new Templ(element));
        }
    };
    class Templ : public CoTemplT<CoSwfSource> {
    public:
        using CoTemplT<CoSwfSource>::CoTemplT;
        bool isSubstitutable() const override { return true; }
    };
};

TEST(GoTemplSwfTest, TheSubstitutionServiceDecidesWhetherTheSwfSourceIsMade) {
    CoSwfSource::MyDef::instance();
    TiXmlElement element("go");
    element.InsertEndChild(TiXmlElement("swfSource"));
    StrongPtr<GoTempl> templ(new GoTempl(nullptr, &element));
    int calls = 0;
    for (bool substitutes : {false, true}) {
        SCOPED_TRACE(substitutes);
        ScopedServices substitution(&Services::substituteComponent, [&calls, substitutes](GoTempl&, GameObject&) {
            ++calls;
            return substitutes;
        });
        StrongPtr<GameObject> o = templ->instantiate(nullptr, nullptr, false, nullptr, true);
        EXPECT_EQ(o->hasComponent("swfSource"), !substitutes);
    }
    EXPECT_EQ(calls, 2);
    StrongPtr<GameObject> plain = templ->instantiate(nullptr, nullptr, false, nullptr, true);
    EXPECT_TRUE(plain->hasComponent("swfSource"));
    EXPECT_EQ(templ->getPath(), "inner");
}

// A component whose template does not say it may be substituted is made
// without asking, whatever its tag.
TEST(GoTemplSwfTest, OnlySubstitutableTemplatesAreOfferedForSubstitution) {
    CoProbe::MyDef::instance();
    TiXmlElement element("go");
    element.InsertEndChild(TiXmlElement("probe"));
    StrongPtr<GoTempl> templ(new GoTempl(nullptr, &element));
    int calls = 0;
    ScopedServices substitution(&Services::substituteComponent, [&calls](GoTempl&, GameObject&) {
        ++calls;
        return true;
    });
    StrongPtr<GameObject> o = templ->instantiate(nullptr, nullptr, false, nullptr, true);
    EXPECT_TRUE(o->hasComponent("probe"));
    EXPECT_EQ(calls, 0);
}

}  // namespace

namespace {

// What a start hook sees of the build that starts its object.
const InstantiationContext* g_startContext = nullptr;
GameObject* g_startObject = nullptr;

// Stands in for a component whose start hook builds objects or resolves paths.
class CoContextSpy : public ComponentT<CoContextSpy> {
public:
    static constexpr const char* className = "CoContextSpy";
    struct MyDef : ComponentDefT<CoContextSpy> {
        MyDef() {}
    };
    void start(int /*phase*/) override {
        g_startContext = InstantiationContext::current();
        g_startObject = g_startContext ? g_startContext->innermostObject() : nullptr;
    }
};

// Start hooks reach the build in progress through the current context, which
// exists only while a build runs.
TEST(GoTemplContextTest, TheBuildIsCurrentWhileItRunsAndOnlyThen) {
    CoContextSpy::MyDef::instance();
    TiXmlElement element("go");
    element.InsertEndChild(TiXmlElement("contextSpy"));
    StrongPtr<GoTempl> templ(new GoTempl(nullptr, &element));
    EXPECT_EQ(InstantiationContext::current(), nullptr);
    StrongPtr<GameObject> o = templ->instantiate(nullptr, nullptr, true, nullptr, true);
    EXPECT_NE(g_startContext, nullptr);
    EXPECT_EQ(g_startObject, o.get());
    EXPECT_EQ(InstantiationContext::current(), nullptr);
}

}  // namespace

namespace {

// The template a `CoTemplEditor` edits while it is being made.
GoTempl* g_editedTempl = nullptr;

// Stands in for a component whose setters edit the component templates of
// the template it is built from, while that template builds.
class CoTemplEditor : public ComponentT<CoTemplEditor> {
public:
    static constexpr const char* className = "CoTemplEditor";
    struct MyDef : ComponentDefT<CoTemplEditor> {
        MyDef() {
            property("adds", &CoTemplEditor::add);
            property("removes", &CoTemplEditor::remove);
        }
    };
    void add(const std::string& tag) { g_editedTempl->getComponentTempl(tag); }
    void remove(const std::string& tag) { g_editedTempl->removeComponentTempl(tag); }
};

// A component with nothing of its own, its tag after "templEditor".
class CoWitness : public ComponentT<CoWitness> {
public:
    static constexpr const char* className = "CoWitness";
    struct MyDef : ComponentDefT<CoWitness> {
        MyDef() {}
    };
};

class GoTemplEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoProbe::MyDef::instance();
        CoTemplEditor::MyDef::instance();
        CoWitness::MyDef::instance();
    }
    void TearDown() override { g_editedTempl = nullptr; }
    // A template of the components, each element "tag" or "tag:property=value".
    static StrongPtr<GoTempl> templOf(const std::vector<std::string>& components) {
        TiXmlElement element("go");
        for (const std::string& c : components) {
            const size_t colon = c.find(':');
            TiXmlElement component(c.substr(0, colon));
            if (colon != std::string::npos) {
                const size_t eq = c.find('=', colon);
                TiXmlElement property(c.substr(colon + 1, eq - colon - 1));
                property.InsertEndChild(TiXmlText(c.substr(eq + 1)));
                component.InsertEndChild(property);
            }
            element.InsertEndChild(component);
        }
        // The template points into its element: it keeps a copy of its own.
        StrongPtr<GoTempl> templ(new GoTempl(nullptr, &element));
        templ->detachFromDir();
        return templ;
    }
    static std::vector<std::string> componentsOf(GameObject& object) {
        std::vector<std::string> out;
        for (const auto& entry : object.components()) out.push_back(entry.first.text());
        return out;
    }
    static std::vector<std::string> build(GoTempl& templ) {
        return componentsOf(*templ.instantiate(nullptr, nullptr, false, nullptr, true));
    }
};

// Each build makes the components the template holds then, whatever the
// builds before it made.
TEST_F(GoTemplEditTest, ComponentTemplatesAddedOrTakenOutBetweenBuildsAreMadeByTheNextBuild) {
    StrongPtr<GoTempl> templ = templOf({"probe:speed=2"});
    EXPECT_EQ(build(*templ), (std::vector<std::string>{"probe"}));
    ASSERT_TRUE(templ->getComponentTempl("witness"));
    EXPECT_EQ(build(*templ), (std::vector<std::string>{"probe", "witness"}));
    EXPECT_TRUE(templ->removeComponentTempl("probe"));
    EXPECT_FALSE(templ->removeComponentTempl("probe"));
    EXPECT_EQ(build(*templ), (std::vector<std::string>{"witness"}));
    ASSERT_TRUE(templ->getComponentTempl("probe")->set<float>("speed", 5.0f));
    StrongPtr<GameObject> o = templ->instantiate(nullptr, nullptr, false, nullptr, true);
    EXPECT_EQ(componentsOf(*o), (std::vector<std::string>{"probe", "witness"}));
    EXPECT_EQ(static_cast<CoProbe*>(o->findComponent("probe"))->m_speed, 5.0f);
}

// A component template added or taken out while the template builds counts
// for that build from the component after the one whose setter changed it:
// one whose tag comes later is made (or not) at once, one before waits for
// the next build.
TEST_F(GoTemplEditTest, ComponentTemplatesEditedDuringABuildCountFromTheNextTagOn) {
    struct Case {
        const char* what;
        std::vector<std::string> templ;
        std::vector<std::string> first;   // what the editing build makes
        std::vector<std::string> second;  // what the build after it makes
    };
    const Case cases[] = {
        {"a later tag added", {"templEditor:adds=witness"}, {"templEditor", "witness"}, {"templEditor", "witness"}},
        {"an earlier tag added", {"templEditor:adds=probe"}, {"templEditor"}, {"probe", "templEditor"}},
        {"a later tag taken out", {"templEditor:removes=witness", "witness"}, {"templEditor"}, {"templEditor"}},
        {"an earlier tag taken out",
         {"probe", "templEditor:removes=probe", "witness"},
         {"probe", "templEditor", "witness"},
         {"templEditor", "witness"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrongPtr<GoTempl> templ = templOf(c.templ);
        g_editedTempl = templ.get();
        EXPECT_EQ(build(*templ), c.first);
        EXPECT_EQ(build(*templ), c.second);
    }
}

}  // namespace
