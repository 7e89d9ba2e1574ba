/*
 * The first "did" phase measures the screen before the panels are created, reports readiness and
 * fades to the menu in half a second; the back key quits without a question.
 */
#include "GameViews/TempView.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "Utils/Constants.hpp"
#include "Utils/gameui/Panels.hpp"

#include <engine/native.hpp>
#include <engine/scene.hpp>

void TempView::show(const engine::SceneEvent& event)
{
    if (event.phase != "did" || done_) {
        return;
    }
    // Set before the work, so a repeated "did" cannot run the start-up twice.
    done_ = true;
    readScreenMetrics();
    gameui::createPanels();
    GameModel& model = GameModel::instance();
    if (model.analytics) {
        model.analytics->logGA({"design", Record{{"eventId", "start:gameReady"}}});
    }
    engine::SceneOptions options;
    options.effect = "fade";
    options.time = 500;
    engine::scenes::gotoScene("GameViews.menu", options);
}

std::optional<bool> TempView::sceneManualOnPressClose()
{
    engine::native().exitApp();
    return true;
}
