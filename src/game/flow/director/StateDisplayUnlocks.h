#pragma once
/// `StateDisplayUnlocks` ("displayUnlocks"): what the level newly makes
/// available, between the dialogue and the build phase: one message for each
/// piece its "newPieces" names, in that order, then one for an added gun slot
/// when it allows more guns than the level before it. Each message stands in
/// the display "/templs/ui/builderHud/unlockDisplay" until "buildSelect" is
/// pressed; after the last the state goes on to "build". The first level of
/// the campaign, a level beaten before, a level outside the level list and a
/// data tree without the display show nothing. Main thread only.

#include "core/RefCounted.h"
#include "flow/campaign/UnlockInfo.h"
#include "flow/director/DirectorState.h"

#include <map>
#include <string>
#include <vector>

class GameObject;

class StateDisplayUnlocks : public DirectorState {
public:
    static constexpr const char* kDisplayTempl = "/templs/ui/builderHud/unlockDisplay";

    void enter(DirectorState* previous) override;

    /// Kills the message on screen and shows the next, or ends the state.
    void showNext();
    /// `directorSetState` with "build".
    void done();

    /// The piece keys of "newPieces" and the text keys of their names. A key
    /// not in the table has an empty name.
    static const std::map<std::string, std::string>& pieceNameKeys();

    std::vector<StrongPtr<UnlockInfo>> m_unlocks;  ///< the messages in showing order
    int m_index = -1;                              ///< the message on screen; -1 before the first
    StrongPtr<GameObject> m_display;               ///< the display of the message on screen
};
