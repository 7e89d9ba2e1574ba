#pragma once
// Shared between the engine's own sources; not part of the public API.

#include <engine/display.hpp>

#include <vector>

namespace engine::detail {

// Every object under the content point that takes touches, topmost first (groups are not listed).
void collectHits(Group& root, float x, float y, std::vector<DisplayObject*>& out);

// Resets kept by single facilities, called by runtime::resetEngine.
void resetTouches();
void resetTextFields();
void resetScenes();

// The frame clock, moved on by runtime::beginFrame and restarted by runtime::resetEngine.
void advanceFrameClock();
void resetFrameClock();

} // namespace engine::detail
