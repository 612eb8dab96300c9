#include "object/TemplTestSupport.h"

#include "object/TemplLookupScope.h"

#include "LogCapture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Two pairs of templates that name their parents from the template being
// built: one path, a different template for each.
constexpr const char* kLookupScopeTempls = R"(<gos>
    <go name="first">
        <go name="button"><probe><label>first</label></probe></go>
        <go name="icon" templs="parent.button"/>
    </go>
    <go name="second">
        <go name="button"><probe><label>second</label></probe></go>
        <go name="icon" templs="parent.button"/>
    </go>
    <go name="own" templs="self.part">
        <go name="part" instance="false"><probe><count>11</count></probe></go>
    </go>
    <go name="other" templs="self.part">
        <go name="part" instance="false"><probe><count>12</count></probe></go>
    </go>
</gos>
)";

class TemplLookupScopeTest : public TemplTest {
protected:
    void SetUp() override {
        TemplTest::SetUp();
        useScratchCopy();
        std::filesystem::create_directories(m_scratch.at("lookup"));
        std::ofstream(m_scratch.at("lookup/objects.xml")) << kLookupScopeTempls;
        m_root = openTree();
        m_env = new Env(m_root.get());
    }
    StrongPtr<GameObject> build(const std::string& path) { return buildIn(*m_env, path); }
    static StrongPtr<GameObject> buildIn(Env& env, const std::string& path) {
        GoTempl* t = env.findTempl(path);
        EXPECT_TRUE(t) << path;
        if (!t) return nullptr;
        return t->instantiate(env.findDir(t->m_dir->m_templPath), nullptr, true, nullptr, true);
    }
    // The names a directory lists its objects under: a build enters its
    // object under the name of each template applied, in the directory that
    // template was found in.
    static std::vector<std::string> listedNames(Env& env, const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& entry : env.findDir(dir)->m_objects) names.push_back(entry.first);
        return names;
    }
    // What a build made, as text: the object tree with each object's
    // template, directory, active flag and probe values.
    static std::string describeBuilt(GameObject* o) {
        if (!o) return "null";
        std::string text = templPathOf(o) + (o->isActive() ? " active" : " inactive") + " in " +
                           (o->m_envDir ? o->m_envDir->folderPath() : std::string("no directory"));
        if (CoProbe* p = probe(o)) {
            text += " probe " + std::to_string(p->m_speed) + " " + std::to_string(p->m_count) + " " + p->m_label;
        }
        text += " {";
        for (const StrongPtr<GameObject>& child : o->children()) text += " " + describeBuilt(child.get());
        return text + " }";
    }

    StrongPtr<TemplDir> m_root;
    StrongPtr<Env> m_env;
};

TEST_F(TemplLookupScopeTest, BuildsWithinAScopeMatchThoseWithout) {
    const std::vector<std::string> paths{
        "mixed",        "mixedOwn",       // parents by name, one overriding another
        "skin",                           // a parent path from the root
        "ui/hud",                         // a nested parent named through "parent"
        "lookup/first", "lookup/second",  // the same path from the same directory, two templates
        "lookup/own",   "lookup/other",   // the same for "self"
    };
    std::vector<std::string> without;
    for (const std::string& path : paths) without.push_back(describeBuilt(build(path).get()));
    EXPECT_NE(without[4], without[5]);
    EXPECT_NE(without[6], without[7]);

    // In an environment of its own, so that each build enters its names anew.
    StrongPtr<Env> scoped(new Env(m_root.get()));
    TemplLookupScope scope;
    // Twice: the second build of each finds its paths kept.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i] + " round " + std::to_string(round));
            EXPECT_EQ(describeBuilt(buildIn(*scoped, paths[i]).get()), without[i]);
        }
    }
    for (const char* dir : {"/", "/ui", "/lookup"}) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(listedNames(*scoped, dir), listedNames(*m_env, dir));
    }
}

TEST_F(TemplLookupScopeTest, KeepsOnlyPathsThatFoundATemplateAndLookedUpOnce) {
    TemplLookupScope scope;
    EXPECT_EQ(scope.keptCount(), 0u);
    build("mixed");  // "red", "blue" and, from each, "base"
    const size_t kept = scope.keptCount();
    EXPECT_GT(kept, 0u);
    build("mixed");
    EXPECT_EQ(scope.keptCount(), kept);

    // Paths from the template being built are looked up again each time.
    for (const char* path : {"lookup/first", "lookup/second", "lookup/own", "lookup/other"}) build(path);
    EXPECT_EQ(scope.keptCount(), kept);

    // A missing parent is reported at every build, as without a scope.
    LogCapture log;
    build("orphan");
    build("orphan");
    EXPECT_EQ(log.lines("engError"),
              (std::vector<std::string>{"Parent templ nowhere not found", "Parent templ nowhere not found"}));

    // A nested scope keeps its own paths; the outer one is left as it was.
    TemplLookupScope inner;
    build("mixed");
    EXPECT_EQ(scope.keptCount(), kept);
    EXPECT_EQ(inner.keptCount(), kept);
}

}  // namespace
