/*
 * Shows the campaign as a wheel of level tiles and a strip of papers, both placed from one number:
 * m_position, a fractional level index that update turns toward m_target. postStart wires the
 * input and then builds track, tiles and papers, before the first layout. Stepping and tile clicks
 * change m_target and leave the turning to update, which closes the lens while the wheel turns and
 * opens the lens or the star gate once it rests. buildWheel works out m_lastUnlocked and m_stars,
 * which bound what can be selected and entered.
 */
#include "flow/menus/CoLevelSelectMenu.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Config.h"
#include "engine/Input.h"
#include "engine/InputButtonHandler.h"
#include "engine/Sound.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoPlayerData.h"
#include "flow/campaign/GameFrame.h"
#include "object/CoPlacement.h"
#include "object/CoTransformAttach.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "render/CoRenderLayer.h"
#include "render/CoTextRender.h"
#include "ui/CoFocusGroup.h"
#include "ui/CoUiButton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The names the menu looks up in its level. Direct children of the menu
// object: "wheel" (the tiles' parent and the wheel centre), "goldTrack" (the
// tiles' render-layer parent), "bugPaths" (its children are the side guide
// points), "paperGuard" (the papers' parent), "attachPaper" (where the paper
// of the current level stands), "lenseContents" (with "attachLenseMedals" and
// "attachLevelArt"), "prevWorldButton" and "nextWorldButton". Anywhere below
// it: "attachBubbleBottom" (the selection slot), "lenseShutter", "magIndexLabel",
// "starCount" (with "label"), "buttonGo", "buttonMenu" (with "label") and the
// gears.

namespace {

const char* const kLevelSelectChannel = "levelSelect";
const float kPi = 3.1415925f;

// A part that layout turns along with the wheel. factor is its revolutions per level, and the sign
// gives the sense: at 0.3 a gear turns 108 degrees from one level to the next, at -0.3 as far the
// other way.
struct Gear {
    const char* name;
    float factor;
};
// The wheel turns an eighth of a revolution per level, in step with its tiles.
const Gear kGears[] = {{"wheel", 0.125f},     {"wheelShadowBackground", 0.125f},
                       {"smallGear0", -1.0f}, {"smallGear1", -1.0f},
                       {"smallGear2", 1.0f},  {"logoGear", 1.0f},
                       {"bigGear0", 0.3f},    {"bigGear1", -0.3f},
                       {"bigGear2", -0.3f}};

// Does nothing for a null object or one without a text, so callers can pass the result of a lookup
// unchecked.
void setLabel(GameObject* object, const std::string& text) {
    CoTextRender* label = object ? object->find<CoTextRender>() : nullptr;
    if (label) label->setText(text);
}

GameObject* childOf(GameObject* object, const char* name) { return object ? object->findChild(name) : nullptr; }

// The child's transform relative to `parent`.
Mat3 localTransform(GameObject* parent, GameObject* child) {
    CoPlacement* p = parent ? parent->find<CoPlacement>() : nullptr;
    CoPlacement* c = child ? child->find<CoPlacement>() : nullptr;
    if (!p || !c) return Mat3::identity();
    // Undoing the parent's transform leaves the child's place in the parent's frame: with an
    // unturned parent at (100, 50) and a child at (130, 50) the result is a shift by (30, 0). When
    // either placement is missing, the identity above puts the attached object right on its
    // parent.
    return p->getInverseTransform() * c->getTransform();
}

// Follows `target` at `offset`; an object without an attachment is only put there.
void attachTo(GameObject* object, GameObject* target, const Mat3& offset) {
    // object must not be null; target may be, and an object without an attachment then stays where
    // it is.
    if (CoTransformAttach* attach = object->find<CoTransformAttach>()) {
        attach->setTarget(target);
        attach->setOffset(offset);
        return;
    }
    CoPlacement* own = object->find<CoPlacement>();
    CoPlacement* at = target ? target->find<CoPlacement>() : nullptr;
    if (own && at) own->setTransform(at->getTransform() * offset);
}

void setLayerParent(GameObject* object, GameObject* layerParent) {
    if (CoRenderLayer* layer = object ? object->find<CoRenderLayer>() : nullptr) layer->setLayerParent(layerParent);
}

void setLayer(GameObject* object, float value) {
    if (CoRenderLayer* layer = object ? object->find<CoRenderLayer>() : nullptr) layer->setLayer(value);
}

void setActive(GameObject* object, bool active) {
    // Compared first because layout and update call this at every step, mostly with the state the
    // object already has.
    if (object && object->isActive() != active) object->setActive(active);
}

int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The tier counts for a beaten level alone: 0 is bronze, 1 silver, 2 and above gold. The word is
// appended to a path prefix to name the medal template, for the tile and for the lens alike, so it
// has to match the template names.
const char* medalName(const CoLevelInfo& level) {
    if (!level.m_beaten) return "none";
    return level.m_tier >= 2 ? "gold" : level.m_tier == 1 ? "silver" : "bronze";
}

}  // namespace

CoLevelSelectMenu::MyDef::MyDef() {
    m_steersTheGame = true;
    property("levelTileTempl", &CoLevelSelectMenu::setLevelTileTempl);
    property("levelLockedTileTempl", &CoLevelSelectMenu::setLevelLockedTileTempl);
    property("paperTempl", &CoLevelSelectMenu::setPaperTempl);
}

CoLevelSelectMenu::CoLevelSelectMenu() = default;
CoLevelSelectMenu::~CoLevelSelectMenu() = default;

// Reads the digits a name begins with: "2-7" gives 2 and "12-1" gives 12. A name that begins with
// no digit gives 0, which worldImageName answers with no picture. The limit is tested before
// multiplying, so the largest result is 100000 * 10 + 9 and the int cannot overflow.
int CoLevelSelectMenu::worldOf(const std::string& templName) {
    int world = 0;
    for (char c : templName) {
        if (c < '0' || c > '9') break;
        if (world > 100000) break;  // no campaign has that many worlds
        world = world * 10 + (c - '0');
    }
    return world;
}

const char* CoLevelSelectMenu::worldImageName(int world) {
    static const char* const kNames[] = {"jungle", "village", "ice", "lab"};
    // World 1 sits at index 0. Other worlds give an empty text and not null, so that
    // makeWorldImage can test the first character.
    return world >= 1 && world <= 4 ? kNames[world - 1] : "";
}

CoLevelInfo* CoLevelSelectMenu::levelAt(int index) const {
    // A bad index, an empty entry and an object without CoLevelInfo all give null. That lets
    // callers pass int(m_target) even when the campaign has no levels and the target is 0.
    if (index < 0 || index >= int(m_levels.size()) || !m_levels[size_t(index)]) return nullptr;
    return m_levels[size_t(index)]->find<CoLevelInfo>();
}

std::string CoLevelSelectMenu::levelName(int index) const {
    if (index < 0 || index >= int(m_levels.size()) || !m_levels[size_t(index)]) return std::string();
    GoTempl* templ = m_levels[size_t(index)]->templIfSet();
    return templ ? templ->m_name : std::string();
}

// A missing template is logged here with `what` as the name of the thing, so callers just test the
// result for null. They also set label, attachment and layer on the new object and then start it
// themselves.
StrongPtr<GameObject> CoLevelSelectMenu::make(const std::string& path, GameObject* parent, const char* what) {
    Env* env = getOwner()->getEnv();
    GoTempl* templ = env ? env->findTempl(path) : nullptr;
    if (!templ) {
        logLine("error", formatString("level select: no %s %s; it is left out", what, path).c_str());
        return StrongPtr<GameObject>();
    }
    return templ->create(parent, false);
}

StrongPtr<GameObject> CoLevelSelectMenu::makeWorldImage(int index, GameObject* parent) {
    const std::string name = levelName(index);
    const char* world = worldImageName(worldOf(name));
    if (!*world) {
        logLine(
            "error",
            formatString("level select: level %s is in no world with a picture (1 to 4); it shows none", name).c_str());
        return StrongPtr<GameObject>();
    }
    return make(std::string(kWorldImgPrefix) + world, parent, "world picture");
}

void CoLevelSelectMenu::start(int) {
    // Sets m_lensOpen to false, so the first update that finds the wheel at rest opens the lens
    // through showLens.
    closeLens();
    playMusic("menu");
    addThinker(2.0f);
}

void CoLevelSelectMenu::postStart(int) {
    GameObject* owner = getOwner();
    if (g_config && g_config->getBool("cheats", false)) {
        StrongPtr<GameObject> one = make(kCheatButtonTempl, owner, "cheat button");
        StrongPtr<GameObject> all = make(kCheatButtonTempl, owner, "cheat button");
        struct Cheat {
            GameObject* button;
            const char* text;
            float x;
            void (CoLevelSelectMenu::*handler)();
        };
        const Cheat cheats[] = {{one.get(), "beat one", 20, &CoLevelSelectMenu::onBeatOne},
                                {all.get(), "beat all", 300, &CoLevelSelectMenu::onBeatAll}};
        for (const Cheat& cheat : cheats) {
            // A button that could not be made is passed over, and the other one is still set up.
            if (!cheat.button) continue;
            setLabel(cheat.button->findChild("label"), cheat.text);
            if (CoPlacement* placement = cheat.button->find<CoPlacement>())
                placement->setTransform(Mat3::translation(Vec2(cheat.x, 20)));
            cheat.button->start();
            if (CoUiButton* button = cheat.button->find<CoUiButton>())
                button->m_clickEvent->subscribe(owner, this, cheat.handler);
        }
    }

    CoFocusGroup* focus = owner->find<CoFocusGroup>();
    if (focus && focus->getGroup()) {
        struct Step {
            const char* action;
            int direction;
        };
        const Step steps[] = {{"buildLeft", -1}, {"buildRight", 1}, {"cameraZoomIn", -1}, {"cameraZoomOut", 1}};
        for (const Step& step : steps) {
            // A local copy for the handler to capture: the table is gone when postStart returns,
            // while the handler is called long after that.
            const int direction = step.direction;
            new InputButtonHandler(
                step.action, focus->getGroup(), owner, [this, direction](bool pressed) { onStep(direction, pressed); },
                false);
        }
    } else {
        logLine("error",
                formatString("level select on %s has no focusGroup; the keys do nothing", templPathOf(owner)).c_str());
    }
    const struct {
        const char* name;
        int direction;
    } worldButtons[] = {{"prevWorldButton", -1}, {"nextWorldButton", 1}};
    for (const auto& wb : worldButtons) {
        GameObject* object = owner->findChild(wb.name);
        CoUiButton* button = object ? object->find<CoUiButton>() : nullptr;
        if (!button) continue;
        const int direction = wb.direction;
        // Click and release are passed on as press and release, so holding one of these buttons
        // repeats just as holding a key does.
        button->m_clickEvent->subscribe(owner, [this, direction] { onStep(direction, true); });
        button->m_releaseEvent->subscribe(owner, [this, direction] { onStep(direction, false); });
    }
    GameObject* go = owner->findDescendant("buttonGo");
    if (CoUiButton* button = go ? go->find<CoUiButton>() : nullptr)
        button->m_clickEvent->subscribe(owner, this, &CoLevelSelectMenu::onGo);
    GameObject* menu = owner->findDescendant("buttonMenu");
    if (CoUiButton* button = menu ? menu->find<CoUiButton>() : nullptr)
        button->m_clickEvent->subscribe(owner, this, &CoLevelSelectMenu::onOptions);
    setLabel(childOf(menu, "label"), "$(buttonMenu)");

    // The order counts. buildWheel fills m_levels, m_lastUnlocked and m_stars; buildPapers walks
    // m_levels, and the start position below needs m_levels and m_lastUnlocked. The layout at the
    // end uses the track, the tiles and the papers together.
    buildPath();
    buildWheel();
    buildPapers();
    m_nextRepeatTime = 0;
    m_heldDirection = 0;

    Env* env = owner->getEnv();
    CoPlayerData* data = env ? findPlayerData(*env) : nullptr;
    // The saved index is the player's to edit: the wheel starts only on a level that can be chosen.
    const int last = data ? data->levelToShow(m_lastUnlocked, int(m_levels.size())) : 0;
    m_position = m_target = float(last);
    // With a stored m_lastMaxLevel of 3 and m_lastUnlocked now 4, the wheel starts on the level
    // shown last and update turns it to 4. Storing 4 right away makes this happen once: on the
    // next visit the test fails.
    if (data && data->m_lastMaxLevel < m_lastUnlocked) {
        // A level was unlocked since the last visit: the wheel turns to it.
        m_target = float(m_lastUnlocked);
        data->setLastLevel(m_lastUnlocked);
        data->setLastMaxLevel(m_lastUnlocked);
        data->savePlayerData();
    }
    // A step of 0 moves nothing but runs the layout, so tiles, papers and gears are in place
    // before the first update.
    moveWheel(0);
    logLine(kLevelSelectChannel,
            formatString("level select: last unlocked %d, %d stars", m_lastUnlocked, m_stars).c_str());
}

// A point's length is that of the piece of track leaving it, so it is filled in when the next
// point arrives. The scale stretches the counted length: a piece 100 long with scale 2 counts as
// 200, and tiles spaced 50 apart on the track then stand 25 apart on screen.
void CoLevelSelectMenu::addPathPoint(const Vec2& point, float scale, float angle) {
    if (!m_path.empty()) {
        PathPoint& last = m_path.back();
        last.length = (point - last.point).length() * scale;
        m_pathLength += last.length;
    }
    PathPoint p;
    p.point = point;
    p.angle = angle;
    m_path.push_back(p);
}

void CoLevelSelectMenu::buildPath() {
    GameObject* owner = getOwner();
    GameObject* wheel = owner->findChild("wheel");
    GameObject* slot = owner->findDescendant("attachBubbleBottom");
    GameObject* guides = owner->findChild("bugPaths");
    // The path stays empty on this way out, and layout then leaves the tiles where they are.
    if (!wheel || !slot || !guides) {
        logLine("error", formatString("level select on %s lacks \"wheel\", \"attachBubbleBottom\" or \"bugPaths\"; "
                                      "the tiles have no track",
                                      templPathOf(owner))
                             .c_str());
        return;
    }
    const Vec2 centre = positionOf(wheel);
    const float radius = (positionOf(slot) - centre).length();
    // The radius times a quarter of pi is an eighth of the rim, the same share the wheel turns per
    // level, so tiles on the rim move with it. A radius of 400 gives about 314.
    m_tileSpacing = radius * 0.7853981f;

    std::vector<Vec2> left, right;
    for (const StrongPtr<GameObject>& child : guides->children()) {
        if (child->isDead()) continue;
        const Vec2 p = positionOf(child.get());
        (p.x() < centre.x() ? left : right).push_back(p);
    }
    // The track runs through the right guide points with rising y, around the rim past its largest
    // y, and up the left ones with falling y. The two sides are therefore sorted in opposite
    // directions.
    std::stable_sort(right.begin(), right.end(), [](const Vec2& a, const Vec2& b) { return a.y() < b.y(); });
    std::stable_sort(left.begin(), left.end(), [](const Vec2& a, const Vec2& b) { return a.y() > b.y(); });
    // Without guide points on a side the track simply begins or ends on the
    // wheel's rim: the menu still works, but the data is wrong.
    if (right.empty() || left.empty()) {
        logLine("error", formatString("level select on %s: \"bugPaths\" has no guide point %s of the wheel centre; "
                                      "the track ends on the wheel",
                                      templPathOf(owner), right.empty() ? "right" : "left")
                             .c_str());
    }

    m_path.clear();
    m_pathLength = 0;
    for (const Vec2& p : right) addPathPoint(p, kSideScale, -0.6283185f);
    // While this is false, rim points are skipped until one lies at a larger y than the last right
    // guide point, so the track does not double back. With no right guide point the walk begins at
    // step 0, which also keeps back() from being called on an empty path.
    bool walking = m_path.empty();
    for (int i = 0; i < kRimSteps; ++i) {
        // Steps of a twentieth of pi. Step 0 is the rim point with the smallest y, step 10 the one
        // farthest right and step 20 the one with the largest y.
        const float a = float(i) * 0.15707962f;
        const Vec2 p = centre + Vec2(std::sin(a), -std::cos(a)) * radius;
        if (!walking) {
            if (p.y() <= m_path.back().point.y()) continue;
            walking = true;
        }
        // left.front() has the largest y of its side. The first kept rim point with a smaller y
        // ends the walk, on either half of the rim, so the right guide points have to reach far
        // enough in y for the walk to start past it.
        if (!left.empty() && left.front().y() > p.y()) break;
        addPathPoint(p, 1.0f, a + kPi);
        // addPathPoint has just added the piece leading here, so the total is this point's
        // distance from the start of the track. layout puts the selected tile there. The step must
        // be one the walk keeps, since a skipped step records nothing.
        if (i == kRimSteps / 2) m_selectionDistance = m_pathLength;
    }
    for (const Vec2& p : left) addPathPoint(p, kSideScale, 0.6283185f);
}

void CoLevelSelectMenu::buildWheel() {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    if (!env) return;
    getPlayerData(*env);
    m_levels = levelInfoList(*env);
    m_stars = 0;
    m_lastUnlocked = 0;
    // Stops at the first level not beaten, which is the last one that can be selected; with all
    // beaten it is the final level. Stars are tier + 1 per level up to there. Tiers 2 and 0
    // followed by an unbeaten level give 3 + 1 = 4 stars and m_lastUnlocked 2.
    for (int i = 0; i < int(m_levels.size()); ++i) {
        m_lastUnlocked = i;
        CoLevelInfo* level = levelAt(i);
        if (!level || !level->m_beaten) break;
        m_stars += level->m_tier + 1;
    }
    if (m_levels.empty()) logLine("error", "level select: the campaign has no levels");

    GameObject* wheel = owner->findChild("wheel");
    GameObject* goldTrack = owner->findChild("goldTrack");
    m_tiles.clear();
    for (int i = 0; i < int(m_levels.size()); ++i) {
        const bool locked = i > m_lastUnlocked;
        GoTempl* templ = locked ? m_levelLockedTileTempl.get() : m_levelTileTempl.get();
        StrongPtr<GameObject> tile = templ && wheel ? templ->create(wheel, false) : StrongPtr<GameObject>();
        if (!tile) {
            logLine("error", formatString("level select: no %s tile for level %d (\"%s\" or \"wheel\" missing)",
                                          locked ? "locked" : "selectable", i,
                                          locked ? "levelLockedTileTempl" : "levelTileTempl")
                                 .c_str());
            // The empty entry keeps the index of a tile equal to that of its level, which layout
            // counts on. buildPapers does the same for a paper that fails.
            m_tiles.push_back(StrongPtr<GameObject>());
            continue;
        }
        setLayerParent(tile.get(), goldTrack);
        // layout writes the tile's placement directly, so the attachment must not follow a target
        // of its own.
        if (CoTransformAttach* attach = tile->find<CoTransformAttach>()) attach->setTarget(nullptr);
        // A locked tile gets no click handler, name, picture or medal, so it cannot be chosen.
        if (locked) {
            tile->start();
            m_tiles.push_back(tile);
            continue;
        }
        if (CoUiButton* button = tile->find<CoUiButton>())
            button->m_clickEvent->subscribe(owner, [this, i] { setTarget(i); });
        if (CoTextRender* label =
                tile->findChild("labelIndex") ? tile->findChild("labelIndex")->find<CoTextRender>() : nullptr) {
            label->setText(levelName(i));
            label->m_posOnly = false;
        }
        tile->start();
        if (StrongPtr<GameObject> image = makeWorldImage(i, tile.get())) {
            // The offset is taken from a marker child of the tile, so the picture keeps that place
            // relative to the tile as the wheel turns.
            attachTo(image.get(), tile.get(), localTransform(tile.get(), tile->findChild("worldImgAttach")));
            setLayerParent(image.get(), tile.get());
            setLayer(image.get(), -1);
            image->start();
        }
        CoLevelInfo* level = levelAt(i);
        const std::string medal = std::string(kBubbleMedalPrefix) + (level ? medalName(*level) : "none");
        if (StrongPtr<GameObject> bubble = make(medal, tile.get(), "medal")) {
            attachTo(bubble.get(), tile.get(), localTransform(tile.get(), tile->findChild("attachMedal")));
            bubble->start();
        }
        m_tiles.push_back(tile);
    }
    GameObject* starCount = owner->findDescendant("starCount");
    // A gold medal is worth three stars, so the total is three per level: 12 stars in a campaign
    // of ten levels show as "12/30".
    setLabel(childOf(starCount, "label"), formatString("%d/%d", m_stars, 3 * int(m_levels.size())));
}

// Hangs a row of glyph objects under parent, each attached to the "attachNext" child of the one
// before, or to that glyph itself when it has no such child. "1-2" gives the glyphs "1", "dash"
// and "2"; other characters are passed over. A glyph that cannot be made is logged and leaves no
// gap, because the anchor stays where it was.
void spellDigits(GameObject* parent, const std::string& prefix, const std::string& text) {
    Env* env = parent ? parent->getEnv() : nullptr;
    if (!env) return;
    GameObject* anchor = parent;
    GameObject* first = nullptr;
    for (char c : text) {
        std::string glyph;
        if (c == '-')
            glyph = "dash";
        else if (c >= '0' && c <= '9')
            glyph = std::string(1, c);
        else
            continue;
        const std::string path = formatString("%s%s", prefix, glyph);
        GoTempl* templ = env->findTempl(path);
        StrongPtr<GameObject> made = templ ? templ->create(parent, false) : StrongPtr<GameObject>();
        if (!made) {
            logLine("error", formatString("level select: no glyph %s; \"%s\" is spelt without it", path, text).c_str());
            continue;
        }
        attachTo(made.get(), anchor, Mat3::identity());
        made->start();
        if (!first) first = made.get();
        GameObject* next = made->findChild("attachNext");
        anchor = next ? next : made.get();
    }
    if (!first) return;
    // After the loop the anchor marks the end of the row, so its distance from parent is the
    // width. Moving the first glyph back by half of that centres the whole row, since the others
    // hang on it: a row 60 wide starts at -30.
    const float width = positionOf(anchor).x() - positionOf(parent).x();
    if (CoTransformAttach* attach = first->find<CoTransformAttach>())
        attach->setOffset(Mat3::translation(Vec2(-width / 2, 0)));
}

void CoLevelSelectMenu::buildPapers() {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    if (!env) return;
    getPlayerData(*env);
    GameObject* guard = owner->findChild("paperGuard");
    GameObject* attachPaper = owner->findChild("attachPaper");
    m_papers.clear();
    if (!guard || !m_paperTempl) {
        logLine("error", "level select: no \"paperGuard\" or \"paperTempl\"; the papers are left out");
        return;
    }
    Vec2 running = positionOf(attachPaper);
    for (int i = 0; i < int(m_levels.size()); ++i) {
        StrongPtr<GameObject> paper = m_paperTempl->create(guard, false);
        if (!paper) {
            m_papers.push_back(paper);
            continue;
        }
        setLayerParent(paper.get(), guard);
        setLayer(paper.get(), -1);
        if (CoPlacement* placement = paper->find<CoPlacement>()) placement->setTransform(Mat3::translation(running));
        paper->start();
        const std::string name = levelName(i);
        spellDigits(paper->findChild("attachIndex"), kGlyphPrefix, name);
        setLabel(paper->findChild("labelName"), formatString("$(levelName%s)", name));
        // Each paper begins where the one before says its neighbour belongs: a paper at x 100 with
        // its marker at 700 gives a spacing of 600. The value is overwritten by each paper, and
        // layout later spaces them all by what the last one left.
        if (GameObject* next = paper->findChild("attachNext")) {
            m_paperSpacing = positionOf(next).x() - running.x();
            running = positionOf(next);
        }
        // The text before the first dash, or the whole name when there is none. "2-5" gives "2"
        // and so "village". Unlike the tile pictures, which are left out for a world outside 1 to
        // 4, the art falls back to "lab".
        const std::string world = name.substr(0, name.find('-'));
        const char* art = world == "1" ? "jungle" : world == "2" ? "village" : world == "3" ? "ice" : "lab";
        GameObject* artAttach = paper->findChild("attachLevelArt");
        if (StrongPtr<GameObject> levelArt =
                artAttach ? make(std::string(kLevelArtPrefix) + art, artAttach, "level art") : nullptr) {
            attachTo(levelArt.get(), artAttach, Mat3::identity());
            setLayerParent(levelArt.get(), paper->findChild("levelArtMask"));
            setLayer(levelArt.get(), -1);
            levelArt->start();
        }
        m_papers.push_back(paper);
    }
}

void CoLevelSelectMenu::moveWheel(float delta) {
    // With no levels the size minus 1 would be -1, below the lower bound, and std::clamp requires
    // its bounds in order. The max with 0 keeps them so.
    const float last = float(std::max(int(m_levels.size()) - 1, 0));
    m_position = std::clamp(m_position + delta, 0.0f, last);
    layout();
}

void CoLevelSelectMenu::layout() {
    for (size_t i = 0; i < m_tiles.size() && !m_path.empty(); ++i) {
        CoPlacement* placement = m_tiles[i] ? m_tiles[i]->find<CoPlacement>() : nullptr;
        if (!placement) continue;
        // The selected tile stands at m_selectionDistance and each later level one spacing nearer
        // the start of the track. With position 2, spacing 300 and selection at 1000, tile 2 is at
        // 1000, tile 3 at 700 and tile 1 at 1300.
        float t = (m_position - float(i)) * m_tileSpacing + m_selectionDistance;
        Vec2 at = m_path.front().point;
        float angle = 0;
        // A tile whose distance lies off the track is parked on its first point, unturned.
        if (t >= 0 && t <= m_pathLength) {
            for (size_t s = 0; s + 1 < m_path.size(); ++s) {
                const PathPoint& p = m_path[s];
                // Takes off whole pieces until the rest falls within one, then blends its two
                // ends: a rest of 25 in a piece of 100 gives u = 0.25, three parts p and one part
                // q. A piece of length 0 is used up by the >= test, so the division below never
                // sees it.
                if (t >= p.length) {
                    t -= p.length;
                    continue;
                }
                const PathPoint& q = m_path[s + 1];
                const float u = t / p.length;
                at = p.point * (1 - u) + q.point * u;
                angle = p.angle * (1 - u) + q.angle * u;
                break;
            }
        }
        Mat3 m = Mat3::rotation(angle);
        // The translation is written into the finished rotation, so the tile turns about its own
        // origin and not about that of the level.
        m(0, 2) = at.x();
        m(1, 2) = at.y();
        placement->setTransform(m);
    }

    GameObject* attachPaper = getOwner()->findChild("attachPaper");
    const Vec2 paperAt = positionOf(attachPaper);
    // Where paper 0 stands, chosen so that the paper at m_position falls on "attachPaper". With
    // spacing 600 and position 2.5, papers 2 and 3 stand 300 to either side of it.
    const float x0 = paperAt.x() - m_paperSpacing * m_position;
    for (size_t j = 0; j < m_papers.size(); ++j) {
        if (!m_papers[j]) continue;
        if (CoPlacement* placement = m_papers[j]->find<CoPlacement>())
            placement->setTransform(Mat3::translation(Vec2(x0 + float(j) * m_paperSpacing, paperAt.y())));
        // A distance of exactly 1 counts: at rest on level 2, papers 1 to 3 are active and the
        // rest are switched off.
        setActive(m_papers[j].get(), std::fabs(m_position - float(j)) <= 1.0f);
    }
    for (const Gear& gear : kGears) spinPart(gear.name, gear.factor);
}

// The angle is set from m_position and not added to, so no error builds up and a part returns to
// the same angle with the same level. At factor 0.125, position 2 is a quarter turn.
void CoLevelSelectMenu::spinPart(const std::string& name, float factor) {
    GameObject* part = getOwner()->findDescendant(name);
    CoPlacement* placement = part ? part->find<CoPlacement>() : nullptr;
    if (!placement) return;
    Mat3 m = placement->getStoredTransform();
    m.setRotation(m_position * factor * 6.283185f);
    placement->setTransform(m);
}

void CoLevelSelectMenu::setTarget(int index) {
    const float last = float(std::max(int(m_levels.size()) - 1, 0));
    m_position = std::clamp(m_position, 0.0f, last);
    // An index out of range goes to the nearest level that can be selected: with m_lastUnlocked 4,
    // a request for 9 selects 4.
    m_target = float(clampInt(index, 0, m_lastUnlocked));
}

void CoLevelSelectMenu::onStep(int direction, bool pressed) {
    // A release ends the repeat whichever direction it comes from.
    if (!pressed) {
        m_heldDirection = 0;
        return;
    }
    Env* env = getOwner()->getEnv();
    m_target = float(clampInt(int(m_target) + direction, 0, m_lastUnlocked));
    // The first step is taken at once. Holding on repeats it after kFirstRepeat and from then on
    // every kRepeat, which update counts on the same clock.
    m_nextRepeatTime = (env ? env->m_time : 0.0f) + kFirstRepeat;
    m_heldDirection = direction;
}

void CoLevelSelectMenu::update(float dt) {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();

    const float d = m_target - m_position;
    // The least step of this update. Farther off than one level the step grows with the distance,
    // so long turns are quick and slow down at the end. With s at 0.1, a distance of 4 moves 0.4,
    // one of 0.5 moves 0.1, and one of 0.05 lands.
    const float s = kTurnSpeed * dt;
    if (s > std::fabs(d)) {
        // Lands exactly: position + (target - position) may miss by a rounding.
        m_position = m_target;
        moveWheel(0);
    } else {
        moveWheel(s * std::max(std::fabs(d), 1.0f) * (d < 0 ? -1.0f : 1.0f));
    }

    const float now = env ? env->m_time : 0.0f;
    // This comes before the test for rest: a held key moves the target on, so the wheel counts as
    // still turning and the lens does not flash open in between.
    if (m_heldDirection != 0 && now > m_nextRepeatTime) {
        m_target = float(clampInt(int(m_target) + m_heldDirection, 0, m_lastUnlocked));
        m_nextRepeatTime = now + kRepeat;
    }

    if (m_position == m_target) {
        if (m_rotateSound && m_rotateSound->m_platformPlay) m_rotateSound->m_platformPlay->stop();
        m_rotateSound = nullptr;
        m_rotating = false;
        CoLevelInfo* level = levelAt(int(m_target));
        // This branch runs at every update at rest, so the tests on the box and the lens keep
        // either from being made again. The gate is tried first, as its box stops the lens from
        // opening: a level that needs 12 stars shows the box to a player with 10.
        if (!m_starGateBox && level && level->m_starsToEnter > m_stars) starGate(*level);
        if (!m_lensOpen && !m_starGateBox) showLens();
    } else {
        // m_rotating marks the turn, not the sound pointer, so the loop is asked for once per turn
        // even if no sound comes back.
        if (!m_rotating) {
            m_rotateSound = playSound("levelSelectRotateLoop");
            m_rotating = true;
        }
        if (m_starGateBox) {
            m_starGateBox->kill();
            m_starGateBox = nullptr;
        }
        if (m_lensOpen) closeLens();
    }

    // Compared with the target and not the position, so the buttons change as soon as a step is
    // taken, before the wheel gets there.
    setActive(owner->findChild("prevWorldButton"), m_target > 0);
    setActive(owner->findChild("nextWorldButton"), float(m_lastUnlocked) > m_target);
}

void CoLevelSelectMenu::starGate(CoLevelInfo& level) {
    Env* env = getOwner()->getEnv();
    GoTempl* templ = env ? env->findTempl(kStarGateTempl) : nullptr;
    if (!templ) {
        // Looked for at every rest: told once.
        if (!m_starGateReported)
            logLine("error",
                    formatString("level select: no star gate box %s; the lens stays shut", kStarGateTempl).c_str());
        m_starGateReported = true;
        return;
    }
    m_starGateBox = templ->instantiate(getOwner()->m_envDir.get(), nullptr, true, nullptr, true);
    if (!m_starGateBox) return;
    setLabel(m_starGateBox->findDescendant("labelHint"), "$(stargateMessage)");
    if (CoTextRender* label = m_starGateBox->findDescendant("label")
                                  ? m_starGateBox->findDescendant("label")->find<CoTextRender>()
                                  : nullptr) {
        label->setTextKey("stars", formatString("%d", level.m_starsToEnter));
        label->setText("$(stargateStars)");
    }
}

void CoLevelSelectMenu::closeLens() {
    // Set before the shutter is looked up, so the flag is right even in a level without one.
    m_lensOpen = false;
    GameObject* shutter = getOwner()->findDescendant("lenseShutter");
    CoAnimator* animator = shutter ? shutter->find<CoAnimator>() : nullptr;
    if (!animator) return;
    AnimPlayRequest request("close");
    request.setLoop(false);
    request->m_speed = 3.0f;
    animator->playAnim(request.params());
}

void CoLevelSelectMenu::openLens() {
    m_lensOpen = true;
    GameObject* shutter = getOwner()->findDescendant("lenseShutter");
    if (CoAnimator* animator = shutter ? shutter->find<CoAnimator>() : nullptr) {
        AnimPlayRequest request("close");
        request.setLoop(false);
        // Opening is the "close" animation run backwards, at a third of the speed closeLens uses.
        request->m_reverse = true;
        request->m_speed = 1.0f;
        animator->playAnim(request.params());
    }
    playSound("levelSelectOpen");
}

void CoLevelSelectMenu::showLens() {
    openLens();
    if (m_lensMedal) {
        m_lensMedal->kill();
        if (m_lensArt) m_lensArt->kill();
    }
    m_lensMedal = nullptr;
    m_lensArt = nullptr;
    const int index = int(m_target);
    CoLevelInfo* level = levelAt(index);
    // The old medal reference and picture reference are dropped by now, so a level without info
    // leaves the lens with nothing new in it.
    if (!level) return;
    GameObject* contents = getOwner()->findChild("lenseContents");
    GameObject* medalAttach = childOf(contents, "attachLenseMedals");
    GameObject* artAttach = childOf(contents, "attachLevelArt");
    if (medalAttach) {
        m_lensMedal = make(std::string(kLensMedalPrefix) + medalName(*level), medalAttach, "lens medal");
        if (m_lensMedal) {
            attachTo(m_lensMedal.get(), medalAttach, Mat3::identity());
            m_lensMedal->start();
        }
    }
    if (artAttach) {
        m_lensArt = makeWorldImage(index, artAttach);
        if (m_lensArt) {
            // The same world picture as on the tile, at four times its size.
            attachTo(m_lensArt.get(), artAttach, Mat3::scale(Vec2(4, 4)));
            setLayer(m_lensArt.get(), -1);
            m_lensArt->start();
        }
    }
    setLabel(getOwner()->findDescendant("magIndexLabel"), levelName(index));
}

void CoLevelSelectMenu::onGo() {
    // The target is used and not the position, so a press while the wheel turns enters the level
    // it is turning to.
    const int index = int(m_target);
    CoLevelInfo* level = levelAt(index);
    if (!level) return;
    // A recorded win is saved progress: only with cheats on.
    if (isButtonDown("cheatSelectWinLevel") && g_config && g_config->getBool("cheats", false)) {
        level->markLevelStarted();
        level->recordLevelWon(9999, 9999);
        reloadLevelSelect();
        return;
    }
    // A name left here would mark the level as opened for the enemy-ship editor, so it is cleared
    // before an ordinary start.
    g_editShipName.clear();
    // Tested here as well as in update, because the go button can be pressed whether or not the
    // gate box is on screen.
    if (level->m_starsToEnter > m_stars) return;
    Env* env = getOwner()->getEnv();
    if (CoGame* game = env ? findCoGame(*env) : nullptr) game->loadLevel(index, false);
}

void CoLevelSelectMenu::onOptions() {
    Env* env = getOwner()->getEnv();
    GoTempl* templ = env ? env->findTempl(kOptionsTempl) : nullptr;
    if (!templ) {
        logLine("error", formatString("level select: no options menu %s", kOptionsTempl).c_str());
        return;
    }
    templ->instantiate(getOwner()->m_envDir.get(), nullptr, true, nullptr, true);
}

// Tiles, stars and the last unlocked level are worked out once, in postStart. After a change to
// the records the menu is therefore opened anew and not refreshed.
void CoLevelSelectMenu::reloadLevelSelect() {
    Env* env = getOwner()->getEnv();
    if (CoGame* game = env ? findCoGame(*env) : nullptr) game->showLevelSelect(false);
}

void CoLevelSelectMenu::onBeatOne() {
    // m_lastUnlocked is at most the last index, so this holds for a campaign without levels, where
    // both sides are 0.
    if (m_lastUnlocked >= int(m_levels.size())) return;
    if (CoLevelInfo* level = levelAt(int(m_target))) {
        level->markLevelStarted();
        level->recordLevelWon(0, 0);
    }
    reloadLevelSelect();
}

void CoLevelSelectMenu::onBeatAll() {
    for (int i = 0; i < int(m_levels.size()); ++i) {
        if (CoLevelInfo* level = levelAt(i)) {
            level->markLevelStarted();
            level->recordLevelWon(0, 0);
        }
    }
    // One reload after the loop covers all the levels just recorded.
    reloadLevelSelect();
}

// Walks from the target until it meets a level of the neighbouring world; direction is expected to
// be -1 or 1. From "2-3", going forward stops at the first level of world 3 and going back at the
// last one of world 1. If no such level is met, the walk ends at level 0 or at m_lastUnlocked and
// that becomes the target.
void CoLevelSelectMenu::zipWorld(int direction) {
    logChannelMessage("onZip", "%s", std::to_string(direction).c_str());
    int index = int(m_target);
    const int world = worldOf(levelName(index));
    while ((direction < 0 && index > 0) || (direction > 0 && index < m_lastUnlocked)) {
        index += direction;
        if (worldOf(levelName(index)) == world + direction) break;
    }
    setTarget(index);
}

void CoLevelSelectMenu::onKill() {
    // update stops the loop when the wheel comes to rest, but it no longer runs after the menu is
    // killed. Without this the sound of a turn cut short would play on.
    if (m_rotateSound && m_rotateSound->m_platformPlay) m_rotateSound->m_platformPlay->stop();
    m_rotateSound = nullptr;
    m_rotating = false;
}
