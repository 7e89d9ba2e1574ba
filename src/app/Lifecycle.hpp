#pragma once
// The entry script: what the game sets up once the backend runs (GLOBALS, the result pop-ups, the model, the
// stage under the root group, the window keys) and its answers to the application's start, suspend, resume and
// exit.

#include <string>

// Everything the entry script does at load, in its order; the application's events reach onApplicationEvent
// from then on. Call it once the backend is installed (tests: after the test driver).
void loadEntryScript();

// "applicationStart", "applicationSuspend", "applicationResume" or "applicationExit"; anything else is ignored.
void onApplicationEvent(const std::string& type);

// The end of a run: the game is saved ("applicationExit"), then the scenes, the module registry and GLOBALS'
// group go, in that order, while the engine and the model still stand, and the model last. Call it before the
// backend shuts down.
void endApplication();

// The scene the entry script opens after the start: the main menu, on Android the boot scene, in video mode the
// video showcase.
inline constexpr const char* kMenuScene = "GameViews.menu";
inline constexpr const char* kBootScene = "GameViews.TempView";
inline constexpr const char* kVideoScene = "GameViews.VideoTempView";
