#pragma once
/// `CoBuilderHudButtonGo` (tag "builderHudButtonGo"): the builder HUD's Go
/// button. Each click of the sibling "uiButton" (which raises none while
/// disabled) ends the build phase: the director switches to "battleIntro".
/// Without a "uiButton" beside it the button is reported once and does
/// nothing. Main thread only.

#include "object/ComponentFamily.h"

class CoUiButton;

class CoBuilderHudButtonGo : public ComponentT<CoBuilderHudButtonGo> {
public:
    static constexpr const char* className = "CoBuilderHudButtonGo";
    struct MyDef : ComponentDefT<CoBuilderHudButtonGo> {
        MyDef();
    };

    /// Subscribes `onClick` to the button's click event, the button's object as
    /// owner.
    void start(int phase) override;
    /// Asks the environment's director for "battleIntro".
    void onClick();

    CoUiButton* m_button = nullptr;  ///< sibling, wired at start
};
using CoTemplCoBuilderHudButtonGo = CoTemplT<CoBuilderHudButtonGo>;
