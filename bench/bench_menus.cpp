// The book reader over the main menu and the video-mode intro, advanced and drawn through the GL renderer (the
// CPU column is the game thread, the time column the whole frame with the rasteriser): a frame of the manual
// while its long page scrolls, a chapter tap that rebuilds and lays out the page, and the intro's busiest frame
// with all 13 flashes over a unit and the background. Run by hand with VORLUNE_RES_DIR pointing at the build's
// res/ folder.
#include "GlBenchWindow.hpp"

#include "GameModel/GameModel.hpp"
#include "GameViews/Apartments/BooksView.hpp"
#include "GameViews/VideoTempView.hpp"
#include "GameViews/menu.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/SpineLoader.hpp"

#include <engine/random.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>
#include <engine/transition.hpp>

#include <benchmark/benchmark.h>

namespace {

void startGame()
{
    engine::runtime::setFrameClock(nullptr);
    GameModel::resetInstance();
    resetGlobals();
    setScreenMetrics({});
    localesLanguage = "en";
    loadLocales("en");
    gameui::installSkeletonObjectLoader();
    GameModel::instance().applicationStart();
    engine::modules::registerModule(MenuScene::kPath, [] { return std::make_shared<MenuScene>(); });
    engine::modules::registerModule(BooksView::kPath, [] { return std::make_shared<BooksView>(); });
    engine::modules::registerModule(VideoTempView::kPath, [] { return std::make_shared<VideoTempView>(); });
}

void endGame()
{
    GameModel::resetInstance();
    resetGlobals();
}

// The manual over the menu on its long third chapter.
std::shared_ptr<BooksView> openManual()
{
    startGame();
    if (!engine::scenes::gotoScene(MenuScene::kPath)) {
        return nullptr;
    }
    stepFrames(40);
    gameui::OverlayOptions options{.isModal = true};
    options.params.record = Record{{"bookType", "Manual"}};
    auto books = std::dynamic_pointer_cast<BooksView>(gameui::showOverlay(BooksView::kPath, options));
    if (!books || books->model()->objects().size() < 3) {
        return nullptr;
    }
    books->selectChapter(2);
    stepFrames(30);
    return books;
}

// The manual opened in the window, or nothing with the benchmark skipped.
std::shared_ptr<BooksView> openManualIn(const GlBenchWindow& window, benchmark::State& bench)
{
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return nullptr;
    }
    auto books = openManual();
    if (!books) {
        bench.SkipWithError("the manual could not be opened over the menu");
    }
    return books;
}

void BM_ReaderFrameWhileTheLongPageScrolls(benchmark::State& bench)
{
    GlBenchWindow window("books_scroll.png");
    const auto books = openManualIn(window, bench);
    if (!books) {
        return;
    }
    const auto& pane = books->pagePane;
    const float reach = -pane->minY();
    window.measureFrames(
        bench, [&pane, reach](int64_t n) { pane->scrollToPosition(0, -static_cast<float>(n % 60) / 60 * reach); });
    endGame();
}
BENCHMARK(BM_ReaderFrameWhileTheLongPageScrolls)->Apply(sceneBenchmarkArgs);

void BM_ReaderChapterTapRebuildsThePage(benchmark::State& bench)
{
    GlBenchWindow window("books_tap.png");
    const auto books = openManualIn(window, bench);
    if (!books) {
        return;
    }
    size_t n = 0;
    for (auto _ : bench) {
        // the long page and the first one in turn, each laid out anew
        books->selectChapter(++n % 2 == 0 ? 2 : 0);
        benchmark::DoNotOptimize(books->pageText->textObject->height);
    }
    endGame();
}
BENCHMARK(BM_ReaderChapterTapRebuildsThePage)->Unit(benchmark::kMillisecond);

void BM_IntroBusiestFrame(benchmark::State& bench)
{
    GlBenchWindow window("video_intro.png");
    if (!window.ok) {
        bench.SkipWithError("no GL window");
        return;
    }
    startGame();
    engine::seedRandom(47);
    if (!engine::scenes::gotoScene(VideoTempView::kPath)) {
        bench.SkipWithError("no intro scene");
        return;
    }
    stepFrames(1);
    auto intro = std::dynamic_pointer_cast<VideoTempView>(engine::scenes::currentScene());
    for (int frame = 0; intro && frame < 60 * 5 && intro->bursts == 0; ++frame) {
        stepFrames(1);
    }
    if (!intro || !intro->burstGroup || intro->burstGroup->numChildren() != 13 || !intro->currentUnit) {
        bench.SkipWithError("the intro's first burst did not start");
        return;
    }
    // Every flash held at its peak over the unit, which goes on with its idle loop.
    for (const auto& flash : intro->burstGroup->children()) {
        engine::transition::pause(flash.get());
        flash->xScale = 4;
        flash->yScale = 4;
        flash->alpha = 1;
    }
    window.measureFrames(bench);
    intro.reset();
    endGame();
}
BENCHMARK(BM_IntroBusiestFrame)->Apply(sceneBenchmarkArgs);

} // namespace
