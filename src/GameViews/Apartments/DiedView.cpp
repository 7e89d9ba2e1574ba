/*
 * Covers the scene with black, fades in one window with a text and a button, and tells the opener
 * when that button is pressed. create keeps the caller's params because closeView needs the
 * callback in them much later, after the overlay itself has closed.
 */
#include "GameViews/Apartments/DiedView.hpp"

#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"

void DiedView::create(const gameui::OverlayOptions& options)
{
    params_ = options.params;
    // Twice the screen in each direction around its centre, so the black reaches half a screen
    // past every edge: with a width of 1000 it runs from -500 to 1500.
    engine::newRect(view.get(), static_cast<float>(centerX), static_cast<float>(centerY),
                    static_cast<float>(screenW) * 2, static_cast<float>(screenH) * 2)
        ->setFillColor(0, 0, 0);
    // The button is a member of this view and carries the handler, so a shared pointer captured
    // here would make the view keep itself alive. With the weak one a late press finds nothing and
    // does nothing.
    std::weak_ptr<DiedView> weak = std::static_pointer_cast<DiedView>(shared_from_this());
    const auto onclose = [weak] {
        if (const auto self = weak.lock()) {
            self->closeView();
        }
    };
    auto frame = gameui::createDefaultWindow({.width = 800,
                                              .height = 440,
                                              .x = static_cast<float>(centerX),
                                              .y = static_cast<float>(centerY),
                                              .group = view.get(),
                                              .caption = gameui::WindowCaption{.text = LOC("died.title")},
                                              .close = false,
                                              .onclose = onclose});
    frame->name = "diedWindow";
    ui::createText({.text = LOC("died.text"),
                    .y = -20,
                    .size = 30,
                    .color = pColor.main,
                    .text_align = "center",
                    .width = 680,
                    .group = frame->content.get()});
    button = gameui::createDefaultButton({.y = 140,
                                          .group = frame->content.get(),
                                          .orange = true,
                                          .caption = {.text = LOC("died.button")},
                                          .onpress = [onclose](ui::Button*) { onclose(); }});
    button->name = "diedButton";
    window = frame;
    // Only the window fades in, from 0 to 1; the black behind it is no part of the frame and
    // stands there at once.
    frame->alpha = 0;
    engine::TransitionParams appear;
    appear.alpha = 1;
    appear.time = 200;
    engine::transition::to(frame, appear);
}

void DiedView::oncreate(const gameui::OverlayOptions&)
{
    configurePanels();
}

void DiedView::configurePanels()
{
    configurePanelsAs(kPath);
}

void DiedView::closeView()
{
    // A second call after the screen has closed ends here, so the opener does not get the result
    // twice.
    if (!isOpen()) {
        return;
    }
    // close may let go of the last outside reference, yet params_ is still read after it; this
    // reference keeps the view alive to the end of the method.
    const auto keep = shared_from_this();
    close();
    if (params_.nextViewCallBack) {
        gameui::ViewResult result;
        result.fromView = kPath;
        result.fromViewIsModal = true;
        // Called through a copy, so the function stays whole while it runs even if the call
        // changes params_.
        const auto handler = params_.nextViewCallBack;
        handler(result);
    }
}
