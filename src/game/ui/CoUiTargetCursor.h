#pragma once
/// `CoUiTargetCursor` (tag "uiTargetCursor"): marks its object as the cursor
/// picture of the nearest target at or above it. At start it walks up from
/// its own object to the first object with a "uiTarget" and hands itself to
/// that target (`CoUiTarget::setCursor`); with no target above, nothing
/// happens. The object needs a "spriteSource" and a "spriteRender" to be
/// drawn as the pointer. Main thread only.

#include "object/ComponentFamily.h"

class CoUiTarget;

class CoUiTargetCursor : public ComponentT<CoUiTargetCursor> {
public:
    static constexpr const char* className = "CoUiTargetCursor";
    struct MyDef : ComponentDefT<CoUiTargetCursor> {
        MyDef();
    };

    void start(int phase) override;

    CoUiTarget* m_uiTarget = nullptr;  ///< a sibling target, wired at start; the search does not read it
};
using CoTemplCoUiTargetCursor = CoTemplT<CoUiTargetCursor>;
