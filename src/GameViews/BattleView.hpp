#pragma once
// The battle scene: the planet's battle ground, the 6 by 5 grid in perspective with its obstacles, the units as
// animated skeletons and the ship; it owns the battle's view-model, builds its views in the battle's order and
// shows what the rules report (walks, shots, hits, deaths, status markers, toasts).

#include "BusinessLayer/BaseObjects/PlanetType.hpp"
#include "GameViews/BattleView/ArrangeView.hpp"
#include "GameViews/BattleView/BattleHud.hpp"
#include "GameViews/BattleView/GameResultView.hpp"
#include "GameViews/BattleView/TileViews.hpp"
#include "GameViews/BattleViewModel.hpp"
#include "Utils/gameui/ManualScreen.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <engine/display.hpp>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

class BattlePresenter;

class BattleView : public gameui::SceneScreen {
public:
    static constexpr const char* kPath = "GameViews.BattleView";
    static constexpr float kShipX = 70, kShipY = 200;
    // The skeletons are drawn at this part of their own size, times the unit's spineBattleScale.
    static constexpr double kSkeletonScale = 0.18;

    ~BattleView() override;

    void create(const engine::SceneEvent& e) override;
    void show(const engine::SceneEvent& e) override;
    void hide(const engine::SceneEvent& e) override;
    void configurePanels() override;
    std::optional<bool> sceneManualOnPressClose() override;
    void onViewResult(const gameui::ViewResult& result) override;
    void prepareShowView(const gameui::ShowViewParams& params) override;

    // Builders of the views; each stores its view in the object's `view`.
    void createTileDataView(TileData& cell);
    void createTileUnitView(const std::shared_ptr<TileUnit>& unit);
    void createTileShipView();

    BattleViewModel* model() const { return model_.get(); }
    const std::shared_ptr<BattlePresenter>& presenter() const { return presenter_; }
    double baseline() const { return baseline_; }
    battlegrid::CellGeometry geometryOf(int column, int row) const;
    TileUnitView* unitView(const TileUnit& unit) const;
    GridObjectView* gridView(const TileObject& object) const;

    // The map named by the battle's parameters ("hangar", "empty", "graypomp_mars" ...), or empty.
    std::string map;
    std::optional<PlanetType> planetType;
    std::shared_ptr<engine::ImageRect> background;
    engine::GroupPtr hudLayer, tileLayer, unitLayer, shipLayer;
    // Row groups by row 1..5 (index 0 unused).
    std::array<engine::GroupPtr, 6> yTileGroup{}, yUnitGroup{};

    // The panels: the top panel with the ship's buttons, the action menu and weapon picker, the result window
    // (BattleViewPanels.cpp).
    void showActionMenu(const ActionMenuParams& params);
    void showTopPanel(const TopPanelParams& params);
    void openResultWindow(const BattleResultParams& params);
    void openPlacementPanel(const std::vector<std::shared_ptr<TileUnit>>& placementList);
    // With show and no window open: the placement window with the units; otherwise the open one closes.
    void showArrangeView(bool show, const std::vector<std::shared_ptr<TileUnit>>& units = {});
    // Once every own unit stands on the grid: the window closes and the fight begins.
    void beginGameIfArranged();
    // An open result window closes first (without its onComplete); a record without show only closes it.
    void showGameResultView(const BattleResultParams& params);
    // The tutorial's demonstration of the ship's gun when play starts.
    void runShipGunDemonstration();
    // The tutorial puts the first unit of the placement list on the grid by itself.
    void runPlacementDemonstration();
    // Placement is over: the enemies are drawn, every unit standing on the grid gets its view, the fight begins.
    void endPlacement();

    // The tutorial mask on screen, if any.
    gameui::ManualScreenPtr tutorialMask;

    // What the ship's buttons ask of the rules; the gun is picked as the player's next shot.
    void selectShipGun();
    void selectShipWeapon(const std::string& image);
    void onActionRobber();

    // The previews of what a hit would do lie in this group, over every panel.
    engine::Group* previewLayer();
    // The acting weapon (the ship's while it acts, else the selected unit's) deals armour and life apart.
    bool actingWeaponIndependent() const;

    std::unique_ptr<BattleHud> hud;
    std::shared_ptr<ArrangeView> arrangeView;
    std::unique_ptr<GameResultView> gameResultView;

private:
    void createBackground();
    // Shows the step as a mask that lets no tap through; `arrived` runs 500 after its hand has stopped. A hole
    // with a target lies on it.
    void showTutorialMask(const TutorialStep& step, std::function<void()> arrived,
                          std::map<std::string, std::weak_ptr<engine::DisplayObject>> targets = {});
    void closeTutorialMask();
    void createLayers();
    // A view for every living unit on the grid that has none.
    void drawUnits();

    engine::GroupPtr previewLayer_;
    std::shared_ptr<engine::ImageRect> demonstration_;
    gameui::ManualScreenPtr demonstrationMask_;
    std::unique_ptr<BattleViewModel> model_;
    std::shared_ptr<BattlePresenter> presenter_;
    gameui::SceneParams params_{};
    double baseline_ = 580;
    bool leaving_ = false;
};
