// The space map's planet bar along the bottom edge with the target ring around a planet, in English and in
// Russian (the name upper-cased in Cyrillic), and the bar that offers no trip.
#include "ScreenFixture.hpp"

#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/PlanetInfo.hpp"

namespace {

using namespace screentest;

using PlanetBarScreen = ScreenTest;

Resource resource(const char* name, double value)
{
    return Resource::newWithData(ResourceTypes::type("features", name), {{"value", value}});
}

Rgba rgba(const PaletteColor& c)
{
    return {static_cast<int>(c[0] * 255 + 0.5), static_cast<int>(c[1] * 255 + 0.5), static_cast<int>(c[2] * 255 + 0.5),
            255};
}

// Frames on the virtual clock, 1000/60 ms each however fast they are drawn.
void frames(int n)
{
    engine::runtime::setFrameClock(nullptr);
    for (int i = 0; i < n; ++i) {
        engine::runtime::beginFrame();
        engine::runtime::stepFrame();
    }
}

void space()
{
    setScreenMetrics({});
    resetGlobals();
    gameui::installKit();
    engine::newRect(&engine::displayRoot(), 667, 375, 1334, 750)->setFillColor(0.03f, 0.04f, 0.09f);
    auto planet = engine::newCircle(&engine::displayRoot(), 667, 280, 44);
    planet->setFillColor(0.35f, 0.55f, 0.8f);
}

} // namespace

TEST_F(PlanetBarScreen, TheBarAndTheRingInEnglishAndRussian)
{
    struct Language {
        const char* code;
        const char* name;
        const char* upperName;
        const char* description;
        const char* button;
    };
    const Language languages[] = {
        {"en", "Terra Nova", "TERRA NOVA", "Type: earth-like\nSubtype: rich soil", "Land"},
        {"ru", "Новая Земля", "НОВАЯ ЗЕМЛЯ", "Тип: земного типа\nПодтип: плодородная", "Высадка"},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        engine::runtime::resetEngine();
        loadLocales(language.code);
        space();
        auto ring = gameui::circleSelect(
            {.x = 667, .y = 280, .r = 128, .alpha = 0.65f, .blend = "add", .group = &engine::displayRoot()});
        auto bar = gameui::showPlanetInfoWindow(
            {.group = &engine::displayRoot(),
             .name = language.name,
             .descriptionText = language.description,
             .buttontext = language.button,
             .buttonIcon = "icon-giper",
             .tripPrice = std::map<std::string, Resource>{{"food", resource("food", -100)},
                                                          {"energy", resource("energy", -50)},
                                                          {"seconds", resource("seconds", 30)}},
             .onstartfly = [](std::optional<bool>) {}});
        frames(40);
        EXPECT_EQ(bar->nameText->getText(), language.upperName);
        // a caption too long for the room left of the price row shrinks
        EXPECT_LT(bar->tripButton->caption->contentBounds().xMax, bar->tripButton->price->contentBounds().xMin);
        draw(std::string("planet_bar_") + language.code);

        // The bar's dark fill across the bottom edge, its green rim along the top.
        EXPECT_GT(count({0x1d, 0x2a, 0x30, 255}, 0, 600, 1334, 740, 8), 40000);
        EXPECT_GT(count({0x8f, 0xb3, 0x5a, 255}, 0, 570, 1334, 600, 30), 2000);
        // The name in the main colour in the left column, above the bar's middle; the description below it.
        EXPECT_GT(count(rgba(pColor.main), 130, 600, 540, 668, 40), 300);
        EXPECT_GT(count(rgba(pColor.main), 130, 676, 540, 740, 40), 200);
        // The trip button's green on the right half, with its black icon at the left end.
        EXPECT_GT(count({0xa6, 0xb6, 0x50, 255}, 760, 610, 1250, 730, 40), 5000);
        EXPECT_GT(count({0x00, 0x00, 0x00, 255}, 770, 630, 860, 715, 40), 300);
        // The ring's bright band around the planet, the planet's blue inside, dark space beyond.
        EXPECT_GT(count({0xb1, 0xe1, 0x5f, 255}, 590, 200, 745, 360, 60) +
                      count({0xf7, 0xf4, 0xcf, 255}, 590, 200, 745, 360, 60),
                  300);
        EXPECT_TRUE(near(pixel(667, 280), {0x59, 0x8c, 0xcc, 255}, 8));
        EXPECT_TRUE(near(pixel(667, 120), {8, 10, 23, 255}, 6));
        ring->removeSelf();
    }
}

TEST_F(PlanetBarScreen, TheBarWithNoTripShowsItsText)
{
    loadLocales("en");
    space();
    auto bar = gameui::showPlanetInfoWindow({.group = &engine::displayRoot(),
                                             .name = "Ice moon",
                                             .descriptionText = "Type: ice\nSubtype: frozen",
                                             .buttontext = "Land",
                                             .buttonIcon = "icon-land",
                                             .alertEmptyEnemy = "There is nobody on this planet to fight."});
    frames(40);
    draw("planet_bar_alert");
    // The alert text on the right half and no button green there.
    EXPECT_GT(count(rgba(pColor.main), 700, 640, 1300, 720, 40), 200);
    EXPECT_LT(count({0xa6, 0xb6, 0x50, 255}, 760, 610, 1250, 730, 20), 50);
}
