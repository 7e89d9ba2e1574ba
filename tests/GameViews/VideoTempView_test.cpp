// The video-mode intro on the headless backend's virtual clock with the shipped crew, seeded: the parade's
// appearances, bursts and timing to the final picture, and an intro whose data has gaps.
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/VideoTempView.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/SpineLoader.hpp"
#include "support/ScopedEnv.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>
#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using engine::Record;

// Works in two steps: start() builds a fresh game with the intro registered, and open() goes to
// the scene and stores the view in intro. They are separate because a test can call start() a
// second time after switching the resource folder.
class VideoIntro : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override
    {
        // The fixture shares ownership of the view, so it lets go first; otherwise the view would
        // outlive its removed scene while the model is reset.
        intro.reset();
        engine::scenes::removeScene(VideoTempView::kPath);
        GameModel::resetInstance();
        resetGlobals();
    }
    void start()
    {
        GameModel::resetInstance();
        resetGlobals();
        loadLocales("en");
        gameui::installSkeletonObjectLoader();
        GameModel& game = GameModel::instance();
        game.objects = std::make_shared<ManagerObjects>(game.objectPorts());
        engine::modules::registerModule(VideoTempView::kPath, [] { return std::make_shared<VideoTempView>(); });
        // Seeding comes last, so that whatever random numbers the steps above may take cannot
        // shift those the intro draws.
        engine::seedRandom(47);
    }
    // Fatal assertions only compile in functions returning void, so the view is handed over
    // through the member intro.
    void open()
    {
        ASSERT_TRUE(engine::scenes::gotoScene(VideoTempView::kPath));
        driver.frames(1);
        intro = std::dynamic_pointer_cast<VideoTempView>(engine::scenes::currentScene());
        ASSERT_TRUE(intro);
    }
    // Runs frames until the final picture shows (at most a minute); the time it appeared, or nothing.
    std::optional<double> playToTheEnd(const std::function<void()>& eachFrame = {})
    {
        // 60 frames for each of 60 seconds, 3600 in all. The bound turns an intro that never ends
        // into a failed test instead of an endless loop.
        for (int frame = 0; frame < 60 * 60; ++frame) {
            driver.frames(1);
            // The callback runs before the check below, so it also sees the frame in which the
            // final picture appears.
            if (eachFrame) {
                eachFrame();
            }
            if (intro->finalPicture) {
                return driver.timeMs();
            }
        }
        return std::nullopt;
    }
    // A unit can exist, and its group too, without being on screen: the group must also hang
    // directly below the intro's view.
    bool shown(const SkeletonObjectPtr& unit) const
    {
        return unit && !unit->group()->isRemoved() && unit->group()->parent() == intro->view.get();
    }

    engine::testing::TestDriver driver;
    std::shared_ptr<VideoTempView> intro;
};

TEST_F(VideoIntro, SixteenAppearancesFourteenBurstsAndTheLastUnitStaysUntilTheFinalesHalfWay)
{
    open();
    // 6 + 5 + 5 makes the sixteen appearances; the bursts counted at the end are two fewer.
    ASSERT_EQ(intro->stages.size(), 3u);
    EXPECT_EQ(intro->stages[0].size(), 6u);
    EXPECT_EQ(intro->stages[1].size(), 5u);
    EXPECT_EQ(intro->stages[2].size(), 5u);
    EXPECT_EQ(intro->stage(), 1);
    ASSERT_TRUE(intro->titlePicture);
    EXPECT_FALSE(intro->currentUnit);

    // The first title fades in and out over 1250 ms; then the first unit, at full speed of its idle loop.
    driver.advanceMs(1200);
    EXPECT_FALSE(intro->currentUnit);
    // 1200 ms was still inside the title's 1250 ms; 1300 ms is past it.
    driver.advanceMs(100);
    ASSERT_EQ(intro->currentUnit, intro->stages[0][0]);
    EXPECT_FALSE(intro->titlePicture);
    EXPECT_TRUE(intro->currentUnit->listening());
    // The sign of xScale only mirrors the unit, so the size is compared without it.
    EXPECT_FLOAT_EQ(std::abs(intro->currentUnit->group()->xScale), 0.45f);
    EXPECT_NEAR(intro->currentUnit->group()->y, 575, 1e-3);
    // 950 ms later in stage 1 the first burst of 13 flashes starts.
    driver.advanceMs(850);
    EXPECT_EQ(intro->bursts, 0);
    // The burst is due at about 1250 + 950 = 2200 ms. The check above stands at 2150 ms, this one
    // leads to 2300 ms.
    driver.advanceMs(150);
    EXPECT_EQ(intro->bursts, 1);
    ASSERT_TRUE(intro->burstGroup);
    EXPECT_EQ(intro->burstGroup->numChildren(), 13u);
    EXPECT_NEAR(intro->burstGroup->y, 475, 1e-3);

    // Holding the last unit here lets the checks after the end still look at it.
    const SkeletonObjectPtr last = intro->stages[2].back();
    bool lastShown = false;
    bool lastGoneEarly = false;
    SkeletonObjectPtr previous;
    const auto ended = playToTheEnd([&] {
        // one unit at a time on screen
        int onScreen = 0;
        for (const auto& stage : intro->stages) {
            for (const auto& unit : stage) {
                onScreen += shown(unit) ? 1 : 0;
            }
        }
        // At most one, not exactly one: while a title shows there is no unit at all.
        EXPECT_LE(onScreen, 1);
        lastShown = lastShown || shown(last);
        // The flag stays set once raised, so a single frame without the unit before the final
        // picture is enough to fail the test.
        if (lastShown && !shown(last) && !intro->finalPicture) {
            lastGoneEarly = true;
        }
    });
    ASSERT_TRUE(ended) << "the intro reaches its final picture";
    EXPECT_EQ(intro->appearances, (std::vector<int>{6, 5, 5}));
    EXPECT_EQ(intro->bursts, 14);
    EXPECT_EQ(intro->stage(), VideoTempView::kFinale);
    EXPECT_TRUE(lastShown);
    EXPECT_FALSE(lastGoneEarly) << "the last unit of stage 3 stays until the finale's half-way";
    EXPECT_FALSE(shown(last));
    // Leaving the screen is not enough: the unit must also have stopped listening, which it did
    // while it was shown.
    EXPECT_FALSE(last->listening());
    EXPECT_FALSE(intro->currentUnit);
    // The final picture grows from a tenth to 1.8 times its size in 200 ms and stays.
    EXPECT_LT(intro->finalPicture->xScale, 0.5f);
    // Ten times the growing time, so the check below also proves that the picture keeps its size
    // afterwards.
    driver.advanceMs(2000);
    EXPECT_FLOAT_EQ(intro->finalPicture->xScale, 1.8f);
    EXPECT_FALSE(intro->finalPicture->isRemoved());
    EXPECT_TRUE(intro->burstGroup->isRemoved());
}

TEST_F(VideoIntro, AUnitTheCatalogueLacksIsLeftOutAndMissingPicturesAreTransparent)
{
    // The shipped resources without crew unit "16", the second title and the final picture.
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlune-res-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::filesystem::path res = pattern;
    // Parent folders are made first because copying a file does not create them. The recursive
    // option lets one call take a folder or a single file. The source is still the shipped folder,
    // since the variable that redirects it is set only later.
    const auto copy = [&res](const std::string& part) {
        std::filesystem::create_directories((res / part).parent_path());
        std::filesystem::copy(engine::resourceDir() / part, res / part, std::filesystem::copy_options::recursive);
    };
    // The null picture must come along, because it is what the intro shows in place of a missing
    // one.
    for (const char* part : {"initData", "GameResources/units/spacesuits", "GameResources/animations/bang",
                             "GameResources/video_fon@2x.jpg", "GameResources/video_n_1@2x.png",
                             "GameResources/video_n_3@2x.png", "GameResources/interface/null@2x.png"}) {
        copy(part);
    }
    const auto catalogue = res / "initData/Units/Spacesuits_v4.json";
    std::optional<Record> units = loadObject(LoadObjectParams{"Units/Spacesuits_v4.json", res / "initData"});
    ASSERT_TRUE(units);
    (*units)["objects"].erase("16");
    ASSERT_TRUE(writeObjectFile(catalogue, *units).ok);
    {
        ScopedEnv folder("VORLUNE_RES_DIR", res.c_str());
        start();
        // The capture begins after start(), so only lines logged by opening and playing the intro
        // are counted.
        engine::LogCapture log;
        open();
        EXPECT_EQ(intro->stages[0].size(), 5u);
        ASSERT_EQ(log.lines().size(), 1u) << log.lines().front();
        EXPECT_NE(log.lines()[0].find("no entry 16"), std::string::npos) << log.lines()[0];
        ASSERT_TRUE(playToTheEnd());
        EXPECT_EQ(intro->appearances, (std::vector<int>{5, 5, 5}));
        // One unit less means one burst less: 15 appearances and 13 bursts instead of 16 and 14.
        EXPECT_EQ(intro->bursts, 13);
        // one line for each missing picture, and the intro went on
        EXPECT_EQ(log.lines().size(), 3u);
        EXPECT_EQ(intro->finalPicture->path, "GameResources/interface/null@2x.png");
        // The view and model built from the copied resources are dropped while the variable still
        // points there; it is restored at the end of this block.
        intro.reset();
        engine::scenes::removeScene(VideoTempView::kPath);
        GameModel::resetInstance();
    }
    // With an error code the removal does not throw, so a failed clean-up cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(res, ignored);
}

} // namespace
