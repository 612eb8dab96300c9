/*
 * Shows modal SDL boxes, or does without them when nobody could respond. Both box functions
 * consult the test answer and then the environment before calling SDL; without a box, the question
 * falls back to Cancel and the notice to standard error.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::optional<BoxAnswer> g_answerForTest;
std::string g_lastTextForTest;

bool nobodyCanAnswer() {
    const char* noDialogs = std::getenv("TARNWING_NO_DIALOGS");
    if (noDialogs && std::strcmp(noDialogs, "1") == 0) return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A display variable that is set but empty counts as unset.
    return !(display && *display) && !(wayland && *wayland);
}

enum ButtonId { kRetry = 1, kCancel = 2 };

}  // namespace

BoxResult showRetryCancelBox(const char* caption, const char* text) {
    // Checked before the environment, so tests behave alike with or without a display.
    if (g_answerForTest) {
        g_lastTextForTest = text;
        return {*g_answerForTest, true};
    }
    if (nobodyCanAnswer()) return {BoxAnswer::Cancel, false};

    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kRetry, "Retry"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kCancel, "Cancel"},
    };
    SDL_MessageBoxData data{};
    data.flags = 0;  // no icon
    data.window = nullptr;
    data.title = caption;
    data.message = text;
    data.numbuttons = SDL_arraysize(buttons);
    data.buttons = buttons;
    // Anything but kRetry is read as Cancel, including the -1 left when no button was chosen.
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return {BoxAnswer::Cancel, false};
    return {pressed == kRetry ? BoxAnswer::Retry : BoxAnswer::Cancel, true};
}

void showNoticeBox(const char* caption, const char* text) {
    if (!g_answerForTest && !nobodyCanAnswer() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0)
        return;
    // With a test answer set, the text is both recorded and printed.
    if (g_answerForTest) g_lastTextForTest = text;
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

void setBoxAnswerForTest(std::optional<BoxAnswer> answer) { g_answerForTest = answer; }

std::string lastBoxTextForTest() { return g_lastTextForTest; }
