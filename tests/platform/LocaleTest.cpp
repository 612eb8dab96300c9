/*
 * Runs a table of locale settings through languageCodeFromLocale and checks which two-letter code
 * comes out.
 */
#include "platform/Locale.h"

#include <gtest/gtest.h>

TEST(LanguageCodeFromLocale, TakesTheFirstVariableThatNamesALanguage) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // Empty strings and the "C" and "POSIX" locales name no language and are skipped, even as
    // "C.UTF-8". "FR_fr" comes back in lower case, "es:en_GB" gives its first entry, and the
    // three-letter "fil" falls through to "en".
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "en"},       {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, "fr_FR", "de_DE.UTF-8", "fr"}, {nullptr, "it_IT@euro", "fr_FR", "de_DE", "it"},
        {"es:en_GB", "it_IT", nullptr, nullptr, "es"},    {"", "", "", "pt", "pt"},
        {nullptr, "C", nullptr, "POSIX", "en"},           {nullptr, "C.UTF-8", nullptr, "FR_fr", "fr"},
        {"fil_PH", nullptr, nullptr, nullptr, "en"},      {"../../etc", "1x_YY", nullptr, "e", "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(languageCodeFromLocale(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.lang ? c.lang : "-");
    }
}
