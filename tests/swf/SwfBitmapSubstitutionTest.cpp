// Pre-rendered bitmaps standing in for SWF art: an object whose template
// names an SWF sprite with a compiled bitmap under "/assets/swfSprites" shows
// that bitmap at the SWF art's size instead of the SWF source; every other
// object keeps its SWF source, and names from the data never reach outside
// the bitmap folder.

#include "ScopedServices.h"
#include "SpriteFileEncoder.h"
#include "SwfTestSupport.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/TemplDir.h"
#include "render/CoAnimator.h"
#include "render/CoRenderLayer.h"
#include "render/CoSpriteRender.h"
#include "render/CoSpriteSource.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "swf/SwfBitmapSubstitution.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

class SwfBitmapSubstitutionTest : public SwfTest {
protected:
    void SetUp() override {
        SwfTest::SetUp();
        enterSwfObjectDefs();
        CoSpriteSource::MyDef::instance();
        CoSpriteRender::MyDef::instance();
        CoAnimator::MyDef::instance();
        CoRenderLayer::MyDef::instance();
        Texture::setGlUploads(false);
        Sprite::clearCacheForTests();
        m_folder.write("assets/.keep", "");
        fs::resetForTests();
        fs::mount("/assets", new fs::MountImplFopen(m_folder.at("assets")));
        // Two exported sprites: "hull" gets a bitmap, "plain" never does.
        swfw::TagStream tags;
        tags.defineShape(1, square(1));
        tags.defineSprite(10, 1, timeline({{place(1, 1)}}));
        tags.defineSprite(11, 1, timeline({{place(1, 1)}}));
        tags.exportAssets({{10, "hull"}, {11, "plain"}, {10, "ships/hull"}});
        m_swf = read(movie(tags), "/ships.swf");
        ASSERT_NE(findSwfSprite("/hull"), nullptr);
        findSwfSprite("/hull")->displayScale = 0.1f;
        m_substitution.emplace(&Services::substituteComponent, substituteSwfBitmap);
    }
    void TearDown() override {
        m_substitution.reset();
        if (m_env) m_env->destroyAllObjects();
        m_env = nullptr;
        m_templates = nullptr;
        m_swf = nullptr;
        Sprite::clearCacheForTests();
        Texture::setGlUploads(true);
        fs::resetForTests();
        SwfTest::TearDown();
    }

    // A compiled 8 x 4 bitmap at the sprite path, registered at its centre.
    void installBitmap(const std::string& spritePath) {
        spritefile::File file;
        file.base.image = spritefile::Image::filled(8, 4, 255, 255, 255, 255);
        file.base.path = spritePath;
        file.base.regX = 4;
        file.base.regY = 2;
        const std::vector<uint8_t> bytes = spritefile::encode(file);
        m_folder.write("assets" + spritePath, std::string(bytes.begin(), bytes.end()));
    }
    // The object "thing" of templates with that XML (inside a "gos" element), fresh each call.
    GameObject* instantiate(const std::string& xml) {
        if (m_env) m_env->destroyAllObjects();
        m_env = nullptr;
        m_folder.write("objects/objects.xml", "<gos>" + xml + "</gos>");
        fs::mount("/objects", new fs::MountImplFopen(m_folder.at("objects")));
        m_templates = new TemplDir();
        m_templates->open("/objects/");
        m_env = new Env(m_templates.get());
        return m_env->findGo("thing");
    }
    // A template named `name` with a placement and a "swfSource" of the sprite, then `more`.
    static std::string templ(const std::string& name, const std::string& sprite, const std::string& more = "",
                             const std::string& parent = "") {
        return "<go name=\"" + name + "\"" + (parent.empty() ? "" : " templs=\"" + parent + "\"") +
               "><placement/><renderLayer/><swfSource><sprite>" + sprite + "</sprite></swfSource>" + more + "</go>";
    }
    static CoSpriteSource* spriteSource(GameObject* o) {
        return static_cast<CoSpriteSource*>(o->findComponent(CoSpriteSource::typeName()));
    }
    static CoSpriteRender* spriteRender(GameObject* o) {
        return static_cast<CoSpriteRender*>(o->findComponent(CoSpriteRender::typeName()));
    }
    static CoSwfSource* swfSource(GameObject* o) {
        return static_cast<CoSwfSource*>(o->findComponent(CoSwfSource::typeName()));
    }
    static CoSwfRender* swfRender(GameObject* o) {
        return static_cast<CoSwfRender*>(o->findComponent(CoSwfRender::typeName()));
    }
    // Whether the object shows the bitmap at the scale, with an inert SWF renderer and no SWF source.
    static ::testing::AssertionResult showsBitmap(GameObject* o, const std::string& spritePath, float scale) {
        if (!o) return ::testing::AssertionFailure() << "no object";
        if (swfSource(o)) return ::testing::AssertionFailure() << "a swfSource was made";
        if (!spriteSource(o) || !spriteSource(o)->getSprite()) return ::testing::AssertionFailure() << "no bitmap";
        if (spriteSource(o)->getSprite()->m_name != spritePath)
            return ::testing::AssertionFailure() << "shows " << spritePath;
        if (!spriteRender(o)) return ::testing::AssertionFailure() << "no spriteRender";
        const Vec2 s = spriteRender(o)->scale();
        if (std::fabs(s.x() - scale) > 1e-5f * std::fabs(scale) || s.x() != s.y())
            return ::testing::AssertionFailure() << "scale (" << s.x() << ", " << s.y() << ") instead of " << scale;
        if (!o->findComponent(CoAnimator::typeName())) return ::testing::AssertionFailure() << "no animator";
        if (swfRender(o) && swfRender(o)->m_renderable.m_owner)
            return ::testing::AssertionFailure() << "the swfRender registered";
        return ::testing::AssertionSuccess();
    }
    // Whether the object kept its SWF source for the sprite and got no bitmap.
    static ::testing::AssertionResult keepsSwf(GameObject* o, const std::string& spriteName) {
        if (!o) return ::testing::AssertionFailure() << "no object";
        if (spriteSource(o) || spriteRender(o)) return ::testing::AssertionFailure() << "got a bitmap";
        if (!swfSource(o)) return ::testing::AssertionFailure() << "no swfSource";
        if (swfSource(o)->sprite() != findSwfSprite(spriteName))
            return ::testing::AssertionFailure() << "the swfSource shows another sprite";
        return ::testing::AssertionSuccess();
    }

    ScratchFolder m_folder;
    StrongPtr<Swf> m_swf;
    StrongPtr<TemplDir> m_templates;
    StrongPtr<Env> m_env;
    LogCapture m_all;
    // The game's substitution, installed for each test once its art exists.
    std::optional<ScopedServices> m_substitution;
};

TEST_F(SwfBitmapSubstitutionTest, ABitmapStandsInForTheSwfArtAtItsSize) {
    installBitmap("/swfSprites/hull.png");
    installBitmap("/swfSprites/ships/hull.png");
    struct Case {
        const char* name;
        const char* sprite;
        const char* swfRender;
        float scale;  // extra x scale x / display scale 0.1
    } cases[] = {
        {"no swfRender", "/hull", "", 10.0f},
        {"scale and extra", "/hull",
         "<swfRender><scale>0.05</scale><swfOverrideExtraScale>3</swfOverrideExtraScale>"
         "</swfRender>",
         1.5f},
        {"scaleV x, not y", "/hull", "<swfRender><scaleV>0.2, 7</scaleV></swfRender>", 2.0f},
        {"scaleV wins over scale", "/hull", "<swfRender><scale>5</scale><scaleV>0.2, 7</scaleV></swfRender>", 2.0f},
        {"in a folder", "/ships/hull", "<swfRender><scale>0.05</scale></swfRender>", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = instantiate(templ("thing", c.sprite, c.swfRender));
        EXPECT_TRUE(showsBitmap(o, std::string("/swfSprites") + c.sprite + ".png", c.scale));
        ASSERT_NE(o, nullptr);
        if (swfRender(o)) {
            EXPECT_EQ(swfRender(o)->m_source, nullptr);
        }
    }
    EXPECT_EQ(m_all.lines("error"), std::vector<std::string>{});
    EXPECT_EQ(m_all.lines("engError"), std::vector<std::string>{});
}

TEST_F(SwfBitmapSubstitutionTest, WithoutABitmapTheSwfSourceIsMadeQuietly) {
    installBitmap("/swfSprites/hull.png");
    const char* swfRender = "<swfRender><scale>0.05</scale></swfRender>";
    EXPECT_TRUE(keepsSwf(instantiate(templ("thing", "/plain", swfRender)), "/plain"));
    // A name no movie exports, and none at all, keep the SWF source too.
    EXPECT_TRUE(keepsSwf(instantiate(templ("thing", "/nowhere", swfRender)), "/nowhere"));
    GameObject* unnamed = instantiate("<go name=\"thing\"><placement/><renderLayer/><swfSource/></go>");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_NE(swfSource(unnamed), nullptr);
    EXPECT_EQ(spriteSource(unnamed), nullptr);
    // The name no movie exports is a data fault of its own, reported as such.
    ASSERT_EQ(m_all.lines("error").size(), 1u);
    EXPECT_NE(m_all.lines("error")[0].find("/nowhere is not exported"), std::string::npos);
    // A bitmap file that cannot be loaded leaves the SWF art in place; the loader reports it.
    m_folder.write("assets/swfSprites/plain.png", "not a sprite");
    EXPECT_TRUE(keepsSwf(instantiate(templ("thing", "/plain", swfRender)), "/plain"));
    EXPECT_EQ(m_all.lines("error").size(), 2u);
    EXPECT_EQ(m_all.lines("engError"), std::vector<std::string>{});
}

TEST_F(SwfBitmapSubstitutionTest, AnInheritedSwfSourceDecidesWithTheValuesTheObjectEndsUpWith) {
    installBitmap("/swfSprites/hull.png");
    const std::string base = templ("base", "/hull", "<swfRender><scale>0.05</scale></swfRender>");
    // The child overrides the scale after the base's SWF source has been asked for.
    GameObject* o = instantiate(base +
                                "<go name=\"thing\" templs=\"base\"><swfRender><scale>0.2</scale>"
                                "<swfOverrideExtraScale>0.5</swfOverrideExtraScale></swfRender></go>");
    EXPECT_TRUE(showsBitmap(o, "/swfSprites/hull.png", 1.0f));

    // A child naming another sprite: the name the object ends up with decides, whichever template asks.
    EXPECT_TRUE(keepsSwf(instantiate(base + templ("thing", "/plain", "", "base")), "/plain"));
    const std::string plainBase = templ("base", "/plain", "<swfRender><scale>0.05</scale></swfRender>");
    EXPECT_TRUE(
        showsBitmap(instantiate(plainBase + templ("thing", "/hull", "", "base")), "/swfSprites/hull.png", 0.5f));
    // Two levels up.
    EXPECT_TRUE(showsBitmap(instantiate(base + "<go name=\"middle\" templs=\"base\"/>" +
                                        "<go name=\"thing\" templs=\"middle\"><placement/></go>"),
                            "/swfSprites/hull.png", 0.5f));
    EXPECT_EQ(m_all.lines("error"), std::vector<std::string>{});
}

TEST_F(SwfBitmapSubstitutionTest, SpriteNamesNeverReachOutsideTheBitmapFolder) {
    struct Case {
        const char* name;
        const char* path;  // "" for refused
    } cases[] = {
        {"/hull", "/swfSprites/hull.png"},
        {"/ships/hull", "/swfSprites/ships/hull.png"},
        {"/../hull", ""},
        {"/ships/../../hull", ""},
        {"/..", ""},
        {"/./hull", ""},
        {"//hull", ""},
        {"/ships/", ""},
        {"/ships\\..\\..\\hull", ""},
        {"/a\\b", ""},
        {"hull", ""},
        {"/", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(swfBitmapPath(c.name), c.path) << c.name;
    EXPECT_EQ(swfBitmapPath(std::string("/hu\0ll", 6)), "");

    // A bitmap where the escaping name would lead: the name is refused with
    // one report per object and the SWF source stays.
    installBitmap("/hull.png");
    installBitmap("/swfSprites/hull.png");
    for (const char* name : {"/../hull", "/x/../../hull", "/x\\..\\..\\hull"}) {
        SCOPED_TRACE(name);
        const size_t before = m_all.lines("error").size();
        GameObject* o = instantiate(templ("thing", name));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(spriteSource(o), nullptr);
        EXPECT_NE(swfSource(o), nullptr);
        const std::vector<std::string> errors = m_all.lines("error");
        ASSERT_EQ(errors.size(), before + 1);
        EXPECT_NE(errors.back().find("objects.xml:1"), std::string::npos) << errors.back();
    }
    EXPECT_EQ(m_all.lines("engError"), std::vector<std::string>{});
}

TEST_F(SwfBitmapSubstitutionTest, AnUnknownDisplayScaleFallsBackToTheDefaultNeverToInfinity) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    SwfSprite* hull = findSwfSprite("/hull");
    struct Case {
        const char* name;
        float displayScale;  // of the sprite; NaN here means no sprite
        bool noSprite;
        float extra, scaleX;
        float scale;
        bool problem;
    } cases[] = {
        {"known", 0.1f, false, 2, 0.05f, 1.0f, false},
        {"no sprite", 0, true, 2, 0.05f, 2.0f, true},
        {"zero", 0, false, 2, 0.05f, 2.0f, true},
        {"negative", -0.1f, false, 2, 0.05f, 2.0f, true},
        {"not a number", nan, false, 2, 0.05f, 2.0f, true},
        {"infinite", inf, false, 2, 0.05f, 2.0f, true},
        {"below every float", 1e-45f, false, 1e30f, 1e10f, 1.0f, true},
        {"a zero scale is no fault", 0.1f, false, 1, 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hull->displayScale = c.displayScale;
        std::string problem;
        const float scale = swfBitmapScale(c.extra, c.scaleX, c.noSprite ? nullptr : hull, problem);
        EXPECT_TRUE(std::isfinite(scale));
        EXPECT_NEAR(scale, c.scale, 1e-5f);
        EXPECT_EQ(!problem.empty(), c.problem) << problem;
    }

    // Through a template: the bitmap shows at the default display scale, reported once per object.
    installBitmap("/swfSprites/nowhere.png");
    installBitmap("/swfSprites/hull.png");
    hull->displayScale = 0;
    const char* swfRender = "<swfRender><scale>0.05</scale></swfRender>";
    for (const char* name : {"/nowhere", "/hull"}) {
        SCOPED_TRACE(name);
        const size_t before = m_all.lines("error").size();
        // The child's own "swfSource" asks as well.
        GameObject* o =
            instantiate(templ("base", name, swfRender) + "<go name=\"thing\" templs=\"base\"><swfSource/></go>");
        EXPECT_TRUE(showsBitmap(o, std::string("/swfSprites") + name + ".png", 1.0f));
        const std::vector<std::string> errors = m_all.lines("error");
        ASSERT_EQ(errors.size(), before + 1);
        EXPECT_NE(errors.back().find(name), std::string::npos) << errors.back();
    }
}

}  // namespace
