// The time panel's layouts and digits, the progress panel's geometry and updates, the information window.
#include "KitFixture.hpp"

#include "Utils/gameui/Progress.hpp"

namespace {

using Digits = std::vector<std::string>;

} // namespace

TEST_F(KitTest, TimePanelDigits)
{
    struct Case {
        const char* what;
        std::optional<double> totalTime;
        bool changeable;
        double set;
        Digits shown;
    };
    // Without changeable items the layout is fixed by the total time, with six digits from 3600 s
    // on. Six fixed digits given 600 s write 10:00 into the first four places and leave the last
    // two empty. Four fixed digits given 3725 s, which is 1 h 2 min 5 s, show hours and minutes
    // and drop the seconds. 500000 s would be more than 138 hours and stops at 99:59:59; a
    // negative time shows zeros.
    const Case cases[] = {
        {"an hour less a second", std::nullopt, false, 3599, {"5", "9", "5", "9"}},
        {"a changeable panel turns to six at 3600", std::nullopt, true, 3600, {"0", "1", "0", "0", "0", "0"}},
        {"a changeable six-digit panel goes back to four", 3600.0, true, 59, {"0", "0", "5", "9"}},
        {"a fixed six-digit panel under an hour", 3600.0, false, 600, {"1", "0", "0", "0", "", ""}},
        {"a fixed four-digit panel given hours", std::nullopt, false, 3725, {"0", "1", "0", "2"}},
        {"minutes and seconds", 125.0, false, 125, {"0", "2", "0", "5"}},
        {"hours, minutes and seconds", 4000.0, false, 3725, {"0", "1", "0", "2", "0", "5"}},
        {"longer than 99 hours", 4000.0, false, 500000, {"9", "9", "5", "9", "5", "9"}},
        {"below zero", std::nullopt, false, -5, {"0", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto panel =
            gameui::createTimePanel({.group = &root(), .totalTime = c.totalTime, .changebleItems = c.changeable});
        // The panel already shows its total time, if it has one, so this call also tests replacing
        // digits that are there, and for a changeable panel the switch of layout.
        panel->setTime(c.set);
        EXPECT_EQ(panel->shownDigits(), c.shown);
        EXPECT_FLOAT_EQ(panel->tbg->width, c.shown.size() == 6 ? 202 : 132);
        EXPECT_EQ(panel->tbg->parent(), panel.get());
        // One background plus one text for each digit place, 5 or 7 children in all; a place that
        // shows nothing still has its text object.
        EXPECT_EQ(panel->numChildren(), 1 + c.shown.size()) << "an old layout leaves nothing behind";
    }
    auto panel = gameui::createTimePanel({.group = &root(), .totalTime = 7200.0});
    EXPECT_EQ(panel->shownDigits(), (Digits{"0", "2", "0", "0", "0", "0"})) << "the total time is shown at once";
    EXPECT_FLOAT_EQ(panel->tms[0]->x, -83);
    EXPECT_FLOAT_EQ(panel->tms[5]->x, 84);
    EXPECT_FLOAT_EQ(panel->tms[0]->textObject->fontSize(), 28);
    EXPECT_EQ(panel->tms[0]->textObject->fill.color, ui::toColor(pColor.green));
}

TEST_F(KitTest, ProgressPanelWidths)
{
    struct Case {
        const char* what;
        gameui::ProgressPanelParams params;
        float totalWidth, barX;
        std::optional<float> timeX;
    };
    // What stands beside the bar is paid for with its length. Both ends leave 410 of 510 and a
    // single end 430. A time panel cuts it to 250 and moves it 75 to the left, and from 6000 s on
    // to 210 and 100 to the left, with the time panel at 255 - 145 = 110 and no longer at 133.
    const Case cases[] = {
        {"both ends", {.width = 510, .height = 60, .showLeftSide = true, .showRightSide = true}, 410, 0, {}},
        {"one end", {.width = 510, .height = 60, .showLeftSide = true}, 430, 0, {}},
        {"time under 6000 s",
         {.width = 510, .height = 60, .showLeftSide = true, .showRightSide = true, .totalTime = 5999},
         250,
         -75,
         510.0f / 2 - 122},
        {"time of 6000 s",
         {.width = 510, .height = 60, .showLeftSide = true, .showRightSide = true, .totalTime = 6000},
         210,
         -100,
         510.0f / 2 - 145},
        {"plus and minus", {.width = 510, .height = 60, .plusMinusPressed = [](bool) {}}, 250, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases are constant and know nothing of the fixture's root, so the group is filled in
        // on a copy.
        gameui::ProgressPanelParams params = c.params;
        params.group = &root();
        auto panel = gameui::createProgressPanel(params);
        EXPECT_FLOAT_EQ(panel->totalWidth, c.totalWidth);
        EXPECT_FLOAT_EQ(panel->percentGroup->x, c.barX);
        // The fill begins at the bar's left end, half the length left of its centre, and grows to
        // the right from a width of 0; for a length of 410 that is -205.
        EXPECT_FLOAT_EQ(panel->percentProgressLine->x, -c.totalWidth / 2);
        EXPECT_FLOAT_EQ(panel->percentProgressLine->width, 0);
        EXPECT_EQ(panel->timeGroup != nullptr, c.timeX.has_value());
        if (c.timeX) {
            EXPECT_FLOAT_EQ(panel->timeGroup->x, *c.timeX);
        }
        EXPECT_EQ(panel->plusMinusButtons.size(), params.plusMinusPressed ? 2u : 0u);
        if (params.plusMinusPressed) {
            // The buttons stand 45 outside the two ends of the bar: with a length of 250 at 170
            // and -170.
            EXPECT_FLOAT_EQ(panel->plusMinusButtons["+"]->x, c.totalWidth / 2 + 45);
            EXPECT_FLOAT_EQ(panel->plusMinusButtons["-"]->x, -c.totalWidth / 2 - 45);
        }
    }
}

TEST_F(KitTest, ProgressUpdatesFillTextAndTime)
{
    auto panel = gameui::createProgressPanel({.width = 510,
                                              .height = 60,
                                              .group = &root(),
                                              .caption = gameui::ProgressCaption{.text = "Power"},
                                              .totalTime = 600});
    // The text cuts the fraction off, 45.7 becoming "45% " with its trailing space, while the fill
    // uses the exact share: 0.457 x 250 = 114.25. The length is 250 because the total time of 600
    // s is below 6000.
    panel->updateProgress({.p = 45.7, .t = 125});
    EXPECT_EQ(panel->percentProgressText->getText(), "45% ");
    EXPECT_EQ(panel->timeGroup->shownDigits(), (Digits{"0", "2", "0", "5"}));
    // Text and time change at once, but the fill grows over time: after 500 ms it is still on its
    // way, and after 1020 ms it has arrived.
    driver->advanceMs(500);
    const float halfway = panel->percentProgressLine->width;
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 0.457f * 250);
    driver->advanceMs(520);
    EXPECT_NEAR(panel->percentProgressLine->width, 0.457f * 250, 1e-3);

    // The width is read without a frame in between, so an animation time of 0 has to set it
    // directly: 10 percent of 250 is 25.
    panel->updateProgress({.p = 10, .animatedTime = 0});
    EXPECT_NEAR(panel->percentProgressLine->width, 25, 1e-4) << "0 ms jumps";
    panel->updateCaption("Lake");
    EXPECT_EQ(panel->caption->getText(), "Lake");

    // the shop takes the percent text away
    panel->percentProgressText->removeSelf();
    // An update has to cope with a text that was removed from the panel: it leaves the text alone,
    // so the old 10% stays in the object, which the panel's pointer still keeps alive.
    panel->updateProgress({.p = 20, .animatedTime = 0});
    EXPECT_EQ(panel->percentProgressText->getText(), "10% ");
}

TEST_F(KitTest, InformationWindowFadesInAndSwallowsTouches)
{
    int closed = 0;
    auto window = gameui::createInfoViewWindow({.width = 600,
                                                .height = 400,
                                                .x = 667,
                                                .y = 375,
                                                .group = &root(),
                                                .caption = gameui::WindowCaption{.text = "A very long caption here"},
                                                .onclose = [&] { ++closed; }});
    // Creating the window does not show it; that takes the call to show.
    EXPECT_FALSE(window->isVisible);
    // Measured from the window's centre, the cross lies 45 inside the right edge at 300 and 44
    // below the top edge at -200.
    EXPECT_FLOAT_EQ(window->closeBtn->x, 255);
    EXPECT_FLOAT_EQ(window->closeBtn->y, -156);
    EXPECT_FLOAT_EQ(window->caption->xScale, 1);
    window->show({.animate = "popfrom"});
    EXPECT_TRUE(window->isVisible);
    driver->frames(1);
    EXPECT_LT(window->alpha, 0.2f);
    EXPECT_FLOAT_EQ(window->xScale, 1) << "no popping, only the fade";
    driver->advanceMs(320);
    EXPECT_FLOAT_EQ(window->alpha, 1);

    int beneath = 0;
    auto floor = engine::newRect(&root(), 667, 375, 1334, 750);
    // The rectangle was inserted after the window and would lie over it, so it is moved to the
    // back to be really beneath.
    floor->toBack();
    // The handler counts the touch and returns true, so a touch that got through the window could
    // not go unnoticed.
    floor->onTouch = [&](const engine::TouchEvent&) { return ++beneath > 0; };
    // The window spans x from 367 to 967, so this point lies on it, away from the cross.
    driver->tapAt(500, 375);
    EXPECT_EQ(beneath, 0);
    EXPECT_TRUE(window->manualOnPressClose());
    EXPECT_EQ(closed, 1);
    // The whole list is compared: neither showing the window nor the tap on it made a sound, and
    // closing made exactly one.
    EXPECT_EQ(sounds, std::vector<std::string>{gameui::kCloseSound});
}
