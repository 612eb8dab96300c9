#pragma once
/// `CoBuilderToolGrab` (tag "builderToolGrab"): the builder's main tool. A
/// click on a piece of the edited ship selects it; a press held 0.5 s, or
/// dragged more than 3 units, grabs it (with "buildModMultiGrab" held, the
/// whole group welded to it) and the pieces follow the pointer rigidly; a
/// press on empty build space deselects and pans the camera.
///
/// While pieces move, every frame checks where they are: overlaps with areas
/// they may not enter, or parts outside the build zones, make the placement
/// invalid and show a marker over them; otherwise a pulsing preview stands
/// at each weld (or motor, where a wheel takes part) that a drop would make.
/// The drop plays "grabEndGood" (welded) or "grabEndLoose" (free), welds the
/// whole ship anew and saves it; an invalid drop plays "grabEndBad" and puts
/// every grabbed piece back (a new piece from a tray is thrown away).
///
/// The ship's saves wait while a grab runs, so its file never holds pieces in
/// mid-move. The tool lives on an object under the builder's "buildSpace"
/// and takes that object's presses; it thinks at priority 2.0. Main thread
/// only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

#include <string>
#include <unordered_map>
#include <vector>

class CoShipBuilder;
class GoTempl;
class InputButtonHandler;

class CoBuilderToolGrab : public ComponentT<CoBuilderToolGrab> {
public:
    static constexpr const char* className = "CoBuilderToolGrab";
    struct MyDef : ComponentDefT<CoBuilderToolGrab> {
        MyDef();
    };

    enum State { kIdle = 0, kPending = 1, kMoving = 2, kRotating = 4 };

    /// A press becomes a grab after this long, in seconds...
    static constexpr float kHoldTime = 0.5f;
    /// ...or once the pointer has travelled further than this, in "ui" units.
    static constexpr float kDragDistance = 3.0f;

    CoBuilderToolGrab();
    ~CoBuilderToolGrab() override;

    /// Subscribes to the presses of the parent's "uiTarget"; thinks at 2.0.
    void start(int phase) override;
    void update(float dt) override;
    /// A grab cut short (a tool switch) puts the pieces back.
    void onKill() override;

    /// Starts moving the selected piece at once: with multi, the whole group
    /// welded to it; with fromTray, a new piece that starts in the space "new".
    /// A grab already running is dropped first.
    void grabNew(bool multi, bool fromTray);
    /// A grab or rotation still running ends with its drop, judged where its
    /// pieces are now (put back when they overlap); the selection stays.
    /// Every entry that starts a grab calls it first, so no piece is left
    /// where it was turned or carried when another grab takes over.
    void endRunningGrab();
    /// Whether a press is pending, or pieces are being moved or turned.
    bool isGrabbing() const { return m_state != kIdle; }
    /// Whether a grab or turn now running carries the piece: until its drop
    /// such a piece is not placed (the drop may yet put it back or, for a
    /// new piece from a tray, throw it away). A pending press carries nothing.
    bool isCarrying(const GameObject* piece) const;
    /// The press handler: true when "buildSelect" goes down over the build
    /// space, false when it comes up.
    void onPress(bool down);
    /// Takes the selected piece (or its welded group) and unwelds it; from
    /// now on the point under `pointer` (a screen position) stays under the
    /// pointer.
    void grabStart(bool fromTray, const Vec2& pointer);
    /// Ends a grab: a bad drop when the placement is invalid (or a new piece
    /// never left the left bar), else the pieces stay, are welded and saved.
    void drop();
    /// Ends a grab by putting everything back (or throwing a new piece away).
    void dropBad();
    /// Puts the object's subtree into the graphics space of that name,
    /// moving its drawings there once it has started.
    void moveToSpace(GameObject* object, const std::string& space);
    /// A new piece from a tray enters the world ("default"), once.
    void moveToWorld();

    /// The placement check of the grabbed pieces: `m_invalid`, the marker,
    /// the weld and motor previews and the pieces' looks.
    void updateValidity();
    /// The grabbed pieces leave all their welds.
    void unweldGrabbed();
    /// The whole edited ship is welded anew from its geometry.
    void rebuildWelds();
    void removePreviews();

    void setInvalidTempl(GoTempl* templ);
    void setFutureMotor(GoTempl* templ);
    void setFutureWeld(GoTempl* templ);

    bool m_multi = false;  ///< "multi": stored only; multi-grab is chosen by input
    int m_state = kIdle;
    float m_pendingDeadline = 0.0f;  ///< environment time at which a pending press grabs
    Vec2 m_pressPos;                 ///< `mousePos` at the pending press
    /// World transforms at grab start of every grabbed piece and of each of
    /// its descendants with a placement.
    std::unordered_map<GameObject*, Mat3> m_recorded;
    std::vector<StrongPtr<GameObject>> m_grabbed;  ///< the first is the selected piece
    Vec2 m_grabPoint;                              ///< the grabbed point in the first piece's frame
    bool m_multiGrab = false;
    std::vector<StrongPtr<GameObject>> m_previews;  ///< weld and motor previews of the last check
    bool m_invalid = false;                         ///< the last check found overlaps
    StrongPtr<GoTempl> m_invalidTempl;
    StrongPtr<GoTempl> m_futureMotor;
    StrongPtr<GoTempl> m_futureWeld;
    StrongPtr<GameObject> m_invalidMarker;
    /// Target flags on pieces of other teams. A press on an enemy piece
    /// removes the flag of the first flag naming its ship and its template
    /// name (pieces whose templates share a name share one flag), else puts a
    /// new one on it under the edited ship, with the next id, and saves the
    /// ship. After a removal the flags are numbered 0, 1, ... again.
    void toggleTargetFlag(GameObject* target);
    /// The largest id of the environment's live flags plus 1; 0 with none.
    int nextTargetFlagId() const;
    /// Gives the flags, in the order of their ids (equal ids in list order), the ids 0, 1, ...
    void renumberTargetFlags();
    /// A press on a flag removes it; false when `hovered` is no flag.
    bool removePressedFlag(GameObject* hovered);

    bool m_fromTray = false;               ///< the grab is of a new piece from a tray
    bool m_placedInWorld = false;          ///< that piece has left the space "new"
    StrongPtr<GameObject> m_holdsSavesOf;  ///< the ship whose saves wait for the grab's end

    // The grab handle: a small object with move, rotate and delete buttons
    // that stands on the selected piece and fades with the pointer.

    /// The handle's template.
    static constexpr const char* kHandleTempl = "/templs/builder/grabDingus/grabDingus";
    /// How fast the handle fades in, in alpha per second; it fades out at once.
    static constexpr float kHandleFadeRate = 4.0f;

    /// Makes the handle anew on the selected piece (none without a selection)
    /// and binds its five buttons; it starts transparent.
    void showHandle();
    /// First in every update: kills the handle without a selection (or while
    /// a new piece still hangs over the left bar), else makes it when
    /// missing, keeps it on the piece and fades it towards its look.
    void updateHandle(float dt);
    /// The handle's delete button: removes the selected piece of the own
    /// ship (never the root), then clears the selection and the handle.
    void deleteSelected();

    StrongPtr<GameObject> m_handle;  ///< the grab handle, while a piece is selected
    float m_handleAlpha = 0.0f;      ///< the handle's present fade

    // Rotation: pieces turn about a pivot so that they follow the pointer's
    // angle around it, with three markers standing in for the system cursor.

    /// The rotation markers' templates.
    static constexpr const char* kRotateDingusTempl = "/templs/builder/tools/rotateHelpers/dingus";
    static constexpr const char* kRotateDingusEndTempl = "/templs/builder/tools/rotateHelpers/dingusEnd";
    static constexpr const char* kRotateLineTempl = "/templs/builder/tools/rotateHelpers/line";
    /// The pointer must leave the pivot by more than this ("ui" units) before anything turns.
    static constexpr float kRotateArmDistance = 20.0f;

    /// Grabs the selected piece (or with multi its welded group) to turn it:
    /// about the handle, or for a single piece about its weld farthest from
    /// the pointer. A grab already running is dropped first.
    void startRotate(bool multi, bool fromTray);
    /// One frame of a rotation: arms once the pointer is far enough from the
    /// pivot, then turns the grabbed pieces rigidly about it; the markers follow.
    void rotateStep();
    /// Makes the three markers and hides the system cursor; once per rotation.
    void showRotateHelpers();
    /// Kills the markers and shows the system cursor again when it was hidden.
    void hideRotateHelpers();

    Vec2 m_pivotLocal;                        ///< the pivot in the first grabbed piece's frame
    Vec2 m_pivot;                             ///< the pivot in the world
    bool m_rotateArmed = false;               ///< waits for the pointer to leave the pivot
    float m_angleOffset = 0.0f;               ///< pointer angle minus piece angle when the turn began
    StrongPtr<GameObject> m_rotateDingus;     ///< marker on the pivot
    StrongPtr<GameObject> m_rotateDingusEnd;  ///< marker at the pointer
    StrongPtr<GameObject> m_rotateLine;       ///< strip from the pivot to the pointer
    bool m_cursorHidden = false;              ///< this tool's `showCursor(false)` awaits its `showCursor(true)`

private:
    CoShipBuilder* builder() const;
    GameObject* ship() const;
    /// The pointer mapped from "ui" into the world ("default").
    Vec2 mouseWorldPoint() const;
    /// A screen position mapped the same way.
    Vec2 worldPointAt(const Vec2& screen) const;
    void record(GameObject* object);
    void moveStep();
    /// Whether the builder's pointer is over its left bar.
    bool pointerOverLeftBar() const;
    void setCameraPan(bool on);
    void holdShipSaves();
    void releaseShipSaves();

    /// Binds the handle button's click (and, for a drag button, its release).
    void bindHandleButton(const char* name, void (CoBuilderToolGrab::*onClick)(), bool dragButton);
    /// The handle's move buttons: a grab of the selection, or of its welded group.
    void startHandleMove(bool multi);
    void onHandleTranslate();
    void onHandleTranslateMore();
    void onHandleRotate();
    void onHandleRotateMore();
    void onHandleRelease();
    /// A world point mapped into the "ui" space, and back.
    Vec2 worldToUi(const Vec2& point) const;
    Vec2 uiToWorld(const Vec2& point) const;
    /// "buildRotate" presses and releases reach `onPress` through the
    /// nearest focus group at or above the tool.
    void bindRotateKey();
    StrongPtr<GameObject> makeRotateHelper(const char* path, const Mat3& transform);

    bool m_reportedNoHandle = false;            ///< the missing handle template was logged
    StrongPtr<InputButtonHandler> m_rotateKey;  ///< the "buildRotate" handler, detached at the tool's death
};
using CoTemplCoBuilderToolGrab = CoTemplT<CoBuilderToolGrab>;
