/*
 * Checks the tree of template directories: what opening it lists, when files are read, how paths
 * find templates, and how directories are made or copied over. Opening only collects folder and
 * file names; the first look-up in a directory reads that directory's files, and later look-ups
 * use the result. Tests that change files first switch to a scratch copy, and they do so before
 * opening the tree, because the file names are fixed at that point.
 */
#include "object/TemplTestSupport.h"

#include "object/TemplNotFoundException.h"

#include "ScopedServices.h"

#include <tinyxml.h>

namespace {

class TemplDirTest : public TemplTest {};

// Each directory has two paths, both ending in "/": where its folder lies, and the same place
// counted from the root. So "/objects/ui/deep/" is "/ui/deep/" to templates.
TEST_F(TemplDirTest, OpenListsFoldersAndXmlFilesButReadsNothing) {
    StrongPtr<TemplDir> root = openTree();
    EXPECT_EQ(root->m_folderPath, "/objects/");
    EXPECT_EQ(root->m_templPath, "/");
    EXPECT_EQ(root->m_root, root.get());
    TemplDir* dup = root->childDir("dup");
    ASSERT_TRUE(dup);
    // Case-sensitive ending: "c.XML" and "notes.txt" are not template files.
    EXPECT_EQ(dup->m_fileNames, (std::vector<std::string>{"a.xml", "b.xml"}));
    TemplDir* deep = root->findDir("ui/deep");
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->m_folderPath, "/objects/ui/deep/");
    EXPECT_EQ(deep->m_templPath, "/ui/deep/");
    EXPECT_EQ(deep->m_parentDir, root->childDir("ui"));
    EXPECT_EQ(deep->m_root, root.get());
    EXPECT_FALSE(root->m_loaded);
    EXPECT_FALSE(dup->m_loaded);
}

TEST_F(TemplDirTest, OnlyTheFirstOpenRunsTheSwfImportAndBeforeListingItsFolder) {
    // Whether the import has run is remembered beyond a single tree, so it is reset here;
    // otherwise a tree opened by an earlier test would leave nothing to run.
    rearmSwfAssetImportForTests();
    StrongPtr<TemplDir> first(new TemplDir);
    int runs = 0;
    // The checks inside run while first->open() is under way. The directory must still be blank
    // then, so that its listing can include files the import produces.
    ScopedServices import(&Services::importSwfAssets, [&] {
        ++runs;
        EXPECT_TRUE(first->m_folderPath.empty());
        EXPECT_TRUE(first->m_subDirs.empty());
        // The import reads base templates through a tree of its own.
        StrongPtr<TemplDir> nested(new TemplDir);
        // Opening a tree from within the import must not start the import again, or the two would
        // call each other without end.
        nested->open("/objects/");
    });
    LogCapture tlog("tlog");
    first->open("/objects/");
    openTree();
    // Three trees were opened, the nested one included, for a single run.
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(tlog.lines().empty());
    EXPECT_TRUE(first->childDir("ui"));
}

// Loading goes neither up nor down: finding "ui/hud" reads the files of "ui", but not those of the
// root above it or of "ui/deep" below.
TEST_F(TemplDirTest, ResolvingANameLoadsOnlyThatDirectory) {
    StrongPtr<TemplDir> root = openTree();
    ASSERT_TRUE(root->findTempl("ui/hud", nullptr));
    EXPECT_TRUE(root->childDir("ui")->m_loaded);
    EXPECT_FALSE(root->m_loaded);
    EXPECT_FALSE(root->findDir("ui/deep")->m_loaded);
}

// Both files define "twin". The look-up gives the one from the later file, whose label is
// "second".
TEST_F(TemplDirTest, LaterFileWinsByNameButEveryTemplateIsVisitedInReadingOrder) {
    StrongPtr<TemplDir> root = openTree();
    TemplDir* dup = root->childDir("dup");
    GoTempl* twin = dup->findTempl("twin", nullptr);
    ASSERT_TRUE(twin);
    EXPECT_EQ(*twin->ownComponentTempl("probe")->get<std::string>("label"), "second");
    std::vector<std::string> seen;
    std::vector<int> indices;
    // Reading order differs from name order here: "twin" comes before "single", which sorting by
    // name would reverse. A template without a name is visited too, with "" for its name.
    dup->forEachTemplate([&](const std::string& name, GoTempl* t) {
        seen.push_back(name);
        indices.push_back(t->m_index);
    });
    // The first "twin" was replaced in the name map, so it is no longer visited.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "twin", "single"}));
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3}));
    // With no name to find it by, such a template is reached through this separate list.
    EXPECT_EQ(dup->unnamedTemplates().size(), 1u);
}

// A leading "/" starts at the root whatever directory is asked, and repeated slashes count as one.
// "self" and a leading "parent" start from the context template instead. Further on, "parent"
// steps outwards: "hud.button.parent.icon" goes from hud to button, back to hud, then to its icon.
TEST_F(TemplDirTest, PathResolution) {
    StrongPtr<TemplDir> root = openTree();
    TemplDir* ui = root->childDir("ui");
    TemplDir* deep = root->findDir("ui/deep");
    GoTempl* hud = ui->findTempl("hud", nullptr);
    ASSERT_TRUE(hud);
    // The icon lies inside hud, so as a context its "parent" is hud.
    GoTempl* icon = hud->m_childrenByName["icon"].get();
    struct Case {
        TemplDir* from;
        const char* path;
        GoTempl* context;
        std::string expected;  // template path, "" for none
    } cases[] = {
        {root.get(), "base", nullptr, "/base"},
        {root.get(), "ui/hud.button", nullptr, "/ui/hud.button"},
        {deep, "/ui/hud", nullptr, "/ui/hud"},
        {deep, "/base", nullptr, "/base"},
        {deep, "../hud.button", nullptr, "/ui/hud.button"},
        {deep, "../../base", nullptr, "/base"},
        {root.get(), "//ui///hud", nullptr, "/ui/hud"},
        {ui, "self", hud, "/ui/hud"},
        {ui, "self.button", hud, "/ui/hud.button"},
        {ui, "parent", icon, "/ui/hud"},
        {ui, "parent.button", icon, "/ui/hud.button"},
        {ui, "hud.button.parent.icon", nullptr, "/ui/hud.icon"},
        {ui, "parent", hud, ""},    // a top-level template has no outer one
        {ui, "self", nullptr, ""},  // no context
        {root.get(), "nothing", nullptr, ""},
        {root.get(), "ship.nothing", nullptr, ""},
        {root.get(), "ui/nothing", nullptr, ""},
        {root.get(), "", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GoTempl* t = c.from->findTempl(c.path, c.context);
        // A null result is turned into "", the table's mark for a path that finds nothing.
        EXPECT_EQ(t ? t->getPath() : std::string(), c.expected);
    }
}

// Callers must handle two kinds of failure: a directory that does not exist throws, while a name
// missing from an existing directory gives null. From "ui/deep", two ".." steps reach the root, so
// the third in "../../../base" has nowhere to go and throws.
TEST_F(TemplDirTest, AMissingDirectoryThrowsAndAMissingNameDoesNot) {
    StrongPtr<TemplDir> root = openTree();
    TemplDir* deep = root->findDir("ui/deep");
    struct Case {
        TemplDir* from;
        const char* path;
    } cases[] = {
        {root.get(), "nofolder/base"}, {root.get(), "ui/nofolder/hud"},
        {deep, "/nofolder/x"},         {root.get(), "../base"},  // nothing above the root
        {deep, "../../../base"},
    };
    for (const Case& c : cases) {
        const std::string path = c.path;
        SCOPED_TRACE(path);
        try {
            c.from->findTempl(path, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const TemplNotFoundException& e) {
            // The exception carries the whole path as asked, not just the part that was missing.
            EXPECT_EQ(e.m_path, path);
        }
    }
    EXPECT_NO_THROW(EXPECT_EQ(root->findTempl("ui/missing", nullptr), nullptr));
    // Look-ups add nothing.
    EXPECT_FALSE(root->childDir("nofolder"));
    // Asked with count(), because indexing the map would itself add the name.
    EXPECT_EQ(root->templates().count("missing"), 0u);
}

// The look-up is passed as a callable so that it runs inside the helper, which can then turn the
// exception into null. A template that is found is handed through unchanged.
TEST_F(TemplDirTest, AnUnreportedLookUpGivesNullForAMissingDirectoryAndSaysNothing) {
    StrongPtr<TemplDir> root = openTree();
    LogCapture log;
    EXPECT_EQ(findTemplUnreported([&] { return root->findTempl("nofolder/base", nullptr); }), nullptr);
    EXPECT_EQ(findTemplUnreported([&] { return root->findTempl("ui/missing", nullptr); }), nullptr);
    GoTempl* button = findTemplUnreported([&] { return root->findTempl("ui/hud.button", nullptr); });
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getPath(), "/ui/hud.button");
    EXPECT_TRUE(log.lines("engError").empty());
}

TEST_F(TemplDirTest, FindDirReportsAMissingDirectoryAndMakeDirMakesIt) {
    StrongPtr<TemplDir> root = openTree();
    {
        LogCapture log;
        EXPECT_EQ(root->findDir("ui/nowhere"), nullptr);
        EXPECT_TRUE(log.saw("engError", "ui/nowhere"));
    }
    // "ui" already exists; the two levels below it are made in one call, and the later findDir
    // returns the same object, not a second one.
    TemplDir* made = root->makeDir("ui/new/deeper");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->m_folderPath, "/objects/ui/new/deeper/");
    EXPECT_EQ(made->m_templPath, "/ui/new/deeper/");
    EXPECT_EQ(root->findDir("ui/new/deeper"), made);
    LogCapture log;
    EXPECT_EQ(root->makeDir("ui/../escape"), nullptr);
    EXPECT_TRUE(log.saw("engError", "ui/../escape"));
}

// A path that leaves the tree is refused whole: not even the directories
// before its "." or ".." are made.
TEST_F(TemplDirTest, MakeDirRefusesDotPartsBeforeMakingAnything) {
    StrongPtr<TemplDir> root = openTree();
    for (const char* path : {"a/b/../c", "fresh/./x", "fresh/.."}) {
        LogCapture log;
        EXPECT_EQ(root->makeDir(path), nullptr) << path;
        EXPECT_TRUE(log.saw("engError", path)) << path;
    }
    // Checking the first part of each path is enough, since "b" could exist only under "a".
    EXPECT_FALSE(root->childDir("a"));
    EXPECT_FALSE(root->childDir("fresh"));
}

TEST_F(TemplDirTest, ABrokenFileIsReportedWithItsPathAndTheOthersStillLoad) {
    StrongPtr<TemplDir> root = openTree();
    TemplDir* broken = root->childDir("broken");
    // Capturing must begin before the first look-up, since that is what reads the files and
    // reports the broken one.
    LogCapture log;
    EXPECT_TRUE(broken->findTempl("fine", nullptr));
    EXPECT_EQ(broken->findTempl("cut", nullptr), nullptr);
    EXPECT_TRUE(log.saw("engError", "/objects/broken/a.xml"));
}

// The document is named by the path of its file. Asking twice gives the same document, so changes
// made through one reference are seen through the other.
TEST_F(TemplDirTest, AFolderWithoutDocumentsGetsObjectsXmlWithAGosRoot) {
    StrongPtr<TemplDir> root = openTree();
    TiXmlDocument& doc = root->childDir("empty")->firstDocument();
    EXPECT_STREQ(doc.Value(), "/objects/empty/objects.xml");
    ASSERT_TRUE(doc.RootElement());
    EXPECT_EQ(doc.RootElement()->ValueStr(), "gos");
    EXPECT_EQ(&root->childDir("empty")->firstDocument(), &doc);
}

TEST_F(TemplDirTest, CopyFromReplacesTheFilesAndRereadsOnlyTheNamesListedAtOpen) {
    useScratchCopy();
    m_scratch.write("src/b.xml", "<gos><go name=\"twin\"><probe><label>copied</label></probe></go></gos>");
    m_scratch.write("src/extra.xml", "<gos><go name=\"extra\"/></gos>");
    StrongPtr<TemplDir> root = openTree();
    TemplDir* dup = root->childDir("dup");
    // Makes sure the directory is loaded before the copy, so that the old templates have to be
    // dropped and read again.
    ASSERT_TRUE(dup->findTempl("single", nullptr));
    StrongPtr<GoTempl> held = dup->findTempl("twin", nullptr);

    ASSERT_TRUE(dup->copyFrom(*root->childDir("src")));
    // The copy replaces the whole folder: files that were not templates, "c.XML" and "notes.txt",
    // are gone as well.
    EXPECT_EQ(m_scratch.list("dup"), (std::vector<std::string>{"b.xml", "extra.xml"}));
    EXPECT_FALSE(dup->m_loaded);
    GoTempl* twin = dup->findTempl("twin", nullptr);
    ASSERT_TRUE(twin);
    EXPECT_EQ(*twin->ownComponentTempl("probe")->get<std::string>("label"), "copied");
    // "extra.xml" was not listed when the tree was opened, "a.xml" is gone.
    EXPECT_EQ(dup->findTempl("extra", nullptr), nullptr);
    EXPECT_EQ(dup->findTempl("single", nullptr), nullptr);
    // A template held across the copy still reads its old XML.
    EXPECT_EQ(held->m_name, "twin");
    // The element belongs to the old document, which therefore has to stay alive as long as a
    // template read from it is held.
    EXPECT_TRUE(held->m_element->Attribute("name"));
}

// Old files are removed only after every copy has succeeded, so a failure leaves the folder's list
// of files as it was.
TEST_F(TemplDirTest, CopyFromThatFailsMidwayLosesNoTemplates) {
    useScratchCopy();
    m_scratch.write("src/a.xml", "<gos><go name=\"twin\"/></gos>");
    // Listed as a file, but cannot be read: the copy fails at it.
    std::filesystem::create_symlink(m_scratch.at("src/missing"), m_scratch.at("src/b.xml"));
    // Read before the copy, to show afterwards that the failed file was not cut short or emptied.
    const std::string oldB = m_scratch.read("dup/b.xml");
    StrongPtr<TemplDir> root = openTree();
    LogCapture log;
    EXPECT_FALSE(root->childDir("dup")->copyFrom(*root->childDir("src")));
    EXPECT_TRUE(log.saw("engError", "Copying templates"));
    // Nothing was removed, and the file whose copy failed is still whole.
    EXPECT_EQ(m_scratch.list("dup"), (std::vector<std::string>{"a.xml", "b.xml", "c.XML", "notes.txt"}));
    EXPECT_EQ(m_scratch.read("dup/b.xml"), oldB);
    // Files copied before the failure are not rolled back: "a.xml" already has the new text.
    EXPECT_EQ(m_scratch.read("dup/a.xml"), "<gos><go name=\"twin\"/></gos>");
}

}  // namespace
