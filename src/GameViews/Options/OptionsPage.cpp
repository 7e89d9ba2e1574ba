/*
 * Builds the dimmed window that a settings page fills, and closes it in a fixed order: the
 * opener's panels, the window, the overlay.
 */
#include "GameViews/Options/OptionsPage.hpp"

#include "Utils/Constants.hpp"

void OptionsPage::buildPage(const gameui::OverlayOptions& options, std::optional<gameui::WindowCaption> caption,
                            bool hide)
{
    params_ = options.params;
    gameui::createFade({view.get(), pColor.fade})->show();
    gameui::WindowParams frame;
    frame.width = static_cast<float>(0.9 * screenW);
    frame.height = static_cast<float>(0.9 * screenH);
    frame.x = static_cast<float>(centerX);
    frame.y = static_cast<float>(centerY);
    frame.group = view.get();
    frame.caption = std::move(caption);
    frame.hide = hide;
    frame.onclose = [this] { closeScreen(); };
    window_ = gameui::createDefaultWindow(frame);
}

void OptionsPage::configurePanels()
{
    window = window_;
    configurePanelsAs(panelKey_);
}

void OptionsPage::closeScreen()
{
    if (closing_) {
        return;
    }
    // Raised before the steps below, so a second press on the cross while the window is going does
    // nothing.
    closing_ = true;
    // Keeps the page alive to the end of the method, since closing may drop the last other
    // reference.
    const auto keep = shared_from_this();
    if (const std::shared_ptr<gameui::ScreenBase> parent = params_.parentView.lock()) {
        parent->configurePanels();
    }
    if (window_) {
        window_->closeWindow();
    }
    close();
}
