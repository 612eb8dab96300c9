#pragma once
/// The one place that knows every component class of the game.

/// Enters every component class's definition in the registry, in the game's
/// fixed order. Start-up and every test program call it before the first
/// template is read; calling it again changes nothing.
void registerAllComponents();
