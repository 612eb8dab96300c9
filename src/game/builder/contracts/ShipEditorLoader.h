#pragma once
/// `ShipEditorLoader`: what the builder's enemy-edit tool asks of the game:
/// leave the level for the enemy-ship editor on a ship template. The game
/// component, which loads levels in the game flow above the builder,
/// implements it as a second base; `findShipEditorLoader` finds it by what it
/// does. Never freed through this interface. Main thread only.

#include <string>

class Env;

class ShipEditorLoader {
public:
    /// Loads the enemy-ship editor on the named ship template.
    virtual void editShip(const std::string& shipName) = 0;

protected:
    ~ShipEditorLoader() = default;
};

/// The environment's first live tracked object's component implementing
/// `ShipEditorLoader` (the game); null without one or without an environment.
ShipEditorLoader* findShipEditorLoader(Env* env);
