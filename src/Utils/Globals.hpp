#pragma once
// Engine settings of the game and GLOBALS, the one record of the run's global objects and switches. The
// application's start-up fills it; the managers read it.

#include <engine/display.hpp>

#include <memory>
#include <string_view>

class ResourcePanel;
class SideMenu;

// Logical content area in portrait units; the screens lay it out in landscape.
inline constexpr int kConfigContentWidth = 750;
inline constexpr int kConfigContentHeight = 1334;
inline constexpr int kConfigFrameRate = 60;
// Images with this suffix are the double-resolution variants, used from this display scale on.
inline constexpr std::string_view kConfigImageSuffix = "@2x";
inline constexpr double kConfigImageSuffixScale = 1.4;
inline constexpr std::string_view kAppVersion = "1.1.6";
inline constexpr std::string_view kAppMode = "release";

struct Globals {
    // The root group: the scene stage first, then the resource panel and the side menu above every scene.
    std::shared_ptr<engine::Group> group = engine::newGroup();
    // Multiplies the durations of battle animations.
    double battlespeedk = 0.7;
    bool debugMode = false;
    // Cleared once the space scene has asked for a rating in this run.
    bool canRate = true;
    bool videoMode = false;
    std::shared_ptr<ResourcePanel> panel;
    std::shared_ptr<SideMenu> sidemenu;
};

extern Globals GLOBALS;

// Back to the start values (a new run; tests).
void resetGlobals();
