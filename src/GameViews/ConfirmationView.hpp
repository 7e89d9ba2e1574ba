#pragma once
// The confirmation screen: a modal window over the planet or the space map that shows what an action costs and
// gives, charges the price and hands the chosen action back to its opener, which carries it out. Its page is
// chosen by the params' category: a building's demolition, an improvement of a building or of the ship, the
// preview of a battle's enemies; a category without a page leaves the window empty.

#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "GameViews/ConfirmationView/ConfirmationViewModel.hpp"
#include "Utils/gameui/Confirmation.hpp"
#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/Progress.hpp"
#include "Utils/gameui/SkeletonObject.hpp"

#include <engine/display.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ResourceChangeResult;

class ConfirmationView : public gameui::OverlayView {
public:
    static constexpr const char* kPath = gameui::kConfirmationViewPath;

    void create(const gameui::OverlayOptions& options) override;
    void ondestroy(const Record& event) override;
    void configurePanels() override;

    // The builder of each page by category. A further page kind adds its builder to this table.
    using PageBuilder = void (ConfirmationView::*)();
    static const std::map<std::string, PageBuilder>& pageBuilders();

    const std::unique_ptr<ConfirmationViewModel>& model() const { return model_; }
    const gameui::ConfirmationParams& params() const { return params_; }
    // the page's window (also the screen's `window`) and what is drawn in it
    gameui::WindowPtr pageWindow() const { return window_; }
    // every skeleton object a page shows
    std::vector<SkeletonObjectPtr> spineObjects;

    // The paying pattern of the action buttons: check the price, send the action (the opener saves what it
    // gives) and close, then charge; or, when a resource runs short (nothing charged, nothing sent), the pop-up
    // naming it with `failureTitle` (default: the text of "main.notEnoughtResource"). `onPaid` hears what was
    // charged.
    bool payAndSend(const std::map<std::string, Resource>& price, gameui::ConfirmationAction action,
                    const std::string& failureTitle = {},
                    const std::function<void(const ResourceChangeResult&)>& onPaid = {});
    // Hands the action to the opener (once), then closes with the close sound.
    void sendAndClose(gameui::ConfirmationAction action);
    // The closing sequence: the opener's panels, the view result, the model, the window, the overlay and, when no
    // action went out, the empty answer.
    void closeScreen();

private:
    void buildDestroyPage();
    void buildImprovePage();
    void buildBattlePage();
    void buildWallsPage();
    void buildLakePage();
    // The walls and lake pages' bar, named "<prefix>Bar" with its signs "<prefix>Plus" and "<prefix>Minus": a
    // press hands `step` whether it was the "+" and then refreshes the page.
    gameui::ProgressPanelPtr addStepBar(engine::Group* group, float y, gameui::ProgressCaption caption,
                                        const std::string& prefix, std::function<void(bool)> step);
    // The walls page's shot: one bomb a rocket, or the message that there are too few.
    void shootRockets();
    // The lake page's dive: the energy, then the dive and its result page.
    void startDive();
    void showLakeResult(const DiveResult& result);
    void showFoundComponent(engine::Group* page, const GameObjectPtr& component);
    // improve page pieces
    void addLevel(const GameObjectPtr& unit, float x, float y, bool isCitadel);
    void addLevelInfo(const GameObjectPtr& unit, const std::string& name, float x, float y, bool next);
    void addBuildingInfo(engine::Group* content, const GameObjectPtr& unit, float width, bool next);
    void addShipInfo(engine::Group* content, const GameObjectPtr& ship, float width);
    // battle page pieces
    void addEnemyFrame(engine::Group* strip, const BattleStripEntry& entry, float x, float middle);
    // Shows a skeleton of the object playing idle, keeps it in spineObjects; nullptr when it has none.
    SkeletonObjectPtr addSkeleton(engine::Group* group, GameObject& object, double scale, float x, float y);

    std::unique_ptr<ConfirmationViewModel> model_;
    gameui::ConfirmationParams params_;
    gameui::WindowPtr window_;
    // the lake's dive page, replaced by its result page
    engine::GroupPtr lakePage_;
    bool closing_ = false;
};
