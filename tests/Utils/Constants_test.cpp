/*
 * Checks the values the game reads as globals: platform flags with the review link, palette, fonts
 * and screen metrics. platformFlagsFor() works the flags out from a name and build type, and
 * loadConstants() puts those of the running platform into the globals. loadConstants() and
 * readScreenMetrics() take a snapshot, so both must be called again after the platform name or
 * content area changes. The tests that change either one restore it and read again at the end.
 */
#include "Utils/Constants.hpp"

#include <engine/display.hpp>
#include <engine/files.hpp>
#include <engine/platform.hpp>

#include <gtest/gtest.h>

namespace {

TEST(PlatformFlags, SetByPlatformName)
{
    struct Case {
        const char* platform;
        const char* buildType;
        bool android, iOS, desktop;
        const std::string& reviewLink;
    };
    // Case holds the link by reference; this string is what the row without a link refers to.
    static const std::string empty;
    const Case cases[] = {
        {"android", "kavrin_free", true, false, false, reviewLinkAndroid},
        {"ios", "kavrin_free", false, true, false, reviewLinkIOSFree},
        {"ios", "kavrin_full", false, true, false, empty},
        {"win32", "kavrin_free", false, false, true, reviewLinkDesktop},
        {"macos", "kavrin_free", false, false, true, reviewLinkDesktop},
        {"linux", "kavrin_free", false, false, true, reviewLinkDesktop},
        {"web", "kavrin_free", false, false, false, reviewLinkDefault},
        {"", "kavrin_free", false, false, false, reviewLinkDefault},
        {"Linux", "kavrin_free", false, false, false, reviewLinkDefault},
    };
    // Names must match exactly: "Linux" with a capital gets no flag and the default link, just
    // like "web" and an empty name. On iOS the build type counts too, as the full build has no
    // link.
    for (const Case& c : cases) {
        const PlatformFlags flags = platformFlagsFor(c.platform, c.buildType);
        EXPECT_EQ(flags.android, c.android) << c.platform;
        EXPECT_EQ(flags.iOS, c.iOS) << c.platform;
        EXPECT_EQ(flags.desktop, c.desktop) << c.platform;
        EXPECT_EQ(flags.reviewLink, c.reviewLink) << c.platform << " " << c.buildType;
    }
    EXPECT_FALSE(reviewLinkDefault.empty());
}

TEST(PlatformFlags, LoadedFromTheRunningPlatform)
{
    loadConstants();
    EXPECT_EQ(platform_desktop, engine::platformName() == "linux");
    EXPECT_FALSE(platform_android);

    engine::overridePlatformName("android");
    loadConstants();
    EXPECT_TRUE(platform_android);
    EXPECT_FALSE(platform_desktop);
    EXPECT_EQ(reviewLink, reviewLinkAndroid);

    engine::overridePlatformName("linux");
    loadConstants();
    EXPECT_TRUE(platform_desktop);
    EXPECT_FALSE(platform_android);
    EXPECT_EQ(reviewLink, reviewLinkDesktop);
    EXPECT_EQ(constantBuildType, "kavrin_free");

    // Lifting the override is not enough: the globals keep the values for "linux" until they are
    // loaded again.
    engine::overridePlatformName(std::nullopt);
    loadConstants();
}

TEST(Palette, HoldsTheGameColours)
{
    const char* keys[] = {"main",  "shadow", "fade",      "darkbrown", "wcaption", "black",  "gray",
                          "white", "green",  "darkgreen", "red",       "darkred",  "yellow", "darkyellow",
                          "blue",  "bred",   "bgreen",    "bnormal",   "bblack",   "bselect"};
    for (const char* key : keys) {
        const PaletteColor* color = pColor.byName(key);
        ASSERT_NE(color, nullptr) << key;
        for (double part : *color) {
            EXPECT_GE(part, 0.0) << key;
            EXPECT_LE(part, 1.0) << key;
        }
    }
    EXPECT_EQ(pColor.byName("pink"), nullptr);
    // The lookup returns the address of the palette's own entry, not a copy, and null for an
    // unknown name.
    EXPECT_EQ(pColor.byName("white"), &pColor.white);

    EXPECT_EQ(pColor.wcaption, pColor.green);
    EXPECT_EQ(pColor.bgreen, pColor.bselect);
    EXPECT_NE(pColor.red, pColor.bred);
    // The two reds differ only in their fourth part: red's first three with bred's last give
    // exactly bred.
    EXPECT_EQ((PaletteColor{pColor.red[0], pColor.red[1], pColor.red[2], pColor.bred[3]}), pColor.bred);
    EXPECT_EQ(pColor.yellow[3], 0.5);
    // 128/255 is about 0.502, so it is not the same as the plain 0.5 of yellow above.
    EXPECT_EQ(pColor.shadow[3], 128.0 / 255.0);
    EXPECT_EQ(pColor.main, (PaletteColor{207.0 / 255, 204.0 / 255, 167.0 / 255, 1.0}));
    // A warm cream, not pure white.
    EXPECT_EQ(pColor.white, (PaletteColor{247.0 / 255, 244.0 / 255, 207.0 / 255, 1.0}));
}

TEST(Fonts, NameTheFontsWeShip)
{
    for (const std::string& font : {pFont.titleFont, pFont.textFont, pFont.comicsFont}) {
        EXPECT_TRUE(engine::fileExists(engine::resourceDir() / "fonts" / (font + ".ttf"))) << font;
    }
    EXPECT_EQ(pFont.titleFont, "DejaVuSans-Bold");
    EXPECT_EQ(pFont.comicsFont, "DejaVuSansCondensed");
}

TEST(ScreenMetrics, ContentAreaInLandscape)
{
    readScreenMetrics();
    EXPECT_EQ(screenW, 1334);
    EXPECT_EQ(screenH, 750);
    EXPECT_EQ(centerX, 667);
    EXPECT_EQ(centerY, 375);
    EXPECT_LE(originX, 0);
    EXPECT_LE(originY, 0);

    // A window wider than the content area shows margins left and right.
    engine::ContentArea& area = engine::contentArea();
    // area refers to the engine's live values, so a real copy is needed to put them back.
    const engine::ContentArea saved = area;
    area.originX = -120;
    // 120 units of margin on each side make 1574 in all. Only the origin moves: width and centre
    // still describe the content area, 1334 and half of it, 667.
    area.actualWidth = 1334 + 240;
    readScreenMetrics();
    EXPECT_EQ(originX, -120);
    EXPECT_EQ(originY, 0);
    EXPECT_EQ(screenW, 1334);
    EXPECT_EQ(centerX, 667);
    area = saved;
    readScreenMetrics();
}

} // namespace
