#pragma once
// The screens are laid out once, for the visible area at the start. When the window is resized later and shows more
// than that area, black bars cover what lies beyond it and take its touches, so the picture stays letterboxed
// instead of showing backdrops without their panels and masks.

#include <engine/display.hpp>

// Starts following the visible area, frame by frame.
void installLayoutBars();
// Stops following it and removes the bars.
void removeLayoutBars();
// The bars now shown (none while the window shows the laid-out area).
engine::GroupPtr layoutBars();
