#pragma once
/// Modal Retry/Cancel box for fatal errors. Never blocks an unattended run:
/// when nobody can answer (the environment variable TARNWING_NO_DIALOGS is "1",
/// there is no display, or the box cannot be shown) it shows nothing and
/// answers Cancel. Main thread only.

#include <optional>
#include <string>

enum class BoxAnswer { Retry, Cancel };

struct BoxResult {
    BoxAnswer answer;
    bool shown;  ///< false when no one was asked and Cancel was assumed
};

/// Shows text under caption with the buttons Retry and Cancel and waits for
/// the answer. Closing the box counts as Cancel.
BoxResult showRetryCancelBox(const char* caption, const char* text);

/// Shows text under caption with an OK button and waits for it to be
/// pressed; when nobody can answer, writes caption and text to standard
/// error instead. For what the player must read before the program ends.
void showNoticeBox(const char* caption, const char* text);

/// Test seam: while set, every box answers this at once without showing
/// (reported as shown). std::nullopt restores the real box.
void setBoxAnswerForTest(std::optional<BoxAnswer> answer);
/// Test seam: the text of the last box answered by the seam.
std::string lastBoxTextForTest();
