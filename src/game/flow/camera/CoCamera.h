#pragma once
/// `CoCamera` (tag "camera"): the view of a level. Each frame it moves its
/// current view box towards a target box (jump, step or spring), derives the
/// view centre and scale from the current box, keeps them inside the world
/// limits, adds a short vertical shake when asked and writes them into the
/// "default" space. The player pans with "mousePan" (or while a pan holder
/// lives), zooms by notches and cycles between ships; the game moves it with
/// the placement operations. While indicators are on it keeps two clickable
/// markers for ships out of view at the left and right. The environment
/// tracks camera objects. Main thread only.

#include "builder/contracts/CameraPanHold.h"
#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "ship/contracts/CameraShaker.h"

#include <vector>

class Env;
class GameObject;
class InputButtonHandler;

/// An axis-aligned box of world units (minX, minY, maxX, maxY). The empty box
/// has its minima at the largest float and its maxima at the negation.
struct ViewBox {
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;

    static ViewBox empty();
    bool isEmpty() const { return minX > maxX || minY > maxY; }
    float width() const { return maxX - minX; }
    float height() const { return maxY - minY; }
    Vec2 centre() const { return Vec2((minX + maxX) * 0.5f, (minY + maxY) * 0.5f); }
    /// The same box moved by d.
    ViewBox shifted(const Vec2& d) const;
};

/// The box of `viewport` pixels seen at `scale` pixels per unit around `centre`.
ViewBox viewBoxAt(const Vec2& centre, float scale, const Vec2& viewport);

/// The world limits: the height shown is at most 5700 units, y stays within
/// -5500 and 200, x within -9000 and 9200, applied in that order (a view wider
/// than the world keeps its left edge).
void clampView(Vec2& centre, float& scale, const Vec2& viewport);

class CoCamera : public ComponentT<CoCamera>, public CameraShaker, public CameraPanHold {
public:
    static constexpr const char* className = "CoCamera";
    struct MyDef : ComponentDefT<CoCamera> {
        MyDef();
    };
    /// The share of the screen's width that the builder's left bar covers.
    static constexpr float kLeftBarShare = 0.19f;

    CoCamera();
    ~CoCamera() override;

    void start(int phase) override;
    void update(float dt) override;
    /// Lets go of the bindings, the pan holder, the focus object and the
    /// indicators: the bindings hold the camera's own object, and the others
    /// may belong to a level that is going.
    void onKill() override;
    /// Starts a shake of 0.15 s (a running one starts over).
    void shake() override;

    // Placement operations: they set the target box and the move mode; the
    // current box follows from the next update on.
    void lookAt(const Vec2& centre, float scale, int mode);
    void moveTo(const ViewBox& box, int mode);
    void moveCenterTo(const Vec2& point, int mode);
    void zoomTo(float scale, int mode);
    /// Locks or unlocks the player's pan and zoom, forgetting the player's
    /// recent activity either way (the director's scripted camera moves).
    void setInputLocked(bool locked);
    /// Shifts the target by (point - current centre); the move mode stays.
    void shiftTargetTo(const Vec2& point);
    /// Pixels per unit of the current box (sizes below 1 count as 1).
    float currentScale() const;
    ViewBox viewBoxAt(const Vec2& centre, float scale) const;

    /// Binds the zoom and cycle keys in the object's focus group and makes the
    /// indicators under it; earlier bindings are let go.
    void setFocusGroup(GameObject* object);
    /// Adds a zoom notch (+1 in, -1 out), applied at the next update.
    void zoomStep(int steps) { m_zoomSteps += steps; }
    /// Centres the view on the next ship right of the target (the leftmost after the last).
    void cycleShips();
    /// The box of every ship, stably sorted by centre x.
    std::vector<ViewBox> collectShipBounds();

    float shakeTimeLeft() const { return m_shakeTime; }
    /// The builder's hold of the pan (`CameraPanHold`): only the holder's
    /// own release lets go, so a later holder keeps panning.
    void holdPan(GameObject* holder) override;
    void releasePan(GameObject* holder) override;

    bool m_setInitial = false;
    Vec2 m_initialCenter;
    float m_initialScale = 1.0f;
    bool m_inputLocked = false;         ///< while set the player's pan and zoom wait
    ViewBox m_current;                  ///< the box shown (before the world limits)
    Vec2 m_viewportSize;                ///< of the "default" space, read each update
    StrongPtr<GameObject> m_panHolder;  ///< pans as if "mousePan" were held while it lives
    ViewBox m_target;                   ///< where the current box moves to
    Vec2 m_velocityMin, m_velocityMax;  ///< of the current box's corners
    int m_moveMode = 0;                 ///< 0 jump, 1 step, 2 spring
    bool m_userActive = false;          ///< the player panned or zoomed within the last second
    Vec2 m_lastMouse;
    float m_activity = 0.0f;  ///< seconds of user activity left
    float m_shakeTime = 0.0f;
    int m_zoomSteps = 0;                  ///< notches since the last update
    StrongPtr<GameObject> m_focusObject;  ///< carries the key bindings and the indicators
    // Owned by the focus group they are bound in; each holds this camera's
    // object, so holding them here too would keep the camera alive in a cycle.
    WeakPtr<InputButtonHandler> m_zoomInHandler, m_zoomOutHandler, m_cycleHandler;
    bool m_indicatorsOn = false;  ///< enemy indicators wanted
    StrongPtr<GameObject> m_leftIndicator, m_rightIndicator;
    Vec2 m_leftJump, m_rightJump;  ///< where a click on an indicator moves the view centre

private:
    void updateInput(float dt);
    void moveBoxes(float dt);
    void updateEnemyIndicators();
    /// Makes, places and labels one indicator; false when its template is missing.
    void showIndicator(bool right, const ViewBox& ship, float distance);
    void dropIndicator(StrongPtr<GameObject>& indicator);

    bool m_boxesSet = false;         ///< the boxes hold a view (else they start from the space's)
    bool m_missingReported[2] = {};  ///< a missing indicator template is reported once per side
};
using CoTemplCoCamera = CoTemplT<CoCamera>;

/// The camera of the environment (its first object with a "camera"), or null.
CoCamera* findCamera(Env* env);
