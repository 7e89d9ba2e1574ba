#pragma once
// The application's start-up: reads the arguments, picks the backend (the window, or none with --headless or
// VORLUNE_BACKEND=headless), fills GLOBALS, registers the screens and runs until the player leaves. For now it
// shows the engine's demo screen of its object kinds until the game's own first scene takes over.

// The run's global switches at their start values.
void startGlobals();

// The whole run; answers the exit status.
int runApplication(int argc, char** argv);
