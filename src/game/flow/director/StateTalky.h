#pragma once
/// `StateTalky` ("talky"): the level's dialogue scene, a talking box with the
/// speaker's head and the spoken text typed out at 80 characters a second,
/// one script block after another. A "buildSelect" press while the text is
/// still appearing hurries it to 800 a second; a press once it all shows
/// moves on to the next block.
///
/// The pre-battle form follows the intro on the first visit of a level and
/// plays the script named after the level-info template ("1-2"); it hands on
/// to "displayUnlocks". The post-battle form follows the first win and plays
/// that name with "end" ("1-2end"); it hands on to the game, which plays the
/// level's end cutscene and returns to the level select, and to the level
/// select at once after a level beaten before. The post-battle form hides the
/// victory menu first (its panel and go button), so the dialogue reads clear
/// and the go button cannot start the scene again. A scene already seen, a level
/// outside the campaign, a missing script or a missing talking box hand on at
/// once.
///
/// The speaker "skipper" sits on the left as drawn; every other speaker on
/// the right, mirrored. A speaker's head is the template
/// "/swf/ui/heads/<speaker>": a name holding "/" or ".." would reach outside
/// that folder and is refused, and a speaker without a head template is shown
/// without a head; both are logged once per scene. Main thread only.

#include "core/RefCounted.h"
#include "engine/LevelScript.h"
#include "flow/director/DirectorState.h"

#include <set>
#include <string>

class GameObject;

class StateTalky : public DirectorState {
public:
    static constexpr const char* kBoxTempl = "/swf/ui/heads/talkingBox";
    static constexpr const char* kHeadFolder = "/swf/ui/heads/";
    static constexpr const char* kLeftSpeaker = "skipper";
    static constexpr float kTextSpeed = 80.0f;      ///< characters a second
    static constexpr float kHurriedSpeed = 800.0f;  ///< after a press during the reveal
    static constexpr float kHeadScale = 0.3f;

    explicit StateTalky(bool postBattle) : m_postBattle(postBattle) {}

    void enter(DirectorState* previous) override;

    /// Shows the block at `m_index` in a fresh talking box.
    void showBlock();
    /// A "buildSelect" press on the box on screen.
    void onSelect();
    /// Hands on: the scene is over or not played.
    void finish();

    StrongPtr<GameObject> m_box;      ///< the talking box of the current block
    StrongPtr<GameObject> m_level;    ///< the running level's level-info object
    StrongPtr<LevelScript> m_script;  ///< the script being played
    int m_index = -1;                 ///< the current block; -1 before the first
    bool m_postBattle;                ///< the post-battle form

private:
    void addHead(const std::string& speaker);

    std::set<std::string> m_reported;  ///< speakers whose head was missing or refused
};
