#pragma once
/// `CoBuilderToolEnemyEdit` (tag "builderToolEnemyEdit"): the developer's
/// tool that opens an enemy ship in the builder. A press on a piece of an
/// enemy ship reloads the level with the builder editing that ship's first
/// parent template (`CoGame::editShip`), logged on "builderCheat" as
/// "editShip=<name>". Presses elsewhere, and releases, do nothing.
///
/// Editing an enemy rewrites shipped data, so the tool acts only while the
/// setting "cheats" is on; otherwise it says so and takes no presses. It
/// keeps no state between presses. Main thread only.

#include "object/ComponentFamily.h"

class CoBuilderToolEnemyEdit : public ComponentT<CoBuilderToolEnemyEdit> {
public:
    static constexpr const char* className = "CoBuilderToolEnemyEdit";
    struct MyDef : ComponentDefT<CoBuilderToolEnemyEdit> {
        MyDef();
    };

    /// Subscribes `onPress` to the nearest "uiTarget" at or above the tool's
    /// object and logs "Select enemy to edit".
    void start(int phase) override;
    void onPress(bool down);
};
using CoTemplCoBuilderToolEnemyEdit = CoTemplT<CoBuilderToolEnemyEdit>;
