#pragma once
// Steps several scenes take alike: being built afresh at every visit, and the Android back key that leaves the
// application at once.

#include <optional>
#include <string>

namespace gameui {

// Removes the scene of the path from the scene manager right after its hide has ended, so the next visit builds
// it again.
void removeSceneAfterHide(const std::string& path);

// The back key of a scene that leaves the game on Android without the exit question: true there (the
// application is asked to close), false elsewhere.
std::optional<bool> androidBackLeavesGame();

} // namespace gameui
