#pragma once
/// `CoBuilderToolDelete` (tag "builderToolDelete"): the builder's delete
/// tool, made while "buildModDelete" is held. A press of "buildSelect" on an
/// object of the edited ship (a piece or a target flag, whatever the
/// builder's hover pick chose) plays "pieceDelete" and takes it off the ship
/// with its template; the ship's root piece (template "root"), the objects
/// of other teams, empty space and releases are left alone. Welds and the
/// pieces a removal cuts loose are the removal's and the ship's matter.
///
/// Takes the presses of the nearest "uiTarget" at or above its object; the
/// subscription ends with the tool object, at the next tool switch. Keeps no
/// state and registers no update. Main thread only.

#include "object/ComponentFamily.h"

class CoBuilderToolDelete : public ComponentT<CoBuilderToolDelete> {
public:
    static constexpr const char* className = "CoBuilderToolDelete";
    struct MyDef : ComponentDefT<CoBuilderToolDelete> {
        MyDef();
    };

    void start(int phase) override;
    /// The press handler: true when "buildSelect" goes down over the target.
    void onPress(bool down);
};
using CoTemplCoBuilderToolDelete = CoTemplT<CoBuilderToolDelete>;
