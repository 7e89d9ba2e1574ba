#pragma once
// The application's demo screen: every kind of display object the renderer draws, answering touches and keys.
// It stands in for the game's first scene while the game's start-up is being built, and the renderer's tests
// draw it.

#include <engine/display.hpp>

#include <string>

namespace demo {

using engine::Bounds;
using engine::Color;
using engine::Point;

// Points of the content area where the screen shows a known colour (for pixel checks).
constexpr Point opaqueRectAt{150, 190};
constexpr Color opaqueRectColor{1.0f, 64 / 255.0f, 32 / 255.0f, 1};
// two circles, (0.8, 0, 0) and (0, 0.8, 0), added over black: the overlap is (0.8, 0.8, 0)
constexpr Point additiveOverlapAt{520, 190};
constexpr Point additiveRedOnlyAt{478, 190};
// a white picture tinted (1, 0.5, 0.25)
constexpr Point tintedImageAt{1160, 190};
// the box of a line of cream text on the black panel
constexpr Bounds textRunBox{80, 340, 640, 380};
// the panel's colour behind the text
constexpr Color panelColor{0, 0, 0, 1};

// Builds the screen into `parent`. picture: an image path for the image samples (an absolute path works too);
// when it cannot be found the samples are left out.
engine::GroupPtr buildDemoScreen(engine::Group& parent, const std::string& picture);

} // namespace demo
