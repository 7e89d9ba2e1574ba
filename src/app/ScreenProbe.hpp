#pragma once
// For scripts/measure.sh: with VORLUNE_SCREENS set ("space", "planet,battle", "space,planet,battle,planet"; "menu"
// stays on the menu), the run goes from the main menu to each screen in turn, leaves it alone for
// VORLUNE_SCREEN_SECONDS (10 unless set) after it settled, prints one line of what that cost, and leaves after the
// last one.

#include <functional>

// `lastFrameDrawn` answers whether the frame before the current one was drawn (headless: every frame is);
// `imageMiB`, when given, how much the images held for drawing take.
void installScreenProbe(std::function<bool()> lastFrameDrawn, std::function<double()> imageMiB = {});
