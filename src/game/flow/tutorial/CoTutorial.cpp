#include "flow/tutorial/CoTutorial.h"

#include "builder/CoBuilderTrayPiece.h"
#include "builder/CoShipBuilder.h"
#include "builder/CoTargetFlag.h"
#include "builder/hud/CoBuilderLeftBar.h"
#include "builder/hud/CoTutorialBox.h"
#include "builder/tools/CoBuilderToolGrab.h"
#include "core/EngError.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/camera/CoCamera.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/tutorial/TutorialState.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "render/CoSpriteRender.h"
#include "ship/CoPiece.h"
#include "ship/contracts/BattlePhase.h"
#include "swf/CoSwfRender.h"
#include "weapons/CoGun.h"

#include <vector>

namespace {

// --- What the states look at ------------------------------------------------

CoShipBuilder* builderOf(GameObject* owner) { return CoShipBuilder::find(owner->getEnv()); }

GameObject* leftBarOf(GameObject* owner) {
    Env* env = owner->getEnv();
    CoBuilderLeftBar* bar = env ? env->first<CoBuilderLeftBar>() : nullptr;
    return bar ? bar->getOwner() : nullptr;
}

// A descendant of the left bar by name; null without the bar.
GameObject* leftBarPart(GameObject* owner, const char* name) {
    GameObject* bar = leftBarOf(owner);
    return bar ? bar->findDescendant(name) : nullptr;
}

// The HUD anchors stand beside the left bar, under its parent.
GameObject* hudAnchor(GameObject* owner, const char* name) {
    GameObject* bar = leftBarOf(owner);
    GameObject* hud = bar ? bar->getParent() : nullptr;
    return hud ? hud->findDescendant(name) : nullptr;
}

// The camera's right-hand enemy indicator while it shows one.
GameObject* rightIndicatorOf(GameObject* owner) {
    CoCamera* camera = findCamera(owner->getEnv());
    GameObject* indicator = camera ? camera->m_rightIndicator.get() : nullptr;
    return isLiveObject(indicator) ? indicator : nullptr;
}

// The ship the builder edits; without one, the level's "ship".
GameObject* playerShipOf(GameObject* owner) {
    CoShipBuilder* builder = builderOf(owner);
    if (builder && isLiveObject(builder->m_ship.get())) return builder->m_ship.get();
    Env* env = owner->getEnv();
    GameObject* ship = env ? env->findGo("/activeLevel/ship") : nullptr;
    return isLiveObject(ship) ? ship : nullptr;
}

// The enemy ship, under either name a level gives it.
GameObject* enemyShipOf(GameObject* owner) {
    Env* env = owner->getEnv();
    if (!env) return nullptr;
    for (const char* path : {"/activeLevel/enemyShip000", "/activeLevel/enemyShip"}) {
        GameObject* ship = env->findGo(path);
        if (isLiveObject(ship)) return ship;
    }
    return nullptr;
}

// The builder's grab tool; null without a builder.
const CoBuilderToolGrab* builderGrab(GameObject* owner) {
    CoShipBuilder* builder = CoShipBuilder::find(owner->getEnv());
    return builder && builder->m_tool ? builder->m_tool->find<CoBuilderToolGrab>() : nullptr;
}

// Whether a live gun placed on the ship passes the test. A piece taken from a
// tray joins the ship at the press, so a gun the grab tool still carries,
// which a refused drop throws away, is on the ship without being placed.
template <class Test>
bool shipHasGun(GameObject* ship, Test test) {
    if (!ship) return false;
    std::vector<GameObject*> guns;
    ship->collectDescendantsWithComponent(CoGun::typeKey(), guns);
    const CoBuilderToolGrab* grab = builderGrab(ship);
    for (GameObject* gun : guns) {
        if (test(*gun->co<CoGun>()) && !(grab && grab->isCarrying(gun))) return true;
    }
    return false;
}

// The name of the piece template a tray entry stands for; "" for another object.
std::string trayPieceName(GameObject* entry) {
    CoBuilderTrayPiece* tray = entry ? entry->find<CoBuilderTrayPiece>() : nullptr;
    GoTempl* piece = tray ? tray->currentPieceTempl() : nullptr;
    return piece ? piece->m_name : std::string();
}

// The gun tray's entry for the piece template of that name; null without one.
GameObject* gunTrayEntry(GameObject* owner, const char* pieceName) {
    GameObject* tray = leftBarPart(owner, "pieceTrayGun");
    if (!tray) return nullptr;
    for (const StrongPtr<GameObject>& entry : tray->children()) {
        if (isLiveObject(entry.get()) && trayPieceName(entry.get()) == pieceName) return entry.get();
    }
    return nullptr;
}

// Whether the builder's tooltip describes the object (null: no builder, or no such object).
bool tooltipIs(GameObject* owner, GameObject* object) {
    CoShipBuilder* builder = builderOf(owner);
    return builder && builder->m_tooltipTarget.get() == object;
}

// A direct child of the builder's present tooltip; null without one.
GameObject* tooltipChild(GameObject* owner, const char* name) {
    CoShipBuilder* builder = builderOf(owner);
    GameObject* tooltip = builder ? builder->m_infoBox.get() : nullptr;
    return tooltip ? tooltip->findChild(name) : nullptr;
}

bool hasOwnArt(GameObject* object) { return object->find<CoSwfRender>() || object->find<CoSpriteRender>(); }

// The first live object of the list but the spot with art of its own standing
// on the spot; null for none.
GameObject* artStandingOn(GameObject* spot, const std::vector<StrongPtr<GameObject>>& objects) {
    const Vec2 at = positionOf(spot);
    for (const StrongPtr<GameObject>& object : objects) {
        GameObject* art = object.get();
        if (art == spot || !isLiveObject(art) || !hasOwnArt(art)) continue;
        if ((positionOf(art) - at).length() < 0.5f) return art;
    }
    return nullptr;
}

// What is drawn on the spot of an object without art of its own: a sibling
// with art standing there (a bulb the resource display puts on its
// "attachBulb" anchor, the damage-type icon the builder puts on the gun
// tooltip's "attachIcon"), else a child (the backdrop of a tooltip); the
// spot itself when it has art or nothing stands there, and null for no spot.
GameObject* artOnSpot(GameObject* spot) {
    if (!spot || hasOwnArt(spot)) return spot;
    GameObject* art = spot->getParent() ? artStandingOn(spot, spot->getParent()->children()) : nullptr;
    if (!art) art = artStandingOn(spot, spot->children());
    return art ? art : spot;
}

// The ship's piece an anchor of the ship belongs to: the anchor itself when
// it is a piece, else its nearest ancestor that is; the anchor when none is.
GameObject* pieceOf(GameObject* anchor) {
    CoPiece* piece = anchor ? anchor->findAncestor<CoPiece>() : nullptr;
    return piece ? piece->getOwner() : anchor;
}

// --- The states --------------------------------------------------------------

/// A popup placed by one of the HUD anchors; the common shape of most states.
struct AnchoredPopup {
    const char* templ;
    const char* anchor;
    float alignX, alignY, offsetX, offsetY;
};

class AnchoredState : public TutorialState {
protected:
    void showAt(const AnchoredPopup& popup, GameObject* target) {
        showPopup(popup.templ, target);
        placePopup(hudAnchor(m_owner, popup.anchor), popup.anchor, popup.alignX, popup.alignY, popup.offsetX,
                   popup.offsetY);
    }
};

class StateFirstLevelGunUi : public AnchoredState {
public:
    void enter() override {
        showAt({"/templs/tutorial/firstLevelGunGui", "topCenter", 0.5f, 0, 0, 216},
               artOnSpot(leftBarPart(m_owner, "attachBulb00")));
    }
};

class SateFirstLevelIntro : public TutorialState {
public:
    void enter() override {
        GameObject* entry = gunTrayEntry(m_owner, "peaGunLv0");
        showPopup("/templs/tutorial/firstLevelIntro", entry);
        // The box's centre 640 right of the entry, its bottom edge level with it.
        placePopup(entry, "peaGunLv0 tray entry", 0, 1, 640, 0);
    }
    void update(float /*dt*/) override {
        if (shipHasGun(playerShipOf(m_owner), [](CoGun&) { return true; })) leave(true);
    }

private:
    StrongPtr<TutorialState> makeSuccessor() override { return StrongPtr<TutorialState>(new StateFirstLevelGunUi); }
};

/// Points at the camera's right-hand enemy indicator until it goes; a state
/// entered without one finishes at once, and its popup goes in the update
/// of the same frame.
class StateLookAtEnemy : public AnchoredState {
public:
    explicit StateLookAtEnemy(const AnchoredPopup& popup) : m_popup(popup) {}
    void enter() override {
        GameObject* indicator = rightIndicatorOf(m_owner);
        if (!indicator) leave(true);
        showAt(m_popup, indicator);
    }
    void update(float /*dt*/) override {
        if (!rightIndicatorOf(m_owner)) leave(true);
    }

private:
    AnchoredPopup m_popup;
};

/// Asks for a flag on the enemy's core and points at the art of the piece
/// its "name1096" anchor belongs to: the anchor itself has no art, and its
/// spot is a corner the core shares with its neighbours. Any first flag ends
/// the chain, as the flag itself is what the step teaches.
class StateAimAimPiece : public AnchoredState {
public:
    void enter() override {
        GameObject* ship = enemyShipOf(m_owner);
        GameObject* anchor = ship ? ship->findDescendant("name1096") : nullptr;
        if (!anchor) engError("Cannont find aim tutorial target");
        showAt({"/templs/tutorial/aimPiece", "bottomRight", 1, 1, -96, -108}, pieceOf(anchor));
    }
    void update(float /*dt*/) override {
        if (firstMarkedObject()) leave(true);
    }

private:
    GameObject* firstMarkedObject();
};

class StateAimLookAtEnemy : public StateLookAtEnemy {
public:
    StateAimLookAtEnemy() : StateLookAtEnemy({"/templs/tutorial/aimShipArrow", "centerCenter", 0.5f, 0.5f, 0, 0}) {}

private:
    StrongPtr<TutorialState> makeSuccessor() override { return StrongPtr<TutorialState>(new StateAimAimPiece); }
};

class StateMaterialGunTip : public AnchoredState {
public:
    // High on the screen, beside the tooltip whose icon it points at: the
    // screen's middle is where the build view puts the ship's gun row, onto
    // which the tip asks for a gun.
    void enter() override {
        showAt({"/templs/tutorial/materialGunTip", "topCenter", 0.5f, 0, 0, 108}, nullptr);
        pointAtTheIcon();
    }
    void update(float /*dt*/) override {
        pointAtTheIcon();
        GameObject* ship = playerShipOf(m_owner);
        if (!ship) {
            logLine("tut", "can't find player");
            return;
        }
        if (shipHasGun(ship, [](CoGun& gun) { return gun.m_hintDamageType == "explosive"; })) leave(true);
    }

private:
    // The pointer follows the damage-type icon of the tooltip shown now: it
    // goes with a tooltip that has none, and comes back with the next gun's.
    void pointAtTheIcon() {
        CoTutorialBox* box = popupBox();
        GameObject* icon = artOnSpot(tooltipChild(m_owner, "attachIcon"));
        if (!box || icon == m_icon.get()) return;
        box->clearTargets();
        if (icon) box->setTarget(icon);
        m_icon = icon;
    }
    WeakPtr<GameObject> m_icon;
};

class StateMaterialGun : public AnchoredState {
public:
    // Points at both guns its text names, on their tray entries, the
    // mortar's below the pea gun's. Low and to the right of them, so that
    // the pea gun's pointer passes right of the mortar's entry; narrow, so
    // that it ends left of the enemy's gun row above its hull, which the
    // build view puts about the screen's middle.
    void enter() override {
        GameObject* peaGun = gunTrayEntry(m_owner, "peaGunLv0");
        showPopup("/templs/tutorial/materialGun", peaGun);
        if (CoTutorialBox* box = popupBox()) box->setTarget(gunTrayEntry(m_owner, "cannonLv0"));
        placePopup(peaGun, "peaGunLv0 tray entry", 0, 0, 420, 320);
    }
    void update(float /*dt*/) override {
        CoShipBuilder* builder = builderOf(m_owner);
        const std::string name = trayPieceName(builder ? builder->m_tooltipTarget.get() : nullptr);
        if (name == "peaGunLv0" || name == "cannonLv0") leave(true);
    }

private:
    StrongPtr<TutorialState> makeSuccessor() override { return StrongPtr<TutorialState>(new StateMaterialGunTip); }
};

class StateMaterialSelectGuns : public AnchoredState {
public:
    void enter() override {
        showAt({"/templs/tutorial/materialSelectGuns", "centerCenter", 0.5f, 0.5f, 0, 0},
               leftBarPart(m_owner, "tabGun"));
    }
    void update(float /*dt*/) override {
        GameObject* tray = leftBarPart(m_owner, "pieceTrayGun");
        if (tray && tray->isActive()) leave(true);
    }

private:
    StrongPtr<TutorialState> makeSuccessor() override { return StrongPtr<TutorialState>(new StateMaterialGun); }
};

class StateMaterialPieceTip : public AnchoredState {
public:
    void enter() override {
        CoShipBuilder* builder = builderOf(m_owner);
        m_tipTarget = builder ? builder->m_tooltipTarget : nullptr;
        GameObject* crush = tooltipChild(m_owner, "crush");
        showPopup("/templs/tutorial/materialPieceTip", tooltipChild(m_owner, "explosive"));
        if (CoTutorialBox* box = popupBox()) box->setTarget(crush);
        // Under the tooltip, right edges level: both pointers come up to the
        // icons from below, neither across the other icon nor across the row.
        placePopup(builder ? builder->m_infoBox.get() : nullptr, "the tooltip", 1, -1, 240, 140);
    }
    void update(float /*dt*/) override {
        CoShipBuilder* builder = builderOf(m_owner);
        if (builder && builder->m_hovered != m_tipTarget) leave(true);
    }

private:
    StrongPtr<TutorialState> makeSuccessor() override { return StrongPtr<TutorialState>(new StateMaterialSelectGuns); }
    StrongPtr<GameObject> m_tipTarget;
};

class StateMaterialPiece : public AnchoredState {
public:
    void enter() override {
        GameObject* ship = enemyShipOf(m_owner);
        m_targetPiece = ship ? ship->findDescendant("piece352") : nullptr;
        if (!m_targetPiece) engError("Cannont find material tutorial target");
        // Below the ground line, its middle under the piece: the pointer comes
        // up to the piece's free lower edge, across no other piece of its row.
        showAt({"/templs/tutorial/materialPiece", "centerCenter", 0, -1, -124, 340}, m_targetPiece.get());
    }
    void update(float /*dt*/) override {
        if (tooltipIs(m_owner, m_targetPiece.get())) leave(true);
    }

private:
    StrongPtr<TutorialState> makeSuccessor() override { return StrongPtr<TutorialState>(new StateMaterialPieceTip); }
    StrongPtr<GameObject> m_targetPiece;
};

class StateMaterialIntro : public StateLookAtEnemy {
public:
    // Above the indicator at the right edge, so its pointer comes down to the
    // indicator beside the ship rather than across the ship's gun row.
    StateMaterialIntro() : StateLookAtEnemy({"/templs/tutorial/materialIntro", "bottomRight", 1, 1, -20, -280}) {}

private:
    StrongPtr<TutorialState> makeSuccessor() override { return StrongPtr<TutorialState>(new StateMaterialPiece); }
};

class StateTierTip : public AnchoredState {
public:
    void enter() override {
        CoShipBuilder* builder = builderOf(m_owner);
        showAt({"/templs/tutorial/tierTip", "topCenter", 0.5f, 0, 0, 108},
               artOnSpot(builder ? builder->m_infoBox.get() : nullptr));
    }
    void update(float /*dt*/) override {
        if (!tooltipIs(m_owner, leftBarPart(m_owner, "resourceDisplay"))) leave(true);
    }
};

class StateTierIntro : public AnchoredState {
public:
    void enter() override {
        GameObject* bar = leftBarOf(m_owner);
        showAt({"/templs/tutorial/tierIntro", "centerCenter", 0.5f, 0.5f, 0, 0},
               bar ? bar->findChild("resourceDisplay") : nullptr);
    }
    void update(float /*dt*/) override {
        CoShipBuilder* builder = builderOf(m_owner);
        GameObject* display = leftBarPart(m_owner, "resourceDisplay");
        GameObject* target = builder ? builder->m_tooltipTarget.get() : nullptr;
        // Logged when the pair changes, by template path: addresses say nothing in a log.
        if (target && (target != m_loggedTarget.get() || display != m_loggedDisplay.get())) {
            logLine("tut",
                    formatString("%s %s", display ? templPathOf(display) : std::string("none"), templPathOf(target))
                        .c_str());
        }
        m_loggedTarget = target;
        m_loggedDisplay = display;
        if (display && target == display) leave(true);
    }

private:
    StrongPtr<TutorialState> makeSuccessor() override { return StrongPtr<TutorialState>(new StateTierTip); }
    WeakPtr<GameObject> m_loggedTarget, m_loggedDisplay;
};

// What the first live target flag marks; null without one or before it has found its piece.
GameObject* StateAimAimPiece::firstMarkedObject() {
    Env* env = m_owner->getEnv();
    CoTargetFlag* flag = env ? env->first<CoTargetFlag>() : nullptr;
    return flag ? flag->markedObject() : nullptr;
}

}  // namespace

CoTutorial::MyDef::MyDef() {
    m_steersTheGame = true;
    property("tutorialName", &CoTutorial::m_tutorialName);
}

CoTutorial::CoTutorial() = default;
CoTutorial::~CoTutorial() = default;

void CoTutorial::start(int /*phase*/) {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    CoLevelLogic* logic = findLevelLogic(env);
    CoLevelInfo* info = logic ? logic->levelInfo() : nullptr;
    if (info && info->m_beatenBefore) {
        owner->kill();
        return;
    }
    addThinker(2.0f);
}

void CoTutorial::onKill() {
    m_state = nullptr;
    m_nextState = nullptr;
}

void CoTutorial::reportOnce(const std::string& key, const std::string& text) {
    if (!m_reported.insert(key).second) return;
    logLine("tut", formatString("tutorial %s: %s", m_tutorialName, text).c_str());
}

StrongPtr<TutorialState> CoTutorial::makeFirstState() {
    if (m_tutorialName == "firstLevel") return StrongPtr<TutorialState>(new SateFirstLevelIntro);
    if (m_tutorialName == "aim") return StrongPtr<TutorialState>(new StateAimLookAtEnemy);
    if (m_tutorialName == "material") return StrongPtr<TutorialState>(new StateMaterialIntro);
    if (m_tutorialName == "tier") return StrongPtr<TutorialState>(new StateTierIntro);
    // The name does not change: once is enough, or every frame would ask.
    if (!m_invalidReported) {
        m_invalidReported = true;
        engError(formatString("Invalid tutorial <%s>", m_tutorialName));
    }
    return nullptr;
}

void CoTutorial::update(float dt) {
    GameObject* owner = getOwner();
    // Held: a state's leave may drop what the owner's last holder had.
    ObjectKeepAlive keep(owner);
    Env* env = owner->getEnv();
    if (isBattleIntroStarted(env)) {
        if (m_state) m_state->leave(false);
        m_state = nullptr;
        m_nextState = nullptr;
        owner->kill();
        return;
    }
    if (!CoShipBuilder::find(env)) return;
    if (m_nextState) {
        m_state = m_nextState;
        m_nextState = nullptr;
        m_state->m_owner = owner;
        m_state->enter();
    }
    if (!m_state && !m_invalidReported) {
        StrongPtr<TutorialState> first = makeFirstState();
        if (first) {
            m_state = first;
            m_state->m_owner = owner;
            m_state->enter();
        }
    }
    // Held for the update: its leave may post a successor.
    StrongPtr<TutorialState> state = m_state;
    if (state) state->update(dt);
}
