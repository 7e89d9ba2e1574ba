/*
 * Builds the tile window, turns tiles on demand and reports the outcome on closing. create asks
 * the model for the tiles and makes one button per tile, so an index means the same entry in
 * tiles_ and buttons_. A press goes to turnTile, which decides whether the tile may be turned,
 * then to revealTile, which applies it through the model and redraws resultArea. closeView passes
 * the model's result to the callback kept in params_ before the view closes.
 */
#include "GameViews/PlitkaView.hpp"

#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"

#include <engine/record.hpp>

namespace {

// The window's left part holds the 4 by 3 tiles, the right part the result and the description.
constexpr float kGridLeft = -560;
// With tiles of 185, four columns run from x -560 to 180 and three rows from y -245 to 310, which
// leaves kRightX at 370 clear of them.
constexpr float kGridTop = -245;
constexpr float kRightX = 370;
constexpr float kResultY = -70;
constexpr float kDescriptionY = 170;
constexpr float kComponentSize = 166.67f;
// A face's description is the text of this prefix and its id.
const std::string kTextPrefix = "pltk.";

} // namespace

void PlitkaView::create(const gameui::OverlayOptions& options)
{
    params_ = options.params;
    model_ = std::make_unique<PlitkaViewModel>(params_);

    auto fade = gameui::createFade({view.get(), pColor.fade});
    fade->show();

    const float W = static_cast<float>(screenW), H = static_cast<float>(screenH);
    // The callbacks below are stored in objects this view holds, so they capture a weak pointer. A
    // shared one would form a cycle and keep the view alive.
    std::weak_ptr<PlitkaView> weak = std::static_pointer_cast<PlitkaView>(shared_from_this());
    infoWindow = gameui::createInfoViewWindow(
        {.width = 0.9f * W,
         .height = 0.9f * H,
         .x = static_cast<float>(centerX),
         .y = static_cast<float>(centerY) + 0.025f * H,
         .group = view.get(),
         .caption = gameui::WindowCaption{.text = LOC(model_->caption()), .font = pFont.titleFont},
         .close = true,
         .onclose = [weak] {
             if (const auto self = weak.lock()) {
                 self->closeView();
             }
         }});
    infoWindow->name = "plitkaWindow";
    engine::Group* content = infoWindow->content.get();

    description = ui::createText({.text = "",
                                  .x = kRightX,
                                  .y = kDescriptionY,
                                  .size = 30,
                                  .color = pColor.main,
                                  .text_align = "center",
                                  .width = 360,
                                  .group = content});
    // Everything revealTile draws goes into this group, so one removeAll clears the previous
    // result and leaves the description and the buttons alone.
    resultArea = engine::newGroup(content);
    resultArea->x = kRightX;
    resultArea->y = kResultY;
    resultArea->name = "plitkaResult";

    tiles_ = model_->generatePlitki();
    const std::string back = kArt + model_->plitkaBack();
    for (size_t k = 0; k < tiles_.size(); ++k) {
        ui::ButtonParams button;
        button.image_default = back;
        button.image_checked = kArt + tiles_[k].img + "@2x.png";
        button.width = kTileSize;
        button.height = kTileSize;
        // Tiles fill column by column, and the half step gives a tile's centre. For k = 7 the
        // column is 2 and the row 1, so x = -560 + 185 * 2.5 = -97.5 and y = -245 + 185 * 1.5 =
        // 32.5.
        button.x = kGridLeft + kTileSize * (static_cast<float>(k / 3) + 0.5f);
        button.y = kGridTop + kTileSize * (static_cast<float>(k % 3) + 0.5f);
        button.group = content;
        button.over_scale = {0.9f, 0.9f};
        button.onpress = [weak, k](ui::Button*) {
            if (const auto self = weak.lock()) {
                self->turnTile(k);
            }
        };
        auto made = ui::createButton(std::move(button));
        made->name = "plitka_" + std::to_string(k + 1);
        buttons_.push_back(std::move(made));
    }
    infoWindow->show({.animate = "fade"});
}

void PlitkaView::oncreate(const gameui::OverlayOptions&)
{
    configurePanels();
}

void PlitkaView::configurePanels()
{
    // Needs create to have run, since window takes the infoWindow made there. closeView also calls
    // this method on the parent view to set its panels again.
    configurePanelsAs(kPath);
    window = infoWindow;
}

void PlitkaView::turnTile(size_t index)
{
    // Checking against buttons_ covers tiles_ too, because create adds one button for each tile.
    if (index >= buttons_.size() || !isOpen()) {
        return;
    }
    // The conversion game turns tiles without asking for a bomb or taking one.
    if (model_->_isConvertion) {
        revealTile(index);
        return;
    }
    // what the tile gives is saved before its bomb is taken
    if (model_->canTakeBomb()) {
        revealTile(index);
        model_->takeBomb();
        return;
    }
    // The button already shows its face after the tap, so it is put back to its unturned state.
    // Its touch stays on, and the player can try the same tile again.
    buttons_[index]->checked(false);
    // over the middle of the tiles the player taps, clear of the window's title
    const ResultPosition middle{centerX + kGridLeft + 2 * kTileSize, infoWindow ? infoWindow->y : centerY};
    postMissingResource(ResourceTypes::type("features", "bombs"), LOC("main.notEnoughtResource"),
                        "showBattleViewResult", middle);
}

void PlitkaView::revealTile(size_t index)
{
    // The index is not checked here; turnTile has done it.
    const PlitkaTile& tile = tiles_[index];
    description->setText(LOC(kTextPrefix + tile.t));
    resultArea->removeAll();
    // A turned tile takes no more touches, so its gain or loss can't be applied twice.
    buttons_[index]->ignoreTouch(true);
    model_->reveal(tile);
    if (tile.feature || tile.battledata) {
        showFeature(tile);
    } else if (tile.component) {
        showComponent(tile);
    }
}

void PlitkaView::showFeature(const PlitkaTile& tile)
{
    ui::createImageRect(
        {.image = kArt + tile.img + "@2x.png", .width = kTileSize, .height = kTileSize, .group = resultArea.get()});
    std::string amount;
    PaletteColor color = pColor.green;
    if (tile.feature) {
        // Only a feature has an amount. For battledata alone the text stays empty and just the
        // picture is seen.
        const int64_t val = tile.feature->val;
        amount = tile.success ? "+" + engine::numberToText(val) : engine::numberToText(val);
        color = tile.success ? pColor.green : pColor.red;
    }
    auto text = ui::createText(
        {.text = amount, .y = kTileSize / 2 + 35, .size = 40, .color = color, .group = resultArea.get()});
    text->name = "plitkaAmount";
}

void PlitkaView::showComponent(const PlitkaTile& tile)
{
    auto* component = dynamic_cast<GameComponent*>(tile.component.get());
    if (!component) {
        return;
    }
    // The picture is drawn before the feature is looked up, so a component with no shown feature
    // still gets its avatar.
    ui::createImageRect({.image = component->avatarPath(),
                         .width = kComponentSize,
                         .height = kComponentSize,
                         .group = resultArea.get()});
    const Resource* shown = component->shownFeature();
    if (!shown) {
        return;
    }
    // 166.67 / 2 + 45 is about 128, measured from the centre of resultArea, which puts the text
    // just under the avatar.
    const float below = kComponentSize / 2 + 45;
    // A value that can't be read as a number is shown as 0.
    const std::string value = engine::numberToText(engine::readNumber(shown->getValue()).value_or(0));
    if (component->isImplant()) {
        auto text = ui::createText({.text = LOC(component->name()) + "\n" + value + " " + LOC("generationw"),
                                    .y = below,
                                    .size = 30,
                                    .text_align = "center",
                                    .width = 360,
                                    .group = resultArea.get()});
        text->name = "plitkaAmount";
        return;
    }
    const ResourceType* type = shown->_resourceType;
    if (type && type->infoView) {
        ui::createImageRect({.image = "GameResources/interface/" + type->infoView->icon + "@2x.png",
                             .width = 50,
                             .height = 50,
                             .group = resultArea.get(),
                             .x = -40,
                             .y = below});
    }
    // Only a value above zero gets a plus: 25 is prefixed, 0 is not.
    const double number = engine::readNumber(shown->getValue()).value_or(0);
    auto text = ui::createText({.text = (number > 0 ? "+" : "") + value,
                                .x = 0,
                                .y = below,
                                .size = 30,
                                .align = {0, 0.5f},
                                .group = resultArea.get()});
    text->name = "plitkaAmount";
}

void PlitkaView::closeView()
{
    if (!isOpen()) {
        return;
    }
    // Holds the view until the method ends, even if a callback or close() drops the last other
    // reference.
    const auto keep = shared_from_this();
    if (const auto parent = params_.parentView.lock(); parent && gameui::isOnCurrentScene(*parent)) {
        parent->configurePanels();
    }
    if (params_.nextViewCallBack) {
        // The callback runs from a local copy, so it stays valid if params_ is changed during the
        // call.
        const auto handler = params_.nextViewCallBack;
        handler(model_->result());
    }
    model_->finishView();
    if (infoWindow) {
        infoWindow->closeWindow();
    }
    close();
}
