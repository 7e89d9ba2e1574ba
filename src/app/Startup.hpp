#pragma once
// The application's start-up: reads the arguments, picks the backend (the window, or none with --headless or
// VORLUNE_BACKEND=headless), registers the screens, runs the entry script and the frames until the player
// leaves.

// The whole run; answers the exit status.
int runApplication(int argc, char** argv);
