// The interface kit drawn on offscreen GL: one gallery picture per family of builders, checked at known pixels.
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Panels.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/Progress.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/backend.hpp>
#include <engine/display.hpp>
#include <engine/runtime.hpp>
#include <engine/sdl_backend.hpp>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

namespace {

using Rgba = std::array<int, 4>;

// Fixture that gives a test a freshly reset engine, a started SDL backend and an empty display
// root with a plain floor on it. A test builds pieces under root(), calls render() once, then
// reads colours with at(), near() and countNear(). Those readers work on the pixels vector that
// render() fills, so they mean nothing before it. Coordinates are canvas pixels on 1334 by 750,
// with y growing downwards.
class KitScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an earlier test left in the engine before a new backend is made and
        // attached.
        engine::runtime::resetEngine();
        backend = std::make_shared<engine::SdlBackend>();
        engine::BackendConfig config;
        config.title = "kit screen test";
        // A failed start ends SetUp here and the test body is skipped, yet TearDown still runs. It
        // can call shutdown() because the backend pointer is already assigned.
        ASSERT_TRUE(backend->start(config)) << backend->error();
        engine::setBackend(backend);
        // The result is dropped on purpose: errors from starting up must not be counted against
        // the drawing that render() checks.
        backend->takeGlErrors();
        // Metrics and globals go back to their defaults before the kit is installed, so the fixed
        // sample positions in the tests do not depend on an earlier layout.
        setScreenMetrics({});
        resetGlobals();
        gameui::installKit();
        loadLocales("en");
        // a mid-grey floor, so every piece shows against it
        auto floor = engine::newRect(&engine::displayRoot(), 667, 375, 1334, 750);
        // In bytes this is about 89, 97, 107, the colour the tests compare with to tell a drawn
        // piece from bare floor. Change it and those literals, and the shadow colour in Texts,
        // must change too.
        floor->setFillColor(0.35f, 0.38f, 0.42f);
    }

    // Takes things down in dependency order: globals and engine state go while the backend is
    // still attached, then the engine lets go of the backend, and only then is it shut down.
    void TearDown() override
    {
        // An empty filter replaces the one in force, so altered button parameters do not reach the
        // next test.
        ui::setButtonParamsFilter({});
        resetGlobals();
        // ButtonsInEveryState switches to Russian, so English is loaded again here.
        loadLocales("en");
        engine::runtime::resetEngine();
        engine::setBackend(nullptr);
        backend->shutdown();
    }

    engine::Group& root() { return engine::displayRoot(); }

    // Draws the display root twice: once into screens/<name>.png under the working directory for a
    // person to look at, once into memory for the colour checks. GL errors from either drawing
    // fail the test under the picture's name.
    void render(const std::string& name)
    {
        const auto png = std::filesystem::current_path() / "screens" / (name + ".png");
        ASSERT_TRUE(backend->saveScreenshot(engine::displayRoot(), png));
        pixels = backend->renderPixels(engine::displayRoot());
        // Four bytes per pixel and no row padding, 4,002,000 bytes in all. The index in at()
        // relies on this layout.
        ASSERT_EQ(pixels.size(), 1334u * 750u * 4u);
        EXPECT_EQ(backend->takeGlErrors(), "") << name;
    }

    Rgba at(float x, float y) const
    {
        // Fractions are cut off, not rounded, and there is no range check: x must lie in 0 to 1333
        // and y in 0 to 749. For (5, 20) the index is (20 * 1334 + 5) * 4 = 106740.
        const size_t i = (static_cast<size_t>(y) * 1334 + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    // Compares red, green and blue one by one and ignores alpha. A difference equal to the
    // tolerance still counts as near.
    static bool near(const Rgba& a, const Rgba& b, int tolerance = 6)
    {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(a[i] - b[i]) > tolerance) {
                return false;
            }
        }
        return true;
    }

    // How many pixels of the box are near the colour.
    int countNear(engine::Bounds box, const Rgba& colour, int tolerance) const
    {
        int count = 0;
        // Both ends are included, so the box {220, 88, 380, 112} gives 161 * 25 = 4025 samples. It
        // has to stay inside the canvas because at() does not clip.
        for (float y = box.yMin; y <= box.yMax; ++y) {
            for (float x = box.xMin; x <= box.xMax; ++x) {
                count += near(at(x, y), colour, tolerance) ? 1 : 0;
            }
        }
        return count;
    }

    static std::string text(const Rgba& p)
    {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }

    std::shared_ptr<engine::SdlBackend> backend;
    std::vector<uint8_t> pixels;
};

// Builds a price entry of the named "features" type. The sign is passed on as given, and the price
// tests use both negative and positive values.
Resource amount(const char* name, double value)
{
    return Resource::newWithData(ResourceTypes::type("features", name), engine::Record{{"value", value}});
}

} // namespace

// Letters have thin, blended edges, so the checks count matching pixels in a box around each text
// instead of trusting one exact point.
TEST_F(KitScreenTest, Texts)
{
    ui::createText({.text = "Plain text, 24", .x = 300, .y = 100, .size = 24, .group = &root()});
    ui::createText({.text = "Shadowed in green",
                    .x = 300,
                    .y = 160,
                    .size = 30,
                    .color = pColor.green,
                    .shadow = ui::ShadowParams{.dx = 3, .dy = 3},
                    .group = &root()});
    ui::createText({.text = "TITLE FONT ASKED AT 48",
                    .x = 300,
                    .y = 230,
                    .size = 48,
                    .font = pFont.titleFont,
                    .color = pColor.white,
                    .group = &root()});
    // The Cyrillic title and the German one below it put non-ASCII letters through upper() and the
    // title font.
    ui::createText({.text = ui::upper("заголовок по-русски"),
                    .x = 300,
                    .y = 290,
                    .size = 48,
                    .font = pFont.titleFont,
                    .color = pColor.white,
                    .group = &root()});
    ui::createText({.text = ui::upper("Größe und Straße"),
                    .x = 300,
                    .y = 350,
                    .size = 40,
                    .font = pFont.titleFont,
                    .group = &root()});
    ui::createText({.text = "A wrapped text of several words laid out in a narrow column, centred line by line.",
                    .x = 950,
                    .y = 200,
                    .size = 22,
                    .color = pColor.white,
                    .text_align = "center",
                    .width = 300,
                    .group = &root()});
    render("kit_texts");
    EXPECT_GT(countNear({220, 88, 380, 112}, {207, 204, 167, 255}, 30), 100) << "the plain text in the main colour";
    EXPECT_GT(countNear({160, 145, 440, 175}, {177, 225, 95, 255}, 30), 100) << "the green text";
    // The expected colour is about half the floor's in each channel. The floor itself is some 44
    // levels lighter in red, well past the tolerance of 12, so bare floor is not counted. The box
    // reaches further right and down than the one above to take in the 3 pixel offset.
    EXPECT_GT(countNear({160, 145, 445, 178}, {45, 48, 53, 255}, 12), 50) << "its shadow, darker than the floor";
    EXPECT_GT(countNear({30, 270, 570, 310}, {247, 244, 207, 255}, 30), 300) << "the Cyrillic title";
}

TEST_F(KitScreenTest, ButtonsInEveryState)
{
    auto resting = gameui::createDefaultButton({.x = 450, .y = 90, .group = &root(), .caption = {.text = "Fly away"}});
    auto pressed = gameui::createDefaultButton({.x = 450, .y = 210, .group = &root(), .caption = {.text = "Pressed"}});
    // The pressed look is set by hand, without a touch event: the images are swapped and the
    // content is shifted down by 104 / 25 = 4.16 pixels.
    pressed->images.normal->isVisible = false;
    pressed->images.over->isVisible = true;
    pressed->drawContent->y = 104.0f / 25;
    auto orange = gameui::createDefaultButton(
        {.x = 450, .y = 330, .group = &root(), .orange = true, .caption = {.text = "Store is empty"}});
    auto disabled = gameui::createDefaultButton(
        {.x = 450, .y = 450, .group = &root(), .caption = {.text = "Disabled"}, .enabled = false});
    // Has to come before the side panel is built and shown, since its "menu" button is expected to
    // read "Меню" below. The captions of the green and orange buttons are literals.
    loadLocales("ru");
    auto russian =
        gameui::createDefaultButton({.x = 250,
                                     .y = 570,
                                     .group = &root(),
                                     .caption = {.text = "Улучшить"},
                                     .iconParams = gameui::IconParams{.icon = "arrow", .tint = pColor.darkbrown}});
    auto small = gameui::createDefaultButton(
        {.width = 260, .height = 64, .x = 450, .y = 670, .group = &root(), .caption = {.text = "small"}});
    gameui::createOvalButton({.x = 600, .y = 100, .group = &root(), .icon = "arrow_left"});
    gameui::createOvalButton({.x = 740, .y = 100, .group = &root(), .icon = "arrow"});
    gameui::createOvalButton(
        {.caption = {.text = "OK", .color = pColor.darkbrown, .size = 30}, .x = 880, .y = 100, .group = &root()});
    // render() draws only what hangs under the display root, so the globals' group must be
    // inserted there for the panels to be in the picture.
    root().insert(GLOBALS.group);
    gameui::createPanels();
    // Read after createPanels(), and cast to the concrete view to reach its window, buttons and
    // badges.
    auto side = std::dynamic_pointer_cast<gameui::SidePanelView>(GLOBALS.sidemenu);
    SideMenuShowParams row;
    row.buttonsType = "a";
    row.buttons = {{"menu", {}}, {"shop", {}}};
    side->show(row);
    side->notifyButtons({"shop"}, true);
    side->window->y = 300;
    engine::runtime::stepFrame();
    EXPECT_EQ(side->buttons.at("menu")->getText(), "Меню");
    // The caption was passed in mixed case, so this also checks that the builder upper-cases
    // Cyrillic.
    EXPECT_EQ(russian->getText(), "УЛУЧШИТЬ");
    render("kit_buttons");

    // the big button's pieces join: the centre and the caps meet without a line
    const float y = 90 + 30;
    // The button is centred on x 450 and 400 wide, so its left edge is 250 and the 104 pixel cap
    // ends at 354. The samples at 352 and 356 straddle that join.
    EXPECT_TRUE(near(at(450 - 200 + 104 - 2, y), at(450 - 200 + 104 + 2, y), 12))
        << text(at(352, y)) << " / " << text(at(356, y));
    // The right cap is 52 pixels wide, which puts the join at 598; the samples are at 596 and 600.
    EXPECT_TRUE(near(at(450 + 200 - 52 - 2, y), at(450 + 200 - 52 + 2, y), 12));
    // the orange cap differs from the green one; the disabled button is paler than the resting one
    EXPECT_GT(at(295, 330 + 40)[0], at(295, 90 + 40)[0] + 20) << text(at(295, 370)) << text(at(295, 130));
    // Both points have the same offset from their button's centre, so a difference comes from the
    // state and not from the place on the art.
    EXPECT_FALSE(near(at(500, 450 + 30), at(500, 90 + 30), 4));
    // the red badge on the shop button
    const ui::ButtonPtr shop = side->buttons.at("shop");
    // The badge sits inside nested groups, so a point in its own coordinates is converted to
    // canvas coordinates before the pixel is read.
    const engine::Point badge = side->badges.at("shop")->localToContent(14, 14);
    const Rgba red = at(badge.x, badge.y);
    EXPECT_GT(red[0], 200) << text(red);
    EXPECT_LT(red[1], 90) << text(red);
    (void)shop;
    (void)resting;
    (void)orange;
    (void)disabled;
    (void)small;
}

// Samples points three pixels either side of the joins between window pieces: a visible seam or a
// wrongly placed piece makes the two colours differ.
TEST_F(KitScreenTest, WindowsAndTheFade)
{
    // a white square under the left half of the fade shows its darkness
    auto white = engine::newRect(&root(), 60, 690, 80, 80);
    white->setFillColor(1, 1, 1);
    auto plain = gameui::createDefaultWindow({.width = 380, .height = 260, .x = 220, .y = 190, .group = &root()});
    auto info = gameui::createDefaultWindow(
        {.width = 380, .height = 260, .x = 640, .y = 190, .group = &root(), .type = "info", .close = false});
    auto captioned = gameui::createDefaultWindow({.width = 420,
                                                  .height = 300,
                                                  .x = 1080,
                                                  .y = 210,
                                                  .group = &root(),
                                                  .caption = gameui::WindowCaption{.text = "Hangar"}});
    auto wide = gameui::createDefaultWideWindow(
        {.height = 120, .y = 440, .group = &root(), .caption = gameui::WindowCaption{.text = "Wide bar"}});
    auto fade = gameui::createFade({.group = &root(), .color = pColor.fade});
    // At full alpha only the fade colour's own opacity acts, so a white channel keeps 255 - 196 =
    // 59. Size and place are set by hand to hold the fade to a corner, away from the windows.
    fade->alpha = 1;
    fade->width = 200;
    fade->x = 100;
    fade->y = 690;
    fade->height = 120;
    render("kit_windows");

    // no seam where the side meets the middle, nor where the middle meets the bottom edge
    const float left = 220 - 190 + 40;
    EXPECT_TRUE(near(at(left - 3, 190), at(left + 3, 190))) << text(at(left - 3, 190)) << text(at(left + 3, 190));
    // Half the height of 260 is 130, so the lower join is at y 280. The same sum from the top
    // gives 100.
    const float bottom = 190 + 130 - 40;
    EXPECT_TRUE(near(at(220, bottom - 3), at(220, bottom + 3))) << text(at(220, bottom - 3));
    EXPECT_TRUE(near(at(220, 190 - 130 + 40 - 3), at(220, 190 - 130 + 40 + 3))) << "the mirrored top edge";
    EXPECT_TRUE(near(at(640 - 190 + 40 - 3, 190), at(640 - 190 + 40 + 3, 190))) << "info pieces";
    // This window is 420 wide, so the join is at 1080 - 210 + 40 = 910, sampled 50 pixels below
    // the window's centre.
    EXPECT_TRUE(near(at(1080 - 210 + 40 - 3, 260), at(1080 - 210 + 40 + 3, 260))) << "captioned window";
    // the window interior is its own dark colour, not the floor
    EXPECT_FALSE(near(at(220, 190), {89, 97, 107, 255}, 10));
    // the fade's darkness: fade (alpha 196/255) over white leaves about 59
    const Rgba faded = at(60, 690);
    EXPECT_NEAR(faded[0], 59, 6) << text(faded);
    EXPECT_NEAR(faded[2], 59, 6);
    (void)info;
    (void)captioned;
    (void)wide;
}

TEST_F(KitScreenTest, ProgressDisplays)
{
    // Read as seconds, 125 is 2:05 and 3725 is 1:02:05, so the pair shows a time without hours and
    // one with them.
    auto four = gameui::createTimePanel({.group = &root(), .x = 150, .y = 60, .totalTime = 125.0});
    auto six = gameui::createTimePanel({.group = &root(), .x = 400, .y = 60, .totalTime = 3725.0});
    auto bar = gameui::createProgressPanel({.x = 360,
                                            .y = 170,
                                            .width = 600,
                                            .height = 60,
                                            .group = &root(),
                                            .showLeftSide = true,
                                            .showRightSide = true,
                                            .caption = gameui::ProgressCaption{.text = "Improvement"},
                                            .totalTime = 600});
    // An animatedTime of 0 puts the fill at its final length at once; no frames are stepped before
    // the picture is taken.
    bar->updateProgress({.p = 45.7, .animatedTime = 0, .t = 300});
    // The callback does nothing because the buttons are not pressed here; it is passed for the
    // look of the panel.
    auto plusMinus = gameui::createProgressPanel({.x = 360,
                                                  .y = 300,
                                                  .width = 600,
                                                  .height = 60,
                                                  .group = &root(),
                                                  .showLeftSide = true,
                                                  .showRightSide = true,
                                                  .caption = gameui::ProgressCaption{.text = "Rocket power"},
                                                  .plusMinusPressed = [](bool) {}});
    plusMinus->updateProgress({.p = 70, .animatedTime = 0});
    auto life = gameui::createProgressPanel({.x = 360,
                                             .y = 400,
                                             .width = 300,
                                             .height = 10,
                                             .group = &root(),
                                             .hideBackground = true,
                                             .progressLineHeight = 10,
                                             .hideProgressText = true});
    life->updateProgress({.p = 30, .animatedTime = 0});
    auto window =
        gameui::createInfoViewWindow({.width = 520,
                                      .height = 420,
                                      .x = 1000,
                                      .y = 330,
                                      .group = &root(),
                                      .caption = gameui::WindowCaption{.text = "Tile game", .font = pFont.titleFont}});
    window->isVisible = true;
    render("kit_progress");
    // the fill is green to 45.7 % of the track and dark green beyond
    const float trackLeft = 360 - 75 - bar->totalWidth / 2;
    const Rgba fill = at(trackLeft + 0.2f * bar->totalWidth, 170 + 20);
    const Rgba track = at(trackLeft + 0.8f * bar->totalWidth, 170 + 20);
    EXPECT_TRUE(near(fill, {177, 225, 95, 255}, 8)) << text(fill);
    EXPECT_TRUE(near(track, {57, 75, 29, 255}, 8)) << text(track);
    (void)four;
    (void)six;
}

TEST_F(KitScreenTest, PanelsAndPrices)
{
    root().insert(GLOBALS.group);
    gameui::createPanels();
    auto panel = std::dynamic_pointer_cast<gameui::ResourcePanelView>(GLOBALS.panel);
    panel->show({});
    for (const char* name : {"energy", "food", "metals", "bombs", "science"}) {
        panel->setResourceElement({name, 250, 1000, false});
    }
    // Runs after the five elements are set, so the counters are refreshed from the new values
    // before the picture.
    panel->updateCounters();
    auto side = std::dynamic_pointer_cast<gameui::SidePanelView>(GLOBALS.sidemenu);
    SideMenuShowParams row;
    row.buttonsType = "a";
    row.buttons = {{"menu", {}}, {"shop", {}}};
    side->show(row);
    side->window->y = 80;
    // The parameters hold no position, so the returned object is moved into place afterwards.
    gameui::createPriceObject({.prices = {amount("metals", -50), amount("energy", -10), amount("seconds", 125)},
                               .w = 300,
                               .h = 60,
                               .group = &root()})
        ->translate(400, 300);
    gameui::createPriceObject({.prices = {amount("food", 5), amount("crash", 5), amount("science", 12)},
                               .w = 300,
                               .h = 60,
                               .s = 60,
                               .group = &root(),
                               .priceViewOptions = {.priceTextColor = pColor.white}})
        ->translate(400, 400);
    auto button =
        gameui::createPriceButton({.button = {.x = 1000, .y = 360, .group = &root(), .caption = {.text = "Build"}},
                                   .w = 420,
                                   .h = 104,
                                   .priceData = std::vector<Resource>{amount("metals", -150), amount("energy", -20)}});
    render("kit_panels");
    // the panel's bar runs the whole width at the top
    EXPECT_FALSE(near(at(5, 20), {89, 97, 107, 255}, 10));
    // The samples at x 5 and 1329 lie near opposite screen edges; a bar that stopped short would
    // show floor at one of them.
    EXPECT_FALSE(near(at(1329, 20), {89, 97, 107, 255}, 10));
    (void)button;
}

// A store's icon of a main resource and the resource panel's icon are one picture: the same outline at one size.
TEST_F(KitScreenTest, EachMainResourceShowsOneIconInStoresAndPanel)
{
    const char* const names[] = {"energy", "food", "metals", "science", "bombs"};
    for (size_t i = 0; i < std::size(names); ++i) {
        // Pairs are 220 apart with 100 between the two icons of a pair, so 80 pixel pictures never
        // overlap. The last pair stands at 1030 and 1130, inside the canvas.
        const float x = 150 + 220 * static_cast<float>(i);
        ui::createImageRect({.image = gameui::interfaceImage(std::string("price-") + names[i]),
                             .width = 80,
                             .height = 80,
                             .group = &root(),
                             .x = x,
                             .y = 375});
        ui::createImageRect({.image = gameui::interfaceImage(std::string("info-") + names[i]),
                             .width = 80,
                             .height = 80,
                             .group = &root(),
                             .x = x + 100,
                             .y = 375});
    }
    render("kit_resource_icons");
    const Rgba floor = {89, 97, 107, 255};
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        const float x = 150 + 220 * static_cast<float>(i);
        int same = 0;
        int covered = 0;
        // Steps of 6 from -36 to 36 give 13 values on each axis, a grid of 169 points within the
        // 80 pixel icon.
        for (int dy = -36; dy <= 36; dy += 6) {
            for (int dx = -36; dx <= 36; dx += 6) {
                const bool store = !near(at(x + dx, 375.0f + dy), floor, 10);
                const bool panel = !near(at(x + 100 + dx, 375.0f + dy), floor, 10);
                // A point agrees when both icons cover it or both leave the floor bare. Outlines
                // are compared this way, not colours.
                same += store == panel ? 1 : 0;
                covered += panel ? 1 : 0;
            }
        }
        // Without this, two icons that drew nothing would agree at every point and pass.
        EXPECT_GT(covered, 20);
        // Integer division makes the limit 152, so up to 17 of the 169 points may differ, for
        // instance along blended edges.
        EXPECT_GE(same, 169 * 9 / 10) << "the outlines differ";
    }
}
