/*
 * Checks how the object directories of an Env follow a tree of template directories, and how paths
 * through them resolve to directories, objects and templates. The fixture builds a fresh Env for
 * each test, so directories, objects and aliases made by one test do not reach the next. An object
 * is made from its template on first request and kept in its directory, where later look-ups find
 * it again. Where a directory or alias is refused, the tests look at both the error report and the
 * directory maps, which must stay as they were.
 */
#include "object/TemplTestSupport.h"

namespace {

class EnvDirTest : public TemplTest {
protected:
    void SetUp() override {
        TemplTest::SetUp();
        // The StrongPtr that openTree() returns is gone at the end of this statement; the fixture
        // keeps no handle of its own, and the tests reach the template tree through
        // m_env->m_templDir.
        m_env = new Env(openTree().get());
    }
    StrongPtr<Env> m_env;
};

TEST_F(EnvDirTest, TheRootMirrorsTheTemplateTree) {
    EnvDir* root = m_env->m_rootDir.get();
    // Asserted with count because operator[] on the next line would insert an empty entry for a
    // missing name, which is then dereferenced.
    ASSERT_EQ(root->m_subDirs.count("ui"), 1u);
    EnvDir* deep = root->m_subDirs["ui"]->m_subDirs["deep"].get();
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->m_name, "deep");
    EXPECT_EQ(deep->m_parentDir, root->m_subDirs["ui"].get());
    EXPECT_EQ(deep->m_env, m_env.get());
    EXPECT_EQ(deep->m_templDir.get(), m_env->m_templDir->findDir("ui/deep"));
    // findDir makes what is missing, with the template directory when there is one.
    EnvDir* made = m_env->findDir("level/one");
    EXPECT_EQ(made->m_parentDir->m_name, "level");
    EXPECT_FALSE(made->m_templDir);
    EXPECT_EQ(m_env->findDir("/level/one"), made);
}

// "." and ".." name no object directory: findDir refuses them before it makes
// any directory on the way, so no directory named ".." ever exists.
TEST_F(EnvDirTest, FindDirRefusesDotPartsBeforeMakingAnything) {
    EnvDir* root = m_env->m_rootDir.get();
    const size_t uiChildren = root->m_subDirs["ui"]->m_subDirs.size();
    // In "fresh/../y" a valid part comes before the refused one: making directories part by part
    // would leave "fresh" behind, which the count after the loop would show.
    for (const char* path : {"ui/..", "ui/./x", "fresh/../y", "/fresh/."}) {
        // A new capture for each path, so a report about an earlier path cannot satisfy the check
        // for this one.
        LogCapture log;
        EXPECT_EQ(m_env->findDir(path), nullptr) << path;
        EXPECT_TRUE(log.saw("engError", path)) << path;
    }
    EXPECT_EQ(root->m_subDirs.count("fresh"), 0u);
    EXPECT_EQ(root->m_subDirs["ui"]->m_subDirs.size(), uiChildren);
    // An alias to such a path changes nothing either.
    LogCapture log;
    root->alias("/away", "ui/..");
    EXPECT_EQ(root->m_subDirs.count("away"), 0u);
}

TEST_F(EnvDirTest, FindGoMakesAMissingObjectFromItsTemplateOnce) {
    GameObject* ship = m_env->findGo("/ship");
    ASSERT_TRUE(ship);
    EXPECT_EQ(ship->getState(), GameObject::Started);
    EXPECT_EQ(m_env->findGo("ship"), ship);
    // A dot steps from an object to its named child, and "parent" steps back up, so
    // "ship.gun.parent" ends at the ship itself.
    EXPECT_EQ(m_env->findGo("ship.gun"), ship->findChild("gun"));
    EXPECT_EQ(m_env->findGo("ship.gun.parent"), ship);
    EXPECT_EQ(m_env->m_rootDir->m_objects["ship"].get(), ship);
    // The path ends at the icon, so this variable holds the child; the hud object is its
    // getParent(), which serves as the context for "self.button" below.
    GameObject* hud = m_env->findGo("ui/hud.icon");
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->m_envDir.get(), m_env->findDir("ui"));
    // Relative to a context object.
    EnvDir* ui = m_env->findDir("ui");
    EXPECT_EQ(ui->findGo("self.button", false, nullptr, hud->getParent()), hud->getParent()->findChild("button"));
    EXPECT_EQ(ui->findGo("parent", false, nullptr, hud), hud->getParent());
    EXPECT_EQ(ui->findGo("self", false, nullptr, nullptr), nullptr);
}

TEST_F(EnvDirTest, MissingObjectsAndDirectories) {
    {
        // A missing name in an existing directory is silent, while a missing directory is logged.
        // The block ends this capture before the next one starts.
        LogCapture log;
        EXPECT_EQ(m_env->findGo("nothing"), nullptr);
        EXPECT_EQ(m_env->findGo("ship.nothing"), nullptr);
        EXPECT_TRUE(log.lines("EnvDir").empty());
    }
    LogCapture log;
    EXPECT_EQ(m_env->findGo("nofolder/x"), nullptr);
    EXPECT_EQ(log.lines("EnvDir"), (std::vector<std::string>{"findGo not found nofolder/x at /objects/"}));
    // Look-ups add nothing; ".." means nothing special in object paths.
    EXPECT_EQ(m_env->m_rootDir->m_subDirs.count("nofolder"), 0u);
    EXPECT_EQ(m_env->findDir("ui")->findGo("../ship", true, nullptr, nullptr), nullptr);
    EXPECT_FALSE(m_env->m_rootDir->m_objects.count("nothing"));
}

TEST_F(EnvDirTest, FindTemplGoesUpWithDotDotAndReportsMissingDirectories) {
    EnvDir* deep = m_env->findDir("ui/deep");
    EnvDir* found = nullptr;
    // From /ui/deep, ".." leads to /ui, where "hud" is found and then its child "button"; the
    // second argument receives the object directory that holds hud, not the one asked.
    GoTempl* button = deep->findTempl("../hud.button", &found, nullptr);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getPath(), "/ui/hud.button");
    EXPECT_EQ(found, m_env->findDir("ui"));
    EXPECT_EQ(m_env->findTempl("/ui/deep/fromParentDir")->getPath(), "/ui/deep/fromParentDir");
    // A directory without a template directory resolves nothing.
    EXPECT_EQ(m_env->findDir("level")->findTempl("base", nullptr, nullptr), nullptr);
}

TEST_F(EnvDirTest, PopulateMakesEveryInstantiableTemplateAndThenOnlyNewUnnamedOnes) {
    EnvDir* dup = m_env->findDir("dup");
    dup->populate();
    ASSERT_EQ(m_env->m_objects.size(), 3u);
    EXPECT_EQ(probe(m_env->m_objects[0].get())->m_label, "loose a");
    EXPECT_EQ(m_env->m_objects[1].get(), dup->m_objects["twin"].get());
    EXPECT_EQ(probe(m_env->m_objects[1].get())->m_label, "second");
    EXPECT_EQ(m_env->m_objects[2].get(), dup->m_objects["single"].get());
    dup->populate();
    // The named twin and single are found in m_objects and not made again. The unnamed template
    // has no name to be found under, so it yields another object: 3 become 4.
    ASSERT_EQ(m_env->m_objects.size(), 4u);
    EXPECT_EQ(probe(m_env->m_objects[3].get())->m_label, "loose a");
}

TEST_F(EnvDirTest, AliasSharesOneDirectoryUnderTwoPaths) {
    EnvDir* root = m_env->m_rootDir.get();
    root->alias("/activeLevel", "ui/deep");
    EXPECT_EQ(m_env->findDir("activeLevel"), m_env->findDir("ui/deep"));
    EXPECT_EQ(m_env->findTempl("/activeLevel/fromParentDir"), m_env->findTempl("ui/deep/fromParentDir"));
    // Made through the alias but stored in the one shared directory, so the real path must find
    // this object instead of making a second.
    GameObject* viaAlias = m_env->findGo("/activeLevel/fromParentDir");
    ASSERT_TRUE(viaAlias);
    EXPECT_EQ(m_env->findGo("ui/deep/fromParentDir"), viaAlias);

    // A directory that is not there yet gets a template directory to hold new templates.
    root->alias("/scratch", "levels/next");
    // Unlike a directory made by findDir alone, such as "level/one" in the first test, which has
    // no template directory.
    ASSERT_TRUE(m_env->findDir("scratch")->m_templDir);
    EXPECT_EQ(m_env->findDir("scratch")->m_templDir->m_templPath, "/levels/next/");

    LogCapture log;
    root->alias("/missing/here", "ui");
    root->alias("/ui/deep/loop", "ui");  // would hold its own ancestor
    EXPECT_EQ(log.lines("engError").size(), 2u);
    EXPECT_EQ(m_env->findDir("ui/deep")->m_subDirs.count("loop"), 0u);
}

TEST_F(EnvDirTest, AnAliasClosingACycleThroughEarlierAliasesIsRefused) {
    EnvDir* root = m_env->m_rootDir.get();
    // Both directories hang directly under the root, so only the alias /a/x puts b beneath a; the
    // refusal of /b/y has to take that alias into account.
    root->findDir("a");
    root->findDir("b");
    root->alias("/a/x", "/b");
    LogCapture log;
    root->alias("/b/y", "/a");  // /a/x/y would be /a again
    root->alias("/b/self", "/b");
    EXPECT_EQ(log.lines("engError").size(), 2u);
    EXPECT_EQ(m_env->findDir("b")->m_subDirs.count("y"), 0u);
    EXPECT_EQ(m_env->findDir("b")->m_subDirs.count("self"), 0u);
    root->populate();  // a walk of the tree ends

    // A second path to a directory is no cycle.
    root->alias("/b/z", "/ui/deep");
    EXPECT_EQ(m_env->findDir("b/z"), m_env->findDir("ui/deep"));
}

}  // namespace
