#pragma once
// The intro comic: full-width pictures with captions in a dark band; a tap anywhere (or on the arrow) shows the
// next caption or page, the cross skips to the space map.

#include "GameViews/ComicsView/ComicsViewModel.hpp"
#include "Utils/gameui/Overlays.hpp"
#include "Utils/ui.hpp"

#include <engine/display.hpp>

#include <memory>
#include <optional>

class ComicsView : public gameui::SceneScreen {
public:
    static constexpr const char* kPath = "GameViews.ComicsView";
    // A caption higher than the band is drawn at the smaller size.
    static constexpr float kCaptionSize = 40;
    static constexpr float kSmallCaptionSize = 28;
    static constexpr float kBandHeight = 200;

    void create(const engine::SceneEvent& event) override;
    void show(const engine::SceneEvent& event) override;
    void hide(const engine::SceneEvent& event) override;
    void configurePanels() override;
    std::optional<bool> sceneManualOnPressClose() override;

    const std::unique_ptr<ComicsViewModel>& model() const { return model_; }

    engine::GroupPtr pictureGroup{};
    engine::DisplayObjectPtr picture{};
    engine::DisplayObjectPtr band{};
    ui::TextObjectPtr caption{};
    ui::ButtonPtr nextButton{};
    ui::ButtonPtr fullButton{};
    ui::ButtonPtr skipButton{};

private:
    void updateQuestion(const BaseSpeech& question);
    void updateAnswer(const BaseSpeech* answer);
    void placePicture(const BaseSpeech& question);

    std::unique_ptr<ComicsViewModel> model_;
    engine::GroupPtr captionGroup_{};
};
