/*
 * Checks that LanguageFile::read joins the language and the kind into a path, so "fr" and "Script"
 * give /assets/text/frScript.txt, and reports whether the file was found and its bytes.
 */
#include "engine/LanguageFile.h"

#include "engine/LanguageFixture.h"

using LanguageFileTest = LanguageFixture;

TEST_F(LanguageFileTest, TheLanguageAndTheKindNameTheFile) {
    m_data.write("assets/text/frScript.txt", "[a]");
    m_data.write("assets/text/frStrings.txt", "k = v");
    // The fixture's de_DE locale maps to the prefix "ge", not "de", so this file serves the rows
    // with an empty setting.
    m_data.write("assets/text/geScript.txt", "[ge]");
    struct Case {
        const char* setting;
        const char* kind;
        const char* path;
        bool found;
        const char* bytes;
    };
    const Case cases[] = {
        {"fr", "Script", "/assets/text/frScript.txt", true, "[a]"},
        {"fr", "Strings", "/assets/text/frStrings.txt", true, "k = v"},
        {"", "Script", "/assets/text/geScript.txt", true, "[ge]"},  // no setting: the locale decides
        {"", "Strings", "/assets/text/geStrings.txt", false, ""},   // a missing file reads as nothing
        {"zz", "Script", "/assets/text/zzScript.txt", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " " << c.kind);
        g_config->setString("language", c.setting);
        LanguageFile file = LanguageFile::read(c.kind);
        EXPECT_EQ(file.m_path, c.path);
        EXPECT_EQ(file.m_found, c.found);
        EXPECT_EQ(file.m_bytes, c.bytes);
    }
    // Even the rows with missing files must leave no line in the localize log.
    EXPECT_TRUE(m_log.lines("localize").empty());
}
