#pragma once
/// `CoBuildTutorial` (tag "buildTutorial"): a marker of the build phase's
/// tutorial objects. It thinks (priority 2.0) and changes nothing; its
/// construction is logged on the channel "CoBuildTutorial". Main thread only.

#include "object/ComponentFamily.h"

class CoBuildTutorial : public ComponentT<CoBuildTutorial> {
public:
    static constexpr const char* className = "CoBuildTutorial";
    struct MyDef : ComponentDefT<CoBuildTutorial> {
        MyDef();
    };

    CoBuildTutorial();
    void start(int phase) override;
    void update(float dt) override;
};
using CoTemplCoBuildTutorial = CoTemplT<CoBuildTutorial>;
