// The SWF import on a scratch tree: base templates found by name, then
// "default", then in the parent folders; the templates written under
// "/objects/swf" with their nested children; tessellation caches written only
// when no fresh one was read; old output cleared; export names that could
// leave the output folder refused.

#include "SwfTestSupport.h"
#include "core/MatrixTestSupport.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/PropertyCodec.h"
#include "object/TemplDir.h"
#include "render/CoRenderLayer.h"
#include "render/WoGraphical.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "swf/SwfCache.h"
#include "swf/SwfImport.h"

#include <tinyxml.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>

namespace {

namespace stdfs = std::filesystem;

// Runs importSwfAssets on a scratch tree mounted as the game's folders and checks the XML, caches
// and sprites it leaves behind. A test writes base templates and movies first, then calls
// runImport, which empties the sprite registries so that only files carry over from one run to the
// next. Results are read straight from disk with TinyXML, decoded as a cache, or looked up by
// sprite name; some tests go on to build objects from the templates through TemplDir and Env.
// Sprite pointers have to be looked up again after each run.
class SwfImportTest : public SwfTest {
protected:
    void SetUp() override {
        SwfTest::SetUp();
        enterSwfObjectDefs();
        for (const char* folder : {"assets", "objects", "swfTempls", "swfCache"})
            stdfs::create_directories(m_folder.at(folder));
        fs::resetForTests();
        fs::mount("/assets", new fs::MountImplFopen(m_folder.at("assets")));
        fs::mount("/objects", new fs::MountImplFopen(m_folder.at("objects")));
        // The generated templates live in a real folder of their own but appear inside "/objects",
        // so a TemplDir opened on "/objects/" finds both hand-written and generated ones, the
        // latter as "/swf/...". Emptying the real "objects" folder therefore leaves the generated
        // output alone.
        fs::mount("/objects/swf", new fs::MountImplFopen(m_folder.at("swfTempls")));
        fs::mount("/swfCache", new fs::MountImplFopen(m_folder.at("swfCache")));
    }
    void TearDown() override {
        fs::resetForTests();
        SwfTest::TearDown();
    }

    // A run of the import as a new program run would make it.
    static void runImport() {
        // Without this a second import in the same process would get back the movies already read,
        // and neither a changed file nor the cache on disk would be looked at.
        resetSwfRegistriesForTests();
        importSwfAssets();
    }

    // "/ships.swf": shape 1; "ships/barrel" (20) and "ships/flag" (21) place
    // it; "ships/gun" (10) places, in its first frame, the barrel unnamed at
    // (100, 200) turned a quarter, the barrel named "muzzle", the barrel
    // unnamed again, the flag unnamed and the shape.
    static std::string shipsMovie() {
        swfw::TagStream tags;
        tags.defineShape(1, square(1));
        tags.defineSprite(20, 1, timeline({{place(1, 1)}}));
        tags.defineSprite(21, 1, timeline({{place(1, 1)}}));
        swfw::Place turned = place(1, 20);
        swfw::Matrix2D quarter;
        // A quarter turn has cosine 0 and sine 1, so the scale terms are 0 and the skew terms 1
        // and -1. Both axes keep length 1, which is why the tests expect an angle of 1.5707963 and
        // a scale of 1.
        quarter.scaleX = quarter.scaleY = 0;
        quarter.rotateSkew0 = 1;
        quarter.rotateSkew1 = -1;
        quarter.translateX = 100;
        quarter.translateY = 200;
        turned.matrix = quarter;
        swfw::Place named = place(2, 20);
        named.name = "muzzle";
        // The second number of each place is the character shown: 20 the barrel, 21 the flag, 1
        // the bare shape. The order in this list is the order the generated children are checked
        // in.
        tags.defineSprite(10, 1, timeline({{turned, named, place(3, 20), place(4, 21), place(5, 1)}}));
        tags.exportAssets({{10, "ships/gun"}, {20, "ships/barrel"}, {21, "ships/flag"}});
        return movie(tags);
    }
    // Base templates for the gun and the barrel (not the flag); the gun's
    // "swfRender" sets the scale given.
    void writeShipBases(const std::string& gunScale = "") {
        // With no scale given the whole "swfRender" element is left out, so the import has to fall
        // back to its own scale of 1 instead of reading one.
        const std::string scale = gunScale.empty() ? "" : "<swfRender><scale>" + gunScale + "</scale></swfRender>";
        m_folder.write("objects/swfBases/ships/objects.xml", "<gos><go name=\"gun\" instance=\"false\">" + scale +
                                                                 "</go><go name=\"barrel\" instance=\"false\"/></gos>");
    }

    // The generated document of a folder below "/objects/swf" ("" for the root).
    std::unique_ptr<TiXmlDocument> output(const std::string& folder) const {
        // EXPECT and not ASSERT is used below, since a googletest ASSERT can only stand in a
        // function returning void. After a failed load the caller still gets a document, perhaps
        // without a root element, which goNamed allows for.
        auto doc = std::make_unique<TiXmlDocument>();
        const std::string path = m_folder.at("swfTempls/" + (folder.empty() ? "" : folder + "/") + "objects.xml");
        EXPECT_TRUE(doc->LoadFile(path.c_str())) << path;
        return doc;
    }
    // The top-level "go" of that name in a generated document, or null.
    static TiXmlElement* goNamed(TiXmlDocument& doc, const std::string& name) {
        if (!doc.RootElement()) return nullptr;
        // Only direct children of the root are looked at, so a nested child such as "auto00000" is
        // not found here. The element belongs to the document, so a caller who keeps the pointer
        // must keep the document too.
        for (TiXmlElement* e = doc.RootElement()->FirstChildElement("go"); e; e = e->NextSiblingElement("go"))
            if (e->Attribute("name") && name == e->Attribute("name")) return e;
        return nullptr;
    }
    // Every file below the scratch folder, relative to it.
    std::set<std::string> allFiles() const {
        // Covers all the mounted folders, not just the output one, so a file that ends up beside
        // its proper folder is noticed as well. Folders themselves are not listed.
        std::set<std::string> out;
        for (const auto& e : stdfs::recursive_directory_iterator(m_folder.path()))
            if (e.is_regular_file()) out.insert(stdfs::relative(e.path(), m_folder.path()).string());
        return out;
    }
    // The tests move files into the past with this and later compare the times: a file that was
    // written again carries the present time, even if its bytes came out equal.
    void setTime(const std::string& rel, stdfs::file_time_type t) const { stdfs::last_write_time(m_folder.at(rel), t); }
    stdfs::file_time_type timeOf(const std::string& rel) const { return stdfs::last_write_time(m_folder.at(rel)); }

    // A member of the fixture, so each test has its own tree, and it still exists while TearDown
    // drops the mounts that point into it.
    ScratchFolder m_folder;
};

// For "ships/gun" the order is "gun" then "default" in swfBases/ships, the same two in swfBases,
// then in the root. Each case offers templates at some of these steps and names the one that must
// win.
TEST_F(SwfImportTest, TheBaseTemplateIsTheNameThenDefaultThenTheParentFolders) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // below "objects/"
        const char* templs;                                      // nullptr: no template
    } cases[] = {
        {"by name in the export's folder",
         {{"swfBases/ships/objects.xml", "<gos><go name=\"gun\"/><go name=\"default\"/></gos>"}},
         "/swfBases/ships/gun"},
        {"default in the export's folder",
         {{"swfBases/ships/objects.xml", "<gos><go name=\"default\"/></gos>"}},
         "/swfBases/ships/default"},
        {"default in the export's folder before the name in its parent",
         {{"swfBases/ships/objects.xml", "<gos><go name=\"default\"/></gos>"},
          {"swfBases/objects.xml", "<gos><go name=\"gun\"/></gos>"}},
         "/swfBases/ships/default"},
        {"the parent folder when the export's folder has neither",
         {{"swfBases/ships/objects.xml", "<gos><go name=\"hull\"/></gos>"},
          {"swfBases/objects.xml", "<gos><go name=\"default\"/></gos>"}},
         "/swfBases/default"},
        {"a folder the template tree lacks stops the descent",
         {{"swfBases/objects.xml", "<gos><go name=\"gun\"/></gos>"}},
         "/swfBases/gun"},
        {"up to the root of the template tree", {{"objects.xml", "<gos><go name=\"default\"/></gos>"}}, "/default"},
        {"none anywhere", {{"swfBases/ships/objects.xml", "<gos><go name=\"hull\"/></gos>"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Base templates of the case before must not answer for this one. The output folder is
        // left as it is, so the import itself has to deal with the templates generated for the
        // earlier case.
        stdfs::remove_all(m_folder.at("objects"));
        stdfs::create_directories(m_folder.at("objects"));
        for (const auto& file : c.files) m_folder.write("objects/" + file.first, file.second);
        swfw::TagStream tags;
        tags.defineShape(1, square(1));
        tags.defineSprite(10, 1, timeline({{place(1, 1)}}));
        tags.exportAssets({{10, "ships/gun"}});
        m_folder.write("assets/m.swf", movie(tags));

        runImport();
        if (!c.templs) {
            // Earlier cases did write this file, so its absence shows two things: no template was
            // generated this time, and the outdated one was removed.
            EXPECT_FALSE(m_folder.exists("swfTempls/ships/objects.xml"));
            EXPECT_EQ(output("")->RootElement()->FirstChild(), nullptr);
            continue;
        }
        auto doc = output("ships");
        TiXmlElement* gun = goNamed(*doc, "gun");
        ASSERT_NE(gun, nullptr);
        // The path starts at the template tree's root, so it has no "/objects" in front.
        EXPECT_STREQ(gun->Attribute("templs"), c.templs);
        // The root folder's file is written too, holding nothing.
        EXPECT_EQ(output("")->RootElement()->FirstChild(), nullptr);
    }
}

TEST_F(SwfImportTest, ATemplateShowsItsSpriteAndNestsItsChildrenWithBaseTemplates) {
    writeShipBases();
    m_folder.write("assets/ships.swf", shipsMovie());
    runImport();

    auto doc = output("ships");
    TiXmlElement* gun = goNamed(*doc, "gun");
    ASSERT_NE(gun, nullptr);
    EXPECT_STREQ(gun->Attribute("templs"), "/swfBases/ships/gun");
    // The sprite keeps its base template, whole, after the import.
    ASSERT_TRUE(findSwfSprite("/ships/gun")->templ);
    EXPECT_EQ(findSwfSprite("/ships/gun")->templ->getPath(), "/swfBases/ships/gun");
    // Placement, source, then the children in first-frame order: the flag has
    // no base template, the named barrel keeps its name and the counter.
    std::vector<std::string> children;
    // Walks all child elements, not only the "go" ones, so the list also pins that placement and
    // source come before the children and that nothing else is written.
    for (TiXmlElement* e = gun->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Attribute("name");
        children.push_back(std::string(e->Value()) + (name ? std::string(":") + name : ""));
    }
    // Five placements give three children: the turned barrel takes number 0, "muzzle" uses its own
    // name and takes no number, and the next unnamed barrel gets number 1. The flag lacks a base
    // template and the bare shape is no sprite, so neither appears.
    EXPECT_EQ(children,
              (std::vector<std::string>{"placement", "swfSource", "go:auto00000", "go:muzzle", "go:auto00001"}));
    // The gun's own placement holds no values; offsets are written into the placements of the
    // children.
    EXPECT_EQ(gun->FirstChildElement("placement")->FirstChild(), nullptr);
    EXPECT_STREQ(gun->FirstChildElement("swfSource")->FirstChildElement("sprite")->GetText(), "/ships/gun");
    // Children derive from the barrel's generated template and not from its base under
    // "/swfBases", as it is the generated one that carries the barrel's "swfSource".
    for (TiXmlElement* e = gun->FirstChildElement("go"); e; e = e->NextSiblingElement("go"))
        EXPECT_STREQ(e->Attribute("templs"), "/swf/ships/barrel");

    // Every exported sprite with a base template has a top-level template of its own.
    EXPECT_NE(goNamed(*doc, "barrel"), nullptr);
    EXPECT_EQ(goNamed(*doc, "flag"), nullptr);
}

TEST_F(SwfImportTest, TheBaseScaleMultipliesChildOffsetsAndTheDisplayScale) {
    // The first pass leaves the scale unset and expects 1; the second overwrites the base
    // templates with a scale of 2 and imports again.
    for (const char* scale : {"", "2"}) {
        SCOPED_TRACE(scale);
        writeShipBases(scale);
        m_folder.write("assets/ships.swf", shipsMovie());
        runImport();
        const float s = *scale ? 2.0f : 1.0f;

        auto doc = output("ships");
        TiXmlElement* gun = goNamed(*doc, "gun");
        ASSERT_NE(gun, nullptr);
        // The first "go" is the turned barrel, the one placement in the movie that has a matrix of
        // its own.
        TiXmlElement* child = gun->FirstChildElement("go");
        ASSERT_NE(child, nullptr);
        TiXmlElement* offset = child->FirstChildElement("placement")->FirstChildElement("childOffset");
        ASSERT_NE(offset, nullptr);
        Mat3 m;
        ASSERT_TRUE(PropertyCodec<Mat3>::read(*offset, m));
        // At scale 2 the offset (100, 200) becomes (200, 400). The angle and the matrix's own
        // scale stay as the movie has them: the base scale moves a child but is not written into
        // its matrix.
        EXPECT_NEAR(m.getPosition().x(), 100 * s, 1e-3f);
        EXPECT_NEAR(m.getPosition().y(), 200 * s, 1e-3f);
        EXPECT_NEAR(m.getAngle(), 1.5707963f, 1e-5f);
        EXPECT_NEAR(m.getScale().x(), 1.0f, 1e-5f);

        SwfSprite* art = findSwfSprite("/ships/gun");
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->displayScale, s);
        // Passed down to what it places.
        EXPECT_GE(findSwfSprite("/ships/barrel")->displayScale, s);
    }
}

TEST_F(SwfImportTest, ScaleAndInstanceableComeFromTheBaseTemplateItselfFirstThenItsParents) {
    // "shown" is not exported by the movie; it only serves as the parent of the gun's and the
    // barrel's base templates, so values can be seen to come from one level up.
    m_folder.write("objects/swfBases/objects.xml",
                   "<gos><go name=\"shown\"><swfRender><scale>3</scale><instanceable>true</instanceable></swfRender>"
                   "</go></gos>");
    m_folder.write("objects/swfBases/ships/objects.xml",
                   "<gos><go name=\"gun\" templs=\"/swfBases/shown\"><swfRender><scale>2</scale></swfRender></go>"
                   "<go name=\"barrel\" templs=\"/swfBases/shown\"/><go name=\"flag\"/></gos>");
    m_folder.write("assets/ships.swf", shipsMovie());
    runImport();
    SwfSprite* gun = findSwfSprite("/ships/gun");
    SwfSprite* barrel = findSwfSprite("/ships/barrel");
    SwfSprite* flag = findSwfSprite("/ships/flag");
    // The two settings are looked up separately: the gun's own scale of 2 hides the parent's 3,
    // while "instanceable", which the gun does not set, still comes from the parent.
    EXPECT_EQ(gun->displayScale, 2.0f);
    EXPECT_TRUE(gun->instanceable);
    // The gun shows the barrel at 2, but the barrel's inherited 3 is larger and stays. Being
    // placed by another sprite can raise a display scale and does not lower it.
    EXPECT_EQ(barrel->displayScale, 3.0f);
    EXPECT_TRUE(barrel->instanceable);
    // Nothing set: scale 1, raised to the 2 the gun shows it at.
    EXPECT_EQ(flag->displayScale, 2.0f);
    // Unlike the scale, this is not handed down by placement: the gun that shows the flag is
    // instanceable, the flag is not.
    EXPECT_FALSE(flag->instanceable);
}

TEST_F(SwfImportTest, GeneratedTemplatesInstantiateWithTheBaseComponentsAndNestedChildren) {
    // Two different scales, so that the checks can tell which base template a component got its
    // value from.
    m_folder.write("objects/swfBases/ships/objects.xml",
                   "<gos><go name=\"gun\" instance=\"false\"><swfRender><scale>0.05</scale></swfRender></go>"
                   "<go name=\"barrel\" instance=\"false\"><swfRender><scale>0.1</scale></swfRender></go></gos>");
    m_folder.write("assets/ships.swf", shipsMovie());
    runImport();

    StrongPtr<TemplDir> tree(new TemplDir);
    // Opened after the import, when the generated files are in place under "/objects/swf".
    tree->open("/objects/");
    StrongPtr<Env> env(new Env(tree.get()));
    GoTempl* templ = env->findTempl("/swf/ships/gun");
    ASSERT_NE(templ, nullptr);
    StrongPtr<GameObject> gun = templ->instantiate(env->m_rootDir.get(), nullptr, false, nullptr, true);
    ASSERT_TRUE(gun);
    auto* render = static_cast<CoSwfRender*>(gun->findComponent("swfRender"));
    ASSERT_NE(render, nullptr);
    // The generated template has no "swfRender" of its own; this component and its scale come in
    // through "templs" from the base.
    EXPECT_FLOAT_EQ(render->m_scale.x(), 0.05f);
    auto* source = static_cast<CoSwfSource*>(gun->findComponent("swfSource"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->sprite(), findSwfSprite("/ships/gun"));

    for (const char* name : {"auto00000", "muzzle", "auto00001"}) {
        SCOPED_TRACE(name);
        GameObject* barrel = gun->findChild(name);
        ASSERT_NE(barrel, nullptr);
        auto* childSource = static_cast<CoSwfSource*>(barrel->findComponent("swfSource"));
        ASSERT_NE(childSource, nullptr);
        EXPECT_EQ(childSource->sprite(), findSwfSprite("/ships/barrel"));
        auto* childRender = static_cast<CoSwfRender*>(barrel->findComponent("swfRender"));
        ASSERT_NE(childRender, nullptr);
        // The barrel's own 0.1, not multiplied by the gun's 0.05: a parent's base scale changes
        // where its children sit, not how large they are drawn.
        EXPECT_FLOAT_EQ(childRender->m_scale.x(), 0.1f);
    }
    auto* placement = static_cast<CoPlacement*>(gun->findChild("auto00000")->findComponent("placement"));
    ASSERT_NE(placement, nullptr);
    // The offset (100, 200) at the gun's scale of 0.05 gives (5, 10).
    EXPECT_NEAR(placement->m_childOffset.getPosition().x(), 100 * 0.05f, 1e-4f);
    EXPECT_NEAR(placement->m_childOffset.getPosition().y(), 200 * 0.05f, 1e-4f);
    EXPECT_EQ(gun->findChild("flag"), nullptr);
    // Ended while its Env and the template tree are still held, as the locals only go at the end
    // of the test.
    gun->kill();
}

// Art that names an export its movie lacks is a data fault, not a reason to
// stop: the first object built from the template reports the element's file
// and line once, and every object from it starts and shows nothing.
TEST_F(SwfImportTest, ArtNamingAMissingExportIsLoggedOnceWithItsLineAndDrawsNothing) {
    // The templates written below name a "renderLayer" element, so its definition is brought into
    // being before they are read.
    CoRenderLayer::MyDef::instance();
    writeShipBases();
    m_folder.write("assets/ships.swf", shipsMovie());
    m_folder.write("objects/art/objects.xml",
                   "<gos>\n"
                   "  <go name=\"ghost\" instance=\"false\"><placement/><renderLayer/><swfRender/>\n"
                   "    <swfSource><sprite>/ships/cannon</sprite></swfSource>\n"
                   "  </go>\n"
                   "  <go name=\"gun\" instance=\"false\"><placement/><renderLayer/><swfRender/>\n"
                   "    <swfSource><sprite>/ships/gun</sprite></swfSource>\n"
                   "  </go>\n"
                   "</gos>\n");
    runImport();
    StrongPtr<TemplDir> tree(new TemplDir);
    tree->open("/objects/");
    StrongPtr<Env> env(new Env(tree.get()));
    // Starts after the import and after the tree is opened, so it holds only what building the
    // objects logs.
    LogCapture log;
    std::vector<StrongPtr<GameObject>> objects;
    // The ghost is built twice to show that the second object adds no further error. The gun, with
    // an export that exists, shows that good art in the same file still works.
    for (const char* path : {"/art/ghost", "/art/ghost", "/art/gun"}) {
        GoTempl* templ = env->findTempl(path);
        ASSERT_NE(templ, nullptr) << path;
        objects.push_back(templ->instantiate(env->m_rootDir.get(), nullptr, true, nullptr, true));
        ASSERT_TRUE(objects.back()) << path;
    }
    const std::vector<std::string> errors = log.lines("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("art/objects.xml:3"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("/ships/cannon"), std::string::npos) << errors[0];
    EXPECT_EQ(log.lines("engError"), std::vector<std::string>{});
    // The first two objects are the ghosts. They do have the source component, but with no sprite
    // behind it.
    for (size_t i = 0; i < 2; ++i) {
        auto* source = static_cast<CoSwfSource*>(objects[i]->findComponent("swfSource"));
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->sprite(), nullptr);
        // Drawing it adds nothing and does not need the art.
        static_cast<CoSwfRender*>(objects[i]->findComponent("swfRender"))->draw();
    }
    EXPECT_EQ(static_cast<CoSwfSource*>(objects[2]->findComponent("swfSource"))->sprite(), findSwfSprite("/ships/gun"));
    for (const StrongPtr<GameObject>& o : objects) o->kill();
}

// The same fault one step earlier: a template deriving from the template
// of an export its movie lacks (its folder there or not) is logged once with
// its file and line, and its objects are built, showing nothing of that art.
TEST_F(SwfImportTest, ATemplateDerivingFromTheArtOfAMissingExportIsLoggedOnceAndBuilt) {
    CoRenderLayer::MyDef::instance();
    writeShipBases();
    m_folder.write("assets/ships.swf", shipsMovie());
    m_folder.write("objects/art/objects.xml",
                   "<gos>\n"
                   "  <go name=\"base\" instance=\"false\"><placement/><renderLayer/></go>\n"
                   "  <go name=\"plate\" templs=\"base /swf/ships/plate\" instance=\"false\"/>\n"
                   "  <go name=\"chip\" templs=\"/swf/fx/chip base\" instance=\"false\"/>\n"
                   "  <go name=\"gun\" templs=\"base /swf/ships/gun\" instance=\"false\"/>\n"
                   "</gos>\n");
    runImport();
    StrongPtr<TemplDir> tree(new TemplDir);
    tree->open("/objects/");
    StrongPtr<Env> env(new Env(tree.get()));
    LogCapture log;
    std::vector<StrongPtr<GameObject>> objects;
    // Each faulty template is used twice, in turn, so the two expected errors come from the first
    // round, plate before chip, and the second round has to stay silent.
    for (const char* path : {"/art/plate", "/art/chip", "/art/plate", "/art/chip", "/art/gun"}) {
        GoTempl* templ = env->findTempl(path);
        ASSERT_NE(templ, nullptr) << path;
        // The chain is looked along too (by the bitmap substitution and the builder).
        std::vector<GoTempl*> chain;
        templ->collectParentTempls(chain);
        objects.push_back(templ->instantiate(env->m_rootDir.get(), nullptr, true, nullptr, true));
        ASSERT_TRUE(objects.back()) << path;
        // Comes from "base", the parent that does exist: one missing parent must not cost the
        // object what the others give it.
        EXPECT_TRUE(objects.back()->find<CoPlacement>()) << path;
    }
    const std::vector<std::string> errors = log.lines("error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("art/objects.xml:3"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("/swf/ships/plate"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("art/objects.xml:4"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find("/swf/fx/chip"), std::string::npos) << errors[1];
    EXPECT_EQ(log.lines("engError"), std::vector<std::string>{});
    // The first four are the plates and chips. Here the component itself is absent, since it would
    // have come from the missing template; in the test before, it was there without a sprite.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(objects[i]->findComponent("swfSource"), nullptr);
    EXPECT_EQ(static_cast<CoSwfSource*>(objects[4]->findComponent("swfSource"))->sprite(), findSwfSprite("/ships/gun"));
    for (const StrongPtr<GameObject>& o : objects) o->kill();
}

TEST_F(SwfImportTest, AFreshVersion3CacheIsKeptAndAnyOtherIsRebuilt) {
    struct Case {
        const char* what;
        int32_t version;      // written as the cache's first integer
        int cacheAgeSeconds;  // how much older than the movie the cache is
        bool rebuilt;
    } cases[] = {
        {"fresh, version 3, same time as the movie", 3, 0, false},
        {"version 2", 2, 0, true},
        {"version 4", 4, 0, true},
        {"version 0", 0, 0, true},
        {"older than the movie", 3, 10, true},
    };
    writeShipBases();
    m_folder.write("assets/ships.swf", shipsMovie());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a cache written by the current import as its starting point, so the one
        // altered by the case before is removed first.
        stdfs::remove_all(m_folder.at("swfCache"));
        stdfs::create_directories(m_folder.at("swfCache"));
        {
            // These lines serve as the sign that shapes were tessellated. The capture has a block
            // of its own so that it is gone before the one for the second run begins.
            LogCapture cold("tesing");
            runImport();
            EXPECT_FALSE(cold.lines().empty());
        }
        ASSERT_TRUE(m_folder.exists("swfCache/ships.swf"));
        std::string bytes = m_folder.read("swfCache/ships.swf");
        ASSERT_GE(bytes.size(), 4u);
        int32_t first = 0;
        std::memcpy(&first, bytes.data(), 4);
        EXPECT_EQ(first, 3);
        // Only the first four bytes change and the rest stays a valid cache, so the version alone
        // decides whether it is used.
        std::memcpy(&bytes[0], &c.version, 4);
        m_folder.write("swfCache/ships.swf", bytes);
        // Both files are moved into the past, so a cache written by the second run is recognised
        // by its time. An age of 0 makes the times equal, which still counts as fresh; an age of
        // 10 makes the cache ten seconds older than the movie.
        const auto movieTime = timeOf("assets/ships.swf") - std::chrono::seconds(100);
        setTime("assets/ships.swf", movieTime);
        setTime("swfCache/ships.swf", movieTime - std::chrono::seconds(c.cacheAgeSeconds));

        LogCapture warm("tesing");
        runImport();
        // The second run must tessellate exactly when the cache was unfit: a fresh one leaves no
        // such lines.
        EXPECT_EQ(!warm.lines().empty(), c.rebuilt);
        const std::string after = m_folder.read("swfCache/ships.swf");
        int32_t afterFirst = 0;
        std::memcpy(&afterFirst, after.data(), 4);
        if (c.rebuilt) {
            EXPECT_EQ(afterFirst, 3);
        } else {
            EXPECT_EQ(after, bytes);
        }
        // Comparing bytes would not notice a cache rewritten with the same content; the time does.
        EXPECT_EQ(timeOf("swfCache/ships.swf") != movieTime - std::chrono::seconds(c.cacheAgeSeconds), c.rebuilt);
        // The templates come out the same either way.
        EXPECT_NE(goNamed(*output("ships"), "gun"), nullptr);
    }
}

TEST_F(SwfImportTest, TheCacheHoldsTheShapesOfTemplatedSpritesAtTheirScale) {
    writeShipBases("2");
    m_folder.write("assets/ships.swf", shipsMovie());
    runImport();
    const std::string bytes = m_folder.read("swfCache/ships.swf");
    SwfCacheData cache;
    std::string why;
    ASSERT_TRUE(decodeSwfCache(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), cache, why)) << why;
    EXPECT_EQ(cache.shapes.count(1), 1u);
    // Scales are stored by sprite id: 10 is the gun, whose base template sets 2. Shape 1 is stored
    // once, though several sprites show it.
    EXPECT_EQ(cache.scales.at(10), 2.0f);

    runImport();
    // Looked up after the second run, since that run emptied the registries and read the movie
    // anew.
    SwfSprite* gun = findSwfSprite("/ships/gun");
    ASSERT_NE(gun, nullptr);
    EXPECT_FALSE(gun->swf->cacheMissing);
    // With the cache present this flag was set by reading the shape back, not by working it out
    // again.
    EXPECT_TRUE(static_cast<SwfShape*>(gun->swf->character(1))->tessellated);
}

TEST_F(SwfImportTest, ArtWithoutTemplatesIsTessellatedAtTheScaleItsSpritesAreShownAt) {
    // No base template is written in this test, so the exported sprite gets no generated template
    // and no scale from one. Its shape still has to be ready for drawing.
    swfw::TagStream tags;
    tags.defineShape(1, square(1));
    tags.defineSprite(10, 1, timeline({{place(1, 1)}}));
    tags.exportAssets({{10, "loose"}});
    m_folder.write("assets/m.swf", movie(tags));
    runImport();
    SwfSprite* loose = findSwfSprite("/loose");
    ASSERT_NE(loose, nullptr);
    const SwfShape* shape = static_cast<SwfShape*>(loose->swf->character(1));
    EXPECT_TRUE(shape->tessellated);
    // Drawing does not tessellate again, so the shape must already suit its sprite.
    EXPECT_EQ(shape->displayScale, SwfSprite::kDefaultDisplayScale);
}

TEST_F(SwfImportTest, WithoutMoviesTheRootFileStillHoldsAnEmptyGos) {
    runImport();
    auto doc = output("");
    // An ASSERT, as the next lines use the root element. Tests elsewhere in the file read the
    // root's document without such a check and depend on the import writing it every time.
    ASSERT_NE(doc->RootElement(), nullptr);
    EXPECT_STREQ(doc->RootElement()->Value(), "gos");
    EXPECT_EQ(doc->RootElement()->FirstChild(), nullptr);
}

// Removal goes by the exact ending ".xml", at any depth: "UPPER.XML" and "x.xm" do not match and
// stay. The root file is expected afterwards because the run writes it anew.
TEST_F(SwfImportTest, OldXmlOutputIsRemovedAndOtherFilesStay) {
    m_folder.write("swfTempls/old.xml", "<gos><go name=\"stale\"/></gos>");
    m_folder.write("swfTempls/deep/er/older.xml", "<gos/>");
    m_folder.write("swfTempls/deep/notes.txt", "kept");
    m_folder.write("swfTempls/deep/UPPER.XML", "kept");
    m_folder.write("swfTempls/x.xm", "kept");
    runImport();
    EXPECT_FALSE(m_folder.exists("swfTempls/old.xml"));
    EXPECT_FALSE(m_folder.exists("swfTempls/deep/er/older.xml"));
    EXPECT_TRUE(m_folder.exists("swfTempls/deep/notes.txt"));
    EXPECT_TRUE(m_folder.exists("swfTempls/deep/UPPER.XML"));
    EXPECT_TRUE(m_folder.exists("swfTempls/x.xm"));
    EXPECT_TRUE(m_folder.exists("swfTempls/objects.xml"));
}

TEST_F(SwfImportTest, OutputThatComesOutTheSameIsNotWrittenAgain) {
    writeShipBases();
    m_folder.write("assets/ships.swf", shipsMovie());
    runImport();
    // Set back by 100 seconds so that a second write cannot fall on the same time stamp and go
    // unnoticed.
    const auto past = timeOf("swfTempls/ships/objects.xml") - std::chrono::seconds(100);
    setTime("swfTempls/objects.xml", past);
    setTime("swfTempls/ships/objects.xml", past);
    // The clearing of old output has to spare these files too: removed and written again, they
    // would carry a new time.
    runImport();
    EXPECT_EQ(timeOf("swfTempls/objects.xml"), past);
    EXPECT_EQ(timeOf("swfTempls/ships/objects.xml"), past);

    // A changed base template changes the output: that file alone is written.
    writeShipBases("2");
    runImport();
    EXPECT_EQ(timeOf("swfTempls/objects.xml"), past);
    EXPECT_NE(timeOf("swfTempls/ships/objects.xml"), past);
    // The barrel's offset (100, 200) doubled. The "<" ties the match to the end of the element's
    // text, so a longer number such as 4000 would not pass.
    EXPECT_NE(m_folder.read("swfTempls/ships/objects.xml").find("200, 400<"), std::string::npos);
}

TEST_F(SwfImportTest, ExportNamesThatCouldLeaveTheOutputFolderGetNoTemplateAndNoFile) {
    // The list covers empty names and empty parts, "." and ".." as a whole part at different
    // depths, backslashes, and a NUL inside the name. The last needs its length given, as the
    // string would otherwise end at the NUL.
    const std::string bad[] = {"",
                               "/",
                               "a//b",
                               "a/",
                               ".",
                               "./a",
                               "a/.",
                               "..",
                               "../x",
                               "a/../../x",
                               "ships/../../../escape",
                               "a\\b",
                               "..\\x",
                               std::string("a\0b", 3)};
    for (const std::string& name : bad) EXPECT_FALSE(isSafeSwfExportName(name)) << name;
    // Dots are only refused when they make up a whole part: "c..d" and "..a" are ordinary names,
    // and one leading slash is allowed.
    for (const char* name : {"gun", "/gun", "ships/gun", "a.b/c..d", "..a/b.."})
        EXPECT_TRUE(isSafeSwfExportName(name)) << name;

    // A "default" at this level would serve as base template for an export in any folder below it,
    // so a name that gets no template here was refused for the name and not for want of a base.
    m_folder.write("objects/swfBases/objects.xml", "<gos><go name=\"default\" instance=\"false\"/></gos>");
    swfw::TagStream tags;
    tags.defineShape(1, square(1));
    std::vector<std::pair<int, std::string>> exports;
    // Each name gets a sprite of its own: the thirteen refused names that can stand in a file take
    // the ids 10 to 22, and "fine/art" takes 23.
    int id = 10;
    for (const std::string& name : bad) {
        if (name.find('\0') != std::string::npos) continue;  // a file's strings end at the first NUL
        tags.defineSprite(id, 1, timeline({{place(1, 1)}}));
        exports.emplace_back(id++, name);
    }
    tags.defineSprite(id, 1, timeline({{place(1, 1)}}));
    exports.emplace_back(id, "fine/art");
    tags.exportAssets(exports);
    m_folder.write("assets/m.swf", movie(tags));
    // Taken after all input is written, so the difference afterwards is just what the import
    // added. Checking the full set also catches a stray file at a place nobody thought to look.
    const std::set<std::string> before = allFiles();
    runImport();

    std::set<std::string> written;
    for (const std::string& f : allFiles())
        if (!before.count(f)) written.insert(f);
    EXPECT_EQ(written,
              (std::set<std::string>{"swfTempls/objects.xml", "swfTempls/fine/objects.xml", "swfCache/m.swf"}));
    EXPECT_EQ(output("")->RootElement()->FirstChild(), nullptr);
    for (const auto& e : exports) {
        if (e.second == "fine/art") continue;
        EXPECT_TRUE(m_log.saw("/m.swf: the export \"" + e.second + "\"")) << e.second;
        // The sprite itself is still read and kept in the movie; only its export is dropped,
        // leaving it without a name and without a base template.
        SwfSprite* s = sprite(*Swf::get("/m.swf"), e.first);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->name.empty()) << e.second;
        EXPECT_FALSE(s->templ) << e.second;
    }
    EXPECT_TRUE(findSwfSprite("/fine/art")->templ);
}

TEST_F(SwfImportTest, AnOutputFileThatCannotBeWrittenIsLoggedAndTheRestIsWritten) {
    writeShipBases();
    m_folder.write("assets/ships.swf", shipsMovie());
    // A folder where the root's file would go: that save fails.
    stdfs::create_directories(m_folder.at("swfTempls/objects.xml"));
    // Begins before the import here, since it is the import's own messages that are checked.
    LogCapture log;
    runImport();
    EXPECT_TRUE(log.saw("error", "The generated templates /objects/swf/objects.xml could not be written"));
    // Logged, not put up as a fatal error.
    EXPECT_TRUE(log.lines("engError").empty());
    // One failed save must not end the run: the "ships" folder's file is complete all the same.
    EXPECT_NE(goNamed(*output("ships"), "gun"), nullptr);
}

}  // namespace
