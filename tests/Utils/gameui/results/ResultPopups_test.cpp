// The result pop-ups on the virtual clock: queues per kind, immediate toasts, places, what a toast shows and
// leaves out, the resource column's order, the banners and the drift.
#include "Utils/ui/KitFixture.hpp"

#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/ResultPopups.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/runtime.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::Record;

Resource resource(const char* group, const char* name, const Record& value)
{
    // An unknown group or name is reported with both words, so a mistyped resource in a test is
    // easy to find. The check is a non-fatal one because gtest's fatal checks cannot be used in a
    // function that returns a value.
    const ResourceType* type = ResourceTypes::type(group, name);
    EXPECT_NE(type, nullptr) << group << "." << name;
    return Resource::newWithData(type, {{"value", value}});
}

ResultInfo titled(const std::string& title, std::vector<Resource> resources = {})
{
    ResultInfo info;
    info.title = title;
    info.resources = std::move(resources);
    return info;
}

// Toasts without a group of their own stand in GLOBALS.group, so the tests find them there through
// toasts(). Since a toast is fading for a moment while its follower already shows, that list can
// hold two windows of one queue.
class ResultPopups : public KitTest {
protected:
    // The group is put on the root after the globals are reset, so the group that is on screen is
    // the same one toasts() reads.
    void SetUp() override
    {
        KitTest::SetUp();
        loadLocales("en");
        gameui::resetResultQueues();
        resetGlobals();
        root().insert(GLOBALS.group);
    }
    // The queues outlive a fixture, so they are emptied on both sides of a test; a record still
    // waiting would otherwise appear in the next one. This comes before the base class takes down
    // the rest.
    void TearDown() override
    {
        gameui::resetResultQueues();
        KitTest::TearDown();
    }

    // The pop-up windows standing in a group, bottom first.
    static std::vector<gameui::WindowPtr> windowsIn(const engine::Group& group)
    {
        // Only direct children are looked at, and objects that are not windows are passed over.
        // The shared pointers keep a window readable after it has been closed.
        std::vector<gameui::WindowPtr> out;
        for (const auto& child : group.children()) {
            if (auto window = std::dynamic_pointer_cast<gameui::Window>(child)) {
                out.push_back(window);
            }
        }
        return out;
    }
    std::vector<gameui::WindowPtr> toasts() const { return windowsIn(*GLOBALS.group); }

    // The texts a window shows, in draw order.
    static std::vector<std::string> textsOf(const engine::DisplayObject& object)
    {
        // A parent's text comes before those of its children, and children follow in drawing
        // order, so the tests can compare whole lists. Empty texts are dropped, and kind() is
        // checked before the cast.
        std::vector<std::string> out;
        if (object.kind() == engine::ObjectKind::text && !static_cast<const engine::Text&>(object).text().empty()) {
            out.push_back(static_cast<const engine::Text&>(object).text());
        }
        if (object.isGroup()) {
            for (const auto& child : static_cast<const engine::Group&>(object).children()) {
                for (std::string& text : textsOf(*child)) {
                    out.push_back(std::move(text));
                }
            }
        }
        return out;
    }

    int count(const std::string& sound) const
    {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
    }
};

// A short toast stands for 2000 ms. The first is still alone at about 1967 ms, both show at 2017
// ms, and by 2137 ms the 100 ms fade is over. The second then has its own 2000 ms, ending near
// 4100 ms with its fade.
TEST_F(ResultPopups, TwoShortToastsInOneFrameFollowEachOther)
{
    gameui::showBattleResult(titled("First"));
    gameui::showBattleResult(titled("Second"));
    driver->frames(1);
    EXPECT_TRUE(driver->isShown("First"));
    EXPECT_FALSE(driver->isShown("Second"));
    driver->advanceMs(1950);
    EXPECT_FALSE(driver->isShown("Second"));
    driver->advanceMs(50);
    // The next one shows while the first fades out over 100 ms.
    EXPECT_TRUE(driver->isShown("Second"));
    EXPECT_TRUE(driver->isShown("First"));
    // The first toast is the lower one in the group, so front() is the one that is fading.
    EXPECT_LT(toasts().front()->alpha, 1);
    driver->advanceMs(120);
    EXPECT_FALSE(driver->isShown("First"));
    EXPECT_EQ(toasts().size(), 1u);
    driver->advanceMs(2100);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(ResultPopups, AnImmediateBattleViewToastStandsBesideTheQueueAndLeavesItAlone)
{
    gameui::showBattleViewResult(titled("Queued"));
    gameui::showBattleViewResult(titled("Next"));
    // The immediate toast starts in the middle of the queued one's time, so their ends fall apart:
    // 3000 ms for "Queued" and 3500 ms for "Now". A queue that was moved by the immediate toast
    // would show "Next" at the wrong moment.
    driver->advanceMs(500);
    ResultInfo now = titled("Now");
    now.showImmediately = true;
    gameui::showBattleViewResult(now);
    driver->frames(1);
    EXPECT_TRUE(driver->isShown("Queued"));
    EXPECT_TRUE(driver->isShown("Now"));
    EXPECT_FALSE(driver->isShown("Next"));
    // The queued one keeps its 3000 ms.
    driver->advanceMs(2600);
    EXPECT_TRUE(driver->isShown("Next"));
    // The immediate one ends at 3500 ms without moving the queue.
    driver->advanceMs(700);
    EXPECT_FALSE(driver->isShown("Now"));
    EXPECT_TRUE(driver->isShown("Next"));
    // "Next" began at 3000 ms and is due to end at 6000 ms. The clock now stands near 5817 ms, and
    // the 400 ms after it lead past the end and the fade.
    driver->advanceMs(2000);
    EXPECT_TRUE(driver->isShown("Next"));
    driver->advanceMs(400);
    EXPECT_FALSE(driver->isShown("Next"));
}

TEST_F(ResultPopups, EachQueuedRecordTakesItsOwnPlaceAndGroup)
{
    auto scene = engine::newGroup(&root());
    auto gone = engine::newGroup(&root());
    ResultInfo first = titled("First");
    ResultInfo second = titled("Second");
    // Place and group belong to the record and are used when its turn comes; the first record has
    // neither and gets the default place, 667 by 100, in the root group.
    second.xy = ResultPosition{300, 500};
    second.group = scene;
    ResultInfo third = titled("Third");
    third.group = gone;
    gameui::showBattleResult(first);
    gameui::showBattleResult(second);
    gameui::showBattleResult(third);
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_FLOAT_EQ(toasts().front()->x, 667);
    EXPECT_FLOAT_EQ(toasts().front()->y, 100);

    // The extra 20 ms are a little more than a frame, enough for the queue to move on after the
    // first toast's 2000 ms.
    driver->advanceMs(2020);
    const auto inScene = windowsIn(*scene);
    ASSERT_EQ(inScene.size(), 1u);
    EXPECT_FLOAT_EQ(inScene.front()->x, 300);
    EXPECT_FLOAT_EQ(inScene.front()->y, 500);
    EXPECT_EQ(textsOf(*inScene.front()), (std::vector<std::string>{"Second"}));

    // A group whose scene closed before its turn: the root group shows it.
    gone->removeSelf();
    // The third record was queued while its group was still on screen, so the group must be looked
    // at again when the toast is built, not when the record is queued.
    driver->advanceMs(2020);
    EXPECT_TRUE(driver->isShown("Third"));
    EXPECT_EQ(textsOf(*toasts().back()), (std::vector<std::string>{"Third"}));
}

TEST_F(ResultPopups, ARecordWithNothingToShowIsSkippedAtOnce)
{
    gameui::showBattleResult(titled("First"));
    ResultInfo empty;
    // Resources with the value 0 give no item, and without a title nothing is left to show.
    empty.resources = {resource("units", "workers", 0), resource("ore", "stones", 0)};
    gameui::showBattleResult(empty);
    gameui::showBattleResult(titled("Third"));
    // "Third" is up at 2020 ms, straight after "First". Had the empty record taken a turn of its
    // own, it would have come only near 4000 ms.
    driver->advanceMs(2020);
    EXPECT_TRUE(driver->isShown("Third"));
    driver->advanceMs(2100);
    EXPECT_FALSE(driver->isShown("Third"));
    EXPECT_TRUE(toasts().empty());

    // Alone in its queue it leaves the queue free for the next record.
    gameui::showBattleResult(empty);
    gameui::showBattleResult(titled("Fourth"));
    // If the skipped record left its queue marked as busy, "Fourth" would wait for an end that
    // does not come.
    driver->frames(1);
    EXPECT_TRUE(driver->isShown("Fourth"));
}

TEST_F(ResultPopups, AZeroTextResourceBetweenTwoOthersLeavesTheOtherTwo)
{
    ResultInfo info;
    // The zero stands in the middle on purpose: dropping it must not stop the loop or shift the
    // items after it. Gains are written with a plus sign, costs with their own minus.
    info.resources = {resource("units", "workers", 3), resource("ore", "stones", 0), resource("ore", "flora", -2)};
    gameui::showBattleResult(info);
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(textsOf(*toasts().front()),
              (std::vector<std::string>{"+3 " + LOC("units.workers"), "-2 " + LOC("ore.flora")}));
}

TEST_F(ResultPopups, TheOneLineToastIsAsWideAsItsItems)
{
    ResultInfo info = titled("Found");
    info.resources = {resource("features", "energy", 12), resource("units", "workers", 2)};
    gameui::showBattleResult(info);
    ASSERT_EQ(toasts().size(), 1u);
    const gameui::WindowPtr toast = toasts().front();
    // The line of items is the last child of the content. Its parts keep the order title, then
    // resources as given, so index 0 is the title, 1 the energy and 2 the workers.
    const auto items = toast->content->children().back();
    ASSERT_NE(std::dynamic_pointer_cast<engine::Group>(items), nullptr);
    const auto& parts = std::static_pointer_cast<engine::Group>(items)->children();
    ASSERT_EQ(parts.size(), 3u);
    const float title = std::static_pointer_cast<ui::TextObject>(parts[0])->textObject->width;
    const float workers = std::static_pointer_cast<ui::TextObject>(parts[2])->textObject->width;
    // The energy is an icon item: a price row of the information view, 65 wide unless its amount needs more.
    auto row =
        std::dynamic_pointer_cast<gameui::PriceObject>(std::static_pointer_cast<engine::Group>(parts[1])->child(0));
    ASSERT_NE(row, nullptr);
    const float energy = std::max(65.0f, row->localBounds().width());
    // The 60 is the two edges of 30 and the 40 is the two gaps of 20 between three items.
    EXPECT_FLOAT_EQ(toast->windowWidth, title + energy + workers + 60 + 40);
    // Left to right, 20 apart, 30 inside either edge, on the middle line.
    EXPECT_FLOAT_EQ(parts[0]->x, -toast->windowWidth / 2 + 30);
    // The x of a text item is its left edge, so each position is the one before it plus that
    // item's width and the gap of 20. The last item's right edge must then meet the right margin,
    // which ties the positions to the window's width.
    EXPECT_FLOAT_EQ(parts[2]->x, parts[0]->x + title + 20 + energy + 20);
    EXPECT_FLOAT_EQ(parts[2]->x + workers, toast->windowWidth / 2 - 30);
    EXPECT_FLOAT_EQ(parts[1]->y, 0);
    EXPECT_FLOAT_EQ(parts[0]->y, 0);
    // Nothing of the items stands outside the window.
    const engine::Bounds inside = items->contentBounds();
    EXPECT_LE(inside.xMax, toast->x + toast->windowWidth / 2);
    EXPECT_EQ(row->prices.count("energy"), 1u);
}

TEST_F(ResultPopups, ALineWiderThanTheScreenWrapsItsLongestText)
{
    // The title alone is wider than the screen, so the items cannot stand on one line at their
    // natural widths. The two resources beside it make sure that only the text gives way.
    ResultInfo info =
        titled("Экипаж нашёл на планете заброшенный склад, полный припасов, инструментов, запасных частей и "
               "старых карт соседних звёздных систем");
    info.resources = {resource("features", "energy", 12), resource("units", "workers", 2)};
    gameui::showBattleResult(info);
    ASSERT_EQ(toasts().size(), 1u);
    const gameui::WindowPtr toast = toasts().front();
    // The window leaves 40 units of the screen's width free in all, and it grows in height
    // instead.
    EXPECT_LE(toast->windowWidth, screenW - 40);
    EXPECT_GT(toast->windowHeight, 80) << "two lines or more";
    const auto items = std::static_pointer_cast<engine::Group>(toast->content->children().back());
    ASSERT_EQ(items->numChildren(), 3u);
    auto title = std::dynamic_pointer_cast<ui::TextObject>(items->child(0));
    ASSERT_NE(title, nullptr) << "the wrapped title keeps its place in the line";
    const engine::Bounds inside = items->contentBounds();
    // The bounds are in screen units and the window is centred on its x and y, so half its size on
    // either side gives the edges. All four sides are checked, as the wrapped title now also takes
    // height.
    EXPECT_GE(inside.xMin, toast->x - toast->windowWidth / 2);
    EXPECT_LE(inside.xMax, toast->x + toast->windowWidth / 2);
    EXPECT_GE(inside.yMin, toast->y - toast->windowHeight / 2);
    EXPECT_LE(inside.yMax, toast->y + toast->windowHeight / 2);
}

TEST_F(ResultPopups, TheQuestResultHidesGainsButNotCosts)
{
    gameui::listenForResultEvents();
    ResultInfo info;
    // Equal amounts with opposite signs show the rule: the gain of 5 loses its number and keeps
    // just the space before the name, while the cost is written in full as "-5".
    info.resources = {resource("units", "workers", 5), resource("units", "soldiers", -5)};
    engine::runtime::dispatchEvent("showQuestResourcesResult", resultInfoRecord(info));
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(textsOf(*toasts().front()),
              (std::vector<std::string>{" " + LOC("units.workers"), "-5 " + LOC("units.soldiers")}));
}

TEST_F(ResultPopups, TheResourceColumnListsSecondsMetalsEnergyBelowItsTitle)
{
    ResultInfo info = titled("Stock");
    // The energy is given first on purpose: the column has to sort by its own order and not keep
    // that of the record.
    info.resources = {resource("features", "energy", 5), resource("features", "seconds", 30),
                      resource("features", "metals", 200)};
    gameui::showResourceResult(info);
    ASSERT_EQ(toasts().size(), 1u);
    const gameui::WindowPtr column = toasts().front();
    EXPECT_FLOAT_EQ(column->windowWidth, 260);
    // The title counts as a row, so four rows give 4 x 40 + 45 = 205. The final y uses the same
    // count: 20 + 20 x 4 = 100.
    EXPECT_FLOAT_EQ(column->windowHeight, 4 * 40 + 45);
    // It pops in from the screen's centre.
    EXPECT_FLOAT_EQ(column->x, 667);
    driver->advanceMs(400);
    EXPECT_FLOAT_EQ(column->x, 160);
    EXPECT_FLOAT_EQ(column->y, 20 + 20 * 4);
    // The height comes first in each pair, so a plain sort puts the rows in the order seen on
    // screen, whatever order the objects were added in.
    std::vector<std::pair<float, std::string>> rows;
    // The walk stops at a price row or a text object, so the amount inside a price row is not
    // taken for a row of its own. A std::function is used because the lambda calls itself.
    std::function<void(const engine::DisplayObject&)> walk = [&](const engine::DisplayObject& object) {
        if (auto* row = dynamic_cast<const gameui::PriceObject*>(&object)) {
            rows.emplace_back(row->localToContent(0, 0).y, row->prices.begin()->first);
            return;
        }
        if (auto* text = dynamic_cast<const ui::TextObject*>(&object)) {
            rows.emplace_back(text->localToContent(0, 0).y, text->getText());
            return;
        }
        if (object.isGroup()) {
            for (const auto& child : static_cast<const engine::Group&>(object).children()) {
                walk(*child);
            }
        }
    };
    walk(*column->content);
    std::sort(rows.begin(), rows.end());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].second, "Stock");
    EXPECT_EQ(rows[1].second, "seconds");
    EXPECT_EQ(rows[2].second, "metals");
    EXPECT_EQ(rows[3].second, "energy");
    EXPECT_NEAR(rows[3].first - rows[2].first, 40, 0.5);
    // It pops out after 2000 ms and is closed.
    driver->advanceMs(2000);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(ResultPopups, ThreeAchievementsShowOneAfterAnotherWithASoundEach)
{
    // The three entries cover a text alone, a text with a value joined to it ("Two " and 2 give
    // "Two 2"), and an icon name that has no picture.
    AchievementInfo list(3);
    list[0].text = "One";
    list[1].text = "Two ";
    list[1].value = 2;
    list[2].text = "Three";
    list[2].icon = "nosuchicon";
    gameui::showAchievement(list);
    driver->frames(1);
    ASSERT_EQ(toasts().size(), 1u);
    const gameui::WindowPtr banner = toasts().front();
    EXPECT_FLOAT_EQ(banner->windowWidth, 1340);
    // After one frame the banner is still on its way down from above, and the sound has not been
    // played: it belongs to the arrival.
    EXPECT_LT(banner->y, 45);
    EXPECT_EQ(count("achievement"), 0);
    driver->advanceMs(520);
    EXPECT_FLOAT_EQ(banner->y, 45);
    EXPECT_FLOAT_EQ(banner->alpha, 1);
    EXPECT_EQ(count("achievement"), 1);
    EXPECT_EQ(imagesOf(*banner->content).size(), 1u) << "the default icon";
    int most = 0;
    std::vector<std::string> seen;
    // 60 x 13 frames are 13 seconds, enough for the rest of the first banner and the two others.
    // Each frame is sampled so that even a one-frame overlap raises the highest count.
    for (int frame = 0; frame < 60 * 13; ++frame) {
        driver->frames(1);
        const auto shown = toasts();
        most = std::max(most, static_cast<int>(shown.size()));
        if (!shown.empty()) {
            const std::vector<std::string> texts = textsOf(*shown.front()->content);
            // A banner stays for many frames, so its text is noted only when it differs from the
            // last one noted. A banner without text is skipped.
            if (!texts.empty() && (seen.empty() || seen.back() != texts.front())) {
                seen.push_back(texts.front());
                if (texts.front() == "Three") {
                    EXPECT_TRUE(imagesOf(*shown.front()->content).empty()) << "a missing icon is left out";
                }
            }
        }
    }
    EXPECT_EQ(most, 1) << "banners never overlap";
    EXPECT_EQ(seen, (std::vector<std::string>{"One", "Two 2", "Three"}));
    // The sound was counted once when the first banner arrived, so three in all means one for each
    // banner and none repeated.
    EXPECT_EQ(count("achievement"), 3);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(ResultPopups, AnEmptyAchievementListChangesNothing)
{
    // An empty list must not take a place in the queue; the banner after it would then not show in
    // its first frame.
    gameui::showAchievement({});
    driver->advanceMs(100);
    EXPECT_TRUE(toasts().empty());
    AchievementInfo one(1);
    one[0].text = "Later";
    gameui::showAchievement(one);
    driver->frames(1);
    EXPECT_TRUE(driver->isShown("Later"));
}

TEST_F(ResultPopups, TheDriftEndsWhenTheHideBegins)
{
    struct Case {
        bool battleView;
        // How far the drift has gone when the toast hides.
        float done;
    };
    // The drift starts at 1000 ms and would take 2000 ms. The battle view toast hides at 3000 ms,
    // so it gets the whole way; the short one hides at 2000 ms and gets 1000 / 2000 = 0.5 of it.
    for (const Case c : {Case{true, 1.0f}, Case{false, 0.5f}}) {
        SCOPED_TRACE(c.battleView ? "battle view" : "short");
        ResultInfo info = titled("Drift");
        info.showFlyAnimation = true;
        // The clock runs on from the first case to the second, so the moment of hiding is counted
        // from here.
        const double start = driver->timeMs();
        c.battleView ? gameui::showBattleViewResult(info) : gameui::showBattleResult(info);
        const gameui::WindowPtr toast = toasts().front();
        driver->advanceMs(980);
        EXPECT_FLOAT_EQ(toast->x, 667) << "it waits 1000 ms";
        const double hide = start + (c.battleView ? 3000 : 2000);
        // Runs to the first frame in which the fade can be seen, the latest point at which the
        // drift may still have moved the toast.
        while (toast->alpha == 1) {
            driver->frames(1);
        }
        // The hide's first step leaves the alpha whole; the next frame shows it fading.
        EXPECT_NEAR(driver->timeMs() - hide, 1000.0 / 60, 1);
        // The whole way is 100 left, 100 up and a scale of 0.7. Half of it puts the short toast at
        // 617 by 50 with a scale of 0.85.
        EXPECT_FLOAT_EQ(toast->x, 667 - 100 * c.done);
        EXPECT_FLOAT_EQ(toast->y, 100 - 100 * c.done);
        EXPECT_FLOAT_EQ(toast->xScale, 1 - 0.3f * c.done);
        // A drift that was left running would move the short toast by a further 2.5 units in these
        // three frames.
        driver->frames(3);
        EXPECT_FLOAT_EQ(toast->x, 667 - 100 * c.done) << "no drift after the hide began";
        driver->advanceMs(200);
        EXPECT_TRUE(toasts().empty());
        // Gives the cancelled second half of the short drift time to act, if it were still alive,
        // after the window has closed.
        driver->advanceMs(1000);
    }
}

TEST_F(ResultPopups, TheAppWideEventsReachTheirBuilders)
{
    gameui::listenForResultEvents();
    // The first three events carry plain records, which the listeners have to turn into typed
    // data: a title, a list of resources named by parentType and name, and an array of
    // achievements. The value "gold" shows that an achievement's value may also be a word.
    engine::runtime::dispatchEvent("showBattleResult", {{"title", LOC("alert.incmaks")}});
    engine::runtime::dispatchEvent("showResourceResult",
                                   {{"resources", {{{"parentType", "features"}, {"name", "food"}, {"value", 4}}}}});
    engine::runtime::dispatchEvent("showAchievement", Record::array({{{"text", "Medal "}, {"value", "gold"}}}));
    ResultInfo typed = titled("Typed");
    typed.group = engine::newGroup(&root());
    // The record is empty and the typed value goes along beside it, so all that the toast shows
    // has to come from the typed one, its live group included.
    engine::runtime::dispatchEvent("showBattleViewResult", Record::object(), typed);
    driver->frames(1);
    EXPECT_TRUE(driver->isShown(LOC("alert.incmaks")));
    EXPECT_TRUE(driver->isShown("Medal gold"));
    EXPECT_EQ(windowsIn(*typed.group).size(), 1u) << "the typed record keeps its group";
    // The battle toast, the resource column and the achievement banner stand in the root group
    // together, as each kind has a queue of its own. The fourth window is in the group of the
    // typed record and is not counted here.
    EXPECT_EQ(toasts().size(), 3u);
}

} // namespace
