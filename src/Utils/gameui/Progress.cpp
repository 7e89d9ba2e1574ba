/*
 * Builds the digital time panel, the progress bar panel that may contain one, and an information
 * window that fades in. createProgressPanel settles the bar's length in totalWidth, and
 * updateProgress later turns percents into a fill width from it and hands the seconds left to the
 * time panel. The time panel keeps one text object per digit, and their number tells which layout
 * is in use. Setting a time can replace those objects, so pointers to them should not be kept.
 */
#include "Utils/gameui/Progress.hpp"

#include "Utils/uiHelpers.hpp"

#include <engine/utf8.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gameui {

namespace {

constexpr double kHour = 3600;
// 359999 seconds, the longest time that fits two digits each for hours, minutes and seconds.
constexpr double kLongestTime = 99 * 3600 + 59 * 60 + 59;

std::string twoDigits(long value)
{
    // Room for the longest 64-bit value: 20 characters with the sign, plus the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%02ld", value);
    return text;
}

} // namespace

std::string timeDigits(double seconds)
{
    // NaN and infinity become 0 before the clamp, because converting them to long would be
    // undefined.
    const double t = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, kLongestTime);
    const long whole = static_cast<long>(std::floor(t));
    if (t >= kHour) {
        // 3725 gives "010205"; below an hour, 754 gives "1234", which is 12 minutes and 34
        // seconds.
        return twoDigits(whole / 3600) + twoDigits(whole / 60 % 60) + twoDigits(whole % 60);
    }
    return twoDigits(whole / 60) + twoDigits(whole % 60);
}

// Replaces the background and all digits with those of the chosen layout. The new digits are empty
// until setTime fills them.
void TimePanel::build(bool hours)
{
    if (tbg) {
        tbg->removeSelf();
    }
    for (const auto& digit : tms) {
        digit->removeSelf();
    }
    tms.clear();
    // Digits of a pair are 31 apart and neighbouring pairs 37. The number of entries matters too:
    // showsHours recognises the long layout by its six digits.
    static const float fourDigits[] = {-50, -19, 18, 49};
    static const float sixDigits[] = {-83, -52, -15, 16, 53, 84};
    tbg = ui::createImageRect({.image = interfaceImage(hours ? "timer-hours-n-bg" : "timer-n-bg"),
                               .width = hours ? 202.0f : 132.0f,
                               .height = 40,
                               .group = this});
    const auto place = [&](float x) {
        tms.push_back(
            ui::createText({.x = x, .size = 28, .font = pFont.textFont, .color = pColor.green, .group = this}));
    };
    if (hours) {
        std::for_each(std::begin(sixDigits), std::end(sixDigits), place);
    } else {
        std::for_each(std::begin(fourDigits), std::end(fourDigits), place);
    }
}

void TimePanel::setTime(double seconds)
{
    const bool hours = seconds >= kHour;
    // The layout has to change before the digits are written, since build discards the old text
    // objects. Without changebleItems the panel keeps the layout it was created with.
    if (changebleItems && hours != showsHours()) {
        build(hours);
    }
    const std::string digits = timeDigits(seconds);
    for (size_t i = 0; i < tms.size(); ++i) {
        // Digits are written from the left and leftover places are blanked: a fixed six-digit
        // panel given 754 shows 1234 and two empty places.
        tms[i]->setText(i < digits.size() ? digits.substr(i, 1) : std::string());
    }
}

std::vector<std::string> TimePanel::shownDigits() const
{
    std::vector<std::string> shown;
    for (const auto& digit : tms) {
        shown.push_back(digit->getText());
    }
    return shown;
}

TimePanelPtr createTimePanel(const TimePanelParams& params)
{
    auto panel = std::make_shared<TimePanel>();
    panel->changebleItems = params.changebleItems;
    panel->x = params.x;
    panel->y = params.y;
    // Without a total time the panel starts in the four-digit layout and stays blank until the
    // first setTime.
    panel->build(params.totalTime && *params.totalTime >= kHour);
    if (params.group) {
        params.group->insert(panel);
    }
    if (params.totalTime) {
        panel->setTime(*params.totalTime);
    }
    return panel;
}

ProgressPanelPtr createProgressPanel(const ProgressPanelParams& params)
{
    auto panel = std::make_shared<ProgressPanel>();
    const float w = params.width;
    const float h = params.height;
    engine::Group* g = panel.get();
    if (!params.hideBackground) {
        // The middle pieces reach 15 units under each side piece, so no seam shows. The edge
        // pieces lie outside height, which makes the whole frame 80 taller than h.
        addPiece(g, "w-c-c-i", w - 90, h, 0, 0);
        addPiece(g, "w-b-c-i", w - 90, 40, 0, h / 2 + 20);
        addPiece(g, "w-b-c-i", w - 90, 40, 0, -h / 2 - 20, true);
    }
    // Adds one side edge with its two corners. The side flags alone decide on this, so sides can
    // be drawn even with hideBackground set.
    const auto side = [&](const char* edge, const char* corner, float x) {
        addPiece(g, edge, 40, h, x, 0);
        addPiece(g, corner, 40, 40, x, h / 2 + 20);
        addPiece(g, corner, 40, 40, x, -h / 2 - 20, true);
    };
    if (params.showLeftSide) {
        side("w-c-l-i", "w-b-l-i", -w / 2 + 40);
    }
    if (params.showRightSide) {
        side("w-c-r-i", "w-b-r-i", w / 2 - 40);
    }

    float barX = 0;
    panel->totalWidth = params.showLeftSide && params.showRightSide ? w - 100 : w - 80;
    if (params.totalTime) {
        const bool long_ = *params.totalTime >= 6000;
        panel->timeGroup = createTimePanel({.group = g,
                                            .x = long_ ? w / 2 - 145 : w / 2 - 122,
                                            .totalTime = params.totalTime,
                                            .changebleItems = params.changebleItems});
        // The bar shifts left and shrinks to clear the time panel. With w 800 and a time under an
        // hour it runs from -345 to 195, and the panel's background starts at 212.
        barX = long_ ? -100.0f : -75.0f;
        panel->totalWidth = long_ ? w - 300 : w - 260;
    }
    if (params.plusMinusPressed) {
        // Centres the bar between the round buttons, replacing the placement chosen above. With w
        // 600 the bar is 340 long, the buttons are centred at -215 and 215, and they end at -247
        // and 247.
        barX = 0;
        panel->totalWidth = w - 260;
    }
    // totalWidth must be final from here on: the track, buttons and texts are placed by it, and
    // updateProgress scales the fill with it.
    const float tw = panel->totalWidth;
    const float lineH = params.progressLineHeight;
    const float lineY = params.progressLineOffsetY;
    panel->percentGroup = engine::newGroup(g);
    engine::Group* bar = panel->percentGroup.get();
    bar->x = barX;
    auto track = engine::newRoundedRect(bar, 0, lineY, tw, lineH, 5);
    const engine::Color darkgreen = ui::toColor(pColor.darkgreen);
    track->setFillColor(darkgreen.r, darkgreen.g, darkgreen.b, darkgreen.a);

    if (params.plusMinusPressed) {
        // Copied because the buttons call it long after params is gone.
        const auto pressed = params.plusMinusPressed;
        const auto roundButton = [&](const char* sign, float x, ui::Offset offset, bool plus) {
            ui::ButtonParams b;
            b.image_default = interfaceImage("buttons/btn-round-m");
            b.image_over = interfaceImage("buttons/btn-round-m-p");
            b.width = 64;
            b.height = 64;
            b.x = x;
            b.y = lineY;
            b.group = bar;
            b.over_pos = {0, 3};
            b.caption = {.text = sign, .size = 48, .color = pColor.darkbrown};
            b.offset = offset;
            b.onpress = [pressed, plus](ui::Button*) { pressed(plus); };
            panel->plusMinusButtons[sign] = ui::createButton(std::move(b));
        };
        roundButton("+", tw / 2 + 45, {1, -2}, true);
        roundButton("-", -tw / 2 - 45, {1, -4}, false);
    }

    // The fill starts with no width at the track's left end, and anchorX 0 keeps that end in place
    // while it grows to the right.
    panel->percentProgressLine = engine::newRoundedRect(bar, -tw / 2, lineY, 0, lineH, 5);
    panel->percentProgressLine->anchorX = 0;
    const engine::Color green = ui::toColor(pColor.green);
    panel->percentProgressLine->setFillColor(green.r, green.g, green.b, green.a);

    panel->percentProgressText = ui::createText(
        {.x = tw / 2 - 10, .y = -lineH / 2 + 30, .size = 30, .color = pColor.black, .align = {1, 0.5f}, .group = bar});
    // Hidden rather than left out, so updateProgress can go on writing to it.
    panel->percentProgressText->isVisible = !params.hideProgressText;

    if (params.caption) {
        const ProgressCaption& c = *params.caption;
        panel->caption = ui::createText({.text = c.text,
                                         .x = -tw / 2 + 10,
                                         .size = c.size.value_or(30),
                                         .font = c.font.value_or(pFont.textFont),
                                         .color = c.color.value_or(pColor.wcaption),
                                         .align = {0, 0.5f},
                                         .group = bar});
        if (params.plusMinusPressed) {
            // Caption and percent text are set side by side around the centre. A caption 200 wide
            // runs from -130 to 70, and the percent text ends at 150.
            const float captionWidth = panel->caption->contentBounds().width();
            panel->caption->x = -captionWidth / 2 - 30;
            panel->caption->y = -lineH / 2 + 30 + c.offsetY;
            panel->percentProgressText->x = captionWidth / 2 + 50;
        } else {
            panel->caption->y = c.offsetY;
        }
    }
    panel->x = params.x;
    panel->y = params.y;
    if (params.group) {
        params.group->insert(panel);
    }
    return panel;
}

void ProgressPanel::updateProgress(const ProgressUpdate& update)
{
    // 25 percent of a totalWidth of 700 gives 175. The value isn't clamped, so p should stay
    // within 0 to 100 for the fill to stay on its track.
    const float target = static_cast<float>(update.p / 100.0) * totalWidth;
    // A fill animation still running would go on changing the width and fight the new value, so it
    // ends first, even when the width is then set at once.
    engine::transition::cancel(filling_);
    if (update.animatedTime <= 0) {
        percentProgressLine->width = target;
    } else {
        engine::TransitionParams t;
        t.width = target;
        t.time = update.animatedTime;
        filling_ = transitionTo(percentProgressLine, t);
    }
    if (percentProgressText && !percentProgressText->isRemoved()) {
        // Rounded down, so 99.9 still reads 99 and 100 appears only when p gets there.
        percentProgressText->setText(engine::numberToText(std::floor(update.p)) + "% ");
    }
    // An update without t leaves the digits as they are, and t is ignored when there is no time
    // panel.
    if (timeGroup && update.t) {
        timeGroup->setTime(*update.t);
    }
}

void ProgressPanel::updateCaption(const std::string& text)
{
    if (caption) {
        caption->setText(text);
    }
}

void InfoWindow::show(const ShowOptions& options)
{
    // The window was created hidden, so it must be made visible for the fade to be seen.
    isVisible = true;
    engine::TransitionParams t;
    t.alpha = 0;
    t.time = options.time.value_or(300);
    t.transition = engine::Easing::inQuad;
    if (options.onComplete) {
        t.onComplete = [done = options.onComplete](engine::DisplayObject&) { done(); };
    }
    // Runs from the given opacity of 0 to the one the window has now, which is why no end value is
    // set.
    transitionFrom(shared_from_this(), t);
}

// Builds the window hidden; it appears when show is called.
std::shared_ptr<InfoWindow> createInfoViewWindow(const InfoWindowParams& params)
{
    auto window = std::make_shared<InfoWindow>();
    buildWindow(window,
                {.width = params.width,
                 .height = params.height,
                 .x = params.x,
                 .y = params.y,
                 .group = params.group,
                 .caption = params.caption.value_or(WindowCaption{}),
                 .close = params.close,
                 .hide = true,
                 .onclose = params.onclose},
                false);
    // the caption keeps its size, however wide
    window->caption->xScale = 1;
    window->caption->yScale = 1;
    // Set after buildWindow so that this position holds: 45 in from the right edge and 44 from the
    // top, or 205 and -106 for a 500 by 300 window.
    window->closeBtn->x = params.width / 2 - 45;
    window->closeBtn->y = -params.height / 2 + 44;
    return window;
}

} // namespace gameui
