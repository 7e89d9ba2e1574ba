/*
 * Draws the birth and revival panel and the column of implants beside it, and turns taps into
 * calls on the screen's model. Selecting a unit stores it in the model first, then rebuilds the
 * display from what the model answers. A tapped implant moves from the model's pool into a model
 * slot and gets a button in the slot's window; tapping that button sends it back. Stats are
 * refreshed after such moves. Paying starts the conversion, and job messages switch between the
 * normal layout and the progress window. The slots themselves live in the model, so the buttons
 * here have to be kept in step with them.
 */
#include "GameViews/ConverterView/ConverterPanel.hpp"

#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameViews/ConverterView.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/KitSound.hpp"

#include <engine/log.hpp>

#include <algorithm>
#include <cmath>

using namespace houselayout;

namespace {

constexpr float kUnitW = 190, kUnitH = 390, kUnitY = -45;
constexpr float kSlot = 100;
constexpr float kLeftX = kPanelX - 230, kRightX = kPanelX + 230;
// Three tiles fill the visible height of the list, so scrolling starts to matter with the fourth
// offer.
constexpr float kTileH = kListH / 3;

// Slots are 130 apart and centred on the unit boxes: indexes 0, 1 and 2 give -175, -45 and 85, so
// the middle slot is level with the "+" and "=" signs.
float slotY(size_t index)
{
    return kUnitY - 130 + 130 * static_cast<float>(index);
}

// A plus is written for positive values only. A negative value brings its own minus from the
// number and zero stays unsigned.
std::string effectText(const ImplantOffer& offer)
{
    const double value = engine::asNumber(offer.feature.getValue());
    return (value > 0 ? "+" : "") + engine::numberToText(value) + (offer.calculateWithPercent ? "%" : "");
}

} // namespace

ConverterPanel::ConverterPanel(ConverterView& screen) : screen_(&screen) {}

// The spines_ list exists for this call: unitGroup registers each skeleton it loads, and here
// their tracks and listeners are dropped before the references go.
void ConverterPanel::stopSkeletons()
{
    for (const SkeletonObjectPtr& spine : spines_) {
        if (spine) {
            spine->clearTracks();
            spine->removeEventListeners();
        }
    }
    spines_.clear();
}

// Skeletons come first, while their groups are still in the panel. shownUnit_ and deadSps_ are
// left alone on purpose: removeProgressWindow passes shownUnit_ by reference into setContainer,
// which calls this before it reads the item, so resetting it here would turn that item into null
// halfway through.
void ConverterPanel::clear()
{
    stopSkeletons();
    removeAll();
    frame_.reset();
    left_.reset();
    right_.reset();
    slotWindows_.clear();
    slotButtons_.clear();
    rightValues_.clear();
    action_.reset();
    armyFull_.reset();
    progress_.reset();
    progressBar_.reset();
    speed_.reset();
    preview_.reset();
}

// The model gets the unit before anything is drawn, because the offers, the price and the preview
// below are computed from its container and _gameType. A null item leaves an empty panel, and the
// empty parameters hide the implants column too.
void ConverterPanel::setContainer(const GameObjectPtr& item, bool deadSps)
{
    ConverterViewModel& rules = *screen_->model();
    rules.setContainer(item);
    clear();
    shownUnit_ = item;
    deadSps_ = item && deadSps;
    if (!item) {
        screen_->showReagentsView({});
        return;
    }
    frame_ = engine::newGroup(this);
    addFrame(frame_.get(), kPanelX, (kListTop + kListBottom) / 2, kPanelW, kListH + 12);
    screen_->showReagentsView({rules._gameType, deadSps_});
    screen_->selectEntryOf(item);

    // In a revival both boxes show the same crew member, on the left lying dead and on the right
    // alive with its born life. In a birth the right box shows a preview unit built from the
    // embryo, or the embryo itself if the preview could not be built. The right box hands its
    // texts to rightValues_ so that updateOptions can rewrite them.
    if (deadSps_) {
        left_ = unitGroup(*item, kLeftX, true, false, nullptr);
        right_ = unitGroup(*item, kRightX, false, true, &rightValues_);
    } else {
        left_ = unitGroup(*item, kLeftX, false, false, nullptr);
        preview_ = rules.toBornUnit();
        right_ = unitGroup(preview_ ? *preview_ : *item, kRightX, false, false, &rightValues_);
    }
    // The signs sit halfway between the slots and the boxes, 115 of the 230 units to either side.
    // They belong to left_, as do the slot windows, so hiding left_ hides them as well.
    for (const auto& [sign, x] : {std::pair{"+", kPanelX - 115}, std::pair{"=", kPanelX + 115}}) {
        ui::createText({.text = sign,
                        .x = x,
                        .y = kUnitY,
                        .size = 56,
                        .font = pFont.titleFont,
                        .color = pColor.main,
                        .group = left_.get()});
    }
    // slotWindows_, slotButtons_ and the model's slots() share one index. The null button pushed
    // here keeps the lists equally long while a slot is empty.
    for (size_t i = 0; i < 3; ++i) {
        auto window = engine::newGroup(left_.get());
        window->name = "houseSlot_" + std::to_string(i + 1);
        window->x = kPanelX;
        window->y = slotY(i);
        addFrame(window.get(), 0, 0, kSlot, kSlot);
        slotWindows_.push_back(window);
        slotButtons_.push_back(nullptr);
    }

    gameui::PriceButtonParams button;
    button.w = 440;
    button.h = 100;
    button.button.group = this;
    button.button.x = kPanelX;
    button.button.y = kActionY;
    button.button.caption = {.text = LOC(deadSps_ ? "t.house.revive" : "t.house.birth")};
    button.button.iconParams = gameui::IconParams{.icon = "icon-convert"};
    // The price depends on the unit now in the model: an embryo costs a fixed amount, a dead crew
    // member more with a higher generation.
    button.priceData = rules.convertationPrice();
    button.onPress = [this](ui::Button*) { pressAction(); };
    action_ = gameui::createPriceButton(button);
    action_->name = "houseAction";

    // This has to follow the creation of action_, since updateOptions returns early without it.
    // The check for jobs comes after the layout is complete, because a running job's messages hide
    // the button and fill the slot windows.
    updateOptions();
    rules.checkForActiveProgressEvent();

    // The limit stops births alone: a dead crew member of one's own is already counted in the
    // army, so reviving it adds nobody. Clearing _container also switches off setReagent,
    // pressAction and tapTile, which all return without a container. shownUnit_ still holds the
    // embryo.
    if (!deadSps_ && !rules.citadelArmyData().canCreate) {
        armyFull_ = ui::createText({.text = ui::upper(LOC("t.house.birth.false")),
                                    .x = kPanelX,
                                    .y = 0,
                                    .size = 34,
                                    .font = pFont.titleFont,
                                    .color = pColor.yellow,
                                    .text_align = "center",
                                    .width = kPanelW - 80,
                                    .group = this});
        armyFull_->name = "houseArmyFull";
        left_->isVisible = false;
        right_->isVisible = false;
        action_->isVisible = false;
        rules._container = nullptr;
    }
}

// Builds one unit box and returns its group. The values pointer has two roles: it receives the
// stat texts, and its presence marks the box as the result, which decides the names given to the
// group and the texts.
engine::GroupPtr ConverterPanel::unitGroup(GameObject& unit, float x, bool dying, bool bornLife,
                                           std::vector<ui::TextObjectPtr>* values)
{
    auto group = engine::newGroup(this);
    group->name = values ? "houseResult" : "houseUnit";
    addFrame(group.get(), x, kUnitY, kUnitW, kUnitH);
    const float feet = kUnitY + 10;
    SkeletonObjectPtr spine = unit.hasSpineObject() ? unit.loadSpineObject() : nullptr;
    if (spine) {
        // The unit's own view scale is multiplied by 0.3, and the skeleton's existing scale is
        // kept as a factor. A unit without spineInfoViewScale counts as 1 and so is shown at 0.3.
        const double scale = engine::getNumber(unit.spineData(), "spineInfoViewScale", 1) * 0.3;
        const auto& shown = spine->group();
        shown->xScale *= static_cast<float>(scale);
        shown->yScale *= static_cast<float>(scale);
        // a body lies across the box, its head to the right: it is drawn higher and to the left
        shown->x = dying ? x - 45 : x;
        shown->y = dying ? feet - 70 : feet;
        group->insert(shown);
        spine->setAnimationByType({dying ? "death" : "idle", std::nullopt}, !dying);
        spine->addEventListeners();
        spines_.push_back(spine);
    } else {
        // Without a skeleton the box shows the unit's avatar picture, and the embryo picture if it
        // has none.
        const ConverterViewParams look = unit.converterViewParams();
        ui::createImageRect({.image = look.avatarPath.value_or("GameResources/units/embrion_person@2x.png"),
                             .width = 90,
                             .height = 166,
                             .group = group.get(),
                             .x = x,
                             .y = feet - 90});
    }
    std::vector<ui::TextObjectPtr> shown;
    const std::vector<const ResourceType*> options = ConverterViewModel::shopUnitInfoOptions();
    for (size_t i = 0; i < options.size(); ++i) {
        // With feet at -35 the four rows come at -5, 31, 67 and 103, from the top down in the
        // order of shopUnitInfoOptions.
        const float y = feet + 30 + 36 * static_cast<float>(i);
        ui::createImageRect({.image = "GameResources/interface/battle/b-info-c@2x.png",
                             .width = kUnitW - 40,
                             .height = 30,
                             .group = group.get(),
                             .x = x - 5,
                             .y = y});
        ui::createImageRect({.image = "GameResources/interface/battle/b-info-r@2x.png",
                             .width = 14,
                             .height = 30,
                             .group = group.get(),
                             .x = x + kUnitW / 2 - 28,
                             .y = y});
        const OptionIconParams icon = unit.createInfoOption(options[i]).optionIconParams();
        ui::createImageRect({.image = "GameResources/interface/" + icon.icon + "@2x.png",
                             .width = 26,
                             .height = 26,
                             .group = group.get(),
                             .x = x - kUnitW / 2 + 34,
                             .y = y});
        shown.push_back(ui::createText({.text = "",
                                        .x = x + 40,
                                        .y = y,
                                        .size = 22,
                                        .font = pFont.titleFont,
                                        .color = pColor.main,
                                        .align = {1, 0.5f},
                                        .group = group.get()}));
        shown.back()->name = std::string(values ? "houseResultValue_" : "houseUnitValue_") + std::to_string(i + 1);
    }
    // The texts are created empty and filled by the same method that later refreshes them, so
    // first display and refresh use one calculation. They are moved to the caller only after that.
    fillValues(unit, bornLife, shown);
    if (values) {
        *values = std::move(shown);
    }
    return group;
}

// Texts and options are paired by index, so both must follow the order of shopUnitInfoOptions; the
// loop ends at the shorter list. The calculation reads the model's slots, so calling this again
// after a slot has changed is enough to show the new result.
void ConverterPanel::fillValues(GameObject& unit, bool bornLife, std::vector<ui::TextObjectPtr>& values)
{
    const ConverterViewModel& rules = *screen_->model();
    const std::vector<const ResourceType*> options = ConverterViewModel::shopUnitInfoOptions();
    for (size_t i = 0; i < options.size() && i < values.size(); ++i) {
        const double value = rules.calculateHpUpdate({options[i], &unit, bornLife});
        values[i]->setText(ui::upper(engine::numberToText(value)));
    }
}

// An item that finds no empty slot is dropped without a message, and it is not put back into the
// pool. Callers that have taken it from the pool must therefore check for room first, as tapTile
// does with filledSlots().
void ConverterPanel::setReagent(const GameObjectPtr& item)
{
    ConverterViewModel& rules = *screen_->model();
    if (!rules._container || !item) {
        return;
    }
    const std::vector<GameObjectPtr*> slots = rules.slots();
    size_t index = 0;
    while (index < slots.size() && *slots[index]) {
        ++index;
    }
    if (index >= slots.size() || index >= slotWindows_.size()) {
        return;
    }
    *slots[index] = item;
    // This is the counterpart of the dimming in updateOptions, which can switch the button off but
    // does not switch it on again. The first implant of a revival makes the action available here.
    if (action_) {
        action_->alpha = 1;
        action_->ignoreTouch(false);
    }
    std::string picture;
    if (auto* component = dynamic_cast<GameComponent*>(item.get())) {
        picture = component->avatarPath();
    }
    ui::ButtonParams params;
    params.image_default = picture.empty() ? ui::kNullImage : picture;
    params.width = kSlot - 14;
    params.height = kSlot - 14;
    params.group = slotWindows_[index].get();
    // The button's handler holds the component weakly, so an old button does not keep it alive and
    // a tap after it is gone does nothing. While the progress window is up the tap is ignored too,
    // since those implants already belong to the job.
    std::weak_ptr<GameObject> weakItem = item;
    params.onpress = [this, weakItem](ui::Button*) {
        const GameObjectPtr held = weakItem.lock();
        if (!held || progress_) {
            return;
        }
        // The order matters: emptySlotOf finds the button by looking up the item in the model's
        // slots, and putReagentToBack clears that slot. The other way round the button would stay
        // on screen.
        emptySlotOf(held);
        screen_->putReagentToBack(held);
        updateOptions();
    };
    slotButtons_[index] = ui::createButton(params);
    slotButtons_[index]->name = "houseSlotImplant_" + std::to_string(index + 1);
    updateOptions();
}

// Removes just the button; the model's slot keeps its item until putReagentToBack or another
// caller clears it.
void ConverterPanel::emptySlotOf(const GameObjectPtr& item)
{
    const std::vector<GameObjectPtr*> slots = screen_->model()->slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        if (*slots[i] == item && i < slotButtons_.size() && slotButtons_[i]) {
            slotButtons_[i]->removeSelf();
            slotButtons_[i].reset();
        }
    }
}

// Safe to call at an early stage: it does nothing until the action button exists. It rewrites the
// result from the current slots, so it belongs after each change of them.
void ConverterPanel::updateOptions()
{
    ConverterViewModel& rules = *screen_->model();
    if (!action_) {
        return;
    }
    action_->isVisible = !armyFull_ && !progress_;
    if (right_) {
        // A revival is calculated from the dead unit itself with its born life. A birth uses the
        // preview, or the shown embryo when there is no preview.
        fillValues(deadSps_ || !preview_ ? *shownUnit_ : *preview_, deadSps_, rightValues_);
    }
    // A revival needs at least one implant, whereas a birth may go ahead with empty slots.
    if (deadSps_ && rules.filledSlots() == 0) {
        action_->alpha = 0.5f;
        action_->ignoreTouch(true);
    }
    if (screen_->tutorialActive() && rules.filledSlots() == 3) {
        screen_->tutorialSlotsFilled();
    }
}

// Checks and charges in this order: a container without a running job, three filled slots during
// the tutorial, then the price. The conversion starts after the charge has succeeded; otherwise a
// message names the resource that was lacking, if its type was reported.
void ConverterPanel::pressAction()
{
    ConverterViewModel& rules = *screen_->model();
    if (!rules._container || progress_) {
        return;
    }
    if (screen_->tutorialActive() && rules.filledSlots() < 3) {
        postResultTitle("showBattleResult", LOC("tut_8"));
        return;
    }
    GameModel* game = GameModel::existing();
    if (!game) {
        return;
    }
    IncMainResourcesParams price;
    price.resources = rules.convertationPrice();
    const ResourceChangeResult charged = game->incMainResources(price);
    if (!charged.value) {
        ResultInfo info;
        info.title = LOC("main.notEnoughtResource");
        if (charged.resourceType) {
            info.resources.push_back(Resource::newWithData(charged.resourceType, Record::object()));
        }
        postResultEvent("showBattleResult", info);
        return;
    }
    // Blocks a second tap, which would charge again. The unit, its name and the screen are copied
    // beforehand because the conversion may change the model's container and rebuild this panel
    // before the callback runs.
    action_->ignoreTouch(true);
    const GameObjectPtr unit = rules._container;
    const std::string name = engine::getString(unit->customParams(), "name");
    ConverterView* screen = screen_;
    rules.doConvert([screen, unit, name](const ConvertDone& done) {
        if (done.needUpdate) {
            screen->showObjects();
            screen->selectUnitEntry(unit, name);
        }
    });
}

// Replaces an earlier progress window and shows the job's implants in the slots. progress_ has to
// be set before the setReagent calls: it makes the new slot buttons ignore taps and lets
// updateOptions keep the action button hidden.
void ConverterPanel::createProgressWindow(const std::vector<GameObjectPtr>& components)
{
    if (action_) {
        action_->isVisible = false;
    }
    if (progress_) {
        progress_->removeSelf();
    }
    progress_ = engine::newGroup(this);
    progress_->name = "houseProgress";
    gameui::ProgressPanelParams bar;
    bar.x = kPanelX;
    bar.y = kActionY - 20;
    bar.width = 300;
    bar.height = 80;
    bar.group = progress_.get();
    bar.caption = gameui::ProgressCaption{.text = LOC("info.updateInProgress"), .color = pColor.black};
    bar.totalTime = ConverterViewModel::totalProgressTimeForUnit();
    progressBar_ = gameui::createProgressPanel(bar);
    progressBar_->x = kPanelX - 150;
    gameui::PriceButtonParams button;
    button.w = 300;
    button.h = 90;
    button.button.group = progress_.get();
    button.button.x = kPanelX + 170;
    button.button.y = kActionY - 20;
    button.button.caption = {.text = LOC("button.upd")};
    button.button.iconParams = gameui::IconParams{.icon = "icon-speed"};
    // A starting figure for the button. showProgress replaces it with the price for the seconds
    // left, and the charge itself is calculated in doForceUpdateForOption, not read from the
    // button.
    button.priceData = std::vector<Resource>{
        Resource::newWithData(ResourceTypes::type("features", "minerals"), Record{{"value", -10}})};
    ConverterView* screen = screen_;
    button.onPress = [screen](ui::Button*) { screen->model()->doForceUpdateForOption(); };
    speed_ = gameui::createPriceButton(button);
    speed_->name = "houseSpeedUp";
    for (const GameObjectPtr& component : components) {
        setReagent(component);
    }
}

// Drops the window and then rebuilds the whole panel for the same unit in the same mode, which
// brings back the action button and the empty slot windows.
void ConverterPanel::removeProgressWindow()
{
    if (progress_) {
        progress_->removeSelf();
        progress_.reset();
        progressBar_.reset();
        speed_.reset();
    }
    setContainer(shownUnit_, deadSps_);
}

// Handles one message as a start, a tick or an end, tested in that order. A tick changes the bar
// and the price in place, while the end rebuilds the panel.
void ConverterPanel::showProgress(ConverterProgress& progress)
{
    EventProgressMessage& message = progress.message;
    if (message.start) {
        createProgressWindow(progress.components);
    } else if (message.progress) {
        if (progressBar_) {
            progressBar_->updateProgress({.p = message.progress->percents, .t = message.progress->leftSeconds});
        }
        if (speed_ && speed_->price) {
            speed_->price->updatePrices(ConverterViewModel::forcePricesAtSeconds(message.progress->leftSeconds));
        }
    } else if (message.finish) {
        // The slots are emptied before the rebuild. Otherwise the new panel would add the used
        // implants to its stats while showing no buttons for them.
        ConverterViewModel& rules = *screen_->model();
        for (GameObjectPtr* slot : rules.slots()) {
            *slot = nullptr;
        }
        const bool birth = progress.event && progress.event->type() == "upgradeConverter";
        removeProgressWindow();
        rules.checkForActiveProgressEvent();
        screen_->showObjects();
        if (birth) {
            gameui::playInterfaceSound("updateFinish");
        }
    }
}

// ---- the implants column, the screen's

void ConverterView::showReagentsView(const BaseReagentsParams& params)
{
    // Rebuilds the column from the model's offers and returns it to the top. The frame and title
    // are hidden when there is nothing to offer, which includes the case of no selected unit.
    implantsList_->content().removeAll();
    tiles_.clear();
    const std::vector<ImplantOffer> offers = model_->baseReagents(params);
    implantsFrame_->isVisible = !offers.empty();
    implantsTitle_->isVisible = !offers.empty();
    for (size_t i = 0; i < offers.size(); ++i) {
        ImplantTile tile;
        tile.offer = offers[i];
        tile.group = engine::newGroup(&implantsList_->content());
        tile.group->name = "houseImplant_" + std::to_string(i + 1);
        tile.group->x = kSideW / 2;
        tile.group->y = kTileH * static_cast<float>(i) + kTileH / 2;
        // The tile must be in the vector before it is drawn, because redrawTile works out its
        // index from its address there.
        tiles_.push_back(std::move(tile));
        redrawTile(tiles_.back());
    }
    implantsList_->scrollHeight = kTileH * static_cast<float>(offers.size());
    implantsList_->scrollToPosition(0, 0);
}

// Draws the tile anew from its offer; the argument has to be an element of tiles_. A tile whose
// count fell to 0 stays in the column, half transparent, without its effect and deaf to taps, so
// that putReagentToBack can find it and count it up again.
void ConverterView::redrawTile(ImplantTile& tile)
{
    engine::Group* group = tile.group.get();
    group->removeAll();
    const ImplantOffer& offer = tile.offer;
    const bool some = offer.count > 0;
    ui::createImageRect(
        {.image = "GameResources/interface/w-b-c@2x.png", .width = kSideW - 16, .height = 40, .group = group, .y = 70});
    ui::createImageRect({.image = offer.fileName,
                         .width = 96,
                         .height = 96,
                         .group = group,
                         .x = -30,
                         .y = -20,
                         .alpha = some ? 1.0f : 0.5f});
    ui::createText({.text = engine::numberToText(static_cast<double>(offer.count)) + " X ",
                    .x = 60,
                    .y = -20,
                    .size = 26,
                    .font = pFont.titleFont,
                    .color = pColor.main,
                    .group = group})
        ->alpha = some ? 1.0f : 0.5f;
    if (some) {
        ui::createImageRect({.image = "GameResources/interface/" + offer.icon + "@2x.png",
                             .width = 30,
                             .height = 30,
                             .group = group,
                             .x = -40,
                             .y = 70});
        ui::createText({.text = effectText(offer),
                        .x = 20,
                        .y = 70,
                        .size = 24,
                        .font = pFont.titleFont,
                        .color = pColor.main,
                        .group = group});
    }
    ui::ButtonParams touch;
    touch.width = kSideW - 10;
    touch.height = kTileH - 8;
    touch.group = group;
    // The handler keeps the index and not the address, since tiles_ may move its elements when it
    // grows.
    const size_t index = static_cast<size_t>(&tile - tiles_.data());
    touch.onpress = [this, index](ui::Button*) { tapTile(index); };
    tile.button = ui::createButton(touch);
    tile.button->name = "houseImplantTap_" + std::to_string(index + 1);
    tile.button->ignoreTouch(!some);
}

// Moves one component of the tile's kind from the pool into a slot. The checks come before the
// pool is touched, because setReagent would silently drop a component that finds no room.
void ConverterView::tapTile(size_t index)
{
    if (index >= tiles_.size() || !model_->_container || !converterView || converterView->progressShown() ||
        model_->filledSlots() >= 3) {
        return;
    }
    ImplantTile& tile = tiles_[index];
    std::vector<GameObjectPtr>& group = model_->components(tile.offer.classId);
    const auto found = std::find_if(group.begin(), group.end(), [&](const GameObjectPtr& component) {
        return component && component->typeId().value_or("") == tile.offer.typeId;
    });
    if (found == group.end()) {
        return;
    }
    // The pointer is copied before the erase, which invalidates the iterator and gives up the
    // pool's reference.
    const GameObjectPtr component = *found;
    group.erase(found);
    --tile.offer.count;
    redrawTile(tile);
    converterView->setReagent(component);
}

// With an item, the first slot that holds it is emptied; with null, all of them are. Outside a
// running job the component returns to the pool and its tile counts one more. During a job the
// slot is just cleared, since the component has been spent and must not be offered again.
void ConverterView::putReagentToBack(const GameObjectPtr& item)
{
    const std::vector<GameObjectPtr*> slots = model_->slots();
    auto putBack = [this](GameObjectPtr* slot) {
        const GameObjectPtr component = *slot;
        if (!component) {
            return;
        }
        if (!converterView || !converterView->progressShown()) {
            // The pool is keyed by the component's id(), the same value the offers carry as
            // classId. The typeId then picks the tile among those of the class; if no tile
            // matches, the component is back in the pool without a visible count.
            model_->_components[component->id()].push_back(component);
            for (ImplantTile& tile : tiles_) {
                if (tile.offer.classId == component->id() && tile.offer.typeId == component->typeId().value_or("")) {
                    ++tile.offer.count;
                    redrawTile(tile);
                    break;
                }
            }
        }
        *slot = nullptr;
    };
    for (GameObjectPtr* slot : slots) {
        if (!item || *slot == item) {
            putBack(slot);
            if (item) {
                return;
            }
        }
    }
}
