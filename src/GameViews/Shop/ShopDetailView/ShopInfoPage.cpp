/*
 * Supplies the pieces a shop page is put together from: title with description, picture, tap
 * catcher, status line, busy indicator and a grid of unit features. Each drawing helper adds to
 * the group it is given and names what it makes, and the page decides which to call and where. The
 * title and the catcher start from top(), while the other positions are plain y values in the
 * group. The busy calls share busy_ and busyTimer_, so they belong in pairs.
 */
#include "GameViews/Shop/ShopDetailView/ShopInfoPage.hpp"

#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/UnitFeatureGrid.hpp"

#include <engine/native.hpp>

namespace {

// How long the busy indicator waits for an answer.
constexpr double kBusyMs = 30000;

} // namespace

// The description hangs from its top edge at the title's lower edge, so longer text grows
// downwards and never into the title. With a title 34 high it starts at top() + 24.5 + 17 = top()
// + 41.5. It is returned so that a page can place more below it.
ui::TextObjectPtr ShopInfoPage::addTitleAndDescription(engine::Group* group, const Record& viewParams,
                                                       float descriptionSize, float descriptionWidth)
{
    ui::TextObjectPtr title = ui::createText({.text = ui::upper(LOC(engine::getString(viewParams, "title"))),
                                              .y = top() + 24.5f,
                                              .size = 29,
                                              .color = pColor.darkyellow,
                                              .group = group});
    title->name = "shopPageTitle";
    const float below = top() + 24.5f + title->textObject->height / 2;
    ui::TextObjectPtr description = ui::createText({.text = LOC(engine::getString(viewParams, "description")),
                                                    .y = below,
                                                    .size = descriptionSize,
                                                    .align = ui::Align{.x = 0.5f, .y = 0},
                                                    .text_align = "center",
                                                    .width = descriptionWidth,
                                                    .group = group});
    description->name = "shopPageDescription";
    return description;
}

void ShopInfoPage::addPicture(engine::Group* group, const std::string& image, float width, float height, float y)
{
    ui::createImageRect({.image = image, .width = width, .height = height, .group = group, .y = y})->name =
        "shopPagePicture";
}

// Covers the page's full width from top() down to bottom, which is a y in the group and not a
// height. With top() at -300 and bottom at 430 the button is 730 high and centred at 65. The empty
// handler is intended: the button is there to receive taps, not to act on them.
void ShopInfoPage::addTapCatcher(engine::Group* group, float bottom)
{
    const float height = bottom - top();
    ui::ButtonPtr catcher = ui::createButton(
        {.width = panelWidth(), .height = height, .y = top() + height / 2, .group = group, .onpress = [](ui::Button*) {
         }});
    catcher->name = "shopPageCatcher";
}

void ShopInfoPage::showBusy()
{
    // Cancels the timer of an earlier call. Without this, a second call 20 seconds after the first
    // would lose its indicator after 10 seconds, when the first timer ran out.
    hideBusy();
    engine::native().setBusyIndicator(true);
    busy_ = true;
    // Captures nothing of the page, so the timer can still switch the indicator off after the page
    // has gone.
    busyTimer_ = engine::timer::performWithDelay(
        kBusyMs, [](const engine::TimerEvent&) { engine::native().setBusyIndicator(false); });
}

void ShopInfoPage::hideBusy()
{
    // The indicator is shared by the whole program, so a page that has not shown it must leave it
    // alone. This also makes repeated calls harmless.
    if (!busy_) {
        return;
    }
    busy_ = false;
    engine::timer::cancel(busyTimer_);
    engine::native().setBusyIndicator(false);
}

ui::TextObjectPtr ShopInfoPage::addStatusLine(engine::Group* group, const std::string& text, float y)
{
    ui::TextObjectPtr line = ui::createText({.text = ui::upper(text), .y = y, .size = 29, .group = group});
    line->name = "shopPageStatus";
    return line;
}

// Fills the left column from top to bottom, then the right one, with rows 40 apart. Without
// features it adds nothing. The prefix keeps the names of the icons and values apart when a group
// holds more than one grid.
void addUnitFeatureGrid(engine::Group* group, GameUnit& unit, size_t extraWeapon, float left, float firstRow,
                        float columnGap, const std::string& prefix)
{
    constexpr float kRowStep = 40;
    const std::vector<gameui::UnitFeatureRow> rows =
        gameui::unitFeatureRows(unit, unit.shopUnitInfoOptions(), extraWeapon);
    // Rounds up, so an odd number puts the extra row on the left: 7 rows split into 4 and 3, and
    // the row with index 5 lands on the right at firstRow + 40.
    const size_t firstColumn = (rows.size() + 1) / 2;
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool second = i >= firstColumn;
        const float x = second ? left + columnGap : left;
        const float y = firstRow + static_cast<float>(second ? i - firstColumn : i) * kRowStep;
        ui::createImageRect(
            {.image = gameui::interfaceImage(rows[i].icon), .width = 32, .height = 32, .group = group, .x = x, .y = y})
            ->name = prefix + "Icon_" + std::to_string(i + 1);
        // The icon reaches 16 to the right of x and the text begins at x + 24, left aligned, which
        // leaves a gap of 8.
        ui::createText({.text = gameui::featureValueText(rows[i].value),
                        .x = x + 24,
                        .y = y,
                        .size = 22,
                        .align = ui::Align{.x = 0},
                        .group = group})
            ->name = prefix + "_" + std::to_string(i + 1);
    }
}
