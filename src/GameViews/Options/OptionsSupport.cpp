/*
 * Fills the shared options window with a heading, a framed text panel and a mail button, each
 * placed downwards from the window's upper edge.
 */
#include "GameViews/Options/OptionsSupport.hpp"

#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/SupportMail.hpp"

namespace {

constexpr float kPanelH = 250;

} // namespace

void OptionsSupport::create(const gameui::OverlayOptions& options)
{
    buildPage(options, std::nullopt, false);
    window_->name = "supportWindow";
    window_->closeBtn->name = "supportClose";

    engine::Group* content = window_->content.get();
    const float width = window_->windowWidth - 80;
    // Positions in the content count from the window's centre, so its upper edge lies at minus
    // half the height.
    const float top = -window_->windowHeight / 2;
    ui::createText({.text = ui::upper(LOC("options.developers")) + ":",
                    .y = top + 70,
                    .size = 35,
                    .font = pFont.textFont,
                    .color = pColor.wcaption,
                    .group = content});

    // The panel is placed by its centre: its upper edge stands 120 below the window's, and half of
    // its 250 height makes that top + 245.
    const float panelY = top + 120 + kPanelH / 2;
    gameui::WindowPtr panel = gameui::createDefaultWindow(
        {.width = width, .height = kPanelH, .y = panelY, .group = content, .type = "info", .close = false});
    panel->name = "supportText";
    // Anchored at its upper left corner, 30 inside the panel; the width less 60 leaves the same
    // margin on the right.
    ui::createText({.text = LOC("options.developersText"),
                    .x = -width / 2 + 30,
                    .y = -kPanelH / 2 + 30,
                    .size = 27,
                    .font = pFont.textFont,
                    .align = {0, 0},
                    .text_align = "left",
                    .width = width - 60,
                    .group = panel->content.get()});

    // The button's centre lies 100 below the panel's lower edge. Its handler captures nothing, so
    // it doesn't depend on the page's lifetime.
    ui::ButtonPtr mail =
        gameui::createDefaultButton({.width = 480,
                                     .y = panelY + kPanelH / 2 + 100,
                                     .group = content,
                                     .caption = {.text = LOC("options.support")},
                                     .onpress = [](ui::Button*) { gameui::openSupportMail(gameui::kGameMailSubject); },
                                     .iconParams = gameui::IconParams{.icon = "icon-mail", .tint = pColor.black}});
    mail->name = "supportMail";
    // The cross stands above everything on the page.
    window_->showClose();
}
