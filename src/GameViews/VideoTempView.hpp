#pragma once
// The video-mode intro: a parade of crew units in spacesuits in three stages, each opened by its title
// picture, with a burst of flashes between one unit and the next, and a last burst that leaves the final
// picture on screen. It saves nothing and leads nowhere.

#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/SkeletonObject.hpp"

#include <engine/display.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VideoTempView : public gameui::SceneScreen {
public:
    static constexpr const char* kPath = "GameViews.VideoTempView";
    static constexpr int kFinale = 4;
    static constexpr int kFlashes = 13;
    // the flash that, once gone, is the burst's half-way point
    static constexpr int kHalfWayFlash = 6;

    void create(const engine::SceneEvent& event) override;
    void show(const engine::SceneEvent& event) override;
    // The intro shows no panel and leaves the back key to the exit question.
    void configurePanels() override {}

    // Runs a stage (1 to 3), or the finale (4).
    void showView(int stage);

    int stage() const { return stage_; }
    // The loaded units of each stage (index 0 is stage 1) in the order of ManagerVideo::introStages(); a unit
    // the catalogue lacks is left out.
    std::vector<std::vector<SkeletonObjectPtr>> stages{};
    SkeletonObjectPtr currentUnit{};
    // How many units each stage has shown so far, and the bursts run.
    std::vector<int> appearances = std::vector<int>(3, 0);
    int bursts = 0;
    engine::GroupPtr burstGroup{};
    std::shared_ptr<engine::ImageRect> titlePicture{};
    std::shared_ptr<engine::ImageRect> finalPicture{};

private:
    std::weak_ptr<VideoTempView> weakSelf();
    void buildStages();
    // Puts the stage's unit at that place on screen as the current unit.
    void appear(int stage, size_t index);
    void removeCurrentUnit();
    void paradeStep(int stage, size_t index);
    // 13 flashes; `halfWay` once the sixth is gone, `end` once all are.
    void burst(std::function<void()> halfWay, std::function<void()> end);

    int stage_ = 1;
};
