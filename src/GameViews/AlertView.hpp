#pragma once
// The game's own two-way question: a window over the current scene with an optional picture, an optional
// message and up to two buttons. The second button hands its record's action to the opener's buttonCallback,
// the close cross and the back key an empty record; the first button closes with no answer.

#include "Utils/gameui/Overlays.hpp"
#include "Utils/gameui/Windows.hpp"
#include "Utils/ui.hpp"

#include <engine/display.hpp>

#include <memory>
#include <vector>

class AlertView : public gameui::OverlayView {
public:
    static constexpr const char* kPath = "GameViews.AlertView";
    static constexpr float kButtonWidth = 320, kButtonHeight = 104;
    static constexpr float kMessageSize = 32;

    void create(const gameui::OverlayOptions& options) override;
    void configurePanels() override;

    // Closes; the opener gets its panels back and no answer.
    void chooseFirst();
    // Closes, then hands the opener the record's action.
    void chooseAction(const Record& action);
    // The cross and the back key: closes, then hands the opener an empty record.
    void closeWithoutChoice();

    gameui::WindowPtr alertWindow{};
    // nullptr when the alert was opened without them
    std::shared_ptr<engine::ImageRect> picture{};
    ui::TextObjectPtr message{};
    std::vector<ui::ButtonPtr> buttons{};

private:
    // Closes once; false when it was closing already.
    bool closeAlert();

    gameui::SceneParams params_{};
    bool closing_ = false;
};
