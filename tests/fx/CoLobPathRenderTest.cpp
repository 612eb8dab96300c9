// The lob path writes its target path back as it was read.

#include "AuxRenderTestLevel.h"

#include "fx/CoLobPathRender.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

using auxtest::Level;
using auxtest::placed;

class CoLobPathRenderTest : public auxtest::AuxRenderTest {};

TEST_F(CoLobPathRenderTest, LobPathWritesItsTargetPathBackAsItWasRead) {
    Level level(placed("a", 0, 0, ""));
    TiXmlDocument doc;
    // Nothing in the level answers to this relative path, so the text can only come back intact if
    // the template keeps the path itself and not a resolved object.
    doc.Parse("<lobPathRender><target>../ships/enemy</target></lobPathRender>");
    StrongPtr<CoTempl> templ = CoLobPathRender::MyDef::instance()->createTemplate(doc.RootElement());
    TiXmlElement out("lobPathRender");
    templ->writeXml(out);
    ASSERT_NE(out.FirstChildElement("target"), nullptr);
    EXPECT_STREQ(out.FirstChildElement("target")->GetText(), "../ships/enemy");
    templ->unset("target");
    // Writes into the same element, which still holds the target from the first write. The old
    // child has to be removed, not just left unwritten.
    templ->writeXml(out);
    EXPECT_EQ(out.FirstChildElement("target"), nullptr);
}

}  // namespace
