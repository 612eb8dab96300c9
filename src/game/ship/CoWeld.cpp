#include "ship/CoWeld.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/CoPlacement.h"
#include "object/CoTempl.h"
#include "object/CoTransformAttach.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "object/PlayerFileWrites.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/CoWeldJoint.h"
#include "physics/JointLink.h"
#include "physics/WoPhysical.h"
#include "render/CoRenderLayer.h"
#include "shape/CoShapeSource.h"
#include "ship/CoPiece.h"
#include "ship/contracts/RivetableArea.h"
#include "ship/contracts/ShipEditor.h"
#include "ship/contracts/ShipSaveable.h"

#include <algorithm>

namespace {

// What a saved ship holds of a weld: its pieces, as the ship's children by name.
const PlayerFileWrite kWeldWrite(PlayerFilePart::ShipPart, &CoWeld::typeKey, {"pieces"});

// The weld draws just above the body it rides on.
const float kWeldLayer = 0.5f;

float layerOf(GameObject* piece) {
    auto* layer = piece->find<CoRenderLayer>();
    return layer ? layer->getLayer() : 0.0f;
}

bool holdsPoint(GameObject* object, const Vec2& point) {
    // A builder-only area parked for the battle stands where its piece was
    // when the battle began.
    auto* body = object->find<CoBody>();
    if (body && body->isParked()) WoPhysical::of(*object->getEnv())->wakeBuilderAreas();
    auto* source = object->find<CoShapeSource>();
    return source && source->containsPoint(point);
}

bool hasMassiveBody(GameObject* object) {
    auto* body = object->find<CoBody>();
    return body && body->getMass() != 0;
}

}  // namespace

CoWeld::MyDef::MyDef() {
    m_trackInEnv = true;
    componentRef(&CoWeld::m_placement);
    componentRef(&CoWeld::m_renderLayer);
    componentRef(&CoWeld::m_transformAttach);
    property("pieces", &CoWeld::m_pieces);
    property("isPeg", &CoWeld::m_isPeg);
    property("jointTempl", &CoWeld::setJointTempl);
}

CoWeld::CoWeld() = default;
CoWeld::~CoWeld() = default;

GameObject* findRivetableBody(GameObject* object, const Vec2& point) {
    if (!object) return nullptr;
    const bool rivetable = object->findComponentImplementing<RivetableArea>() != nullptr;
    if (rivetable && hasMassiveBody(object) && holdsPoint(object, point)) return object;
    GameObject* parent = object->getParent();
    if (rivetable && parent && hasMassiveBody(parent) && holdsPoint(object, point)) return parent;
    for (const StrongPtr<GameObject>& child : object->children()) {
        if (child->isDead()) continue;
        if (GameObject* found = findRivetableBody(child.get(), point)) return found;
    }
    return nullptr;
}

void CoWeld::start(int /*phase*/) {
    GameObject* owner = getOwner();
    // A weld holds pieces of its own ship: what its list finds elsewhere
    // (another ship, the ground) is no piece of it.
    for (StrongPtr<GameObject>& piece : m_pieces) {
        GameObject* up = piece ? piece->getParent() : nullptr;
        while (up && up != owner->getParent()) up = up->getParent();
        if (!up) piece = nullptr;
    }
    reportMissingPieces();
    dropRepeatedPieces();
    for (const StrongPtr<GameObject>& piece : m_pieces) {
        if (CoPiece* p = piece ? piece->find<CoPiece>() : nullptr) p->addWeld(owner);
    }
    m_saveable = findShipSaveable(owner);
    if (m_saveable) m_saveable->m_onSaving->subscribe(owner, this, &CoWeld::writePiecePaths);
    // A weld's place is asked for only now and then (its joints, the builder,
    // the save): it need not move at each step of the piece it rides on.
    if (m_transformAttach) m_transformAttach->setFollowOnDemand(true);
    buildJoints();
}

void CoWeld::onKill() {
    GameObject* owner = getOwner();
    for (const StrongPtr<GameObject>& piece : m_pieces) {
        if (CoPiece* p = piece ? piece->find<CoPiece>() : nullptr) p->removeWeld(owner);
    }
}

void CoWeld::addPiece(GameObject* piece) {
    if (piece && std::find(m_pieces.begin(), m_pieces.end(), piece) != m_pieces.end()) {
        reportRepeatedPiece(piece);
        return;
    }
    m_pieces.push_back(piece);
    GameObject* owner = getOwner();
    if (owner->getState() >= GameObject::Started) {
        if (CoPiece* p = piece ? piece->find<CoPiece>() : nullptr) p->addWeld(owner);
        buildJoints();
    }
}

void CoWeld::removePiece(GameObject* piece) {
    GameObject* owner = getOwner();
    ObjectKeepAlive keep(owner);
    if (CoPiece* p = piece ? piece->find<CoPiece>() : nullptr) p->removeWeld(owner);
    Env* env = owner->getEnv();
    const bool building = isShipEditorLive(env);
    auto it = std::find(m_pieces.begin(), m_pieces.end(), piece);
    if (it != m_pieces.end()) m_pieces.erase(it);
    if (m_pieces.size() >= 2) {
        buildJoints();
    } else if (building && m_saveable) {
        m_saveable->removeFromShip();
    } else {
        owner->kill();
    }
}

void CoWeld::dropRepeatedPieces() {
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        if (!m_pieces[i]) continue;
        const auto repeats = std::remove(m_pieces.begin() + std::ptrdiff_t(i) + 1, m_pieces.end(), m_pieces[i]);
        if (repeats == m_pieces.end()) continue;
        reportRepeatedPiece(m_pieces[i].get());
        m_pieces.erase(repeats, m_pieces.end());
    }
}

void CoWeld::reportMissingPieces() {
    if (std::find(m_pieces.begin(), m_pieces.end(), nullptr) == m_pieces.end()) return;
    // The paths as written, from the template whose list the weld got: the
    // weld's own template first, then its parents.
    GoTempl* templ = getOwner()->getTempl();
    std::vector<CoTempl*> found;
    if (templ) templ->findCoTempls(typeName(), found);
    const std::vector<std::string>* paths = nullptr;
    const GoTempl* source = nullptr;
    for (CoTempl* co : found) {
        paths = co->get<std::vector<std::string>>("pieces");
        source = co->m_goTempl;
        if (paths) break;
    }
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        if (m_pieces[i]) continue;
        const std::string path = paths && i < paths->size() ? (*paths)[i] : std::string("(no path)");
        // The joint is made between the pieces that are there.
        logLine(
            "error",
            formatString("%s: weld names the piece \"%s\", which is missing from its ship; the weld holds the others",
                         source ? source->sourceLocation() : sourceLocationOf(getOwner()), path)
                .c_str());
    }
}

void CoWeld::reportRepeatedPiece(GameObject* piece) {
    // A piece joined to itself is no joint: the copy goes, the weld holds the rest.
    logLine("error", formatString("%s: weld lists the piece %s more than once; it is welded once",
                                  sourceLocationOf(getOwner()), templPathOf(piece))
                         .c_str());
}

Vec2 CoWeld::weldPoint() const { return m_placement ? m_placement->getTransform().getPosition() : Vec2(0, 0); }

void CoWeld::buildJoints() {
    for (const StrongPtr<GameObject>& joint : m_joints) {
        if (!joint->isDead()) joint->kill();
    }
    m_joints.clear();
    for (size_t i = 0; i < m_pieces.size();) {
        if (isLiveObject(m_pieces[i].get())) {
            ++i;
            continue;
        }
        m_pieces[i] = m_pieces.back();
        m_pieces.pop_back();
    }
    if (m_pieces.size() < 2) return;
    std::sort(m_pieces.begin(), m_pieces.end(), [](const StrongPtr<GameObject>& a, const StrongPtr<GameObject>& b) {
        return layerOf(a.get()) > layerOf(b.get());
    });
    m_anchor = m_pieces.front();

    const Vec2 point = weldPoint();
    GameObject* rideOn = findRivetableBody(m_anchor.get(), point);
    if (!rideOn) rideOn = m_anchor.get();
    if (m_renderLayer) {
        m_renderLayer->setLayerParent(rideOn);
        m_renderLayer->setLayer(kWeldLayer);
    }
    if (m_transformAttach) {
        auto* placement = rideOn->find<CoPlacement>();
        const Mat3 on = placement ? placement->getTransform() : Mat3::identity();
        const Vec2 d = point - on.getPosition();
        // The weld point in the frame of the body it rides on (for a rigid transform).
        const Vec2 local(on(0, 0) * d.x() + on(1, 0) * d.y(), on(0, 1) * d.x() + on(1, 1) * d.y());
        m_transformAttach->setOffset(Mat3::translation(local));
        m_transformAttach->setTarget(rideOn);
    }
    // Nothing since the search above moves a piece or its areas: the first
    // joint's anchor end is what the weld rides on. Each later one searches
    // again, after the joints before it.
    for (size_t i = 1; i < m_pieces.size(); ++i) makeJoint(m_pieces[i].get(), i == 1 ? rideOn : nullptr);
}

void CoWeld::makeJoint(GameObject* piece, GameObject* anchorBody) {
    if (!m_jointTempl) return;
    const Vec2 point = weldPoint();
    GameObject* from = anchorBody ? anchorBody : findRivetableBody(m_anchor.get(), point);
    if (!from) from = m_anchor.get();
    GameObject* to = findRivetableBody(piece, point);
    if (!to) to = piece;
    if (from == to) {
        // Two pieces that ride on one body (a piece and a part of it) have nothing to join.
        logLine("error", formatString("%s: weld joins %s to the body it rides on already; no joint made",
                                      sourceLocationOf(getOwner()), templPathOf(piece))
                             .c_str());
        return;
    }
    // A piece whose data gave it no body (a saved ship whose piece lost its
    // template, say) cannot be held; the weld holds the pieces that can be.
    for (GameObject* end : {from, to}) {
        if (liveBodyOf(end)) continue;
        logLine("error", formatString("%s: weld joins %s, which has no physics body; no joint made",
                                      sourceLocationOf(getOwner()), templPathOf(end))
                             .c_str());
        return;
    }
    StrongPtr<GameObject> joint = m_jointTempl->create(getOwner(), false);
    if (!joint) return;
    if (auto* hinge = joint->find<CoRevoluteJoint>()) {
        hinge->setBody0(from);
        hinge->setBody1(to);
    }
    if (auto* weld = joint->find<CoWeldJoint>()) {
        weld->setBody0(from);
        weld->setBody1(to);
    }
    if (auto* placement = joint->find<CoPlacement>())
        placement->setTransform(m_placement ? m_placement->getTransform() : Mat3::identity());
    joint->start();
    m_joints.push_back(joint);
}

void CoWeld::writePiecePaths() {
    GoTempl* templ = getOwner()->getTempl();
    CoTempl* weldTempl = templ ? templ->getComponentTempl(typeName()) : nullptr;
    if (!weldTempl) return;
    std::vector<std::string> paths;
    for (const StrongPtr<GameObject>& piece : m_pieces) {
        GoTempl* pieceTempl = piece ? piece->getTempl() : nullptr;
        paths.push_back("parent." + (pieceTempl ? pieceTempl->m_name : std::string()));
    }
    kWeldWrite.set(*weldTempl, "pieces", paths);
    // A weld made by the builder has no "weld" element yet; the file must get one.
    weldTempl->m_loadedFromXml = 1;
}
