// The dialogue screen: dialogue "1" opened to its first conversation laid out, and one drawn frame with six
// answers in the middle of their fade-in. Run by hand with VORLUNE_RES_DIR pointing at the build's res/ folder.
#include "GlBenchWindow.hpp"

#include "support/DialogGame.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/DialogView.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"

#include <engine/headless.hpp>
#include <engine/registry.hpp>
#include <engine/scene.hpp>

namespace {

using engine::Record;

// A game with the shipped start ship and a plain scene to open the dialogue over.
void startGame()
{
    dialoggame::startGame();
    setScreenMetrics({});
    engine::modules::registerModule("Bench.Backdrop", [] { return std::make_shared<gameui::SceneScreen>(); });
    engine::scenes::gotoScene("Bench.Backdrop");
}

std::shared_ptr<DialogView> open(Record data)
{
    return dialoggame::open(std::move(data));
}

// Opening reads and builds the dialogue and its texts and builds both panels; the first conversation is laid
// out once the opening fade has run.
void BM_OpenDialogueToItsFirstConversation(benchmark::State& state)
{
    engine::runtime::resetEngine();
    auto backend = engine::makeHeadlessBackend();
    backend->start({});
    engine::setBackend(backend);
    startGame();
    for (auto _ : state) {
        auto dialog = open(Record{{"t", "dialog"}, {"dialogId", "1"}, {"conversationId", "3"}});
        stepFrames(26);
        benchmark::DoNotOptimize(dialog);
        state.PauseTiming();
        if (dialog) {
            dialog->close();
        }
        stepFrames(1);
        state.ResumeTiming();
    }
    GameModel::resetInstance();
    engine::runtime::resetEngine();
    engine::setBackend(nullptr);
}
BENCHMARK(BM_OpenDialogueToItsFirstConversation)->Unit(benchmark::kMillisecond);

// Six answers half faded in, drawn on the GL window; the game thread's share is reported beside the wall time.
void BM_FrameWithSixAnswersFading(benchmark::State& state)
{
    GlBenchWindow window("dialog_bench.png");
    if (!window.ok) {
        state.SkipWithError("no GL window");
        return;
    }
    // Six answers of the trader's kind on one conversation of a dialogue made in memory.
    BaseConversation conversation;
    conversation._id = "1";
    BaseSpeech question;
    question._title = SpeechTitle{"d1.3.q", std::nullopt};
    question._image = SpeechImage{"hero", true, std::nullopt};
    conversation._questions.push_back(question);
    for (int i = 1; i <= 6; ++i) {
        BaseSpeech answer;
        answer._id = i;
        answer._title = SpeechTitle{"d1.3.a" + std::to_string(1 + (i - 1) % 4), std::nullopt};
        conversation._answers.push_back(answer);
    }
    engine::runtime::setFrameClock(nullptr);
    startGame();
    stepFrames(2);
    auto shown = open(Record{{"t", "dialog"}, {"dialogId", "1"}, {"conversationId", "3"}});
    if (!shown) {
        state.SkipWithError("the dialogue did not open");
        return;
    }
    shown->model()->dialogViewModelUpdateConversation(conversation);
    // 400 ms of fade-out, 400 ms of delay, then 125 of the 250 ms fade-in
    stepFrames(56);
    double thread = 0;
    for (auto _ : state) {
        const double before = threadMs();
        window.presentAndFinish();
        thread += threadMs() - before;
    }
    state.counters["game_thread_ms"] = benchmark::Counter(thread / static_cast<double>(state.iterations()));
    GameModel::resetInstance();
}
BENCHMARK(BM_FrameWithSixAnswersFading)->Unit(benchmark::kMillisecond);

} // namespace
