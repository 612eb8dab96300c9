/*
 * Runs the building of one ship: `update` searches for the player's ship until it has one, then
 * keeps the highlight and tooltip in step with the pointer. Tools are objects made from templates
 * by name, and `setTool` swaps them so that one at most is current. Hover and selection each hold
 * one object and pass their state to its `CoBuilderSelectable`. Both lead to `showTooltip`, which
 * replaces the info box with one built from a template. `m_reported` remembers what was already
 * logged, since the same lookups repeat.
 */
#include "builder/CoShipBuilder.h"

#include "builder/BuilderShipFile.h"
#include "builder/CoBuilderSelectable.h"
#include "builder/CoBuilderTrayPiece.h"
#include "builder/CoResourceManager.h"
#include "builder/CoTargetFlag.h"
#include "builder/TemplChain.h"
#include "builder/contracts/LevelMedals.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "engine/InputButtonHandler.h"
#include "object/CoPlacement.h"
#include "object/CoTempl.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/TemplNotFoundException.h"
#include "physics/CoFilterGroupFamily.h"
#include "physics/WoPhysical.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "render/CoTextRender.h"
#include "render/WoGraphical.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoShipMaterial.h"
#include "ui/CoFocusGroup.h"
#include "ui/CoUiDispatch.h"
#include "weapons/CoGun.h"

#include <vector>

namespace {

// Pairs an input action with the name of the tool it brings up; the name completes the template
// path in `setTool`.
struct ToolKey {
    const char* action;
    const char* tool;
};

const char* const kEnemyEditTool = "enemyEdit";

// Two actions share the grab tool, which is why `m_toolKey` stores the action and not the tool:
// `update` has to ask about the button that was really pressed.
const ToolKey kToolKeys[] = {
    {"buildModGrab", "grab"},     {"buildModMultiGrab", "grab"},      {"buildModClone", "eyeDrop"},
    {"buildModDelete", "delete"}, {"buildModEnemyEdit", "enemyEdit"},
};

// Accepts a null object and one without an animator, so callers can hand over the result of
// `findDescendant` unchecked.
void playOnce(GameObject* object, const char* anim) {
    CoAnimator* animator = object ? object->find<CoAnimator>() : nullptr;
    if (!animator) return;
    AnimPlayRequest request(anim);
    request.setClearQueue(true);
    request.setLoop(false);
    animator->playAnim(request.params());
}

CoTextRender* labelOf(GameObject* tooltip) {
    GameObject* label = tooltip->findDescendant("label");
    return label ? label->co<CoTextRender>() : nullptr;
}

}  // namespace

CoShipBuilder::MyDef::MyDef() {
    m_steersTheGame = true;
    m_trackInEnv = true;
}

CoShipBuilder::CoShipBuilder() = default;

CoShipBuilder::~CoShipBuilder() = default;

CoShipBuilder* CoShipBuilder::find(Env* env) { return env ? env->first<CoShipBuilder>() : nullptr; }

void CoShipBuilder::start(int /*phase*/) {
    addThinker(-1.0f);
    // This first box is the anchor for later tooltips: they take over its parent and its place.
    // Without it `makeTooltip` has no parent to use and returns null.
    m_infoBox = getOwner()->findDescendant("infoBox");
}

void CoShipBuilder::postStart(int /*phase*/) {
    GameObject* owner = getOwner();
    GameObject* hud = owner->findChild("hud");
    CoFocusGroup* source = hud ? hud->find<CoFocusGroup>() : nullptr;
    // Just the key binding is given up here; the update loop, the grab tool and hovering do not
    // depend on the group.
    if (!source) {
        logLine("error",
                "shipBuilder: the builder has no \"hud\" child with a focus group: the tool keys are not bound");
        return;
    }
    for (const ToolKey& key : kToolKeys) {
        const std::string tool = key.tool;
        const std::string action = key.action;
        // Enemy editing rewrites shipped ship data: a developer's tool only.
        if (tool == kEnemyEditTool && !cheatsEnabled()) continue;
        // The group keeps the handler; it dies with the builder.
        new InputButtonHandler(
            action, source->getGroup(), owner, [this, tool, action](bool) { onToolKey(tool, action); }, true);
    }
}

void CoShipBuilder::update(float /*dt*/) {
    if (!m_ship) findPlayerShip();
    // A tool called up by a key lasts while that key is held, then grab returns. `setTool` empties
    // `m_toolKey`, so this happens once per release, and a tool set without a key stays.
    if (!m_toolKey.empty() && !isButtonDown(m_toolKey)) setTool("grab");
    if (m_tool) updateHover();
}

void CoShipBuilder::onKill() {
    // Leaves the physics world enabled, whatever state the build phase had it in.
    if (Env* env = getOwner()->getEnv()) WoPhysical::of(*env)->m_enabled = true;
    // The build phase's highlights end with it: the battle shows each piece
    // as it is, not the one last picked lit for the rest of the fight.
    if (m_selected && m_selected->isDead()) m_selected = nullptr;
    // A dead object is dropped without touching its components: with the pointer already null, the
    // calls below see no change and return.
    if (m_hovered && m_hovered->isDead()) m_hovered = nullptr;
    setSelected(nullptr);
    setHovered(nullptr);
}

// Recognises the player's ship by its filter group: the group comes from the player's ship
// template, and the first living ship in the same group is taken.
void CoShipBuilder::findPlayerShip() {
    Env* env = getOwner()->getEnv();
    if (!env) return;
    const bool firstSearch = !m_searchedShip;
    m_searchedShip = true;
    // A level without the player's ship template is told by the line below,
    // and is not asked again: it gets no such template while it runs.
    GoTempl* templ = m_noPlayerShipTempl ? nullptr : findTemplQuietly(kPlayerShipTempl);
    m_noPlayerShipTempl = !templ;
    if (templ) {
        const int* group = chainValue<int>(templ, CoFilterGroupFamily::typeName(), "filterGroup");
        // When no template in the chain states a group, a temporary component supplies the class
        // default.
        const int filterGroup = group ? *group : CoFilterGroupFamily().m_filterGroup;
        for (const StrongPtr<GameObject>& ship : env->objectsWithComponent(CoShip::typeName())) {
            if (ship->isDead()) continue;
            // A ship without a family is in group 0, as a family that states none.
            const CoFilterGroupFamily* family = ship->find<CoFilterGroupFamily>();
            if ((family ? family->m_filterGroup : 0) == filterGroup) {
                m_ship = ship;
                break;
            }
        }
    }
    if (!m_ship) {
        // Reported once; the search repeats every update without a new tool
        // each time, so a ship that turns up later is still found.
        if (firstSearch) logLine("shipBuilder", "no ship to build on wat");
        // Gives the builder a working tool even without a ship. Later failed searches leave the
        // current tool alone, so one the player has chosen is not replaced on each update.
        if (firstSearch) setTool("grab");
        return;
    }
    prepareShipForBuilding(m_ship.get(), cheatsEnabled());
    // The new tool sees the ship from its start.
    setTool("grab");
}

// Makes the named tool the current one. The name is stored and the old tool removed before the
// template is looked up, so a failed lookup leaves `m_toolName` set and `m_tool` null, and
// `update` then skips hovering.
void CoShipBuilder::setTool(const std::string& name) {
    m_toolKey.clear();
    m_toolName = name;
    if (m_tool) {
        // The local reference keeps the old tool alive through its own `kill`, while `m_tool` is
        // already null for code that runs during it.
        StrongPtr<GameObject> old = m_tool;
        m_tool.reset();
        old->kill();
    }
    GoTempl* templ = findTemplReported(formatString(kToolTempl, name));
    if (!templ) return;
    GameObject* space = getOwner()->findDescendant("buildSpace");
    if (!space) {
        // `insert` returns true in `second` just for a new entry, which limits the message to the
        // first failure.
        if (m_reported.insert("buildSpace").second)
            logLine("error", "shipBuilder: the builder has no \"buildSpace\" object: no tool is made");
        return;
    }
    StrongPtr<GameObject> tool = templ->create(space, false);
    if (!tool) return;
    // Stored before the start, so code run by it already finds this tool as the current one.
    m_tool = tool;
    tool->start();
}

void CoShipBuilder::onToolKey(const std::string& toolName, const std::string& keyName) {
    // While one key holds a tool, further tool keys are ignored: with clone held, pressing delete
    // changes nothing. An empty key name passes, and leaves the tool with no key to wait for.
    if (!keyName.empty() && !m_toolKey.empty()) return;
    setTool(toolName);
    // Has to follow `setTool`, which clears the key.
    m_toolKey = keyName;
}

void CoShipBuilder::updateHover() {
    Env* env = getOwner()->getEnv();
    if (!env) return;
    // The mouse position is converted from the "ui" space into the "default" space, where the pick
    // below is made.
    const Vec2 point = WoGraphical::of(*env, "ui")->pointToSpace("default", mousePos());
    // A widget over the build space, or a menu over the builder, has the
    // pointer: a piece beneath it would light up and show its tooltip where
    // no press reaches it.
    GameObject* picked = pointerOnBuildSpace()
                             ? WoGraphical::of(*env, "default")->pickObject(CoBuilderSelectable::typeName(), point)
                             : nullptr;
    if (!picked) {
        // Clears the highlight but not the tooltip, which goes on describing the last target.
        setHovered(nullptr);
        return;
    }
    // The picked object may be a part of a piece, so the highlight goes to the piece above it.
    // Failing that a target flag is tried, which lights up without a tooltip; with neither, the
    // hover is cleared.
    GameObject* piece = ownerOf(picked->findAncestor<CoPiece>());
    GameObject* candidate = piece;
    if (piece) {
        if (piece != m_tooltipTarget.get()) showTooltip(piece, kPieceTooltip);
    } else {
        candidate = ownerOf(picked->findAncestor<CoTargetFlag>());
    }
    setHovered(candidate);
}

bool CoShipBuilder::pointerOnBuildSpace() {
    GameObject* hud = getOwner()->findChild("hud");
    CoUiDispatch* dispatch = hud ? hud->find<CoUiDispatch>() : nullptr;
    GameObject* space = getOwner()->findDescendant("buildSpace");
    // Without its interface the builder has nothing over the build space.
    if (!dispatch || !space) return true;
    // The build space must itself be the dispatcher's target; any other widget there, or no target
    // at all, counts as covered.
    return dispatch->targetUnderPointer() == space;
}

// Picks again at the present pointer position instead of using the result of the last update. This
// has the full effect of a hover: highlight and tooltip may change.
GameObject* CoShipBuilder::hoveredNow() {
    updateHover();
    return m_hovered.get();
}

// Moves the hover from one object to another, switching the old one off before the new one on. An
// object without a `CoBuilderSelectable` is still remembered, just not lit.
void CoShipBuilder::setHovered(GameObject* object) {
    if (object == m_hovered.get()) return;
    if (m_hovered) {
        if (CoBuilderSelectable* selectable = m_hovered->find<CoBuilderSelectable>()) selectable->setHover(false);
    }
    m_hovered = object;
    if (object) {
        if (CoBuilderSelectable* selectable = object->find<CoBuilderSelectable>()) selectable->setHover(true);
    }
}

void CoShipBuilder::setSelected(GameObject* object) {
    if (object == m_selected.get()) return;
    if (m_selected) {
        if (CoBuilderSelectable* selectable = m_selected->find<CoBuilderSelectable>()) selectable->setSelected(false);
    }
    m_selected = object;
    if (object) {
        if (CoBuilderSelectable* selectable = object->find<CoBuilderSelectable>()) selectable->setSelected(true);
        // A selected object is described even if the pointer is not on it. Deselecting leaves the
        // tooltip in place.
        if (object != m_tooltipTarget.get()) showTooltip(object, kPieceTooltip);
    }
}

// The tooltip is rebuilt when the target changes, not on each request, so callers may ask on every
// update.
void CoShipBuilder::showTooltip(GameObject* target, int kind) {
    if (!target || target == m_tooltipTarget.get()) return;
    StrongPtr<GameObject> tooltip;
    switch (kind) {
    case kResourcesTooltip: tooltip = resourcesTooltip(target); break;
    case kTrayTooltip: {
        // The target here is the tray entry, so its own template would describe the button. The
        // entry names the piece, including the enemy variant during enemy editing.
        CoBuilderTrayPiece* entry = target->co<CoBuilderTrayPiece>();
        GoTempl* templ = entry ? entry->currentPieceTempl() : nullptr;
        if (templ) tooltip = pieceTooltip(templ);
        break;
    }
    default:
        if (GoTempl* templ = target->getTempl()) tooltip = pieceTooltip(templ);
        break;
    }
    // Without a tooltip the old one stays, still describing the old target:
    // the next target asks again.
    if (!tooltip) return;
    // The old box may die only now: while the new tooltip was built, `makeTooltip` read its parent
    // and `placeLikeInfoBox` its position.
    if (m_infoBox) m_infoBox->kill();
    m_infoBox = tooltip;
    m_tooltipTarget = target;
}

// The object comes back not yet started, so that the caller can set its texts and position first;
// the caller must then call `start`.
StrongPtr<GameObject> CoShipBuilder::makeTooltip(const std::string& path) {
    GoTempl* templ = findTemplReported(path);
    GameObject* parent = m_infoBox ? m_infoBox->getParent() : nullptr;
    if (!templ || !parent) return StrongPtr<GameObject>();
    return templ->create(parent, false);
}

namespace {

// Places the tooltip where the present info box stands, in the same parent.
void placeLikeInfoBox(GameObject* tooltip, GameObject* infoBox) {
    CoPlacement* placement = tooltip->find<CoPlacement>();
    CoPlacement* box = infoBox ? infoBox->find<CoPlacement>() : nullptr;
    if (!placement || !box) return;
    CoPlacement* parent = infoBox->getParent() ? infoBox->getParent()->find<CoPlacement>() : nullptr;
    const Mat3 parentWorld = parent ? parent->getStoredTransform() : Mat3::identity();
    // Solves parent * offset = box for the offset. With plain shifts, a parent at x = 100 and a
    // box at x = 130 give 30, so placing the tooltip from its parent again lands on the same spot.
    placement->m_childOffset = parentWorld.inverse() * box->getStoredTransform();
    placement->m_spaceName = box->m_spaceName;
    placement->setTransform(box->getStoredTransform());
}

}  // namespace

// Describes the whole ship, so the target is not read. Without a ship or a resource manager the
// counts show 0, and without medals the star tiers do.
StrongPtr<GameObject> CoShipBuilder::resourcesTooltip(GameObject* /*target*/) {
    const CoResourceManager* resources = m_ship ? m_ship->find<CoResourceManager>() : nullptr;
    const int material = resources ? resources->m_materialUsed : 0;
    const int guns = resources ? resources->m_gunsUsed : 0;
    const LevelMedals* medals = findLevelMedals(getOwner()->getEnv());
    StrongPtr<GameObject> tooltip = makeTooltip(kResourcesTooltipTempl);
    if (!tooltip) return tooltip;
    if (CoTextRender* label = labelOf(tooltip.get())) {
        label->setTextKey("guns", formatString("%d", guns));
        label->setTextKey("material", formatString("%d", material));
        label->setTextKey("starsGuns", formatString("%d", medals ? medals->levelGunTier(guns) : 0));
        label->setTextKey("starsMaterial", formatString("%d", medals ? medals->levelMaterialTier(material) : 0));
        label->setText("$(resourceTooltip)");
    }
    placeLikeInfoBox(tooltip.get(), m_infoBox.get());
    tooltip->start();
    return tooltip;
}

StrongPtr<GameObject> CoShipBuilder::pieceTooltip(GoTempl* pieceTemplate) {
    const std::string& pieceTag = CoPiece::typeName();
    // A gun component decides which tooltip template is used and whether a damage icon or the
    // material hints follow.
    const bool gun = pieceTemplate->hasComponentTempl(CoGun::typeName());
    StrongPtr<GameObject> tooltip = makeTooltip(gun ? kGunTooltipTempl : kPieceTooltipTempl);
    if (!tooltip) return tooltip;
    if (CoTextRender* label = labelOf(tooltip.get())) {
        const std::string* name = chainValue<std::string>(pieceTemplate, pieceTag, "ringMenuLabel");
        label->setTextKey("name", name ? *name : std::string());
        const CoTempl* piece = pieceTemplate->getComponentTempl(pieceTag);
        // The wording hangs on the piece's `costGun` property, a separate test from the gun
        // component checked above.
        if (piece && piece->hasProperty("costGun")) {
            label->setText("$(gunTooltip)");
        } else {
            const float* cost = chainValue<float>(pieceTemplate, pieceTag, "costMaterial");
            label->setTextKey("material", cost ? formatString("%d", *cost) : std::string("0"));
            label->setText("$(structureTooltip)");
        }
    }
    placeLikeInfoBox(tooltip.get(), m_infoBox.get());
    // Started before the icon is placed, because the code below reads the stored transforms of the
    // tooltip and of its "attachIcon" child.
    tooltip->start();
    if (gun) {
        const std::string* type = chainValue<std::string>(pieceTemplate, CoGun::typeName(), "hintDamageType");
        GoTempl* iconTempl = findTemplReported(formatString(kDamageIconTempl, type ? *type : std::string()));
        StrongPtr<GameObject> icon = iconTempl ? iconTempl->create(tooltip.get(), false) : StrongPtr<GameObject>();
        if (icon) {
            GameObject* attach = tooltip->findDescendant("attachIcon");
            CoPlacement* at = attach ? attach->find<CoPlacement>() : nullptr;
            CoPlacement* frame = tooltip->find<CoPlacement>();
            CoPlacement* placement = icon->find<CoPlacement>();
            if (at && frame && placement) {
                // Takes the origin of "attachIcon" to world space and back into the tooltip's
                // space. Without rotation or scale, a tooltip at (100, 50) and an attach point at
                // (120, 60) give (20, 10).
                const Vec2 local = frame->getStoredTransform().inverse().transformPoint(
                    at->getStoredTransform().transformPoint(Vec2(0, 0)));
                // Just the position comes from the attach point; rotation and scale follow the
                // tooltip.
                placement->m_childOffset = Mat3::translation(local);
                placement->m_spaceName = frame->m_spaceName;
                placement->setTransform(frame->getStoredTransform() * placement->m_childOffset);
            }
            icon->start();
            playOnce(icon.get(), "on");
        }
    } else {
        showMaterialHints(tooltip.get(), pieceTemplate);
    }
    return tooltip;
}

// Marks which damage types the piece's material resists. A piece whose template chain names no
// material leaves the icons untouched.
void CoShipBuilder::showMaterialHints(GameObject* tooltip, GoTempl* pieceTemplate) {
    const std::string* name = chainValue<std::string>(pieceTemplate, CoShipMaterial::typeName(), "name");
    if (!name) return;
    // The icon of each damage type the material shrugs off plays "off".
    if (const KnownShipMaterial* material = findKnownShipMaterial(*name)) {
        setDamageTypeIcons(tooltip, material->shrugsOffBallistic, material->shrugsOffFire, material->shrugsOffExplosive,
                           material->shrugsOffCrush);
        return;
    }
    // The material may come from a player's saved ship: a name the hints do
    // not know is bad data, said once per template, and the icons stay as
    // the tooltip made them.
    const std::string path = pieceTemplate->getPath();
    // The prefix keeps this entry apart from the plain paths that `findTemplReported` puts into
    // the same set.
    if (m_reported.insert("material " + path).second)
        logLine("error", formatString("templ %s (%s) has unhandled material named %s: no material hints", path,
                                      pieceTemplate->sourceLocation(), *name)
                             .c_str());
}

// Each icon is a descendant found by name; "on" marks damage that affects the material. A tooltip
// lacking one of the icons simply skips it.
void CoShipBuilder::setDamageTypeIcons(GameObject* tooltip, bool ballisticOff, bool fireOff, bool explosiveOff,
                                       bool crushOff) {
    const struct {
        const char* icon;
        bool off;
    } icons[] = {{"ballistic", ballisticOff}, {"fire", fireOff}, {"explosive", explosiveOff}, {"crush", crushOff}};
    for (const auto& i : icons) playOnce(tooltip->findDescendant(i.icon), i.off ? "off" : "on");
}

// Turns the exception for an unknown path into null and logs nothing, for callers to whom a
// missing template is an expected answer.
GoTempl* CoShipBuilder::findTemplQuietly(const std::string& path) {
    Env* env = getOwner()->getEnv();
    if (!env || !env->m_rootDir) return nullptr;
    // Asked of the object directories, which know the level's aliases
    // ("/playerShip"); the engine's own ask reports a missing folder each time.
    try {
        return env->m_rootDir->findTempl(path, nullptr, nullptr);
    } catch (const TemplNotFoundException&) {
        return nullptr;
    }
}

// The lookup is repeated on every call and just the message is held back, so a template that
// appears later is still found.
GoTempl* CoShipBuilder::findTemplReported(const std::string& path) {
    GoTempl* templ = findTemplQuietly(path);
    if (!templ && m_reported.insert(path).second)
        logLine("error", formatString("shipBuilder: no template %s", path).c_str());
    return templ;
}
