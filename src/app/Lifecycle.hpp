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

// The scene the entry script opens after the start: the main menu, on Android the boot scene, in video mode the
// video showcase.
inline constexpr const char* kMenuScene = "GameViews.menu";
inline constexpr const char* kBootScene = "GameViews.TempView";
inline constexpr const char* kVideoScene = "GameViews.VideoTempView";
