#pragma once
/// `CoBuilderSelectable` (tag "builderSelectable"): marks an object the
/// builder can pick with the pointer and gives it its selection look. The
/// builder and its grab tool set five flags (hovered, selected, grabbed, place
/// valid, attached); they make one of six modes, each a colour added and a
/// colour multiplier written onto every tintable renderer of the object's
/// tree. The hover mode fades in over 0.45 s and then pulses.
///
/// A new selectable writes no colours until a flag changes, and it never
/// restores them itself. Thinks at priority 2.0. Main thread only.

#include "object/ComponentFamily.h"

class CoBuilderSelectable : public ComponentT<CoBuilderSelectable> {
public:
    static constexpr const char* className = "CoBuilderSelectable";
    struct MyDef : ComponentDefT<CoBuilderSelectable> {
        MyDef();
    };

    enum Mode { kNormal = 0, kSelected, kHovered, kGrabbedAttached, kGrabbedInvalid, kGrabbedLoose, kModeCount };
    enum Phase { kSteady = 0, kFadeIn, kPulse };

    void start(int phase) override;
    void update(float dt) override;

    /// Each stores a changed value and refreshes the mode; the same value does nothing.
    void setHover(bool hovered);
    void setSelected(bool selected);
    void setGrabbed(bool grabbed);
    void setPlaceValid(bool valid);
    /// Stores the value and refreshes the mode even when it is unchanged.
    void setAttached(bool attached);
    bool isAttached() const { return m_isAttached; }

    /// Recomputes the mode from the flags: a grab wins over selection, and
    /// selection over hover.
    void refreshMode();

    bool m_isHovered = false;
    bool m_isSelected = false;
    bool m_isGrabbed = false;
    bool m_isPlaceValid = true;
    bool m_isAttached = true;
    int m_mode = kNormal;
    int m_phase = kSteady;
    float m_timer = 0.0f;  ///< seconds into the present fade-in or pulse

private:
    void setMode(int mode);
    /// Writes the present mode's look at strength t (0..1) onto the tree.
    void applyLook(float t);
};
using CoTemplCoBuilderSelectable = CoTemplT<CoBuilderSelectable>;
