#pragma once
// The table of the game's screens: module path -> factory (ScreenRegistry.cpp).

// Registers every screen with the engine's module registry.
void registerScreens();
