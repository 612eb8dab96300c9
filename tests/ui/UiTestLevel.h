#pragma once
// A level for the pointer tests: the test's "go" elements read from a scratch
// folder into one environment, a pointer the test moves (PointerTestSupport.h),
// the left mouse button for "buildSelect", frames run as the frame loop runs
// them (input, then thinkers), and the log captured. Targets are rectangles
// of a shape source, in the "ui" space or the world ("default").

#include "LogCapture.h"
#include "engine/Input.h"
#include "engine/PointerTestSupport.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/TemplDir.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"

#include <string>
#include <vector>
#include "TestClock.h"

namespace uitest {

// A rectangle target `name` of 2*hw by 2*hh centred at (x, y) from its
// parent (the dispatcher stands at the origin) in the space, with the extra
// elements (a render layer, widgets, children).
inline std::string target(const std::string& name, const std::string& space, float x, float y, float hw, float hh,
                          const std::string& extra = "") {
    auto n = [](float v) { return std::to_string(v); };
    return "<go name=\"" + name + "\"><placement><childOffset><translate>" + n(x) + ", " + n(y) +
           "</translate></childOffset><spaceName>" + space +
           "</spaceName></placement><uiTarget/><shapeSource><shape><convexPoly><vertices><entry>" + n(-hw) + ", " +
           n(-hh) + "</entry><entry>" + n(hw) + ", " + n(-hh) + "</entry><entry>" + n(hw) + ", " + n(hh) +
           "</entry><entry>" + n(-hw) + ", " + n(hh) + "</entry></vertices></convexPoly></shape></shapeSource>" +
           extra + "</go>";
}

inline std::string layer(int n) { return "<renderLayer><layer>" + std::to_string(n) + "</layer></renderLayer>"; }

// The dispatcher object "menu" over the children, with `extra` elements of its own.
inline std::string menu(const std::string& children, const std::string& extra = "") {
    return "<go name=\"menu\"><placement><spaceName>ui</spaceName></placement><focusGroup/><uiDispatch/>" + extra +
           children + "</go>";
}

// Stands in for an animation source: keeps every look asked for.
struct LookRecorder {
    std::vector<std::string> looks;
    std::vector<bool> loops;
    void playAnim(AnimPlayParams* p) {
        looks.push_back(p->m_name);
        loops.push_back(p->m_loop && p->m_loopSet && p->m_clearQueue);
    }
    AnimPlayParams* currentAnim() const { return nullptr; }
    bool hasAnim(const std::string&) const { return true; }
    std::string last() const { return looks.empty() ? "" : looks.back(); }
};

struct UiLevel {
    LogCapture log;
    ScratchFolder scratch;
    ScopedTestPointer pointer;
    StrongPtr<TemplDir> templates;
    StrongPtr<Env> env;

    explicit UiLevel(const std::string& gos) {
        resetInput();
        fs::resetForTests();
        scratch.write("objects.xml", "<gos>" + gos + "</gos>");
        fs::mount("/objects", new fs::MountImplFopen(scratch.path()));
        templates = new TemplDir;
        templates->open("/objects/");
        env = new Env(templates.get());
        env->m_rootDir->populate();
    }
    ~UiLevel() {
        env->destroyAllObjects();
        resetInput();
        fs::resetForTests();
    }
    UiLevel(const UiLevel&) = delete;
    UiLevel& operator=(const UiLevel&) = delete;

    GameObject* go(const std::string& path) { return env->findGo(path); }

    // One frame with the pointer at the "ui" point.
    void frame(float x, float y) {
        pointer.moveTo(Vec2(x, y));
        env->think(kDt);
        env->m_time += kDt;
    }
    // The left button goes down (or up); the frame with the pointer at (x, y) delivers it.
    void press(float x, float y) {
        mouseButtonDown(1);
        frame(x, y);
    }
    void release(float x, float y) {
        mouseButtonUp(1);
        frame(x, y);
    }
    // The dispatcher's child of that name.
    GameObject* child(const std::string& name) { return go("/menu")->findChild(name); }
    // Binds the animator of the dispatcher's child to a recorder from now on.
    void recordLooks(const std::string& name, LookRecorder& recorder) {
        child(name)->co<CoAnimator>()->setSource(&recorder);
    }
};

}  // namespace uitest
