#pragma once
// Global values every screen reads: screen metrics, platform flags, build type, addresses, fonts and palette.

#include <array>
#include <string>
#include <string_view>

// A colour as four fractions: red, green, blue, alpha.
using PaletteColor = std::array<double, 4>;

struct Palette {
    PaletteColor main;
    PaletteColor shadow;
    PaletteColor fade;
    PaletteColor darkbrown;
    PaletteColor wcaption;
    PaletteColor black;
    PaletteColor gray;
    PaletteColor white;
    PaletteColor green;
    PaletteColor darkgreen;
    PaletteColor red;
    PaletteColor darkred;
    PaletteColor yellow;
    PaletteColor darkyellow;
    PaletteColor blue;
    PaletteColor bred;
    PaletteColor bgreen;
    PaletteColor bnormal;
    PaletteColor bblack;
    PaletteColor bselect;

    // The entry of that key ("white", "bselect", ...), or nullptr.
    const PaletteColor* byName(std::string_view key) const;
};

extern const Palette pColor;

// Font names as the text objects take them (files in the resource folder's fonts/).
struct Fonts {
    std::string titleFont;
    std::string textFont;
    std::string comicsFont;
};

extern const Fonts pFont;

// Screen metrics of the 750 by 1334 content area, laid out in landscape.
inline constexpr double kContentWidth = 1334;
inline constexpr double kContentHeight = 750;

struct ScreenMetrics {
    double centerX = kContentWidth / 2;
    double centerY = kContentHeight / 2;
    double screenW = kContentWidth;
    double screenH = kContentHeight;
    double originX = 0;
    double originY = 0;
};

extern double centerX;
extern double centerY;
extern double screenW;
extern double screenH;
extern double originX;
extern double originY;

// Sets the six metric globals.
void setScreenMetrics(const ScreenMetrics& metrics);

// Reads the metrics from the display into the globals (at start, and again by the boot scene).
void readScreenMetrics();

// Platform flags and the store page the rating question opens.
struct PlatformFlags {
    bool android = false;
    bool iOS = false;
    bool desktop = false;
    std::string reviewLink;
};

// The flags for a platform name ("android", "ios", "linux", "win32", "macos", ...) and build type.
PlatformFlags platformFlagsFor(std::string_view platformName, std::string_view buildType);

extern bool platform_android;
extern bool platform_iOS;
extern bool platform_desktop;

extern const std::string constantBuildType;
extern std::string reviewLink;
extern const std::string supportEmailString;
extern const std::string supportUrl;
extern const std::string vkSupportString;
extern const std::string fbSupportString;
// The privacy policy the main menu links to.
extern const std::string privacyPolicyUrl;

// Store pages by edition.
extern const std::string reviewLinkAndroid;
extern const std::string reviewLinkIOSFree;
extern const std::string reviewLinkDesktop;
extern const std::string reviewLinkDefault;

// Sets the platform flags and reviewLink from the running platform; called once at start, before the game model.
void loadConstants();
