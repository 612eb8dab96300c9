// Every template the game ships under data/objects, made in a running level
// as the game makes it: none may log an error or stop the game, whatever
// setting of the game's own brings it in.

#include "LogCapture.h"
#include "MadeTessellations.h"
#include "app/Startup.h"
#include "builder/TemplChain.h"
#include "builder/hud/CoTutorialBox.h"
#include "engine/Config.h"
#include "engine/Display.h"
#include "engine/Localize.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/StateDisplayUnlocks.h"
#include "flow/menus/CoOptionsMenu.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/CoTempl.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/PropertyKind.h"
#include "object/TemplDir.h"
#include "object/TemplNotFoundException.h"
#include "render/CoRenderLayer.h"
#include "render/CoSpriteRender.h"
#include "render/CoSpriteSource.h"
#include "render/CoTextRender.h"
#include "render/FontTestSupport.h"
#include "render/RenderTestSupport.h"
#include "render/Sprite.h"
#include "render/SpriteBuild.h"
#include "ship/CoHealth.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"
#include "swf/SwfSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string kData = TARNWING_SOURCE_DIR "/data";

// The game's data as start-up mounts it, with what the game builds at start
// (compiled sprites, SWF templates and cache) in a scratch folder instead of
// the source tree, and the settings in a scratch save folder.
class ShippedData {
public:
    ShippedData() {
        fs::resetForTests();
        for (const char* folder : {"sprites", "swfSprites", "spritePack", "swfTempls", "swfCache", "save/config"})
            std::filesystem::create_directories(m_scratch.at(folder));
        fs::mount("/objects", new fs::MountImplFopen(kData + "/objects"));
        fs::mount("/assets", new fs::MountImplFopen(kData + "/assets"));
        fs::mount("/assets/sprites", new fs::MountImplFopen(m_scratch.at("sprites")));
        fs::mount("/assets/swfSprites", new fs::MountImplFopen(m_scratch.at("swfSprites")));
        fs::mount("/assetsSrc", new fs::MountImplFopen(kData + "/assetsSrc"));
        fs::mount("/spritePack", new fs::MountImplFopen(m_scratch.at("spritePack")));
        fs::mount("/objects/swf", new fs::MountImplFopen(m_scratch.at("swfTempls")));
        fs::mount("/swfCache", new fs::MountImplFopen(m_scratch.at("swfCache")));
        fs::mount("/save", new fs::MountImplFopen(m_scratch.at("save")));
        fs::alias("/config", "/save/config");
        fs::alias("/objects/save", "/save/objects");
        mountFonts();
        g_config = new Config("/config/config.xml");
        Sprite::clearCacheForTests();
        resetSwfRegistriesForTests();
        resetSpriteBuildForTests();
        buildSprites([](const std::string&) {});
        seedSwfCache(m_scratch.at("swfCache"));
        importSwfAssets();
        keepSwfCache(m_scratch.at("swfCache"));
    }
    ~ShippedData() {
        if (g_currentEnv) g_currentEnv->destroyAllObjects();
        g_currentEnv = nullptr;
        g_config = nullptr;
        Sprite::clearCacheForTests();
        resetSwfRegistriesForTests();
        resetSpriteBuildForTests();
        fs::resetForTests();
    }
    ShippedData(const ShippedData&) = delete;
    ShippedData& operator=(const ShippedData&) = delete;

private:
    ScratchFolder m_scratch;
};

// Every top-level template of the directory and those below it.
void collectTemplates(TemplDir& dir, std::vector<GoTempl*>& out) {
    dir.forEachTemplate([&out](const std::string&, GoTempl* templ) { out.push_back(templ); });
    for (auto& sub : dir.m_subDirs) collectTemplates(*sub.second, out);
}

// The campaign's level folders: each "level" beside its "playerShip".
void collectCampaignLevels(TemplDir& dir, std::vector<std::string>& out) {
    if (dir.childDir("level") && dir.childDir("playerShip")) out.push_back(dir.m_templPath);
    for (auto& sub : dir.m_subDirs) collectCampaignLevels(*sub.second, out);
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST(ShippedTemplates, EveryTemplateIsMadeInALevelWithoutAnErrorLine) {
    ASSERT_TRUE(openGlWindow(320, 240));
    ShippedData data;
    // The settings the game itself writes, each on, so their templates come in too.
    g_config->setBool("drawFps", true);
    LogCapture log;

    // Levels load whole, as the game loads them, each with its player ship.
    std::vector<std::string> campaign;
    {
        StrongPtr<TemplDir> tree(new TemplDir);
        tree->open("/objects/");
        collectCampaignLevels(*tree, campaign);
    }
    EXPECT_EQ(campaign.size(), 4u);
    for (const std::string& production : campaign) {
        createLevelEnv(production + "level", {{"/playerShip", production + "playerShip"}}, {});
        EXPECT_GT(g_currentEnv->m_objects.size(), 2u) << production;
        g_currentEnv->destroyAllObjects();
    }
    createLevelEnv("/levels/demo", {}, {});
    ASSERT_TRUE(g_currentEnv);
    CoGame* game = findCoGame(*g_currentEnv);
    GameObject* ship = g_currentEnv->findGo("/activeLevel/ship");
    GameObject* plate = g_currentEnv->findGo("/activeLevel/ship.low0");
    ASSERT_TRUE(game && ship && plate);

    // The rest is made one by one; a motor drives from its ship's power
    // manager, and a frozen piece carries its chunks of ice.
    std::vector<GoTempl*> templates;
    collectTemplates(*g_currentEnv->m_templDir, templates);
    EXPECT_GT(templates.size(), 50u);
    for (GoTempl* templ : templates) {
        const std::string path = templ->getPath();
        // Made by a dying piece, which hands it its outline (below), and by a
        // piece that breaks off, whose outline its smoke rises from.
        if (startsWith(path, "/levels/") || path == "/templs/vfx/pieceDeath" || path == "/templs/vfx/disconnectedPiece")
            continue;
        const size_t before = log.lines("error").size() + log.lines("engError").size();
        GameObject* parent = templ->hasComponentTempl("motor") ? ship
                             : path == "/templs/vfx/iceBlock"  ? plate
                                                               : game->getOwner();
        StrongPtr<GameObject> made = templ->create(parent, true);
        EXPECT_TRUE(made) << path;
        EXPECT_EQ(log.lines("error").size() + log.lines("engError").size(), before) << path;
    }
    plate->co<CoHealth>()->damage(1e6f, "crush");
    EXPECT_TRUE(plate->isDead());
    for (const char* channel : {"error", "engError"})
        for (const std::string& line : log.lines(channel)) ADD_FAILURE() << "[" << channel << "] " << line;
}

// The template and its nested templates, at any depth.
void collectWithNested(GoTempl* templ, std::vector<GoTempl*>& out) {
    out.push_back(templ);
    for (const StrongPtr<GoTempl>& child : templ->m_children) collectWithNested(child.get(), out);
}

// What the property's value in the component template names, "" when it is
// of the property's kind (`PropertyKind`) or names nothing.
std::string shippedValueFault(GoTempl& templ, const CoTempl& co, const PropertyDef& property) {
    const std::string* value = co.get<std::string>(property.m_name);
    if (!value) return std::string();
    if (!property.namesTemplate()) return property.m_kind ? nameKindFault(*property.m_kind, *value) : std::string();
    if (value->empty()) return std::string();
    GoTempl* named = nullptr;
    try {
        named = templ.m_dir->findTempl(*value, &templ);
    } catch (const TemplNotFoundException&) {}
    if (!named) return "names no template";
    return templKindFault(property.m_kind ? *property.m_kind : PropertyKind::anyTemplate(), *named);
}

// The kinds the properties declare are what the game's own templates are:
// none is so strict that the sample data would fail it.
TEST(ShippedTemplates, EveryValueOfAPropertyWithAKindIsOfThatKind) {
    ASSERT_TRUE(openGlWindow(320, 240));
    ShippedData data;
    LogCapture log;
    StrongPtr<TemplDir> tree(new TemplDir);
    tree->open("/objects/");
    std::vector<GoTempl*> tops, templates;
    collectTemplates(*tree, tops);
    for (GoTempl* templ : tops) collectWithNested(templ, templates);
    size_t checked = 0;
    for (GoTempl* templ : templates) {
        for (const auto& entry : templ->coTempls()) {
            const ComponentDef* def = entry.second->getDef();
            if (!def) continue;
            for (const PropertyDef* property : def->propertiesInOrder()) {
                if (!property->m_kind && !property->namesTemplate()) continue;
                if (!entry.second->get<std::string>(property->m_name)) continue;
                ++checked;
                EXPECT_EQ(shippedValueFault(*templ, *entry.second, *property), "")
                    << templ->sourceLocation() << " " << entry.first << "." << property->m_name;
            }
        }
    }
    EXPECT_GT(checked, 50u);
}

// The campaign's first level with its player's ship, made as the game makes it.
void createFirstLevel() {
    const std::string production = "/levels/spLevels/production/1_jungle/01_laserBoss/";
    createLevelEnv(production + "level", {{"/playerShip", production + "playerShip"}}, {});
}

// The options menu opens over whatever screen is up: in the build phase that
// is the builder's HUD and a tutorial popup, both of which it must cover.
TEST(ShippedTemplates, TheOptionsMenuDrawsOverTheBuildersHudAndTutorialPopups) {
    ASSERT_TRUE(openGlWindow(320, 240));
    ShippedData data;
    createFirstLevel();
    ASSERT_TRUE(g_currentEnv);
    GameObject* tutorial = g_currentEnv->findGo("/activeLevel/tutorial");
    GoTempl* popupTempl = g_currentEnv->findTempl("/templs/tutorial/firstLevelIntro");
    GoTempl* builderTempl = g_currentEnv->findTempl("/templs/builder/shipBuilder");
    GoTempl* optionsTempl = g_currentEnv->findTempl("/swf/ui/options/options");
    ASSERT_TRUE(tutorial && popupTempl && builderTempl && optionsTempl);
    // Made where the game makes them: the popup under the tutorial, the
    // builder and the menu at the top.
    StrongPtr<GameObject> popup = popupTempl->create(tutorial, true);
    StrongPtr<GameObject> builder =
        builderTempl->instantiate(g_currentEnv->m_rootDir.get(), nullptr, true, nullptr, true);
    StrongPtr<GameObject> options =
        optionsTempl->instantiate(g_currentEnv->m_rootDir.get(), nullptr, true, nullptr, true);
    ASSERT_TRUE(popup);
    ASSERT_TRUE(builder);
    ASSERT_TRUE(options);
    GameObject* hud = builder->findChild("hud");
    ASSERT_TRUE(hud);
    const CoRenderLayer* menu = options->find<CoRenderLayer>();
    ASSERT_TRUE(menu);
    const struct {
        const char* name;
        GameObject* object;
    } below[] = {{"tutorial popup", popup.get()}, {"builder's HUD", hud}};
    for (const auto& b : below) {
        const CoRenderLayer* layer = b.object->find<CoRenderLayer>();
        ASSERT_TRUE(layer) << b.name;
        EXPECT_TRUE(layer->drawsBefore(*menu)) << b.name;
    }
}

// The pixel scales of the game's first window, 1280 x 720, and of the usual
// windows up to the design size (16:9, or letterboxed to it): 1366 x 768,
// 1600 x 900 and 1920 x 1080. Glyphs are rasterised at each, so a line
// wraps where its measure at that scale says.
const float kUsualWindowScales[] = {720.0f / 1080.0f, 768.0f / 1080.0f, 900.0f / 1080.0f, 1.0f};

// Each tutorial popup's text, in the shipped language and wrapped where the
// game wraps it in each usual window, stays inside the popup's text area
// across, leaving the bubble's margin clear on the right as on the left (the
// layout cuts a glyph off at the area's edge), and ends inside the bubble
// (its text area and the margin round it): a line below it is drawn over
// the screen beneath.
TEST(ShippedTemplates, EveryTutorialPopupsTextEndsInsideItsBox) {
    ASSERT_TRUE(openGlWindow(320, 240));
    ShippedData data;
    resetStringTableForTests();
    createFirstLevel();
    ASSERT_TRUE(g_currentEnv);
    GameObject* tutorial = g_currentEnv->findGo("/activeLevel/tutorial");
    TemplDir* popups = g_currentEnv->m_templDir->dirAt("templs/tutorial");
    ASSERT_TRUE(tutorial && popups);
    int checked = 0;
    popups->forEachTemplate([&](const std::string& name, GoTempl* templ) {
        if (!templ->hasComponentTempl("tutorialBox") || name == "box") return;
        SCOPED_TRACE(name);
        StrongPtr<GameObject> popup = templ->create(tutorial, true);
        ASSERT_TRUE(popup);
        const CoTutorialBox* box = popup->find<CoTutorialBox>();
        GameObject* textObject = popup->findChild("text");
        CoTextRender* text = textObject ? textObject->find<CoTextRender>() : nullptr;
        ASSERT_TRUE(box && text && text->getFont());
        const std::string shown = localize(text->getText());
        EXPECT_EQ(shown.find("$("), std::string::npos) << shown;
        TextClip clip = TextClip::unbounded();
        clip.min.x() = 0;
        clip.max.x() = text->m_wrapWidth;
        for (const float scale : kUsualWindowScales) {
            SCOPED_TRACE(testing::Message() << "a pixel scale of " << scale);
            setPixelScale(scale);
            const std::vector<DrawnGlyph> drawn = layOut(*text->getFont(), shown, clip, text->m_xAlign, text->m_yAlign);
            float bottom = 0;
            for (const DrawnGlyph& glyph : drawn) bottom = std::max(bottom, glyph.max.y());
            EXPECT_GT(bottom, 0.0f) << "nothing drawn";
            EXPECT_LE(bottom, box->m_height + box->m_margin) << shown;
            // Each line's ink, measured whole: the drawn glyphs are cut at the edge.
            for (std::string line : drawnLines(*text->getFont(), drawn)) {
                while (!line.empty() && line.back() == ' ') line.pop_back();
                EXPECT_LE(text->getFont()->measure(line, false).x(), box->m_width) << "\"" << line << "\"";
            }
        }
        setPixelScale(1.0f);
        ++checked;
        popup->kill();
    });
    EXPECT_GE(checked, 10);
    resetStringTableForTests();
}

// A level's "New piece" banner and the builder's tooltip name a piece alike:
// a player told of a "Mortar" looks for a mortar in the tray. A material's
// banner names its plates ("Wood plates" for the tooltip's "Wood plate").
TEST(ShippedTemplates, EachUnlockBannerNamesItsPieceAsTheBuildersTooltipDoes) {
    ShippedData data;
    resetStringTableForTests();
    createFirstLevel();
    ASSERT_TRUE(g_currentEnv);
    const std::string hud = readDiskFile(kData + "/objects/templs/ui/builderHud/objects.xml");
    static const std::regex entry(R"(<pieceTempl>([^<]+)</pieceTempl><unlockName>([^<]+)</unlockName>)");
    const auto& bannerKeys = StateDisplayUnlocks::pieceNameKeys();
    int checked = 0;
    for (std::sregex_iterator it(hud.begin(), hud.end(), entry), end; it != end; ++it) {
        const std::string piece = (*it)[1], unlock = (*it)[2];
        SCOPED_TRACE(piece + " (\"" + unlock + "\")");
        GoTempl* templ = g_currentEnv->findTempl(piece);
        ASSERT_TRUE(templ);
        const std::string* label = chainValue<std::string>(templ, "piece", "ringMenuLabel");
        ASSERT_TRUE(label);
        const auto key = bannerKeys.find(unlock);
        ASSERT_NE(key, bannerKeys.end()) << "the unlock has no banner";
        const std::string banner = localize(key->second);
        EXPECT_TRUE(banner == *label || banner == *label + "s")
            << "the banner says \"" << banner << "\", the tooltip \"" << *label << "\"";
        ++checked;
    }
    EXPECT_GE(checked, 10) << "the structure and gun trays";
    resetStringTableForTests();
}

// The builder puts a gun bulb out by playing its tier's colour backwards:
// where that comes to rest, the first frame, the bulb must look as one that
// was never lit ("off"), not keep a spark of the colour.
TEST(ShippedTemplates, AGunBulbPutOutLooksAsOneNeverLit) {
    ShippedData data;
    // What each frame shows: the character at each depth.
    auto shown = [](SwfSprite* sprite, std::size_t frame) {
        std::map<int, int> out;
        sprite->buildDisplayLists();
        if (frame < sprite->displayLists.size())
            for (const auto& at : sprite->displayLists[frame]) out[at.first] = at.second->characterId;
        return out;
    };
    SwfSprite* off = findSwfSprite("/ui/builder/hud/bulb_off");
    ASSERT_TRUE(off);
    for (const char* tier : {"bronze", "silver", "gold"}) {
        SCOPED_TRACE(tier);
        SwfSprite* lit = findSwfSprite(std::string("/ui/builder/hud/bulb_") + tier);
        ASSERT_TRUE(lit);
        lit->buildDisplayLists();
        ASSERT_GT(lit->displayLists.size(), 1u);
        EXPECT_EQ(shown(lit, 0), shown(off, 0));
        EXPECT_NE(shown(lit, lit->displayLists.size() - 1), shown(off, 0)) << "the bulb never lights";
    }
}

// The credits rise over the options menu's panel, from where the menu starts
// them: their text, in the shipped language and wrapped where the game wraps
// it, lies across the panel inside its edges and about its middle, and no
// glyph is cut at the wrap edge, at the sizes windows from 960 x 540 to
// 2560 x 1440 draw it (a glyph's advance is rounded to whole pixels, so a
// line's width differs from one to the next).
TEST(ShippedTemplates, TheCreditsTextEndsInsideTheOptionsPanelAboutItsMiddle) {
    ASSERT_TRUE(openGlWindow(320, 240));
    ShippedData data;
    resetStringTableForTests();
    createFirstLevel();
    ASSERT_TRUE(g_currentEnv);
    GoTempl* optionsTempl = g_currentEnv->findTempl("/swf/ui/options/options");
    ASSERT_TRUE(optionsTempl);
    StrongPtr<GameObject> options =
        optionsTempl->instantiate(g_currentEnv->m_rootDir.get(), nullptr, true, nullptr, true);
    ASSERT_TRUE(options);
    CoOptionsMenu* menu = options->find<CoOptionsMenu>();
    const CoSwfSource* source = options->find<CoSwfSource>();
    const CoSwfRender* render = options->find<CoSwfRender>();
    CoPlacement* menuPlacement = options->find<CoPlacement>();
    ASSERT_TRUE(menu && source && source->sprite() && render && menuPlacement);
    // The panel is the widest thing the menu's art draws: its bounds are the panel's.
    const SwfBounds& art = source->sprite()->bounds;
    ASSERT_FALSE(art.empty());
    const Mat3& menuAt = menuPlacement->getTransform();
    const float panelLeft = menuAt.transformPoint(Vec2(art.minX * render->m_scale.x(), 0)).x();
    const float panelRight = menuAt.transformPoint(Vec2(art.maxX * render->m_scale.x(), 0)).x();

    menu->showCredits();
    ASSERT_TRUE(menu->m_credits);
    menu->update(0.0f);  // places the text where it starts
    GameObject* textObject = menu->m_credits->findChild("text");
    CoTextRender* text = textObject ? textObject->find<CoTextRender>() : nullptr;
    CoPlacement* textPlacement = textObject ? textObject->find<CoPlacement>() : nullptr;
    ASSERT_TRUE(text && text->getFont() && textPlacement);
    const float textX = textPlacement->getTransform().getPosition().x();
    const std::string shown = localize(text->getText());
    EXPECT_EQ(shown.find("$("), std::string::npos) << shown;
    TextClip clip = TextClip::unbounded();
    if (text->m_wrapWidth > 0) {
        clip.min.x() = 0;
        clip.max.x() = text->m_wrapWidth;
    }
    const Vec2 pixelScale = g_pixelScale;
    for (const float scale : {0.5f, 2.0f / 3.0f, 5.0f / 6.0f, 1.0f, 4.0f / 3.0f}) {
        SCOPED_TRACE(scale);
        setPixelScale(scale);
        float left = 1e9f, right = -1e9f;
        for (const DrawnGlyph& glyph : layOut(*text->getFont(), shown, clip, text->m_xAlign, text->m_yAlign)) {
            left = std::min(left, textX + glyph.min.x());
            right = std::max(right, textX + glyph.max.x());
        }
        ASSERT_LT(left, right) << "nothing drawn";
        EXPECT_GE(left, panelLeft) << shown;
        EXPECT_LE(right, panelRight) << shown;
        // About its middle: the margins either side differ by at most a tenth of the panel.
        EXPECT_NEAR(left - panelLeft, panelRight - right, (panelRight - panelLeft) / 10) << shown;
        // A line too long to wrap is cut at the wrap edge.
        if (text->m_wrapWidth > 0) {
            EXPECT_LT(right, textX + text->m_wrapWidth) << shown;
        }
    }
    setPixelScale(pixelScale.x());
    resetStringTableForTests();
}

// The screens' pictures are drawn at most twice their own size (more, and
// their edges show as steps); those behind a whole screen cover all of its
// 1920 x 1080.
TEST(ShippedTemplates, PicturesAreDrawnAtMostTwiceTheirSizeAndBackdropsCoverTheScreen) {
    ASSERT_TRUE(openGlWindow(320, 240));
    ShippedData data;
    createFirstLevel();
    ASSERT_TRUE(g_currentEnv);
    const struct {
        const char* path;
        bool wholeScreen;
    } pictures[] = {
        {"/levels/startScreen/sky", true},          {"/levels/morrowlarkSplash/splash", true},
        {"/levels/levelSelectMenu/menu.sky", true}, {"/templs/cutscenes/harbour", false},
        {"/templs/cutscenes/launch", false},        {"/templs/cutscenes/pursuit", false},
        {"/templs/cutscenes/skyline", false},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.path);
        GoTempl* templ = g_currentEnv->findTempl(p.path);
        ASSERT_TRUE(templ);
        StrongPtr<GameObject> picture =
            templ->instantiate(g_currentEnv->m_rootDir.get(), nullptr, false, nullptr, true);
        ASSERT_TRUE(picture);
        const CoSpriteRender* render = picture->find<CoSpriteRender>();
        const CoSpriteSource* source = picture->find<CoSpriteSource>();
        const Sprite* sprite = source ? source->getSprite() : nullptr;
        ASSERT_TRUE(render && sprite);
        const float width = sprite->m_rect[2] - sprite->m_rect[0];
        const float height = sprite->m_rect[3] - sprite->m_rect[1];
        if (p.wholeScreen) {
            EXPECT_GE(width * render->scale().x(), 1920.0f);
            EXPECT_GE(height * render->scale().y(), 1080.0f);
        }
        EXPECT_LE(render->scale().x(), 2.0f);
        EXPECT_LE(render->scale().y(), 2.0f);
        picture->kill();
    }
}

}  // namespace
