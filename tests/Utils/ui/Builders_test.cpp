// Texts, images, the styled buttons and windows as built: sizes, colours, pieces and their places.
#include "KitFixture.hpp"

#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/log.hpp>

using ui::toColor;

// Only the title font loses ten points: 38 is drawn at 28, while the text and comics fonts keep
// the size asked for. With no size given both fonts start from 18, so the title font shows 8 and
// the text font 18.
TEST_F(KitTest, TitleFontTextsAreDrawnTenPointsSmaller)
{
    struct Case {
        std::string font;
        std::optional<float> size;
        float drawn;
    };
    const Case cases[] = {{pFont.titleFont, 18, 8},           {pFont.titleFont, 38, 28},
                          {pFont.titleFont, std::nullopt, 8}, {pFont.textFont, 18, 18},
                          {pFont.textFont, std::nullopt, 18}, {pFont.comicsFont, 24, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        auto text = ui::createText({.text = "Abc", .size = c.size, .font = c.font, .group = &root()});
        EXPECT_FLOAT_EQ(text->textObject->fontSize(), c.drawn);
    }
}

// The shadow is a second text object in the same group, placed by its own offset. Covers the
// default shadow, a custom one and none at all.
TEST_F(KitTest, ShadowSitsBeneathInItsOwnColour)
{
    auto shadowed =
        ui::createText({.text = "Sun", .color = pColor.green, .shadow = ui::ShadowParams{}, .group = &root()});
    ASSERT_NE(shadowed->shadowText, nullptr);
    ASSERT_EQ(shadowed->numChildren(), 2u);
    EXPECT_EQ(shadowed->child(0).get(), shadowed->shadowText.get()) << "the shadow is drawn first";
    // An empty ShadowParams still asks for a shadow and brings the defaults: 2 right, 2 down, in
    // the shadow colour.
    EXPECT_FLOAT_EQ(shadowed->shadowText->x, 2);
    EXPECT_FLOAT_EQ(shadowed->shadowText->y, 2);
    EXPECT_EQ(shadowed->shadowText->fill.color, toColor(pColor.shadow));
    EXPECT_EQ(shadowed->textObject->fill.color, toColor(pColor.green));

    auto custom = ui::createText(
        {.text = "Sun", .shadow = ui::ShadowParams{.dx = -1, .dy = 3, .color = pColor.red}, .group = &root()});
    EXPECT_FLOAT_EQ(custom->shadowText->x, -1);
    EXPECT_FLOAT_EQ(custom->shadowText->y, 3);
    custom->setTextColor(pColor.white);
    EXPECT_EQ(custom->textObject->fill.color, toColor(pColor.white));
    EXPECT_EQ(custom->shadowText->fill.color, toColor(pColor.red)) << "setTextColor keeps the shadow's colour";

    // Without shadow parameters no second object is made: the pointer is null and the text is the
    // only child. A text given no colour takes pColor.main.
    auto plain = ui::createText({.text = "Sun", .group = &root()});
    EXPECT_EQ(plain->shadowText, nullptr);
    EXPECT_EQ(plain->textObject->fill.color, toColor(pColor.main));
    plain->setTextColor(pColor.black);
    EXPECT_EQ(plain->textObject->fill.color, toColor(pColor.black));
    EXPECT_EQ(plain->numChildren(), 1u);
}

// A missing text is refused with false and one warning, and the old text stays. A real one must
// reach both the text and its shadow, or the two would show different words.
TEST_F(KitTest, SetTextWithoutTextWarnsAndKeepsTheText)
{
    auto text = ui::createText({.text = "kept", .shadow = ui::ShadowParams{}, .group = &root()});
    // Starts capturing after the text is built, so the exact comparison below sees only what
    // setText() logs.
    engine::LogCapture log;
    EXPECT_FALSE(text->setText(std::nullopt));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"WARNING: setText() called with nil parameter!!!"});
    EXPECT_EQ(text->getText(), "kept");
    EXPECT_TRUE(text->setText("new"));
    EXPECT_EQ(text->getText(), "new");
    EXPECT_EQ(text->shadowText->text(), "new");
}

// When the file can't be found the call still returns an object, so callers need no null check.
// The placeholder keeps the requested size only: position, alpha and hide are dropped, leaving it
// visible at 0, 0 with alpha 1.
TEST_F(KitTest, MissingImageGivesThePlaceholderAtTheOriginWithOneLine)
{
    engine::LogCapture log;
    auto image = ui::createImageRect({.image = "GameResources/interface/nothing-here@2x.png",
                                      .width = 60,
                                      .height = 30,
                                      .group = &root(),
                                      .x = 100,
                                      .y = 50,
                                      .alpha = 0.5f,
                                      .hide = true});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->path, ui::kNullImage);
    EXPECT_FLOAT_EQ(image->width, 60);
    EXPECT_FLOAT_EQ(image->height, 30);
    EXPECT_FLOAT_EQ(image->x, 0);
    EXPECT_FLOAT_EQ(image->y, 0);
    EXPECT_FLOAT_EQ(image->alpha, 1);
    EXPECT_TRUE(image->isVisible);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("GameResources/interface/nothing-here@2x.png"), std::string::npos);

    // With art that exists the options do apply: align sets the anchors, and the negative x scale
    // mirrors the picture. The log count staying at 1 shows that this load added no line.
    auto shown = ui::createImageRect({.image = gameui::interfaceImage("buttons/close"),
                                      .width = 72,
                                      .height = 72,
                                      .group = &root(),
                                      .x = 10,
                                      .align = {0, 1},
                                      .scale = {-1, 1},
                                      .blend = "add"});
    EXPECT_FLOAT_EQ(shown->x, 10);
    EXPECT_FLOAT_EQ(shown->anchorX, 0);
    EXPECT_FLOAT_EQ(shown->anchorY, 1);
    EXPECT_FLOAT_EQ(shown->xScale, -1);
    EXPECT_EQ(shown->blendMode, engine::BlendMode::add);
    EXPECT_EQ(log.lines().size(), 1u);
}

// Checks the caption's size rule, its place, and that giving one offset axis leaves the other at
// its default.
TEST_F(KitTest, DefaultButtonCaptionSizeAndOffset)
{
    struct Case {
        float height;
        std::optional<float> size;
        gameui::PartialOffset offset;
        float asked, drawn, offsetX, offsetY;
    };
    // The size asked for is 0.39 of the height, capped at 38: height 64 gives 24.96, while 104
    // would give 40.56 and gets 38. An explicit 50 is capped too, and 20 passes. The title font
    // then draws ten points less. The default x is 0.95 of the height from the left edge, -200 +
    // 98.8 = -101.2 for height 104, and y is -3.12 at both heights.
    const Case cases[] = {
        {104, std::nullopt, {}, 38, 28, -200 + 0.95f * 104, -3.12f},
        {64, std::nullopt, {}, 24.96f, 14.96f, -200 + 0.95f * 64, -3.12f},
        {104, 50, {}, 38, 28, -200 + 0.95f * 104, -3.12f},
        {104, 20, {}, 20, 10, -200 + 0.95f * 104, -3.12f},
        {104, std::nullopt, {.y = 10}, 38, 28, -200 + 0.95f * 104, 10},
        {104, std::nullopt, {.x = 0}, 38, 28, 0, -3.12f},
    };
    for (const Case& c : cases) {
        // The -1 only labels a case without a size in the failure message.
        SCOPED_TRACE(testing::Message() << "height " << c.height << " size " << c.size.value_or(-1));
        EXPECT_FLOAT_EQ(gameui::defaultButtonCaptionSize(c.height, c.size), c.asked);
        auto button = gameui::createDefaultButton(
            {.height = c.height, .group = &root(), .caption = {.text = "fly", .size = c.size}, .offset = c.offset});
        EXPECT_NEAR(button->caption->textObject->fontSize(), c.drawn, 1e-4);
        EXPECT_EQ(button->caption->textObject->font(), pFont.titleFont);
        EXPECT_NEAR(button->caption->x, c.offsetX, 1e-4);
        EXPECT_NEAR(button->caption->y, c.offsetY, 1e-4);
        EXPECT_EQ(button->getText(), "FLY");
        // The pressed shift grows with the button: 104 / 25 = 4.16 and 64 / 25 = 2.56.
        EXPECT_NEAR(button->params.over_pos.y, c.height / 25, 1e-5);
    }
}

// Follows one orange button through its texts, its resting and pressed pieces, its icon and its
// disabled look.
TEST_F(KitTest, DefaultButtonPiecesIconAndUpperCasedTexts)
{
    auto button = gameui::createDefaultButton({.width = 400,
                                               .height = 104,
                                               .group = &root(),
                                               .orange = true,
                                               .caption = {.text = "полёт"},
                                               .iconParams = gameui::IconParams{.icon = "arrow", .tint = pColor.red}});
    // Upper-casing has to work on Unicode text, not single bytes: Cyrillic letters change too, and
    // ß becomes SS, which makes the word longer.
    EXPECT_EQ(button->getText(), "ПОЛЁТ");
    button->setText("straße");
    EXPECT_EQ(button->getText(), "STRASSE");
    engine::LogCapture log;
    EXPECT_FALSE(button->setText(std::nullopt));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(button->getText(), "STRASSE");

    // resting: left cap h by h from the left edge, the centre from -w/2 + h, the right cap half as wide
    const auto resting = imagesOf(*button->images.normal);
    ASSERT_EQ(resting.size(), 3u);
    // Only the left cap has orange art; the centre and right cap are the same as on a plain
    // button.
    EXPECT_EQ(pieceName(*resting[0]), "btn-big-orange-left");
    EXPECT_EQ(pieceName(*resting[1]), "btn-big-center");
    EXPECT_EQ(pieceName(*resting[2]), "btn-big-right");
    EXPECT_FLOAT_EQ(resting[0]->contentBounds().xMin - button->contentBounds().xMin, 0);
    EXPECT_FLOAT_EQ(resting[0]->width, 104);
    // At 400 by 104 the caps take 104 and 52, leaving 244 for the centre.
    EXPECT_FLOAT_EQ(resting[1]->width, 400 - 1.5f * 104);
    EXPECT_FLOAT_EQ(resting[2]->width, 52);
    // The centre starts at -200 + 104 = -96, so 296 further on is 200, the button's right edge,
    // where the right cap must end.
    EXPECT_FLOAT_EQ(resting[2]->contentBounds().xMax, resting[1]->contentBounds().xMin + 400 - 104);
    // The pressed pieces are built along with the resting ones and stay hidden until needed, so
    // both sets exist at once.
    const auto pressed = imagesOf(*button->images.over);
    ASSERT_EQ(pressed.size(), 3u);
    EXPECT_EQ(pieceName(*pressed[0]), "btn-big-orange-left-p");
    EXPECT_EQ(pieceName(*pressed[2]), "btn-big-right-p");
    EXPECT_FALSE(button->images.over->isVisible);

    ASSERT_NE(button->icon, nullptr);
    EXPECT_FLOAT_EQ(button->icon->width, 71);
    // Half the height from the left edge, -148, which is the middle of the square left cap.
    EXPECT_FLOAT_EQ(button->icon->x, -200 + 52);
    EXPECT_FLOAT_EQ(button->icon->y, -1);
    EXPECT_EQ(button->icon->tint, toColor(pColor.red));

    button->enabled(false);
    EXPECT_FLOAT_EQ(button->alpha, 0.444f);
    button->enabled(true);
    EXPECT_FLOAT_EQ(button->alpha, 1);
}

// An oval button's states are single images rather than groups of pieces, which is why the casts
// to ImageRect below hold.
TEST_F(KitTest, OvalButtonsAndTheOrangeShopButton)
{
    auto back = gameui::createOvalButton({.group = &root(), .icon = "arrow_left"});
    EXPECT_FLOAT_EQ(back->images.normal->width, 114);
    EXPECT_FLOAT_EQ(back->images.normal->height, 96);
    EXPECT_EQ(pieceName(static_cast<engine::ImageRect&>(*back->images.over)), "btn-oval-m-p");
    ASSERT_NE(back->icon, nullptr);
    EXPECT_FLOAT_EQ(back->icon->width, 96);
    EXPECT_EQ(back->icon->tint, toColor(pColor.black));

    auto shop = gameui::createSidePanelOvalButton({.group = &root(), .icon = "icon-shop"});
    // The side panel button is the oval one at 0.8: 114 becomes 91.2 and the 96 icon becomes 76.8.
    EXPECT_NEAR(shop->images.normal->width, 91.2f, 1e-4);
    EXPECT_NEAR(shop->icon->height, 76.8f, 1e-4);
    // Nothing in the call asks for orange; the shop icon alone selects that art, resting and
    // pressed. The menu button below, with a caption and no icon, gets the ordinary oval.
    EXPECT_EQ(pieceName(static_cast<engine::ImageRect&>(*shop->images.normal)), "btn-oval-sidepanel-orange");
    EXPECT_EQ(pieceName(static_cast<engine::ImageRect&>(*shop->images.over)), "btn-oval-sidepanel-p-orange");

    auto menu = gameui::createSidePanelOvalButton({.caption = {.text = "Menu"}, .group = &root()});
    EXPECT_EQ(menu->icon, nullptr);
    EXPECT_EQ(pieceName(static_cast<engine::ImageRect&>(*menu->images.normal)), "btn-oval-m");
    EXPECT_FLOAT_EQ(menu->caption->y, -5);
}

namespace {

// One expected frame image: its file name, size and centre relative to the window. upsideDown
// comes last with a default so that unflipped rows can leave it out.
struct Piece {
    std::string name;
    float width, height, x, y;
    bool upsideDown = false;
};

// Compares the window's own images with the wanted list, in child order, which is also draw order.
// Only direct children count, so images nested in groups such as the close button are left out.
void expectPieces(const gameui::Window& window, const std::vector<Piece>& want)
{
    std::vector<const engine::ImageRect*> frame;
    for (const auto& child : window.children()) {
        // static_cast does no check at run time, so the kind has to be tested first.
        if (child->kind() == engine::ObjectKind::image) {
            frame.push_back(static_cast<const engine::ImageRect*>(child.get()));
        }
    }
    // The loop indexes both lists by the same i, so the sizes must agree. A failure here leaves
    // only this helper; the calling test carries on.
    ASSERT_EQ(frame.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(pieceName(*frame[i]), want[i].name);
        EXPECT_NEAR(frame[i]->width, want[i].width, 1e-3);
        EXPECT_NEAR(frame[i]->height, want[i].height, 1e-3);
        EXPECT_NEAR(frame[i]->x, want[i].x, 1e-3);
        EXPECT_NEAR(frame[i]->y, want[i].y, 1e-3);
        // A negative y scale is what turns a piece upside down.
        EXPECT_EQ(frame[i]->yScale < 0, want[i].upsideDown);
    }
}

} // namespace

// With no caption the top row reuses the bottom pieces flipped over. For 500 by 300 with 40-point
// borders, corner centres lie at 250 - 20 = 230 and 150 - 20 = 130, and the middle is 420 by 220.
// Type "info" adds "-i" to each name.
TEST_F(KitTest, WindowPiecesWithoutCaption)
{
    auto window = gameui::createDefaultWindow({.width = 500, .height = 300, .group = &root(), .type = "info"});
    expectPieces(*window, {{"w-b-l-i", 40, 40, -230, -130, true},
                           {"w-b-r-i", 40, 40, 230, -130, true},
                           {"w-b-c-i", 420, 40, 0, -130, true},
                           {"w-b-l-i", 40, 40, -230, 130},
                           {"w-b-r-i", 40, 40, 230, 130},
                           {"w-c-l-i", 40, 220, -230, 0},
                           {"w-c-r-i", 40, 220, 230, 0},
                           {"w-b-c-i", 420, 40, 0, 130},
                           {"w-c-c-i", 420, 220, 0, 0}});
    EXPECT_EQ(window->caption, nullptr);
    EXPECT_EQ(window->content->parent(), window.get());
    // The cross is centred near the top right corner, 6 in from the right edge at 250 and 7 below
    // the top at -150.
    EXPECT_FLOAT_EQ(window->closeBtn->x, 244);
    EXPECT_FLOAT_EQ(window->closeBtn->y, -143);
    EXPECT_FLOAT_EQ(window->closeBtn->images.normal->width, 96);
}

// A caption brings a taller top row with art of its own. The wide window has no side pieces and
// takes its width and x from the screen.
TEST_F(KitTest, WindowPiecesWithCaptionAndTheWideWindow)
{
    auto window = gameui::createDefaultWindow({.width = 600,
                                               .height = 400,
                                               .x = 300,
                                               .y = 200,
                                               .group = &root(),
                                               .caption = gameui::WindowCaption{"Hangar"}});
    // At 600 by 400 the 90-point top row is centred at -200 + 45 = -155. The middle keeps 400 - 90
    // - 40 = 270, centred at -200 + 90 + 135 = 25, below the window's own centre.
    expectPieces(*window, {{"w-t-l", 40, 90, -280, -155},
                           {"w-t-r", 40, 90, 280, -155},
                           {"w-t-c", 520, 90, 0, -155},
                           {"w-b-l", 40, 40, -280, 180},
                           {"w-b-r", 40, 40, 280, 180},
                           {"w-c-l", 40, 270, -280, 25},
                           {"w-c-r", 40, 270, 280, 25},
                           {"w-b-c", 520, 40, 0, 180},
                           {"w-c-c", 520, 270, 0, 25}});
    ASSERT_NE(window->caption, nullptr);
    EXPECT_FLOAT_EQ(window->caption->y, -153);
    EXPECT_FLOAT_EQ(window->caption->textObject->fontSize(), 48);
    EXPECT_EQ(window->caption->textObject->fill.color, toColor(pColor.wcaption));
    EXPECT_FLOAT_EQ(window->x, 300);

    // a caption wider than w - 50 is narrowed to it
    auto narrow = gameui::createDefaultWindow(
        {.width = 200, .group = &root(), .caption = gameui::WindowCaption{"A caption far too long for it"}});
    // The limit here is 200 - 50 = 150.
    EXPECT_NEAR(narrow->caption->contentBounds().width(), 150, 0.5);

    setScreenMetrics({.centerX = 667, .centerY = 375, .screenW = 1334, .screenH = 750, .originX = -20, .originY = 0});
    auto wide =
        gameui::createDefaultWideWindow({.width = 800, .height = 105, .x = 5, .group = &root(), .close = false});
    // The width of 800 and the x of 5 passed above have no effect: the window sits at centerX and
    // spans the screen plus 80, four times the 20 of originX. Its height of 105 does count,
    // leaving 105 - 80 = 25 between the two borders.
    const float w = 1334 + 80;
    expectPieces(*wide, {{"w-b-c", w, 40, 0, -32.5f, true}, {"w-b-c", w, 40, 0, 32.5f}, {"w-c-c", w, 25, 0, 0}});
    EXPECT_FLOAT_EQ(wide->x, 667);
    // Passing close = false hides the cross but still builds it, so showClose() can bring it back
    // later.
    EXPECT_FALSE(wide->closeBtn->isVisible);
    EXPECT_NEAR(wide->closeBtn->images.normal->width, 76.8f, 1e-4);
    wide->showClose();
    EXPECT_TRUE(wide->closeBtn->isVisible);
    // The last child is drawn last, so the shown cross lies above everything else in the window.
    EXPECT_EQ(wide->children().back().get(), wide->closeBtn.get());

    // the wide window's cross stands whole inside the visible area, however the screen is letterboxed
    struct Screen {
        const char* what;
        ScreenMetrics metrics;
    };
    const Screen screens[] = {
        {"16:9", {}},
        {"wider than 16:9", {.screenW = 1334, .screenH = 750, .originX = -120, .originY = 0}},
        {"4:3", {.screenW = 1334, .screenH = 750, .originX = 0, .originY = -125}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.what);
        setScreenMetrics(screen.metrics);
        auto panel = gameui::createDefaultWideWindow({.height = 260, .y = 500, .group = &root()});
        const engine::Bounds cross = panel->closeBtn->contentBounds();
        // The origin is zero or negative, so the visible right edge is screenW - originX: 1334 +
        // 120 = 1454 on the wider screen. There the cross must lie between 1334 and 1454, which
        // also catches one left at the edge of the content area.
        EXPECT_LE(cross.xMax, screenW - originX);
        EXPECT_GT(cross.xMin, screenW - originX - 120);
        EXPECT_GE(cross.yMin, originY);
        panel->removeSelf();
    }
    // Later code reads the same metrics. SetUp() resets them as well, which covers a test that an
    // ASSERT ends early.
    setScreenMetrics({});
}

// Time moves only through the driver, so each animation can be checked midway and after its end.
TEST_F(KitTest, WindowAnimationsAndClosing)
{
    int closed = 0;
    auto window = gameui::createDefaultWindow({.group = &root(), .hide = true, .onclose = [&] { ++closed; }});
    EXPECT_FALSE(window->isVisible);
    // Hiding a window that is already hidden must neither reveal it nor leave it faded, or the
    // next show() would start from a wrong alpha. The 400 ms give each variant time to finish.
    for (const char* animate : {"", "popup", "fromDown"}) {
        window->hide({.animate = animate});
        driver->advanceMs(400);
        EXPECT_FALSE(window->isVisible);
        EXPECT_FLOAT_EQ(window->alpha, 1) << animate;
    }
    window->show({.animate = "popup", .sound = std::string("clickTap")});
    EXPECT_TRUE(window->isVisible);
    EXPECT_EQ(sounds, std::vector<std::string>{"clickTap"});
    // One frame in, the popup is still below full scale; 320 ms later scale and alpha must both be
    // exactly 1.
    driver->frames(1);
    EXPECT_LT(window->xScale, 1);
    driver->advanceMs(320);
    EXPECT_FLOAT_EQ(window->xScale, 1);
    EXPECT_FLOAT_EQ(window->alpha, 1);

    bool done = false;
    // onComplete must have run by the time the animation is over, with the window hidden and left
    // at the x passed in.
    window->hide({.animate = "popfrom", .x = 100.0f, .y = 50.0f, .onComplete = [&] { done = true; }});
    driver->advanceMs(320);
    EXPECT_TRUE(done);
    EXPECT_FALSE(window->isVisible);
    EXPECT_FLOAT_EQ(window->x, 100);

    window->hideClose();
    // Closing by code works even with the cross hidden: it reports true, runs onclose once and
    // plays the close sound.
    EXPECT_TRUE(window->manualOnPressClose());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(sounds.back(), gameui::kCloseSound);
    window->closeWindow();
    // The test still holds the window's pointer, so its state can be read after closeWindow() has
    // removed it.
    EXPECT_TRUE(window->isRemoved());
}

// The fade must reach past the content area into the letterbox, and it darkens only after a delay.
TEST_F(KitTest, FadeCoversTheLetterboxAndDarkens)
{
    setScreenMetrics({.centerX = 667, .centerY = 375, .screenW = 1334, .screenH = 750, .originX = -10, .originY = -6});
    auto fade = gameui::createFade({.group = &root(), .color = pColor.fade});
    // Here the width gains four times the 10 of originX, giving 1374, and the height twice the 6
    // of originY, giving 762.
    EXPECT_FLOAT_EQ(fade->width, 1334 + 40);
    EXPECT_FLOAT_EQ(fade->height, 750 + 12);
    EXPECT_FLOAT_EQ(fade->alpha, 0.1f);
    EXPECT_EQ(fade->fill.color, toColor(pColor.fade));
    // The first number is the duration and the second the delay: after 40 ms of the 50 nothing has
    // changed, and at 170 ms the whole 50 + 100 has passed, so alpha is 1.
    fade->show(100, 50);
    driver->advanceMs(40);
    EXPECT_FLOAT_EQ(fade->alpha, 0.1f);
    driver->advanceMs(130);
    EXPECT_FLOAT_EQ(fade->alpha, 1);
    setScreenMetrics({});
}
