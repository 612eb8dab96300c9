#pragma once
/// `CoRandomAnimator` (tag "randomAnimator"): keeps its object busy with a
/// random sequence of its animations. Whenever the sibling animator has
/// nothing to play it plays one name drawn from `m_animNames`, once. Another
/// component's request through the same animator interrupts the sequence,
/// which resumes when that request ends. An empty list plays nothing.

#include "object/ComponentFamily.h"

#include <string>
#include <vector>

class CoAnimator;

class CoRandomAnimator : public ComponentT<CoRandomAnimator> {
public:
    static constexpr const char* className = "CoRandomAnimator";
    struct MyDef : ComponentDefT<CoRandomAnimator> {
        MyDef();
    };

    void start(int phase) override;
    void update(float dt) override;

    CoAnimator* m_animator = nullptr;      ///< the sibling "animator", wired at start
    std::vector<std::string> m_animNames;  ///< the names drawn from

private:
    void playRandom();
};
using CoTemplCoRandomAnimator = CoTemplT<CoRandomAnimator>;
