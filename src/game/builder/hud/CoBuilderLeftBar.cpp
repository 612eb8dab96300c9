/*
 * Wires the bar once in `postStart`, then keeps it current from `update` and from click handlers.
 * Parts are found by name, each tray piece is paired with its nearest button, and the pairs in
 * `m_entries` drive both the tooltips and the affordability refresh. The ship may appear later
 * than the bar, so the subscription to its resource changes waits for the first `update` that
 * finds one. A click on an entry builds a piece on the ship and passes it to the grab tool;
 * clearing goes through a confirmation dialog held in `m_confirm`.
 */
#include "builder/hud/CoBuilderLeftBar.h"

#include "builder/BuilderShipFile.h"
#include "builder/CoBuilderTrayPiece.h"
#include "builder/CoResourceManager.h"
#include "builder/CoShipBuilder.h"
#include "builder/TemplChain.h"
#include "builder/contracts/RunningLevel.h"
#include "builder/tools/CoBuilderToolGrab.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "object/CoPlacement.h"
#include "object/CoTempl.h"
#include "object/CoTransformAttach.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "render/CoRenderLayer.h"
#include "render/CoTextRender.h"
#include "render/WoGraphical.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/contracts/BattlePhase.h"
#include "ui/CoUiButton.h"
#include "ui/CoUiTarget.h"

#include <algorithm>
#include <limits>

namespace {

// The three arrays run in parallel: index 0 is structure and index 1 is guns, and the same index
// is what `selectTab` receives.
const char* const kTrayNames[] = {"pieceTrayStructure", "pieceTrayGun"};
const char* const kTabNames[] = {"tabStructure", "tabGun"};
const char* const kTabLabels[] = {"$(pieceTabStructure)", "$(pieceTabGun)"};
// Where the cheat button stands, in "ui" units.
const float kCheatX = 1400, kCheatY = 20;

// A null object, or one without a target, counts as not hovered, so lookup results can be passed
// in unchecked.
bool isHovered(GameObject* object) {
    const CoUiTarget* target = object ? object->find<CoUiTarget>() : nullptr;
    return target && target->isHovered();
}

}  // namespace

CoBuilderLeftBar::MyDef::MyDef() {
    m_steersTheGame = true;
    // The camera asks the environment whether a left bar is up.
    m_trackInEnv = true;
    property("templPieceDisabled", &CoBuilderLeftBar::setTemplPieceDisabled);
    property("templPieceLocked", &CoBuilderLeftBar::setTemplPieceLocked);
}

CoBuilderLeftBar::CoBuilderLeftBar() = default;

// Defaulted here, where the types held by the strong pointers are complete; the header only
// forward-declares `GoTempl`.
CoBuilderLeftBar::~CoBuilderLeftBar() = default;

void CoBuilderLeftBar::setTemplPieceDisabled(GoTempl* templ) { m_templPieceDisabled = templ; }

void CoBuilderLeftBar::setTemplPieceLocked(GoTempl* templ) { m_templPieceLocked = templ; }

// `what` alone decides whether a fault is new; `text` is not compared. Two faults sharing a key
// therefore give one line, the first.
void CoBuilderLeftBar::reportOnce(const std::string& what, const std::string& text) {
    if (std::find(m_reported.begin(), m_reported.end(), what) != m_reported.end()) return;
    m_reported.push_back(what);
    logLine("error", formatString("builderLeftBar on %s: %s", templPathOf(getOwner()), text).c_str());
}

// The part's name doubles as the report key. Null is a normal result that `buttonOf`, `onClick`
// and `setLabel` accept, so one missing part does not stop the rest of the wiring.
GameObject* CoBuilderLeftBar::part(const char* name) {
    GameObject* found = getOwner()->findDescendant(name);
    if (!found) reportOnce(name, formatString("no \"%s\" below the bar; it is left out", name));
    return found;
}

CoUiButton* CoBuilderLeftBar::buttonOf(GameObject* object, const char* name) {
    CoUiButton* button = object ? object->find<CoUiButton>() : nullptr;
    // A null object stays silent here because `part` has already reported it. The suffix keeps
    // this key apart from the one for a missing part.
    if (object && !button) reportOnce(std::string(name) + " button", formatString("\"%s\" is no button", name));
    return button;
}

// The bar's object is passed as the subscription's owner even when the button belongs to a dialog,
// since the handlers capture the bar.
template <class F>
void CoBuilderLeftBar::onClick(GameObject* object, const char* name, F handler) {
    if (CoUiButton* button = buttonOf(object, name)) button->clickEvent().subscribe(getOwner(), handler);
}

void CoBuilderLeftBar::setLabel(GameObject* object, const char* text) {
    GameObject* label = object ? object->findChild("label") : nullptr;
    CoTextRender* render = label ? label->find<CoTextRender>() : nullptr;
    if (render) render->setText(text);
}

void CoBuilderLeftBar::postStart(int /*phase*/) {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    if (!env) return;
    if (cheatsEnabled()) {
        GoTempl* templ = env->findTempl(kCheatButtonTempl);
        StrongPtr<GameObject> cheat = templ ? templ->create(owner, false) : StrongPtr<GameObject>();
        if (cheat) {
            // Label and position are set before `start`, so the button starts with both in place.
            setLabel(cheat.get(), "beat level");
            if (CoPlacement* placement = cheat->find<CoPlacement>())
                placement->setTransform(Mat3::translation(Vec2(kCheatX, kCheatY)));
            cheat->start();
            onClick(cheat.get(), "buttonCheat", [this]() { beatLevelCheat(); });
        } else {
            reportOnce("cheat", formatString("no template %s: there is no cheat button", kCheatButtonTempl));
        }
    }
    for (const char* name : kTrayNames) {
        if (GameObject* tray = part(name)) m_trays.push_back(tray);
    }
    for (int i = 0; i < 2; ++i) {
        GameObject* tab = part(kTabNames[i]);
        onClick(tab, kTabNames[i], [this, i]() { selectTab(i); });
        setLabel(tab, kTabLabels[i]);
        if (tab) m_tabs.push_back(tab);
    }
    GameObject* menu = part("buttonMenu");
    setLabel(menu, "$(buttonMenu)");
    onClick(menu, "buttonMenu", [this]() { openOptions(); });
    onClick(part("buttonClear"), "buttonClear", [this]() { onClear(); });

    // All trays stand where the first one does; one shows at a time.
    CoTransformAttach* first = m_trays.empty() ? nullptr : m_trays.front()->find<CoTransformAttach>();
    // Starts at 1 because tray 0 supplies the offset; with no trays the loop does not run and
    // `first` stays null.
    for (size_t i = 1; i < m_trays.size(); ++i) {
        CoTransformAttach* attach = m_trays[i]->find<CoTransformAttach>();
        if (first && attach) attach->setOffset(first->m_offset);
        m_trays[i]->setActive(false);
    }
    const bool enemyBuild = isEnemyEditMode(env);
    for (const StrongPtr<GameObject>& tray : m_trays) addTrayEntries(tray.get(), enemyBuild);
    // Opens the bar on the guns when both trays exist. It also hides tray 0, which the loop above
    // leaves active.
    selectTab(1);
    addThinker(2.0f);
}

// Pairs pieces with buttons by distance. All buttons are hidden first and only a chosen one is
// shown again, so spare buttons in the tray stay invisible.
void CoBuilderLeftBar::addTrayEntries(GameObject* tray, bool enemyBuild) {
    std::vector<GameObject*> buttons;
    tray->collectDescendantsImplementing<CoUiButton>(buttons);
    for (GameObject* button : buttons) button->setActive(false);
    std::vector<GameObject*> pieces;
    tray->collectDescendantsWithComponent(CoBuilderTrayPiece::typeKey(), pieces);
    RunningLevel* level = findRunningLevel(getOwner()->getEnv());
    for (GameObject* piece : pieces) {
        GameObject* nearest = nullptr;
        // Starting from the largest float lets the first button win at once. With distances 30, 12
        // and 12 the second button is kept, as the comparison is strict.
        float best = std::numeric_limits<float>::max();
        const Vec2 at = positionOf(piece);
        for (GameObject* button : buttons) {
            const float d = (positionOf(button) - at).length();
            if (d < best) {  // on equal distance the earlier button stays
                best = d;
                nearest = button;
            }
        }
        if (!nearest) {
            reportOnce("no button " + templPathOf(piece),
                       formatString("tray entry %s has no button to show it; it is left out", templPathOf(piece)));
            continue;
        }
        nearest->setActive(true);
        TrayEntry entry;
        entry.button = nearest;
        entry.trayPiece = piece;
        CoUiButton* button = nearest->find<CoUiButton>();
        button->clickEvent().subscribe(getOwner(), [this, piece]() { onTrayClick(piece); });
        const std::string& key = piece->co<CoBuilderTrayPiece>()->m_unlockName;
        // Editing an enemy ship unlocks everything. Otherwise the key must be unlocked in the
        // running level, and without a level each entry is locked.
        const bool locked = !enemyBuild && !(level && level->isPieceUnlocked(key));
        if (locked) {
            StrongPtr<GameObject> lock =
                m_templPieceLocked ? m_templPieceLocked->create(nearest, false) : StrongPtr<GameObject>();
            if (lock) {
                placeUnderParent(lock.get());
                // The lock is a child of the button but takes its draw order from the piece.
                if (CoRenderLayer* layer = lock->find<CoRenderLayer>()) layer->setLayerParent(piece);
                lock->start();
            }
            button->setDisabled(true);
            button->updateAnim();
        } else if (m_templPieceDisabled) {
            StrongPtr<GameObject> overlay = m_templPieceDisabled->create(piece, false);
            if (overlay) {
                placeUnderParent(overlay.get());
                overlay->start();
                // Hidden until `refreshTrays` finds the piece unaffordable.
                overlay->setActive(false);
                entry.overlay = overlay.get();
            }
        }
        // The key is the same for all entries, so a missing template is reported once however many
        // entries lack an overlay.
        if (!locked && !entry.overlay) reportOnce("templPieceDisabled", "no \"templPieceDisabled\" to make");
        m_entries.push_back(entry);
    }
}

void CoBuilderLeftBar::selectTab(int index) {
    // Compares positions in the vectors, so an index matching no tray hides them all.
    for (size_t i = 0; i < m_trays.size(); ++i) m_trays[i]->setActive(int(i) == index);
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        if (CoUiButton* button = m_tabs[i]->find<CoUiButton>()) {
            button->setSelected(int(i) == index);
            button->updateAnim();
        }
    }
}

void CoBuilderLeftBar::update(float /*dt*/) {
    CoShipBuilder* builder = CoShipBuilder::find(getOwner()->getEnv());
    if (!builder || !builder->m_ship) return;
    if (!m_bound) {
        // Set before the lookup, so a ship without a resource manager is not searched and reported
        // again on later updates.
        m_bound = true;
        if (CoResourceManager* resources = builder->m_ship->find<CoResourceManager>()) {
            resources->m_changedEvent->subscribe(getOwner(), [this]() { refreshTrays(); });
        } else {
            reportOnce("resources", "the ship has no resource manager: every piece counts as affordable");
        }
        // The event only tells of later changes; this first pass brings the entries, enabled so
        // far, in line with what the ship can afford now.
        refreshTrays();
    }
    for (const TrayEntry& entry : m_entries) {
        // Locked entries never get a tooltip.
        if (entry.overlay && isHovered(entry.button)) {
            builder->showTooltip(entry.trayPiece, CoShipBuilder::kTrayTooltip);
            // Only the first hovered entry in `m_entries` order shows its tooltip.
            break;
        }
    }
    GameObject* display = getOwner()->findChild("resourceDisplay");
    if (isHovered(display)) builder->showTooltip(display, CoShipBuilder::kResourcesTooltip);
}

void CoBuilderLeftBar::refreshTrays() {
    CoShipBuilder* builder = CoShipBuilder::find(getOwner()->getEnv());
    if (!builder || !builder->m_ship) return;
    CoResourceManager* resources = builder->m_ship->find<CoResourceManager>();
    for (const TrayEntry& entry : m_entries) {
        // Skipping entries without an overlay also keeps a locked button disabled: the code below
        // would enable it whenever its piece is affordable.
        if (!entry.overlay) continue;
        GoTempl* templ = entry.trayPiece->co<CoBuilderTrayPiece>()->currentPieceTempl();
        // Only whether there is an answer matters here, not what it says.
        const bool short_ = resources && templ && !resources->canAfford(templ).empty();
        entry.overlay->setActive(short_);
        CoUiButton* button = entry.button->find<CoUiButton>();
        button->setDisabled(short_);
        button->updateAnim();
    }
}

// Makes the piece under the ship, places it at the pointer, starts and selects it, then begins the
// grab. The early returns come before anything is created, so a refused click leaves the ship
// unchanged.
void CoBuilderLeftBar::onTrayClick(GameObject* trayPiece) {
    Env* env = getOwner()->getEnv();
    CoShipBuilder* builder = CoShipBuilder::find(env);
    // New pieces come only while the grab tool is active.
    CoBuilderToolGrab* grab = builder && builder->m_tool ? builder->m_tool->find<CoBuilderToolGrab>() : nullptr;
    if (!grab || !builder->m_ship || !trayPiece) return;
    // A grab or turn still running ends before the new piece joins the ship,
    // so its drop neither welds nor saves the newcomer.
    grab->endRunningGrab();
    GameObject* ship = builder->m_ship.get();
    CoShip* shipCo = ship->find<CoShip>();
    GoTempl* shipTempl = ship->getTempl();
    GoTempl* pieceTempl = trayPiece->co<CoBuilderTrayPiece>()->currentPieceTempl();
    if (!shipCo || !shipTempl || !pieceTempl) {
        reportOnce("no piece " + templPathOf(trayPiece),
                   formatString("tray entry %s makes no piece: it has no piece template or the ship has no template",
                                templPathOf(trayPiece)));
        return;
    }
    // The layer and name below are set on this newly made template, not on the tray's own, which
    // later clicks use again.
    StrongPtr<GoTempl> templ = pieceTempl->createInDir(shipTempl->m_dir, shipTempl);
    // A piece template may fix the layer its pieces keep; else each new piece
    // draws over the ones before it.
    const float* fixed = chainValue<float>(templ.get(), CoPiece::typeName(), "fixedLayer");
    // With no "fixedLayer" and `m_nextId` at 7 the piece gets layer 7; a "fixedLayer" of 3 gives 3
    // whatever the id.
    if (CoTempl* layer = templ->getComponentTempl(CoRenderLayer::typeName()))
        layer->set<float>("layer", fixed ? *fixed : float(shipCo->m_nextId));
    templ->setName(shipCo->nextPieceName("name"));
    StrongPtr<GameObject> piece = templ->create(ship, false);
    if (!piece) return;
    // The pointer is given in "ui" space, while the piece is placed in "default" space.
    const Vec2 point = WoGraphical::of(*env, "ui")->pointToSpace("default", mousePos());
    const CoPlacement* shipPlacement = ship->find<CoPlacement>();
    const Mat3 shipWorld = shipPlacement ? shipPlacement->getStoredTransform() : Mat3::identity();
    // A ship facing left takes its new pieces facing left too.
    const float mirror = shipWorld.isMirrored() ? -1.0f : 1.0f;
    // The scale applies before the translation, so mirroring turns the piece about its own origin
    // and leaves that origin under the pointer. At (100, 50) with mirror -1, the local point (10,
    // 0) lands at (90, 50).
    if (CoPlacement* placement = piece->find<CoPlacement>())
        placement->setTransform(Mat3::translation(point) * Mat3::scale(Vec2(mirror, 1.0f)));
    piece->start();
    // Selection precedes the grab, as `grabNew` is not handed the piece itself.
    builder->setSelected(piece.get());
    grab->grabNew(false, true);
    shipCo->requestSave();
}

void CoBuilderLeftBar::onClear() {
    // One question at a time: a second one would be left on screen unanswered.
    if (m_confirm && !m_confirm->isDead()) return;
    Env* env = getOwner()->getEnv();
    GoTempl* templ = env ? env->findTempl(kClearConfirmTempl) : nullptr;
    StrongPtr<GameObject> dialog = templ ? templ->create(getOwner(), false) : StrongPtr<GameObject>();
    if (!dialog) {
        reportOnce("confirm", formatString("no template %s: the ship cannot be reset", kClearConfirmTempl));
        return;
    }
    placeUnderParent(dialog.get());
    // The question waits over everything on the screen, the tutorial's popups
    // (which the screen draws over the bar) included: it takes its place in
    // the draw order from the screen, not from the bar.
    if (CoRenderLayer* layer = dialog->find<CoRenderLayer>()) layer->setLayerParent(nullptr);
    onClick(dialog->findDescendant("buttonYes"), "buttonYes", [this]() { resetShip(); });
    onClick(dialog->findDescendant("buttonNo"), "buttonNo", [this]() { closeConfirm(); });
    dialog->start();
    // Kept only once the dialog is wired and started; `closeConfirm` needs this reference to
    // remove it.
    m_confirm = dialog;
}

void CoBuilderLeftBar::closeConfirm() {
    // The local copy keeps the dialog referenced while the member is cleared, so `m_confirm` is
    // already empty when `kill` runs. Calling this without a dialog does nothing.
    StrongPtr<GameObject> dialog = m_confirm;
    m_confirm.reset();
    if (dialog) dialog->kill();
}

void CoBuilderLeftBar::resetShip() {
    // Closing comes first, so the question leaves the screen even when there is no level to reset.
    closeConfirm();
    RunningLevel* level = findRunningLevel(getOwner()->getEnv());
    if (!level) {
        reportOnce("level", "the level has no level logic: the ship cannot be reset");
        return;
    }
    // The result can be ignored: on false the level has already reported the reason and the saved
    // ship stays.
    level->resetPlayerShip();
}

void CoBuilderLeftBar::openOptions() {
    Env* env = getOwner()->getEnv();
    GoTempl* templ = env ? env->findTempl(kOptionsTempl) : nullptr;
    if (!templ) {
        reportOnce("options", formatString("no template %s: there is no options menu", kOptionsTempl));
        return;
    }
    // No reference to the menu is kept, so the bar does not manage it after opening it.
    templ->instantiate(getOwner()->m_envDir.get(), nullptr, true, nullptr, true);
}

void CoBuilderLeftBar::beatLevelCheat() {
    // Without a running level the click does nothing and reports nothing.
    if (RunningLevel* level = findRunningLevel(getOwner()->getEnv())) level->winLevelAtOnce();
}

// Releases the strong references. `m_entries` holds plain pointers to objects below the bar, so it
// is emptied as well and no entry outlives them.
void CoBuilderLeftBar::onKill() {
    m_confirm.reset();
    m_trays.clear();
    m_tabs.clear();
    m_entries.clear();
    m_templPieceDisabled.reset();
    m_templPieceLocked.reset();
}
