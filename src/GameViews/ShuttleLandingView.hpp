#pragma once
// The short cut-scene between space and a planet's surface: the ship over the planet's parallax layers, landing
// (then the battle or the planet scene), taking off (then the opener's function), or going on at once.

#include "GameViews/Runner/Camera.hpp"
#include "GameViews/ShuttleLandingView/ShuttleLandingViewModel.hpp"
#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/SkeletonObject.hpp"

#include <engine/display.hpp>

#include <functional>
#include <memory>
#include <vector>

class ShuttleLandingView : public gameui::SceneScreen {
public:
    static constexpr const char* kPath = "GameViews.ShuttleLandingView";
    // The flash burst: around (centre x, centre y + 50), s = 100 apart.
    static constexpr int kFlashCount = 13;

    void create(const engine::SceneEvent& e) override;
    void show(const engine::SceneEvent& e) override;
    void hide(const engine::SceneEvent& e) override;
    void configurePanels() override;

    void doLandAnimation();
    void doLaunchAnimation(std::function<void()> onDone);
    // Fires the 13 flashes of a big ship's burst.
    void flashBurst();
    // A ship whose id reads as 2 or more.
    bool bigShip() const { return big_; }

    const std::unique_ptr<ShuttleLandingViewModel>& model() const { return model_; }
    runner::CameraPtr camera{};
    SkeletonObjectPtr shipObject{};
    engine::GroupPtr content{};
    std::shared_ptr<engine::Rect> black{};
    std::shared_ptr<engine::Rect> streaks{};
    // Big ships only.
    std::shared_ptr<engine::ImageRect> shipPicture{};
    engine::GroupPtr flashes{};

private:
    void playIdle();
    void playFlight();
    engine::DisplayObject* shipDisplay() const;

    std::unique_ptr<ShuttleLandingViewModel> model_{};
    gameui::SceneParams params_{};
    bool big_ = false;
    std::string shipId_{};
    // The ship's place in camera space.
    float shipY_ = 0;
};
