// The four toast kinds and the achievement banner on one screen, in English and in Russian.
#include "ScreenFixture.hpp"

#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/ResultPopups.hpp"

namespace {

using namespace screentest;

using ResultPopupsScreen = ScreenTest;

// Builds a test resource from a group and name, with the amount passed in a small record. A
// negative value stands for a loss, so resource("features", "food", -5) sits in the quest toast
// beside a gain of 5 workers.
Resource resource(const char* group, const char* name, double value)
{
    return Resource::newWithData(ResourceTypes::type(group, name), {{"value", value}});
}

// Frames on the virtual clock, 1000/60 ms each however fast they are drawn.
void frames(int n)
{
    // With no frame clock set, the steps below do not depend on how fast the machine draws.
    engine::runtime::setFrameClock(nullptr);
    for (int i = 0; i < n; ++i) {
        engine::runtime::beginFrame();
        engine::runtime::stepFrame();
    }
}

TEST_F(ResultPopupsScreen, GalleryOfTheToastsAndTheBanner)
{
    // One row of captions per language. They are typed here rather than read from the locales, so
    // the toasts get known text lengths; the medal's value is the exception and comes from LOC.
    struct Language {
        const char* code;
        const char* found;
        const char* battle;
        const char* quest;
        const char* stock;
        const char* medal;
        const char* story;
    };
    const Language languages[] = {
        {"en", "Found on the planet", "Hit!", "Quest reward", "Stock", "New rank: ",
         "The crew found an abandoned depot on the planet, full of supplies, tools, spare parts and old star charts "
         "of the neighbouring systems"},
        {"ru", "Найдено на планете", "Попадание!", "Награда за задание", "Склад", "Новое звание: ",
         "Экипаж нашёл на планете заброшенный склад, полный припасов, инструментов, запасных частей и старых карт "
         "соседних звёздных систем"},
    };
    // Each pass builds its stage from nothing, so toasts of the previous language cannot show up
    // in the next picture.
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        engine::runtime::resetEngine();
        gameui::resetResultQueues();
        setScreenMetrics({});
        resetGlobals();
        loadLocales(language.code);
        // The floor covers the whole 1334 by 750 stage. It goes in before GLOBALS.group, so
        // whatever is put into that group is drawn over it.
        engine::newRect(&engine::displayRoot(), 667, 375, 1334, 750)->setFillColor(0.1f, 0.12f, 0.2f);
        engine::displayRoot().insert(GLOBALS.group);

        ResultInfo found;
        found.title = language.found;
        found.resources = {resource("features", "energy", 12), resource("units", "workers", 2)};
        found.xy = ResultPosition{667, 230};
        gameui::showBattleResult(found);

        // Placed 110 px below the first toast, with a gain and a loss in the same record.
        ResultInfo quest;
        quest.title = language.quest;
        quest.resources = {resource("units", "workers", 5), resource("features", "food", -5)};
        quest.xy = ResultPosition{667, 340};
        quest.showImmediately = true;
        quest.showQuestResourcesResult = true;
        gameui::showBattleResult(quest);

        ResultInfo battle;
        battle.title = language.battle;
        battle.resources = {resource("features", "damage", -25)};
        battle.xy = ResultPosition{900, 520};
        gameui::showBattleViewResult(battle);

        // The title is far longer than the others so that it has to wrap; the checks on row 650
        // below depend on that.
        ResultInfo story;
        story.title = language.story;
        story.resources = {resource("features", "metals", 40)};
        story.xy = ResultPosition{667, 650};
        story.showImmediately = true;
        gameui::showBattleResult(story);

        // The banner first, so the column hanging from the same corner stands over it.
        AchievementEntry medal;
        medal.text = language.medal;
        medal.value = LOC("units.workers");
        gameui::showAchievement({medal});

        // Neither this record nor the medal carries an xy, so their places come from the popup
        // code itself.
        ResultInfo stock;
        stock.title = language.stock;
        stock.resources = {resource("features", "energy", 5), resource("features", "seconds", 30),
                           resource("features", "metals", 200)};
        gameui::showResourceResult(stock);

        // 40 frames are about 667 ms of virtual time, the moment at which all the toasts have to
        // be visible together.
        frames(40);
        draw(std::string("kit_result_popups_") + language.code);

        // The floor's fill in bytes: 0.1, 0.12 and 0.2 times 255 round to 26, 31 and 51.
        const Rgba background = {26, 31, 51, 255};
        // Each toast and the banner stand where their records put them.
        for (const auto& [x, y] : {std::pair{667.0f, 230.0f},
                                   {667.0f, 340.0f},
                                   {900.0f, 520.0f},
                                   {160.0f, 100.0f},
                                   {100.0f, 45.0f},
                                   {1200.0f, 45.0f}}) {
            EXPECT_FALSE(near(pixel(x, y), background, 3)) << x << ", " << y;
        }
        // A point between the quest toast at 340 and the battle toast at 520 must still be bare
        // floor, so neither has grown into the gap.
        EXPECT_TRUE(near(pixel(667, 450), background, 3));
        // The long line wraps inside the screen: the floor shows at both ends of its row.
        EXPECT_TRUE(near(pixel(8, 650), background, 3));
        EXPECT_TRUE(near(pixel(1326, 650), background, 3));
        // Floor at x 8 but not at x 60 puts the left edge of the wrapped toast between the two.
        EXPECT_FALSE(near(pixel(60, 650), background, 3));
        // Texts are drawn in the toasts: light pixels on the darker frames.
        int light = 0;
        // Row 230 runs through the first toast. A pixel counts as light when its channels add up
        // to more than 450 of 765; the floor adds up to only 108.
        for (int x = 420; x < 920; ++x) {
            const Rgba p = pixel(static_cast<float>(x), 230);
            light += p[0] + p[1] + p[2] > 450 ? 1 : 0;
        }
        EXPECT_GT(light, 20);
        // The queues are cleared after the last pass too, so no toast is left for the next test.
        gameui::resetResultQueues();
    }
}

} // namespace
