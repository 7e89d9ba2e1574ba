#pragma once
// The tile-flip game: twelve face-down tiles in a window, turned one by one (free in the conversion game, one
// bomb each in the bombing game); each face gives or takes resources, a component or an enemy handicap. Closing
// the window hands the handicaps won to the opener.
//
// Opened as an overlay with data.objects["gameEvent"] (optional, handed back) and data.record["convertion"]
// (true: conversion game); its ViewResult has fromView "GameViews.PlitkaView", params {success,
// receivedBattleData {key: true}} and the gameEvent it was opened with.

#include "GameViews/PlitkaView/PlitkaViewModel.hpp"
#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/Progress.hpp"
#include "Utils/gameui/Windows.hpp"
#include "Utils/ui.hpp"

#include <memory>
#include <vector>

class PlitkaView : public gameui::OverlayView {
public:
    static constexpr const char* kPath = "GameViews.PlitkaView";
    static constexpr float kTileSize = 185;
    static constexpr const char* kArt = "GameResources/plitki/";

    void create(const gameui::OverlayOptions& options) override;
    void oncreate(const gameui::OverlayOptions& options) override;
    void configurePanels() override;

    // The tile's button was released on it (it already shows its face).
    void turnTile(size_t index);
    // The close cross and the back key.
    void closeView();

    const std::unique_ptr<PlitkaViewModel>& model() const { return model_; }
    const std::vector<PlitkaTile>& tiles() const { return tiles_; }
    const std::vector<ui::ButtonPtr>& buttons() const { return buttons_; }
    std::shared_ptr<gameui::InfoWindow> infoWindow{};
    ui::TextObjectPtr description{};
    engine::GroupPtr resultArea{};

private:
    void revealTile(size_t index);
    void showFeature(const PlitkaTile& tile);
    void showComponent(const PlitkaTile& tile);

    std::unique_ptr<PlitkaViewModel> model_;
    gameui::SceneParams params_{};
    std::vector<PlitkaTile> tiles_;
    std::vector<ui::ButtonPtr> buttons_;
};
