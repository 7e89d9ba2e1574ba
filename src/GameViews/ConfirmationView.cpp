#include "GameViews/ConfirmationView.hpp"

#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/log.hpp>

const std::map<std::string, ConfirmationView::PageBuilder>& ConfirmationView::pageBuilders()
{
    static const std::map<std::string, PageBuilder> pages{{"destroy", &ConfirmationView::buildDestroyPage},
                                                          {"improve", &ConfirmationView::buildImprovePage},
                                                          {"battle", &ConfirmationView::buildBattlePage},
                                                          {"walls", &ConfirmationView::buildWallsPage},
                                                          {"lake", &ConfirmationView::buildLakePage}};
    return pages;
}

void ConfirmationView::create(const gameui::OverlayOptions& options)
{
    params_ = gameui::ConfirmationParams::fromSceneParams(options.params);
    model_ = std::make_unique<ConfirmationViewModel>(params_);

    gameui::createFade({view.get(), pColor.fade})->show();

    const bool battle = params_.category == "battle";
    gameui::WindowParams frame;
    frame.width = static_cast<float>((battle ? 0.9 : 0.7) * screenW);
    frame.height = static_cast<float>(0.85 * screenH);
    frame.x = static_cast<float>(centerX);
    frame.y = static_cast<float>(centerY + 0.05 * screenH);
    frame.group = view.get();
    frame.hide = true;
    frame.onclose = [this] { closeScreen(); };
    window_ = gameui::createDefaultWindow(frame);
    window_->name = "confirmationWindow";
    window_->closeBtn->name = "confirmationClose";
    window_->show({.animate = "fade"});
    spineObjects.clear();

    const auto& pages = pageBuilders();
    if (const auto page = pages.find(params_.category); page != pages.end()) {
        (this->*(page->second))();
    } else {
        engine::logLine("ConfirmationView: no page for the category \"" + params_.category + "\"");
    }
}

void ConfirmationView::configurePanels()
{
    window = window_;
    configurePanelsAs(kPath);
}

void ConfirmationView::ondestroy(const Record&)
{
    for (const SkeletonObjectPtr& object : spineObjects) {
        if (object) {
            object->removeEventListeners();
        }
    }
}

void ConfirmationView::closeScreen()
{
    if (closing_) {
        return;
    }
    closing_ = true;
    const auto keep = shared_from_this();
    if (const std::shared_ptr<gameui::ScreenBase> parent = params_.parentView.lock();
        parent && gameui::isOnCurrentScene(*parent)) {
        parent->configurePanels();
    }
    if (params_.nextViewCallBack) {
        gameui::ViewResult result;
        result.fromView = kPath;
        const auto handler = params_.nextViewCallBack;
        handler(result);
    }
    model_->finishView();
    if (window_) {
        window_->closeWindow();
    }
    close();
    if (params_.buttonCallback) {
        const gameui::ConfirmationCallback callback = std::move(params_.buttonCallback);
        params_.buttonCallback = nullptr;
        callback({});
    }
}

void ConfirmationView::sendAndClose(gameui::ConfirmationAction action)
{
    if (closing_) {
        return;
    }
    if (params_.buttonCallback) {
        const gameui::ConfirmationCallback callback = std::move(params_.buttonCallback);
        params_.buttonCallback = nullptr;
        callback(action);
    }
    if (window_) {
        const gameui::WindowPtr open = window_;
        open->manualOnPressClose();
    }
}

bool ConfirmationView::payAndSend(const std::map<std::string, Resource>& price, gameui::ConfirmationAction action,
                                  const std::string& failureTitle,
                                  const std::function<void(const ResourceChangeResult&)>& onPaid)
{
    GameModel* game = GameModel::existing();
    if (closing_ || !game) {
        return false;
    }
    IncMainResourcesParams batch = GameModel::priceBatch(price);
    if (const ResourceChangeResult refused = game->checkPrice(batch); !refused.value) {
        postMissingResource(refused.resourceType, failureTitle.empty() ? LOC("main.notEnoughtResource") : failureTitle);
        return false;
    }
    // The opener saves what the action gives before the price is charged; this view may close meanwhile.
    const std::function<void(const ResourceChangeResult&)> paid = onPaid;
    sendAndClose(std::move(action));
    const ResourceChangeResult charged = game->incMainResources(batch);
    if (paid) {
        paid(charged);
    }
    return true;
}
