#pragma once
/// `CoPiece` (tag "piece"): makes its object one piece of a ship — a hull
/// plate, a gun mount, the core. It holds what the builder charges for the
/// piece, the templates played when it breaks, and the welds that hold it,
/// and every frame it thaws, takes crush damage once it is loose, fades its
/// hit flash (the colour added to every `Tintable` renderer of its tree) and
/// keeps its ice blocks in step with its ice; a connected piece with none of
/// these to do (no ice, no flash) stops thinking until a flash, ice or a
/// disconnect gives it work again. It raises dust
/// when it hits the ground hard, and when its health runs out it throws its
/// debris, plays its death effect, shakes the camera, leaves its welds and has
/// its ship check what is still connected. Debris or a death effect not of
/// its property's kind is one line on "error" and is not made.
///
/// Siblings: placement, health, body, shape source, render layer, and the
/// builder's saveable marker when the object has one. The environment tracks
/// the objects that carry a piece. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

#include <cstdint>
#include <string>
#include <vector>

class CoBody;
class CoHealth;
class CoPlacement;
class CoRenderLayer;
class CoShapeSource;
class ShipSaveable;
struct CollisionContact;

class CoPiece : public ComponentT<CoPiece> {
public:
    static constexpr const char* className = "CoPiece";
    struct MyDef : ComponentDefT<CoPiece> {
        MyDef();
    };

    CoPiece();
    ~CoPiece() override;

    void start(int phase) override;
    void update(float dt) override;

    /// Starts the hit flash (full white when strong, a third when weak). A
    /// loose piece does not flash, and a weak hit leaves a strong flash running.
    void flash(bool strong);
    /// Marks the piece as broken off its ship, stamps the time, shows the
    /// disconnect effect and fires `m_onDisconnected`. A second call is logged
    /// and does it all again but the effect, which the piece shows once.
    void disconnect();
    void addWeld(GameObject* weld);
    /// Erases the weld's first occurrence.
    void removeWeld(GameObject* weld);
    /// The welds that hold the piece, dead ones erased first.
    std::vector<StrongPtr<GameObject>>& getWelds();
    /// This piece's object and every piece object reachable from it through
    /// welds, depth first, each once.
    void collectWeldedGroup(std::vector<StrongPtr<GameObject>>& out);
    float getFreezeLevel() const { return m_freezeLevel; }
    /// Sets the ice on the piece (the "freezeLevel" property's value).
    void setFreezeLevel(float level);
    /// Adds ice ("ice" damage).
    void addFreeze(float amount) { setFreezeLevel(m_freezeLevel + amount); }
    /// Sets the freeze level lost per second (the "thawRate" property's value).
    void setThawRate(float rate);
    /// Leaves every live weld (each rebuilds without this piece, or dies).
    void leaveWelds();

    const std::vector<StrongPtr<GameObject>>& iceBlocks() const { return m_iceBlocks; }
    GameObject* dust() const { return m_dust.get(); }

    // Properties, in the order of the definition's table.
    void setCrushEffectTempl(GoTempl* t) { m_crushEffectTempl = t; }
    void setDeathEffectTempl(GoTempl* t) { m_deathEffectTempl = t; }
    void setDebrisTempl(GoTempl* t) { m_debrisTempl = t; }
    void setRingMenuIcon(GoTempl* t) { m_ringMenuIcon = t; }
    StrongPtr<GoTempl> m_crushEffectTempl;  ///< stored and copied only
    StrongPtr<GoTempl> m_deathEffectTempl;  ///< made at the piece's aim spot when it dies
    StrongPtr<GoTempl> m_debrisTempl;       ///< thrown from the piece when it dies
    float m_fixedLayer = 0.0f;              ///< when not 0, forced as the render layer at start
    bool m_materialEnabled = true;          ///< stored and copied only
    float m_costMaterial = 0.0f;            ///< material the builder charges
    float m_costGun = 0.0f;                 ///< gun slots the builder charges
    bool m_cloneable = true;                ///< stored and copied only
    float m_crushDps = 500.0f;              ///< damage per second (x5) dealt to loose pieces touching this one
    std::string m_ringMenuLabel;            ///< display name
    StrongPtr<GoTempl> m_ringMenuIcon;      ///< stored and copied only

    /// Still part of its ship's connected structure; cleared through `disconnect` only,
    /// which also has an idle piece think again (a loose piece takes crush damage).
    bool m_connected = true;
    float m_disconnectTime = 0.0f;  ///< environment time of the disconnect
    /// Fired when the piece is disconnected; guns and target flags listen.
    StrongPtr<GoEventT<void()>> m_onDisconnected;
    /// The last connectivity check whose flood reached the piece (`checkShipConnectivity`).
    uint64_t m_floodMark = 0;

    CoPlacement* m_placement = nullptr;      ///< sibling, wired at start
    CoHealth* m_health = nullptr;            ///< sibling, wired at start
    CoRenderLayer* m_renderLayer = nullptr;  ///< sibling, wired at start
    CoBody* m_body = nullptr;                ///< sibling, wired at start
    CoShapeSource* m_shapeSource = nullptr;  ///< sibling, wired at start
    ShipSaveable* m_saveable = nullptr;      ///< the builder's marker, found at start; may be missing

private:
    void onDeath();
    void onGroundContact(GameObject* other, const CollisionContact* contact);
    void updateCrush(float dt);
    void updateIce();
    /// Whether the next update would change nothing: connected, no ice left
    /// to thaw or show, no flash to fade, and a thaw that cannot add ice.
    bool hasNothingToDo() const;
    /// A template of the vfx folder; logged on "error" and null when missing.
    GoTempl* effectTempl(const char* path);
    void throwDebris();
    void playDeathEffect();
    void visitWelded(std::vector<StrongPtr<GameObject>>& out);

    float m_thawRate = 0.5f;     ///< freeze level lost per second ("thawRate")
    float m_freezeLevel = 0.0f;  ///< ice on the piece ("freezeLevel"); "ice" damage adds to it
    std::vector<StrongPtr<GameObject>> m_welds;
    std::vector<StrongPtr<GameObject>> m_iceBlocks;
    bool m_flashStrong = false;
    float m_flashTime = 0.0f;
    Vec4 m_flashColor = Vec4(1, 1, 1, 0);
    bool m_visited = false;
    StrongPtr<GameObject> m_dust;
    StrongPtr<GameObject> m_disconnectEffect;
    bool m_iceTemplLooked = false;
    StrongPtr<GoTempl> m_iceBlockTempl;
};
using CoTemplCoPiece = CoTemplT<CoPiece>;

/// The kind of a piece's "debrisTempl" (`PropertyKind`): what the piece
/// throws as it breaks, placed where the piece was.
const PropertyKind& pieceDebrisKind();

/// Alive, and still part of its ship when it is a piece.
bool isLiveConnected(GameObject* object);
