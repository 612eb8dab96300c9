#include "object/contracts/Services.h"

#include "object/GameObject.h"
#include "object/GoTempl.h"

#include "LogCapture.h"
#include "ScopedServices.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A service no installed table provides is reported, naming it, and does
// nothing: the call never reaches an empty function.
TEST(ServicesTest, AServiceCalledBeforeItIsInstalledIsReportedByName) {
    TiXmlElement element("go");
    StrongPtr<GoTempl> templ(new GoTempl(nullptr, &element));
    StrongPtr<GameObject> object(new GameObject);
    ScopedServices none{Services()};
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"importSwfAssets", [] { services().importSwfAssets(); }},
        {"substituteComponent", [&] { EXPECT_FALSE(services().substituteComponent(*templ, *object)); }},
        {"templSaved", [] { services().templSaved("/objects/objects.xml"); }},
        {"pixelScaleChanged", [] { services().pixelScaleChanged(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture errors("engError");
        c.call();
        ASSERT_EQ(errors.lines().size(), 1u);
        EXPECT_NE(errors.lines()[0].find(c.name), std::string::npos) << errors.lines()[0];
    }
}

// Installing a table replaces the one before: its services run, and the
// earlier table's do not.
TEST(ServicesTest, TheInstalledTableIsTheOneCalled) {
    std::vector<std::string> saved;
    {
        ScopedServices first(&Services::templSaved,
                             [&saved](const std::string& path) { saved.push_back("1 " + path); });
        ScopedServices second(&Services::templSaved,
                              [&saved](const std::string& path) { saved.push_back("2 " + path); });
        services().templSaved("/a.xml");
    }
    EXPECT_EQ(saved, (std::vector<std::string>{"2 /a.xml"}));
}

}  // namespace
