/*
 * Holds the palette, fonts, links, screen metrics and platform flags as globals, and fills the
 * changeable ones from the running system. loadConstants first copies the display's content area
 * into the six metrics, then turns the platform name and build type into flags and a review link.
 * Until it runs, the metrics describe the 1334 by 750 design area, the three platform flags are
 * false and reviewLink is the default link.
 */
#include "Utils/Constants.hpp"

#include <engine/display.hpp>
#include <engine/platform.hpp>

namespace {

// Takes alpha on the 0 to 255 scale too, so 128 becomes about 0.502. Nothing is clamped.
constexpr PaletteColor rgba(double r, double g, double b, double a)
{
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

} // namespace

// Designated initialisers must keep the order in which Palette declares its fields. `yellow` is
// already given in fractions; passing it through rgba would divide it by 255 again.
const Palette pColor = {
    .main = rgba(207, 204, 167, 255),
    .shadow = rgba(0, 0, 0, 128),
    .fade = rgba(0, 0, 0, 196),
    .darkbrown = rgba(43, 32, 2, 255),
    .wcaption = rgba(177, 225, 95, 255),
    .black = rgba(0, 0, 0, 255),
    .gray = rgba(128, 128, 128, 255),
    .white = rgba(247, 244, 207, 255),
    .green = rgba(177, 225, 95, 255),
    .darkgreen = rgba(57, 75, 29, 255),
    .red = rgba(255, 64, 32, 255),
    .darkred = rgba(88, 0, 0, 255),
    .yellow = {1.0, 1.0, 0.0, 0.5},
    .darkyellow = rgba(255, 255, 0, 255),
    .blue = rgba(67, 169, 240, 255),
    .bred = rgba(255, 64, 32, 196),
    .bgreen = rgba(65, 120, 35, 196),
    .bnormal = rgba(0, 0, 0, 64),
    .bblack = rgba(0, 0, 0, 196),
    .bselect = rgba(65, 120, 35, 196),
};

// Matches the key exactly, case included, and returns a pointer into this very palette, valid only
// while the palette lives. A new colour field needs an entry in the table as well, or its name
// yields nullptr.
const PaletteColor* Palette::byName(std::string_view key) const
{
    struct Entry {
        std::string_view key;
        // A pointer to member names a field, not an object, so one static table serves any
        // Palette; `this->*` picks the field out of the current one.
        const PaletteColor Palette::*color;
    };
    static constexpr Entry entries[] = {
        {"main", &Palette::main},         {"shadow", &Palette::shadow},
        {"fade", &Palette::fade},         {"darkbrown", &Palette::darkbrown},
        {"wcaption", &Palette::wcaption}, {"black", &Palette::black},
        {"gray", &Palette::gray},         {"white", &Palette::white},
        {"green", &Palette::green},       {"darkgreen", &Palette::darkgreen},
        {"red", &Palette::red},           {"darkred", &Palette::darkred},
        {"yellow", &Palette::yellow},     {"darkyellow", &Palette::darkyellow},
        {"blue", &Palette::blue},         {"bred", &Palette::bred},
        {"bgreen", &Palette::bgreen},     {"bnormal", &Palette::bnormal},
        {"bblack", &Palette::bblack},     {"bselect", &Palette::bselect},
    };
    for (const Entry& entry : entries) {
        if (entry.key == key) {
            return &(this->*entry.color);
        }
    }
    return nullptr;
}

// We ship DejaVu in place of the original faces, one per role.
const Fonts pFont = {
    .titleFont = "DejaVuSans-Bold",
    .textFont = "DejaVuSans",
    .comicsFont = "DejaVuSansCondensed",
};

// Constant expressions, so the centre is 667 by 375 before any start-up code runs.
double centerX = kContentWidth / 2;
double centerY = kContentHeight / 2;
double screenW = kContentWidth;
double screenH = kContentHeight;
double originX = 0;
double originY = 0;

void setScreenMetrics(const ScreenMetrics& metrics)
{
    centerX = metrics.centerX;
    centerY = metrics.centerY;
    screenW = metrics.screenW;
    screenH = metrics.screenH;
    originX = metrics.originX;
    originY = metrics.originY;
}

const std::string constantBuildType = "kavrin_free";
const std::string supportEmailString = "support@vorlune.example.org";
const std::string supportUrl = "https://vorlune.example.org/support";
const std::string vkSupportString = "https://vorlune.example.org/community/ru";
const std::string fbSupportString = "https://vorlune.example.org/community";
const std::string privacyPolicyUrl = "https://vorlune.example.org/privacy";

const std::string reviewLinkAndroid = "market://details?id=org.vorlune.game";
const std::string reviewLinkIOSFree = "itms-apps://itunes.apple.com/app/id1000000001";
const std::string reviewLinkDesktop = "https://vorlune.example.org/desktop";
const std::string reviewLinkDefault = "itms-apps://itunes.apple.com/app/id1000000000";

bool platform_android = false;
bool platform_iOS = false;
bool platform_desktop = false;
// Copies reviewLinkDefault during start-up, so it has to stay below that definition.
std::string reviewLink = reviewLinkDefault;

// Works from its two arguments alone and touches no global. An unlisted platform name keeps all
// three flags false and the default link.
PlatformFlags platformFlagsFor(std::string_view platformName, std::string_view buildType)
{
    PlatformFlags flags;
    flags.reviewLink = reviewLinkDefault;
    if (platformName == "android") {
        flags.android = true;
        flags.reviewLink = reviewLinkAndroid;
    } else if (platformName == "ios") {
        flags.iOS = true;
        // Another iOS build type gets an empty link, not the default one.
        flags.reviewLink = buildType == "kavrin_free" ? reviewLinkIOSFree : std::string();
    } else if (platformName == "win32" || platformName == "macos" || platformName == "linux") {
        flags.desktop = true;
        flags.reviewLink = reviewLinkDesktop;
    }
    return flags;
}

void readScreenMetrics()
{
    // the screens lay themselves out for this area: a window of another shape later shows it whole
    engine::keepContentArea();
    const engine::ContentArea& area = engine::contentArea();
    // The centre is half the area's size, without the origin added. Dividing by 2.0 keeps the half
    // of an odd size: 1335 gives 667.5.
    setScreenMetrics(ScreenMetrics{
        .centerX = area.width / 2.0,
        .centerY = area.height / 2.0,
        .screenW = area.width,
        .screenH = area.height,
        .originX = area.originX,
        .originY = area.originY,
    });
}

void loadConstants()
{
    readScreenMetrics();
    const PlatformFlags flags = platformFlagsFor(engine::platformName(), constantBuildType);
    platform_android = flags.android;
    platform_iOS = flags.iOS;
    platform_desktop = flags.desktop;
    reviewLink = flags.reviewLink;
}
