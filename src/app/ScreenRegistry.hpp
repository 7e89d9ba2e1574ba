#pragma once
// The table of the game's screens: module path -> factory (ScreenRegistry.cpp).

// Registers every screen with the engine's module registry.
void registerScreens();
// The battle's screens, in a file of their own: the battle and the planet grids each name their own grid
// position, so the two scenes are never included together.
void registerBattleScreens();
