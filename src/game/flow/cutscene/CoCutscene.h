#pragma once
/// `CoCutscene` (tag "cutscene"): plays a cutscene as a slide show. The
/// content is the level script section named by the cutscene followed by
/// "cutscene": its images text is a template path prefix, its music text the
/// music (else "cutscene"), and each block is one picture (the prefix plus
/// the block's key) with the text that types itself out over it in a text box
/// ("/swf/cutscenes/textBox", whose child "label" carries a "spoolingText").
///
/// The show opens with a fade of the cover (the object's child "fg") from
/// opaque to clear, joins pictures by cross-fades and closes with a fade back
/// to the cover; then the game goes on through `CoGame::cutsceneDone`. Fades
/// follow half a cosine. "buildSelect" hurries the text, or ends the wait
/// after it; "cutsceneSkip" goes straight to the closing fade.
///
/// Inert until `play`, which registers the thinker (priority 2). Needs a
/// sibling "focusGroup" for its input handlers. Main thread only.

#include "object/ComponentFamily.h"

#include <string>

class CoFocusGroup;
class LevelScript;

class CoCutscene : public ComponentT<CoCutscene> {
public:
    static constexpr const char* className = "CoCutscene";
    struct MyDef : ComponentDefT<CoCutscene> {
        MyDef();
    };

    /// The steps; the names are those of the log messages.
    enum Step { FADE_IN = 0, DELAY_PRE_TEXT, WAIT_TEXT, DELAY_POST_TEXT, SWAP_IMAGE, FADE_OUT };

    static constexpr const char* kTextBoxTempl = "/swf/cutscenes/textBox";
    /// Characters a second the text types at, and when hurried.
    static constexpr float kTextSpeed = 40, kHurriedTextSpeed = 800;

    CoCutscene();
    ~CoCutscene() override;

    /// Starts the cutscene `name`; at its end the game goes on to the level
    /// at `levelIndex` (negative: the level select). Without its script
    /// section the cutscene ends at once (logged).
    void play(const std::string& name, int levelIndex);
    void update(float dt) override;

    /// The fade weight of the current timed step: 1 at its start, 0 at its
    /// end, along half a cosine; 0 for a step of no length.
    float fadeWeight() const;
    void onSelect();
    void onSkip();

    CoFocusGroup* m_focusGroup = nullptr;  ///< sibling, takes the input handlers

    float m_fadeInTime = 1.0f;     ///< "fadeInTime": seconds of the opening fade
    float m_fadeOutTime = 2.0f;    ///< "fadeOutTime": seconds of the closing fade, also after a skip
    float m_preTextDelay = 0.0f;   ///< "preTextDelay": seconds between a picture's arrival and its text
    float m_postTextDelay = 5.0f;  ///< "postTextDelay": seconds a typed text stays
    float m_swapImageTime = 1.0f;  ///< "swapImageTime": seconds of a cross-fade

    /// The text box template; tests put their own.
    std::string m_textBoxTempl = kTextBoxTempl;
    int m_levelIndex = -1;                  ///< passed to `CoGame::cutsceneDone` at the end
    int m_step = FADE_IN;                   ///< the current step
    StrongPtr<LevelScript> m_script;        ///< the cutscene's script section
    int m_imageIndex = -1;                  ///< the current block
    float m_timer = 0.0f;                   ///< seconds left in the current timed step
    float m_duration = 1.0f;                ///< full length of the current timed step
    StrongPtr<GameObject> m_textBox;        ///< the text box of the current text
    StrongPtr<GameObject> m_incomingImage;  ///< the picture fading in
    StrongPtr<GameObject> m_shownImage;     ///< the picture fading out during a cross-fade

private:
    void setTimer(float seconds);
    void applyColors(float w);
    void advance();
    void showText();
    bool nextImage();
    void endCutscene();
    class CoSpoolingText* label() const;
};
using CoTemplCoCutscene = CoTemplT<CoCutscene>;
