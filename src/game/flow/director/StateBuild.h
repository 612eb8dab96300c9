#pragma once
/// `StateBuild` ("build"): the build phase. Its enter makes the ship builder
/// from "/templs/builder/shipBuilder" in the level's object directory; the
/// builder's start button then asks for "battleIntro". A data tree without
/// that template gets a log line on "director", and the level waits in its
/// build phase: nothing but a request for "battleIntro" moves it on.

#include "flow/director/DirectorState.h"

class StateBuild : public DirectorState {
public:
    /// The builder's template, and the name its object has in the level's directory.
    static constexpr const char* kBuilderTempl = "/templs/builder/shipBuilder";
    static constexpr const char* kBuilderName = "shipBuilder";

    void enter(DirectorState* previous) override;
};
