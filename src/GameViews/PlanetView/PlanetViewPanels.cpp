// The planet's two bottom panels: the build panel of an empty grass cell and the information panel of a building
// or the ship, with the spark animation that every placement plays.
#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameViews/PlanetView.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/random.hpp>
#include <engine/transition.hpp>
#include <engine/utf8.hpp>

#include <algorithm>

namespace {

// Panel content is laid out around the window's centre with y growing downwards, so -kPanelHeight
// / 2 is the top edge and kPanelHeight / 2 the bottom one.
constexpr float kPanelHeight = 260;
constexpr const char* kSparkImage = "GameResources/animations/bang/b-bang3.png";
// The full length of the generation bar. updateProgress scales the filled part against it, so the
// track drawn in the panel must have the same length.
constexpr float kTrackLength = 280;
constexpr float kStoreLength = 160;
constexpr float kBuildButtonW = 450;
constexpr float kBuildButtonH = 120;
// between the build button and the chosen building's name beside it
constexpr float kTitleMargin = 24;

// The window is placed by its centre, half a panel height (130) above screenH - originY, so its
// lower edge rests on that line. The caller keeps the returned window and removes it when its
// panel closes.
gameui::WindowPtr openPanel(engine::Group* layer, std::function<void()> onclose)
{
    gameui::WindowParams params;
    params.height = kPanelHeight;
    params.y = static_cast<float>(screenH - originY - kPanelHeight / 2);
    params.group = layer;
    params.onclose = std::move(onclose);
    gameui::WindowPtr window = gameui::createDefaultWideWindow(params);
    window->show({.animate = "fromDown"});
    return window;
}

// A track with a bar over it, `fraction` of its length, left-aligned at x.
void addBar(engine::Group* group, float x, float y, float length, double fraction, const PaletteColor& colour)
{
    // A rectangle is placed by its centre, so half the length is added to put the left end at x.
    // For length 160 and fraction 0.25 the filled part is 40 long and is centred at x + 20.
    auto track = engine::newRect(group, x + length / 2, y, length, 8);
    track->setFillColor(0, 0, 0, 0.5f);
    const auto filled = static_cast<float>(length * std::clamp(fraction, 0.0, 1.0));
    // A fraction of 0 or less leaves the bare track, with no bar of zero width over it.
    if (filled > 0) {
        auto bar = engine::newRect(group, x + filled / 2, y, filled, 8);
        const engine::Color c = ui::toColor(colour);
        bar->setFillColor(c.r, c.g, c.b, c.a);
    }
}

} // namespace

// Refreshes the bar and the number from the unit's current production. It changes nothing when the
// unit is gone, does not produce, has no capacity, or the bar and number are not set yet, so
// whoever builds the scale must set those fields before the first call.
void FillingScale::updateProgress()
{
    const PlanetTileUnitPtr tileUnit = unit.lock();
    auto* producer = tileUnit ? dynamic_cast<Producer*>(tileUnit->unit.get()) : nullptr;
    const std::optional<GenerateCapacity> capacity = producer ? producer->maxGenerateCapacity() : std::nullopt;
    if (!capacity || !bar || !number) {
        return;
    }
    const double cap = capacity->v;
    const auto generated = static_cast<double>(producer->currentGeneratedValue());
    double shown = 0, fraction = 0;
    if (tileUnit->isShip) {
        // the bar is the ship's 240-second bomb clock
        shown = generated;
        const auto* ship = dynamic_cast<const GameShip*>(tileUnit->unit.get());
        const double seconds = ship ? static_cast<double>(ship->currentGeneratedSeconds()) : 0;
        // The fraction follows elapsed seconds, not the amount: 60 seconds fill a quarter, 70 of
        // the track's 280. The number beside it is the generated amount and is not capped here.
        fraction = std::min(seconds, 240.0) / 240;
    } else {
        // A building's number stops at its capacity: 30 generated with a capacity of 20 shows 20
        // and a full bar. A capacity of 0 gives an empty bar and avoids the division.
        shown = std::min(generated, cap);
        fraction = cap > 0 ? shown / cap : 0;
    }
    const auto filled = static_cast<float>(kTrackLength * std::clamp(fraction, 0.0, 1.0));
    bar->width = filled;
    // The centre moves with the width so that the left end stays at 0 and the bar grows to the
    // right.
    bar->x = filled / 2;
    bar->isVisible = filled > 0;
    number->setText(engine::numberToText(static_cast<int64_t>(shown)));
}

// Shares half the window width plus 220 among the items, less a gap of 12 each, with 140 as the
// upper limit. For a width of 1000, six items get 720 / 6 - 12 = 108, while four would get 168 and
// are cut to 140. An empty list returns early to avoid dividing by zero.
double PlanetView::arrangeItemSize(double windowWidth, size_t count)
{
    if (count == 0) {
        return 140;
    }
    return std::min((windowWidth / 2 + 220) / static_cast<double>(count) - 12, 140.0);
}

// Goes over the whole grid instead of remembering which cell was marked, so both panels can use it
// on closing. A mark for a newly opened panel must therefore be set after the previous panel has
// been closed.
void PlanetView::clearSelection()
{
    if (!model_) {
        return;
    }
    for (const auto& [key, cell] : model_->getTileDataArray()) {
        cell->clearTileData();
    }
}

// ---- the build panel

void PlanetView::touchCellForArrange(const PlanetCellTouch& touch)
{
    touchCell();
    // When this tap has just opened the home-attack dialogue, the build panel must not open as
    // well.
    if (model_->isStartHomeAttack()) {
        return;
    }
    showArrangeView(true, model_->avaliableBuildings(), touch.tileData);
}

// Takes away the preview and the name with its build button, but leaves the panel and its list, so
// chooseArrangeItem can use it to change from one building to another. The preview never joined
// the model's units, so nothing has to be removed there.
void PlanetView::removeArrangePreview()
{
    if (arrangeUnit) {
        clearUnitHooks(arrangeUnit);
        if (PlanetUnitView* shown = unitViewOf(arrangeUnit)) {
            shown->onDied();
        }
        arrangeUnit.reset();
    }
    if (unitDescriptionView) {
        unitDescriptionView->removeSelf();
        unitDescriptionView.reset();
    }
}

// Safe to call with nothing open, which is how showArrangeView begins. The early return matters
// then: clearSelection covers the whole grid and would also touch a cell marked for the
// information panel.
void PlanetView::closeArrangeView()
{
    if (!arrangeView && !arrangeUnit && !unitDescriptionView) {
        return;
    }
    clearSelection();
    removeArrangePreview();
    arrangeUnitGroups.clear();
    if (arrangeView) {
        arrangeView->removeSelf();
        arrangeView.reset();
    }
    arrangeCell_ = nullptr;
    // Lifts the lock that buildArranged sets, so the next panel accepts choices again.
    arrangeBuilt_ = false;
}

// Opens the panel for one cell, or just closes it when show is false or there is no cell. The
// window's own close handler comes back here with false, so each way of closing runs the same
// clean-up.
void PlanetView::showArrangeView(bool show, const std::vector<GameObjectPtr>& units, PlanetTileData* tileData)
{
    closeArrangeView();
    if (!show || !tileData) {
        return;
    }
    arrangeCell_ = tileData;
    // Set after closeArrangeView, whose clearSelection runs over this cell too.
    tileData->selectedForPlayerArrange = true;
    tileData->updateColorForAction();
    gameui::WindowPtr window = openPanel(windowLayer_.get(), [this] { showArrangeView(false); });
    window->name = "arrangeView";
    arrangeView = window;

    const double a = arrangeItemSize(window->windowWidth, units.size());
    const auto size = static_cast<float>(a);
    // the list sits in the panel's upper part, centred
    const float listWidth = static_cast<float>(units.size()) * (size + 12) - 12;
    float x = -listWidth / 2 + size / 2;
    const float y = -kPanelHeight / 2 + 100;
    for (size_t i = 0; i < units.size(); ++i, x += size + 12) {
        const auto* building = dynamic_cast<const GameBuilding*>(units[i].get());
        if (!building) {
            continue;
        }
        ArrangeItem item;
        item.unit = units[i];
        auto group = engine::newGroup(window->content.get());
        group->x = x;
        group->y = y;
        item.avatar =
            ui::createImageRect({.image = building->avatarPath(), .width = size, .height = size, .group = group.get()});
        // Both pictures are created at once, one over the other, and a choice only switches which
        // of them is visible.
        item.avatarSelected = ui::createImageRect(
            {.image = building->avatarPath({.selected = true}), .width = size, .height = size, .group = group.get()});
        item.avatarSelected->isVisible = false;
        ui::TextObjectPtr title = ui::createText({.text = engine::utf8Upper(building->name()),
                                                  .y = size / 2 + 16,
                                                  .size = 28,
                                                  .font = pFont.textFont,
                                                  .group = group.get()});
        // Shrinks a name that is wider than its picture and never enlarges one: a name 216 wide
        // over a picture of 108 is drawn at half scale.
        if (const float shown = title->textObject->width; shown > size) {
            title->xScale = title->yScale = size / shown;
        }
        ui::ButtonParams button;
        // The touch area takes in the name under the picture. With a size of 108 it is 138 high
        // and centred at 15, so it reaches from -54, the picture's top, to 84, below the name
        // centred at 70.
        button.width = size + 10;
        button.height = size + 30;
        button.y = 15;
        button.group = group.get();
        button.onpress = [this, i](ui::Button*) { chooseArrangeItem(i); };
        item.onavatarbutton = ui::createButton(std::move(button));
        item.onavatarbutton->name = "arrange_" + building->id();
        arrangeUnitGroups.push_back(std::move(item));
    }
}

// Marks the chosen item, puts a half-transparent preview on the cell and shows the name with the
// build button above the panel. Nothing is saved or charged here; that waits for buildArranged.
void PlanetView::chooseArrangeItem(size_t index)
{
    // Taps are refused once building has begun, because the panel stays open while the sparks
    // play, and also when the index or the panel no longer exists.
    if (arrangeBuilt_ || index >= arrangeUnitGroups.size() || !arrangeCell_ || !arrangeView) {
        return;
    }
    for (size_t i = 0; i < arrangeUnitGroups.size(); ++i) {
        arrangeUnitGroups[i].avatar->isVisible = i != index;
        arrangeUnitGroups[i].avatarSelected->isVisible = i == index;
    }
    removeArrangePreview();
    const GameObjectPtr& unit = arrangeUnitGroups[index].unit;
    // the preview stands on the cell without joining the model's units and lets taps through to the cell
    arrangeUnit = model_->createTileUnit(planetOwners::me, unit);
    // createTileUnit takes no cell, so the position is set here, before the view is made.
    arrangeUnit->setPosition(arrangeCell_->position.x, arrangeCell_->position.y);
    if (PlanetUnitViewPtr preview = addUnitView(arrangeUnit)) {
        preview->alpha = 0.5f;
        preview->name = "arrangePreview";
        if (preview->button) {
            preview->button->removeSelf();
            preview->button.reset();
        }
    }
    // The building is only a candidate at this point, so no resource-update callback may stay on
    // it. The same object goes to the model if the player builds it.
    if (Producer* producer = dynamic_cast<Producer*>(unit.get())) {
        producer->resourceUpdatesTimerCallback = nullptr;
    }

    auto* window = dynamic_cast<gameui::Window*>(arrangeView.get());
    unitDescriptionView = engine::newGroup(window->content.get());
    // The group's y is -130 - 60 - 4 = -194, so a button 120 high spans -254 to -134 and ends 4
    // above the panel's edge.
    unitDescriptionView->name = "unitDescriptionView";
    // just above the panel's top edge
    unitDescriptionView->y = -kPanelHeight / 2 - kBuildButtonH / 2 - 4;
    ui::TextObjectPtr title = ui::createText({.text = engine::utf8Upper(unit->name()),
                                              .size = 45,
                                              .font = pFont.titleFont,
                                              .color = pColor.green,
                                              .group = unitDescriptionView.get()});
    title->name = "arrangeTitle";
    // The name stands beside the button, on the side away from the chosen cell: above the button it would lie
    // over the ship, and on the cell's side over the preview.
    const float room = static_cast<float>(centerX - originX) - kBuildButtonW / 2 - 2 * kTitleMargin;
    if (const float shown = title->textObject->width; shown > room) {
        title->xScale = title->yScale = room / shown;
    }
    // The text object's width is taken before scaling, so the scale is applied here to get what is
    // really seen.
    const float halfShown = title->textObject->width * title->xScale / 2;
    // Columns 1 to 3 put the name on the right and columns 4 and 5 on the left. A name 200 wide on
    // screen is then centred 225 + 24 + 100 = 349 from the middle.
    const bool nameOnRight = arrangeCell_->position.x <= 3;
    title->x = (nameOnRight ? 1.f : -1.f) * (kBuildButtonW / 2 + kTitleMargin + halfShown);
    std::vector<Resource> price;
    for (const auto& [name, amount] : unit->price()) {
        price.push_back(amount);
    }
    gameui::PriceButtonParams button;
    button.w = kBuildButtonW;
    button.h = kBuildButtonH;
    button.button.group = unitDescriptionView.get();
    // the caption ends at the button's right, above the price row, clear of the icon on the left
    button.button.caption = {.text = LOC("button.build"), .size = 40, .align = ui::Align{.x = 1}};
    button.button.offset = {.x = kBuildButtonW / 2 - 24, .y = -22};
    button.button.iconParams = gameui::IconParams{.icon = "icon-build"};
    button.priceData = price;
    button.priceViewOptions.verticalAligment = "bottom";
    button.onPress = [this](ui::Button*) { buildArranged(); };
    // buildArranged looks the button up by this name to block further taps, so the two must stay
    // the same.
    gameui::createPriceButton(button)->name = "buildButton";
}

// Checks the price, locks the panel, removes the preview, hands the building to the model, charges
// for it and then plays the sparks. The order matters: a refusal has to come before anything
// changes, and the charge follows a successful placement.
void PlanetView::buildArranged()
{
    if (arrangeBuilt_ || !arrangeUnit || !arrangeCell_) {
        return;
    }
    GameModel* game = GameModel::existing();
    if (!game) {
        return;
    }
    // A reference of its own, because arrangeUnit is reset before the building goes to the model.
    const GameObjectPtr unit = arrangeUnit->unit;
    IncMainResourcesParams price = GameModel::priceBatch(unit->price());
    // The same batch serves the check here and the charge below. On a refusal the preview and the
    // panel stay as they are, so the player can choose another building.
    if (const ResourceChangeResult refused = game->checkPrice(price); !refused.value) {
        postMissingResource(refused.resourceType, LOC("main.notEnoughtResource"));
        return;
    }
    // From here until the panel closes, this method and chooseArrangeItem refuse further taps.
    // Without it a second press during the sparks could start another placement and another
    // charge.
    arrangeBuilt_ = true;
    for (ArrangeItem& item : arrangeUnitGroups) {
        item.onavatarbutton->enabled(false);
    }
    if (auto* build = dynamic_cast<ui::Button*>(unitDescriptionView->findByName("buildButton"))) {
        build->ignoreTouch(true);
    }
    PlanetTileData* cell = arrangeCell_;
    // the preview goes; the real building takes its place
    clearUnitHooks(arrangeUnit);
    if (PlanetUnitView* shown = unitViewOf(arrangeUnit)) {
        shown->onDied();
    }
    // Cleared so that closing the panel later does not call onDied on the preview a second time.
    arrangeUnit.reset();
    // The building is saved before the price is charged: a kill between the two writes costs the game, never
    // the player.
    const PlanetTileUnitPtr built =
        model_->addUnitPlayer({.unit = unit, .player = planetOwners::me, .tileData = cell, .oldUnit = nullptr});
    // If the model placed nothing, nothing is charged or logged.
    if (built) {
        const ResourceChangeResult charged = game->incMainResources(price);
        if (const auto* building = dynamic_cast<const GameBuilding*>(unit.get())) {
            logSpentResources(charged, building->buildingType().value_or(""));
        }
    }
    PlanetUnitViewPtr shown = built ? addUnitView(built) : nullptr;
    // Without a view no animation will run, and it is the animation that normally closes the
    // panel, so the panel is closed here.
    if (!shown) {
        showArrangeView(false);
        return;
    }
    // Stays hidden until the animation's half-way callback, so the building appears from behind
    // the sparks.
    shown->gameView->isVisible = false;
    // The sparks go on after this method returns, and the view or the panel may be removed
    // meanwhile. Weak references let the callback notice that without keeping either alive.
    std::weak_ptr<PlanetUnitView> weakView = shown;
    std::weak_ptr<engine::Group> builtFrom = arrangeView;
    buildAnimationTileData(built,
                           [this, weakView, builtFrom] {
                               if (const PlanetUnitViewPtr view = weakView.lock()) {
                                   view->gameView->isVisible = true;
                               }
                               // only the panel this was built from; one opened since on another cell stays
                               if (arrangeView && arrangeView == builtFrom.lock()) {
                                   showArrangeView(false);
                               }
                           },
                           {});
}

// ---- the build animation

void PlanetView::buildAnimationTileData(const PlanetTileUnitPtr& tileUnit, std::function<void()> onHalf,
                                        std::function<void()> onComplete)
{
    // With no view neither callback is called. A caller whose clean-up depends on them has to
    // check for the view first, as destroyTileUnit does.
    PlanetUnitView* shown = unitViewOf(tileUnit);
    if (!shown) {
        return;
    }
    gameui::playInterfaceSound("updateFinish");
    static constexpr std::array<std::array<float, 2>, 13> kOffsets{{{0, 0},
                                                                    {0, -100},
                                                                    {-50, 0},
                                                                    {-50, -100},
                                                                    {100, -50},
                                                                    {50, -100},
                                                                    {50, 0},
                                                                    {-100, -50},
                                                                    {100, 0},
                                                                    {-100, 0},
                                                                    {0, -50},
                                                                    {-50, -50},
                                                                    {50, -50}}};
    // One counter shared by the sparks. Their transition callbacks hold it, so it outlives this
    // method and goes with the last of them.
    struct Count {
        size_t removed = 0;
        std::function<void()> onHalf, onComplete;
    };
    auto count = std::make_shared<Count>(Count{0, std::move(onHalf), std::move(onComplete)});
    for (const auto& [dx, dy] : kOffsets) {
        auto spark =
            ui::createImageRect({.image = kSparkImage, .width = 60, .height = 60, .group = shown, .x = dx, .y = dy});
        spark->name = "spark";
        // Invisible until its own random delay has passed, then it fades in as it grows.
        spark->alpha = 0;
        engine::TransitionParams grow;
        // The random delay of up to 300 spreads the sparks out. With 150 to grow, a pause of 30
        // and 150 to shrink, a spark is gone between 330 and 630 after the start.
        grow.delay = static_cast<double>(engine::random(0, 300));
        grow.time = 150;
        grow.xScale = grow.yScale = 3;
        grow.alpha = 1;
        grow.onComplete = [count](engine::DisplayObject& object) {
            engine::TransitionParams shrink;
            shrink.delay = 30;
            shrink.time = 150;
            shrink.xScale = shrink.yScale = 0.3f;
            shrink.onComplete = [count](engine::DisplayObject& done) {
                done.removeSelf();
                ++count->removed;
                // With 13 sparks, 13 / 2 is 6, so onHalf runs when the sixth spark is removed and
                // onComplete when the thirteenth is. Testing for equality makes each run just
                // once.
                if (count->removed == kOffsets.size() / 2 && count->onHalf) {
                    count->onHalf();
                }
                if (count->removed == kOffsets.size() && count->onComplete) {
                    count->onComplete();
                }
            };
            engine::transition::to(object.shared_from_this(), shrink);
        };
        engine::transition::to(spark, grow);
    }
}

// ---- the building-information panel

void PlanetView::closeBuildingInfoView()
{
    if (!buildingInfoView) {
        return;
    }
    clearSelection();
    // The generation bar is part of the panel's content, so the scene's reference to it is dropped
    // together with the panel.
    buildingInfoView->removeSelf();
    buildingInfoView.reset();
    fillingScale.reset();
}

// Builds the panel from the unit's type: a producing building such as a farm gets a store bar,
// other buildings a description and the ship neither. The generation bar depends on the unit
// having a capacity, and the buttons on its type and next level. The cell is optional and serves
// only for the mark.
void PlanetView::showBuildingInfoView(bool show, const PlanetTileUnitPtr& tileUnit, PlanetTileData* tileData)
{
    closeBuildingInfoView();
    if (!show || !tileUnit || !tileUnit->unit) {
        return;
    }
    if (tileData) {
        tileData->selectedForBuildingInfo = true;
        tileData->updateColorForAction();
    }
    gameui::WindowPtr window = openPanel(windowLayer_.get(), [this] { showBuildingInfoView(false, nullptr, nullptr); });
    window->name = "buildingInfoView";
    buildingInfoView = window;
    engine::Group* content = window->content.get();
    GameObject& object = *tileUnit->unit;
    const auto* building = dynamic_cast<const GameBuilding*>(&object);
    const std::string type = buildingTypeOf(*tileUnit);
    const float left = static_cast<float>(-window->windowWidth / 2 + 60);
    const float top = -kPanelHeight / 2;

    // the title: the full name, the level and "gen"
    const std::string fullName = building ? building->name({.full = true}) : object.name();
    const auto* shipModel = dynamic_cast<const GameShipBase*>(&object);
    // A building gives its generation as a number and a ship as text. Anything else falls back to
    // the generation field of its custom params, or 1 without one.
    const std::string level = building    ? std::to_string(building->generation())
                              : shipModel ? shipModel->generation()
                                          : std::to_string(engine::getInt(object.customParams(), "generation", 1));
    ui::createText({.text = engine::utf8Upper(fullName) + " " + level + " " + LOC("gen"),
                    .x = left,
                    .y = top + 55,
                    .size = 45,
                    .font = pFont.titleFont,
                    .color = pColor.green,
                    .align = ui::Align{.x = 0},
                    .group = content})
        ->name = "infoTitle";

    // the generation bar
    if (auto* producer = dynamic_cast<Producer*>(&object); producer && producer->maxGenerateCapacity()) {
        const double cap = producer->maxGenerateCapacity()->v;
        auto bar = std::make_shared<FillingScale>();
        content->insert(bar);
        bar->name = "fillingScale";
        bar->unit = tileUnit;
        // Aligned to the right: in a window 1000 wide the track starts at 500 - 60 - 280 = 160 and
        // ends at 440, which is 60 inside the edge.
        bar->x = static_cast<float>(window->windowWidth / 2 - 60 - kTrackLength);
        bar->y = top + 55;
        ui::createText({.text = LOC(tileUnit->isShip ? "b_generate_bombs" : "b_generate"),
                        .y = -30,
                        .size = 24,
                        .color = pColor.green,
                        .align = ui::Align{.x = 0},
                        .group = bar.get()});
        auto track = engine::newRect(bar.get(), kTrackLength / 2, 0, kTrackLength, 8);
        track->setFillColor(0, 0, 0, 0.5f);
        bar->bar = engine::newRect(bar.get(), 0, 0, 0, 8);
        const engine::Color c = ui::toColor(pColor.green);
        bar->bar->setFillColor(c.r, c.g, c.b, c.a);
        bar->number = ui::createText(
            {.text = "0", .y = 24, .size = 24, .color = pColor.green, .align = ui::Align{.x = 0}, .group = bar.get()});
        ui::createText({.text = engine::numberToText(cap),
                        .x = kTrackLength,
                        .y = 24,
                        .size = 24,
                        .color = pColor.green,
                        .align = ui::Align{.x = 1},
                        .group = bar.get()});
        // Comes after the unit, the bar and the number are set; earlier it would return without
        // effect and leave the placeholder 0 and an empty bar.
        bar->updateProgress();
        fillingScale = bar;
    }

    const auto* hull = dynamic_cast<const GameShipBase*>(&object);
    const bool hasNext = building ? building->nextLevel().has_value() : hull && hull->nextLevel().has_value();
    // Defined by exclusion: a type outside these five counts as producing, and so does a building
    // without a type.
    const bool producing =
        type != "ship" && type != "citadel" && type != "fort" && type != "house" && type != "factory";
    bool emptyStore = false;
    if (producing && building) {
        // the store bar of a producing building
        const Record* store =
            (building->defaultFeatures() ? engine::findField(*building->defaultFeatures(), "store") : nullptr);
        const double catalogue = store ? engine::asNumber(*store) : 0;
        const auto current = static_cast<double>(building->currentStoreValue());
        // An empty store turns the label and the number red, and further down it makes the improve
        // button orange.
        emptyStore = current <= 0;
        const PaletteColor colour = emptyStore ? pColor.red : pColor.green;
        auto bar = engine::newGroup(content);
        bar->name = "storeBar";
        bar->x = left;
        bar->y = top + 140;
        ui::createText({.text = engine::utf8Upper(LOC("txt.rest")),
                        .y = -28,
                        .size = 24,
                        .color = colour,
                        .align = ui::Align{.x = 0},
                        .group = bar.get()});
        // 30 left of 120 fills a quarter, 40 of the 160. A store above the catalogue value fills
        // the bar without overrunning it, while the number beside it still shows the real amount.
        addBar(bar.get(), 0, 0, kStoreLength, catalogue > 0 ? std::min(current, catalogue) / catalogue : 0,
               pColor.green);
        std::string resource;
        if (const Record* generate =
                building->defaultFeatures() ? engine::findField(*building->defaultFeatures(), "generate") : nullptr;
            generate && generate->is_object() && !generate->empty()) {
            // The key is the resource's name and picks the icon; with several keys the last one in
            // the record's order is kept.
            for (const auto& [key, value] : generate->items()) {
                resource = key;
            }
        }
        ui::createImageRect({.image = "GameResources/interface/price-" + resource + "@2x.png",
                             .width = 28,
                             .height = 28,
                             .group = bar.get(),
                             .x = kStoreLength + 30});
        ui::createText({.text = std::to_string(static_cast<int64_t>(current)),
                        .x = kStoreLength + 52,
                        .size = 24,
                        .color = colour,
                        .align = ui::Align{.x = 0},
                        .group = bar.get()})
            ->name = "storeValue";
    } else if (type != "ship") {
        // hung from its top under the title, so a long description grows down into the panel, not into the title
        ui::createText({.text = object.description(),
                        .x = left,
                        .y = top + 88,
                        .size = 24,
                        .font = pFont.textFont,
                        .align = ui::Align{.x = 0, .y = 0},
                        .text_align = "left",
                        .width = 450,
                        .group = content})
            ->name = "infoDescription";
    }

    // the buttons, at the panel's lower right
    const float buttonsY = kPanelHeight / 2 - 75;
    float buttonX = static_cast<float>(window->windowWidth / 2 - 60);
    // Places buttons from right to left; buttonX is the right edge for the next one. In a window
    // 1000 wide it starts at 440, so a button of 400 is centred at 240 and the next one's right
    // edge is at 20. It captures locals by reference and may run only within this method, whereas
    // the onpress it receives is kept and must capture by value.
    const auto addButton = [&](const std::string& name, const std::string& caption, const std::string& icon, float w,
                               float h, bool orange, std::function<void()> onpress) {
        gameui::DefaultButtonParams params;
        params.width = w;
        params.height = h;
        params.x = buttonX - w / 2;
        params.y = buttonsY;
        params.group = content;
        params.orange = orange;
        params.caption = {.text = LOC(caption)};
        params.iconParams = gameui::IconParams{.icon = icon};
        params.onpress = [onpress = std::move(onpress)](ui::Button*) { onpress(); };
        gameui::createDefaultButton(params)->name = name;
        buttonX -= w + 20;
    };
    // The button handlers outlive this method. They hold the unit and the scene weakly, so a press
    // or an answer that comes after either is gone does nothing instead of keeping it alive.
    const std::weak_ptr<PlanetTileUnit> weakUnit = tileUnit;
    const std::weak_ptr<gameui::ScreenBase> weakScene = screenSelf();
    const auto openConfirmation = [this, weakUnit, weakScene](const std::string& category) {
        const PlanetTileUnitPtr unit = weakUnit.lock();
        if (!unit) {
            return;
        }
        gameui::ConfirmationParams params;
        params.category = category;
        params.tileUnit = unit;
        params.buttonCallback = [weakUnit, weakScene](const gameui::ConfirmationAction& action) {
            const auto scene = std::dynamic_pointer_cast<PlanetView>(weakScene.lock());
            if (scene) {
                scene->onConfirmationAction(weakUnit.lock(), action);
            }
        };
        gameModelShowView(gameui::confirmationView(std::move(params)));
    };
    if (type == "ship") {
        addButton("flyAwayButton", "button.flyaway", "icon-launch", 400, 104, true, [this] {
            if (GameModel* game = GameModel::existing(); game && game->analytics) {
                game->analytics->logGA({"level", Record{{"eventId", "level:firstFlyAway"}}});
            }
            gameui::ShowViewParams params;
            params.view = "GameViews.ShuttleLandingView";
            // Runs later, from the landing view, so it looks the game up again. The planet and
            // hole keys are erased from a local copy, and the game's location changes only at
            // setSpaceLocation. The galaxy is then updated before the space scene opens.
            params.data.showLaunchAnimation = [] {
                GameModel* game = GameModel::existing();
                if (!game) {
                    return;
                }
                Record location = game->spaceLocation();
                for (const char* key : {"holeIds", "holeId", "planetId"}) {
                    location.erase(key);
                }
                game->setSpaceLocation(location);
                game->updateGalaxy();
                engine::SceneOptions options;
                options.effect = "fade";
                options.time = 200;
                engine::scenes::gotoScene("GameViews.SpaceScene", options);
            };
            gameModelShowView(std::move(params));
        });
    } else if (type == "citadel" || type == "fort" || type == "house" || type == "factory") {
        // The citadel and the fort share one screen.
        const std::string view = type == "house"     ? "GameViews.ConverterView"
                                 : type == "factory" ? "GameViews.FactoryView"
                                                     : "GameViews.CitadelView";
        addButton("onenterbutton", "button.enter", "icon-enter", 400, 104, false, [this, weakUnit, view] {
            const PlanetTileUnitPtr unit = weakUnit.lock();
            PlanetUnitView* shown = unitViewOf(unit);
            if (!unit) {
                return;
            }
            touchCell();
            gameui::ShowViewParams params;
            params.view = view;
            params.isModal = true;
            params.data.objects["unit"] = unit->unit;
            if (shown && shown->bubbleUnit) {
                params.data.objects["bubbleUnit"] = shown->bubbleUnit;
            }
            if (shown && shown->bubblecategoryId) {
                params.data.record["bubblecategoryId"] = *shown->bubblecategoryId;
            }
            // The house screen reports an improvement itself, through a callback that ends in
            // houseImproveHandler; the other screens opened here get none.
            if (view == "GameViews.ConverterView") {
                params.data.objects["buttonCallback"] = houseCallback();
            }
            gameModelShowView(std::move(params));
        });
    }
    // Destroying is offered only for a producing building with no next level. A ship, citadel,
    // fort, house or factory at its last level gets neither of these two buttons.
    if (hasNext) {
        const bool large = producing;
        addButton("improveButton", "button.improve", "icon-update", large ? 400 : 320, large ? 104 : 83.2f,
                  large && emptyStore, [openConfirmation] { openConfirmation("improve"); });
    } else if (producing) {
        addButton("destroyButton", "button.destroy", "icon-trash", 400, 104, false,
                  [openConfirmation] { openConfirmation("destroy"); });
    }
}

// ---- what the confirmation and the house screens answer

gameui::ConfirmationCallback PlanetView::houseCallback()
{
    // Held weakly because the house screen may answer after this scene is gone.
    std::weak_ptr<gameui::ScreenBase> weak = screenSelf();
    return [weak](const gameui::ConfirmationAction& action) {
        if (const auto scene = std::dynamic_pointer_cast<PlanetView>(weak.lock())) {
            scene->houseImproveHandler(action);
        }
    };
}

void PlanetView::onConfirmationAction(const PlanetTileUnitPtr& tileUnit, const gameui::ConfirmationAction& action)
{
    // The unit is null when it disappeared while the confirmation was open; the answer is then
    // dropped.
    if (!tileUnit || !model_) {
        return;
    }
    if (action.action == "destroy") {
        destroyTileUnit(tileUnit);
    } else if (action.action == "improve" && action.nextUnit) {
        // The ship is exchanged through the game model, while a building is exchanged on its cell.
        if (tileUnit->isShip) {
            swapShip(action.nextUnit, true);
        } else {
            replaceTileUnit(tileUnit, action.nextUnit);
        }
    }
}

// The house screen answers with game objects, not tile units, so the standing unit is found by
// comparing pointers with the old building. If it no longer stands on the planet, nothing happens.
void PlanetView::houseImproveHandler(const gameui::ConfirmationAction& action)
{
    if (action.action != "improve" || !action.nextUnit || !action.oldUnit || !model_) {
        return;
    }
    for (const PlanetTileUnitPtr& unit : model_->getUnits(planetOwners::me)) {
        if (unit->unit == action.oldUnit) {
            replaceTileUnit(unit, action.nextUnit);
            return;
        }
    }
}

void PlanetView::destroyTileUnit(const PlanetTileUnitPtr& tileUnit)
{
    touchCell();
    PlanetUnitView* shown = unitViewOf(tileUnit);
    if (!shown) {
        model_->removeUnitFromArray(tileUnit);
        return;
    }
    clearUnitHooks(tileUnit);
    // the building goes from the model and the save now; the sparks only show it
    model_->removeUnitFromArray(tileUnit);
    // The unit is already out of the model, and its view remains only to carry the sparks: its
    // picture is hidden half-way and the view is disposed of at the end.
    std::weak_ptr<PlanetUnitView> weakView = std::dynamic_pointer_cast<PlanetUnitView>(shown->shared_from_this());
    buildAnimationTileData(
        tileUnit,
        [weakView] {
            if (const PlanetUnitViewPtr view = weakView.lock()) {
                view->gameView->isVisible = false;
            }
        },
        [weakView] {
            if (const PlanetUnitViewPtr view = weakView.lock()) {
                view->onDied();
            }
        });
}

// Exchanges two views under one burst of sparks. The caller has already hidden the new view and
// must make sure the old unit still has one, since without it no callback would show the new view.
void PlanetView::playSwap(const PlanetTileUnitPtr& old, const PlanetUnitViewPtr& shown)
{
    PlanetUnitView* oldShown = unitViewOf(old);
    if (!oldShown) {
        return;
    }
    std::weak_ptr<PlanetUnitView> weakOld = std::dynamic_pointer_cast<PlanetUnitView>(oldShown->shared_from_this());
    std::weak_ptr<PlanetUnitView> weakNew = shown;
    buildAnimationTileData(
        old,
        [weakOld, weakNew] {
            if (const PlanetUnitViewPtr view = weakOld.lock()) {
                // Only the picture is hidden, not the whole view: the sparks are the view's
                // children and would vanish with it.
                view->gameView->isVisible = false;
            }
            if (const PlanetUnitViewPtr view = weakNew.lock()) {
                view->gameView->isVisible = true;
            }
        },
        [weakOld] {
            if (const PlanetUnitViewPtr view = weakOld.lock()) {
                view->removeSelf();
            }
        });
}

// Puts the next building on the old one's cell. The cell is looked up before anything is removed,
// so a position off the grid leaves everything unchanged.
void PlanetView::replaceTileUnit(const PlanetTileUnitPtr& old, const GameObjectPtr& next)
{
    PlanetTileData* cell = model_->tileAtPosition(old->position);
    if (!cell) {
        return;
    }
    clearUnitHooks(old);
    // one save with the new building in the old one's place: two would lose both to a kill between them
    model_->removeUnitFromArray(old, false);
    const PlanetTileUnitPtr built =
        model_->addUnitPlayer({.unit = next, .player = planetOwners::me, .tileData = cell, .oldUnit = old->unit});
    // the old view stays for the animation; the cell's tile unit no longer holds it
    const engine::GroupPtr oldView = old->view;
    PlanetUnitViewPtr shown = built ? addUnitView(built) : nullptr;
    if (shown) {
        shown->gameView->isVisible = false;
    }
    touchCell();
    // The exchange needs both views. If either is missing, the old one is removed and the new one,
    // hidden just above, is shown at once.
    if (!oldView || !shown) {
        if (oldView) {
            oldView->removeSelf();
        }
        if (shown) {
            shown->gameView->isVisible = true;
        }
        return;
    }
    playSwap(old, shown);
}

void PlanetView::swapShip(const GameObjectPtr& newShip, bool animated)
{
    GameModel* game = GameModel::existing();
    if (!game || !newShip || !model_) {
        return;
    }
    touchCell();
    // Keeps the old unit alive for the exchange, since tileUnitShip is read again below for the
    // new ship.
    const PlanetTileUnitPtr old = model_->tileUnitShip;
    if (old) {
        clearUnitHooks(old);
    }
    // The game's ship has to change before the model builds the ship's tile unit again, or the
    // unit would be made for the old ship.
    game->changeShip({newShip->id(), newShip});
    model_->createUnitsPlayer(planetOwners::ship);
    const PlanetUnitViewPtr shown = addUnitView(model_->tileUnitShip);
    // The new view has not been hidden yet, so with no old view to replace it simply stays
    // visible.
    if (!old || !unitViewOf(old)) {
        return;
    }
    if (!animated || !shown) {
        unitViewOf(old)->removeSelf();
        return;
    }
    shown->gameView->isVisible = false;
    playSwap(old, shown);
}

// A bought ship appears at once, without sparks. The old ship is not needed from the caller, as
// swapShip takes it from the model.
void PlanetView::boughtShipCallback(const ChangeShipParams& bought)
{
    swapShip(bought.newShip, false);
}
