/*
 * Shows the crew and lets the player evolve its members. A tap on a crew entry asks the model for
 * that unit's evolutions, or opens a plain page for a partner; a tap on an evolution builds the
 * detail with both units, the needed components and a price button. Each level clears what hangs
 * below it before it is filled again, and the model keeps the current selection between these
 * steps. A completed evolution rebuilds the crew list and selects the unit again. The closing_
 * flag stops taps and late results once the view starts to close.
 */
#include "GameViews/CitadelView.hpp"

#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameModuleBuildings.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameViews/ConverterView.hpp"
#include "GameViews/FactoryView.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/SpineLoader.hpp"
#include "Utils/gameui/UnitFeatureGrid.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/log.hpp>

#include <algorithm>

using houselayout::addFrame;

namespace {

// The window and its columns, in the window's content (its centre is the origin).
constexpr float kWindowW = houselayout::kWindowW, kWindowH = houselayout::kWindowH;
constexpr float kTop = houselayout::kTop, kListTop = houselayout::kListTop, kListBottom = houselayout::kListBottom;
constexpr float kListH = houselayout::kListH, kListMidY = (kListTop + kListBottom) / 2;
constexpr float kCrewX = houselayout::kCrewX, kCrewW = houselayout::kCrewW, kEntryH = houselayout::kEntryH;
constexpr float kEvoX = houselayout::kSideX, kEvoW = houselayout::kSideW, kEvoH = 200;
constexpr float kDetailX = houselayout::kPanelX, kDetailW = houselayout::kPanelW;
constexpr float kPartnerX = houselayout::kPageX, kPartnerW = houselayout::kPageW;
constexpr float kBoxW = 200, kBoxH = 430, kBoxY = -30;
// The unit boxes sit 230 either side of the panel's centre. At 200 wide their inner edges are 130
// from it, which leaves room for the 100 wide slots and the signs between them.
constexpr float kUnitFromX = kDetailX - 230, kUnitToX = kDetailX + 230;
constexpr float kSlotSize = 100, kSlotStep = 150;
constexpr float kActionY = 255, kRowStep = 44;
constexpr size_t kShownSlots = 3;

// Null when there is no game or its ship is not a GameShip; callers must check.
GameShip* currentShip()
{
    GameModel* game = GameModel::existing();
    return game ? dynamic_cast<GameShip*>(game->getShip().get()) : nullptr;
}

bool isCrew(const GameObject& unit)
{
    return unit.unitType() == ResourceTypes::type("stock", "spacesuits");
}

// Ends the animation and drops the listeners that addIdleSkeleton added. Null is accepted, because
// a unit may have no skeleton.
void stopSkeleton(const SkeletonObjectPtr& spine)
{
    if (spine) {
        spine->clearTracks();
        spine->removeEventListeners();
    }
}

void highlight(const ui::TextObjectPtr& caption, bool selected)
{
    // An entry without a unit has no caption.
    if (caption) {
        caption->setTextColor(selected ? pColor.green : pColor.main);
    }
}

} // namespace

void CitadelView::create(const gameui::OverlayOptions& options)
{
    params_ = options.params;
    model_ = std::make_unique<CitadelViewModel>(params_);
    // Callbacks stored in the model, the window and the buttons hold the view weakly. A strong
    // pointer would form a ring, as the view owns these objects, and it would never be freed.
    std::weak_ptr<CitadelView> weak = std::static_pointer_cast<CitadelView>(shared_from_this());
    model_->gameModelShowView = [weak](const gameui::ShowViewParams& request) {
        if (const auto self = weak.lock()) {
            self->gameModelShowView(request);
        }
    };

    // The window's own close control goes through closeView, so the same clean-up and result
    // callback run whichever way the view is closed.
    window_ = gameui::createScreenWindow(view.get(), kWindowW, kWindowH, "citadel", [weak] {
        if (const auto self = weak.lock()) {
            self->closeView();
        }
    });
    engine::Group* area = window_->content.get();

    crewTitle_ = ui::createText({.text = "",
                                 .x = kCrewX,
                                 .y = kTop + 38,
                                 .size = 30,
                                 .font = pFont.titleFont,
                                 .color = pColor.green,
                                 .group = area});
    crewTitle_->name = "citadelCrewTitle";
    addFrame(area, kCrewX, kListMidY, kCrewW + 12, kListH + 12);
    crewList_ = engine::newScrollView(area, kCrewX, kListMidY, kCrewW, kListH);
    crewList_->horizontalScrollDisabled = true;
    crewList_->name = "citadelCrewList";

    evolutionsTitle_ = ui::createText({.text = ui::upper(LOC("t.improvements")),
                                       .x = kEvoX,
                                       .y = kTop + 38,
                                       .size = 26,
                                       .font = pFont.titleFont,
                                       .color = pColor.green,
                                       .group = area});
    evolutionsTitle_->name = "citadelEvolutionsTitle";
    // The evolutions column stays hidden until a crew member that is not a partner is tapped.
    evolutionsTitle_->isVisible = false;
    evolutionsList_ = engine::newScrollView(area, kEvoX, kListMidY, kEvoW, kListH);
    evolutionsList_->horizontalScrollDisabled = true;
    evolutionsList_->name = "citadelEvolutions";
    evolutionsList_->isVisible = false;

    showObjects();
    // The opener can name a unit to start with. It is selected and scrolled to, and its first
    // evolution is opened, as if the player had tapped them.
    if (const auto bubble = params_.objects.find("bubbleUnit"); bubble != params_.objects.end()) {
        // The pointer form of any_cast gives null for another type instead of throwing, so a wrong
        // entry is ignored.
        if (const auto* unit = std::any_cast<GameObjectPtr>(&bubble->second); unit && *unit) {
            for (size_t i = 0; i < crew_.size(); ++i) {
                if (crew_[i].unit == *unit) {
                    tapCrew(i);
                    // Scrolling down moves the content up, hence the minus: index 2 shifts it by
                    // two entry heights.
                    crewList_->scrollToPosition(0, -kEntryH * static_cast<float>(i));
                    // Does nothing when the unit has no evolutions, since tapEvolution checks the
                    // index.
                    tapEvolution(0);
                    break;
                }
            }
        }
    }
    window_->show({.animate = "fade"});
}

void CitadelView::configurePanels()
{
    window = window_;
    configurePanelsAs(kPath);
}

void CitadelView::ondestroy(const Record&)
{
    // Covers a view destroyed without closeView; after closeView both lists are already empty.
    for (CrewTile& tile : crew_) {
        stopSkeleton(tile.spine);
    }
    for (const SkeletonObjectPtr& spine : detailSpines_) {
        stopSkeleton(spine);
    }
    detailSpines_.clear();
}

bool CitadelView::evolutionsShown() const
{
    return evolutionsList_ && evolutionsList_->isVisible;
}

// ---- the crew column

void CitadelView::showObjects()
{
    // Rebuilds the whole crew column. The skeletons are stopped before their display objects are
    // removed and the tiles dropped.
    for (CrewTile& tile : crew_) {
        stopSkeleton(tile.spine);
    }
    // The position is read before the content goes, so that a rebuild after an evolution leaves
    // the player at the same place in the list.
    const engine::Point scrolled = crewList_->getContentPosition();
    crewList_->content().removeAll();
    crew_.clear();

    const CitadelCrewList list = model_->itemsView_1();
    const auto* building = dynamic_cast<const GameBuilding*>(model_->_citadel.get());
    const bool fort = building && building->buildingType() == "fort";
    std::string title = LOC("t.c.crew") + ": " + std::to_string(list.count);
    // A fort shows the bare number of crew; elsewhere the capacity follows it, as in 5/8.
    if (!fort) {
        title += "/" + std::to_string(model_->armyCapacity());
    }
    crewTitle_->setText(ui::upper(title));

    for (size_t i = 0; i < list.result.size(); ++i) {
        // The list holds the crew first and partners after it, and count covers the crew alone:
        // with count 5 and 7 entries, indexes 5 and 6 are partners.
        buildCrewTile(list.result[i].item, static_cast<int64_t>(i) >= list.count, i);
    }
    crewList_->scrollHeight = kEntryH * static_cast<float>(crew_.size());
    // The first build starts at the top; later ones return to the saved position.
    crewList_->scrollToPosition(0, crewBuilt_ ? scrolled.y : 0);
    crewBuilt_ = true;

    // Selecting the same unit again refills its evolutions, which may have changed. If it is no
    // longer listed, nothing is tapped.
    if (model_->_selectedUnit) {
        for (size_t i = 0; i < crew_.size(); ++i) {
            if (crew_[i].unit == model_->_selectedUnit) {
                tapCrew(i);
                return;
            }
        }
    }
}

// Adds one row to the column. The tile is stored even without a unit, so that an index into crew_
// always matches the row and the button that captured it.
void CitadelView::buildCrewTile(const GameObjectPtr& unit, bool partner, size_t index)
{
    CrewTile tile;
    tile.unit = unit;
    tile.partner = partner;
    // The row's centre lies half an entry below its top edge, so row 0 is at kEntryH / 2.
    const float y = kEntryH * static_cast<float>(index) + kEntryH / 2;
    std::weak_ptr<CitadelView> weak = std::static_pointer_cast<CitadelView>(shared_from_this());
    auto group = gameui::createFramedTile(&crewList_->content(), kCrewW - 14, kEntryH - 14, kCrewW / 2, y);
    engine::Group* inside = group.get();
    if (unit) {
        const Record look = unit->spineData();
        const double scale = engine::getNumber(look, "spineConfVScale", 0.2);
        const auto lower = static_cast<float>(engine::getNumber(look, "spineConfOffsetY", 0));
        // Tile coordinates start at the centre and y grows downwards, which puts the skeleton 14
        // above the entry's lower edge, moved by the unit's own offset.
        tile.spine = addIdleSkeleton(inside, *unit, scale, 0, kEntryH / 2 - 14 + lower);
        auto* shown = dynamic_cast<GameUnit*>(unit.get());
        tile.caption = ui::createText({.text = shown ? shown->name() : unit->name(),
                                       .x = 0,
                                       .y = -kEntryH / 2 + 30,
                                       .size = 22,
                                       .font = pFont.titleFont,
                                       .color = pColor.main,
                                       .group = inside});
    }
    // The button keeps the index, not the unit. That holds because the column is always rebuilt as
    // a whole.
    tile.button = ui::createButton(
        {.width = kCrewW - 14, .height = kEntryH - 14, .group = inside, .onpress = [weak, index](ui::Button*) {
             if (const auto self = weak.lock()) {
                 self->tapCrew(index);
             }
         }});
    // Names count from 1, so index 0 becomes citadelEntry_1.
    tile.button->name = "citadelEntry_" + std::to_string(index + 1);
    crew_.push_back(std::move(tile));
}

// Returns null when the unit has no skeleton to place; the caller then shows a picture or nothing.
// The caller must keep the result and pass it to stopSkeleton, since listeners are added here.
SkeletonObjectPtr CitadelView::addIdleSkeleton(engine::Group* group, GameObject& unit, double scale, float x, float y)
{
    SkeletonObjectPtr spine = gameui::placeObjectSkeleton(group, unit, scale, x, y);
    if (!spine) {
        return nullptr;
    }
    spine->addEventListeners();
    spine->setAnimationByType({"idle", std::nullopt}, true);
    return spine;
}

// Selects a crew entry. Whatever the previous choice showed is cleared and the model's selection
// is finished before the new unit is handed over, so nothing of the old one stays on screen.
void CitadelView::tapCrew(size_t index)
{
    if (closing_ || index >= crew_.size()) {
        return;
    }
    for (size_t i = 0; i < crew_.size(); ++i) {
        highlight(crew_[i].caption, i == index);
    }
    clearDetail();
    // Both clears are needed, because the previous entry may have been of either kind.
    clearPartner();
    model_->finishView();
    const CrewTile& tile = crew_[index];
    if (tile.partner) {
        // Partners have no evolutions here, so the column is hidden and the partner's page is
        // shown in its place.
        clearEvolutions();
        evolutionsTitle_->isVisible = false;
        evolutionsList_->isVisible = false;
        showPartner(tile.unit);
        return;
    }
    showEvolutions(model_->itemsView_2(tile.unit));
}

// ---- the evolutions

void CitadelView::clearEvolutions()
{
    // Evolution tiles hold pictures and captions but no skeletons, so they can be dropped without
    // stopping anything.
    evolutions_.clear();
    evolutionsList_->content().removeAll();
}

// Fills the second column with one tile per choice. The position in evolutions_ is the index that
// its button passes to tapEvolution.
void CitadelView::showEvolutions(const std::vector<EvolutionChoice>& choices)
{
    clearEvolutions();
    evolutionsTitle_->isVisible = true;
    evolutionsList_->isVisible = true;
    std::weak_ptr<CitadelView> weak = std::static_pointer_cast<CitadelView>(shared_from_this());
    for (size_t i = 0; i < choices.size(); ++i) {
        EvolutionTile tile;
        tile.choice = choices[i];
        // With a tile height of 200 the centres fall at 100, 300 and 500, and three choices give a
        // scroll height of 600.
        const float y = kEvoH * static_cast<float>(i) + kEvoH / 2;
        auto group = gameui::createFramedTile(&evolutionsList_->content(), kEvoW - 14, kEvoH - 14, kEvoW / 2, y);
        engine::Group* inside = group.get();
        // A target that is not a spacesuit gets its caption without a picture.
        if (auto* target = dynamic_cast<GameUnitSpacesuit*>(tile.choice.unit.get())) {
            const SaleshopViewParams look = target->saleshopViewParams();
            ui::createImageRect({.image = look.avatarPath,
                                 .width = static_cast<float>(look.avatarConvertSize.width),
                                 .height = static_cast<float>(look.avatarConvertSize.height),
                                 .group = inside,
                                 .x = 0,
                                 .y = 20});
        }
        tile.caption =
            ui::createText({.text = ui::upper(tile.choice.evolution.category == "retrain" ? LOC("t.citadel.retrain")
                                                                                          : LOC("t.citadel.improve")),
                            .x = 0,
                            .y = -kEvoH / 2 + 28,
                            .size = 22,
                            .font = pFont.titleFont,
                            .color = pColor.main,
                            .group = inside});
        tile.button = ui::createButton(
            {.width = kEvoW - 14, .height = kEvoH - 14, .group = inside, .onpress = [weak, i](ui::Button*) {
                 if (const auto self = weak.lock()) {
                     self->tapEvolution(i);
                 }
             }});
        tile.button->name = "citadelEvolution_" + std::to_string(i + 1);
        evolutions_.push_back(std::move(tile));
    }
    evolutionsList_->scrollHeight = kEvoH * static_cast<float>(choices.size());
    // A new choice of unit starts at the top, unlike the crew list, which keeps its place.
    evolutionsList_->scrollToPosition(0, 0);
}

// Opens the detail of one evolution. itemsView_3 has to come first, as it hands the choice to the
// model, and refreshSlots last, as it needs the panel that showDetail creates.
void CitadelView::tapEvolution(size_t index)
{
    if (closing_ || index >= evolutions_.size()) {
        return;
    }
    for (size_t i = 0; i < evolutions_.size(); ++i) {
        highlight(evolutions_[i].caption, i == index);
    }
    const EvolutionChoice choice = evolutions_[index].choice;
    showDetail(model_->itemsView_3(choice.unit, choice.evolution));
    refreshSlots();
}

// ---- the detail

void CitadelView::clearDetail()
{
    // This list also holds the skeleton of the partner page, so clearing the detail is what stops
    // that one as well.
    for (const SkeletonObjectPtr& spine : detailSpines_) {
        stopSkeleton(spine);
    }
    detailSpines_.clear();
    // The slots and the price button are children of the detail group and leave the screen with
    // it; here their handles are dropped too.
    slots_.clear();
    action_.reset();
    price_.clear();
    if (detail_) {
        detail_->removeSelf();
        detail_.reset();
    }
}

void CitadelView::clearPartner()
{
    // Removes the page alone. Its skeleton is stopped by clearDetail, so callers run that first.
    if (partner_) {
        partner_->removeSelf();
        partner_.reset();
    }
}

// Draws an icon and a value per feature, in one column or two. The name is a prefix that keeps the
// rows of several panels apart.
void CitadelView::addStatRows(engine::Group* group, GameUnit& unit, const std::vector<const ResourceType*>& options,
                              float x, float y, size_t columns, const std::string& name)
{
    const std::vector<gameui::UnitFeatureRow> rows = gameui::unitFeatureRows(unit, options, isCrew(unit) ? 3 : 2);
    // The first of two columns takes the odd row: 5 rows split into 3 and 2. With one column the
    // limit is the row count, so no row goes to the second.
    const size_t firstColumn = columns > 1 ? (rows.size() + 1) / 2 : rows.size();
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool second = i >= firstColumn;
        const float rowX = x + (second ? 170.0f : 0.0f);
        // The second column starts again at the top: with 5 rows, index 3 gives 3 - 3 = 0 and
        // lands beside the first row.
        const float rowY = y + static_cast<float>(second ? i - firstColumn : i) * kRowStep;
        ui::createImageRect({.image = gameui::interfaceImage(rows[i].icon),
                             .width = 34,
                             .height = 34,
                             .group = group,
                             .x = rowX,
                             .y = rowY})
            ->name = name + "Icon_" + std::to_string(i + 1);
        ui::createText({.text = ui::upper(gameui::featureValueText(rows[i].value)),
                        .x = rowX + 26,
                        .y = rowY,
                        .size = 24,
                        .color = pColor.main,
                        .align = ui::Align{.x = 0},
                        .group = group})
            ->name = name + "Value_" + std::to_string(i + 1);
    }
}

// Builds one side of the evolution: a framed box with the unit and its main values. The detail
// uses it for the unit before and the unit after.
void CitadelView::addUnitBox(engine::Group* group, GameObject& unit, float x, float y, const std::string& name)
{
    auto box = engine::newGroup(group);
    box->x = x;
    box->y = y;
    box->name = name;
    gameui::createDefaultWindow(
        {.width = kBoxW, .height = kBoxH, .group = box.get(), .type = "info", .close = false, .ignoreTouch = true});
    const Record look = unit.spineData();
    // Drawn 1.3 times as large as in the crew list; the default scale of 0.2 becomes 0.26.
    const double scale = engine::getNumber(look, "spineConfVScale", 0.2) * 1.3;
    const auto lower = static_cast<float>(engine::getNumber(look, "spineConfOffsetY", 0));
    // A placed skeleton is remembered so that clearDetail can stop it.
    if (SkeletonObjectPtr spine = addIdleSkeleton(box.get(), unit, scale, 0, 10 + lower)) {
        detailSpines_.push_back(spine);
    } else {
        const ConverterViewParams avatar = unit.converterViewParams();
        // Without a size of its own the picture counts as 120 by 120 and is drawn at 0.8 of that,
        // 96 by 96.
        const ContentSize size = avatar.avatarConvertSize.value_or(ContentSize{120, 120});
        ui::createImageRect({.image = avatar.avatarPath.value_or(""),
                             .width = static_cast<float>(size.width * 0.8),
                             .height = static_cast<float>(size.height * 0.8),
                             .group = box.get(),
                             .x = 0,
                             .y = -60});
    }
    // Objects that are not units get the box without values.
    if (auto* shown = dynamic_cast<GameUnit*>(&unit)) {
        addStatRows(box.get(), *shown, CitadelViewModel::shopUnitInfoOptions(), -50, 60, 1, name);
    }
}

// Builds the panel that reads as an equation: the unit, plus components, equals the new unit. The
// components are left to refreshSlots, so they can be redrawn without rebuilding the rest.
void CitadelView::showDetail(const EvolutionDetail& detail)
{
    clearDetail();
    detail_ = engine::newGroup(window_->content.get());
    detail_->name = "citadelDetail";
    engine::Group* panel = detail_.get();
    addFrame(panel, kDetailX, kListMidY, kDetailW, kListH + 12);
    if (detail.selectedUnit) {
        addUnitBox(panel, *detail.selectedUnit, kUnitFromX, kBoxY, "citadelFrom");
    }
    if (detail.newUnit) {
        addUnitBox(panel, *detail.newUnit, kUnitToX, kBoxY, "citadelTo");
    }
    // The midpoint between box and centre is 115 out; the shift of 20 inwards brings the sign to
    // 95, between the slot's edge at 50 and the box's at 130.
    ui::createText({.text = "+", .x = (kUnitFromX + kDetailX) / 2 + 20, .y = kBoxY, .size = 48, .group = panel});
    ui::createText({.text = "=", .x = (kUnitToX + kDetailX) / 2 - 20, .y = kBoxY, .size = 48, .group = panel});
    // Must follow clearDetail, which empties the price. improve later charges this stored copy,
    // the same one the button shows.
    price_ = detail.price;

    gameui::PriceButtonParams button;
    button.w = 540;
    button.h = 104;
    button.button.group = panel;
    button.button.x = kDetailX;
    button.button.y = kActionY;
    button.button.caption = {.text = ui::upper(LOC(model_->buttonConvertTitle()))};
    button.button.iconParams = gameui::IconParams{.icon = "icon-update"};
    button.priceData = price_;
    std::weak_ptr<CitadelView> weak = std::static_pointer_cast<CitadelView>(shared_from_this());
    button.onPress = [weak](ui::Button*) {
        if (const auto self = weak.lock()) {
            self->improve();
        }
    };
    // The button is created enabled; refreshSlots, called right after this by tapEvolution, sets
    // its real state.
    action_ = gameui::createPriceButton(button);
    action_->name = "citadelAction";
}

// Redraws the component slots and the state of the button from the model's current counts. It also
// runs when the factory returns, leaving the rest of the panel as it is.
void CitadelView::refreshSlots()
{
    if (!detail_) {
        return;
    }
    for (SlotView& slot : slots_) {
        if (slot.group) {
            slot.group->removeSelf();
        }
    }
    slots_.clear();
    std::vector<ComponentNeed> needs = model_->componentsForUpdate();
    // The panel has room for three slots. Further needs are not drawn, but the button still
    // follows the model's own answer.
    if (needs.size() > kShownSlots) {
        needs.resize(kShownSlots);
    }
    std::weak_ptr<CitadelView> weak = std::static_pointer_cast<CitadelView>(shared_from_this());
    for (size_t i = 0; i < needs.size(); ++i) {
        SlotView slot;
        slot.need = needs[i];
        // The three rows fall at -195, -45 and 105: -30 - 150 - 15 for the first, then 150 more
        // for each.
        slot.group = gameui::createFramedTile(detail_.get(), kSlotSize, kSlotSize, kDetailX,
                                              kBoxY - kSlotStep + kSlotStep * static_cast<float>(i) - 15);
        slot.group->name = "citadelSlotView_" + std::to_string(i + 1);
        engine::Group* group = slot.group.get();
        engine::Group* inside = group;
        if (auto* component = dynamic_cast<GameComponent*>(slot.need.unit.get())) {
            ui::createImageRect({.image = component->avatarPath(), .width = 80, .height = 80, .group = inside});
        }
        const float countY = kSlotSize / 2 + 18;
        // The count is capped at the need, so 7 owned of 3 needed reads 3/3.
        slot.count = ui::createText({.text = std::to_string(std::min(slot.need.currentCount, slot.need.needCount)),
                                     .x = -2,
                                     .y = countY,
                                     .size = 26,
                                     .color = slot.need.met() ? pColor.green : pColor.red,
                                     .align = {1, 0.5f},
                                     .group = group});
        slot.count->name = "citadelSlotCount_" + std::to_string(i + 1);
        ui::createText({.text = "/" + std::to_string(slot.need.needCount),
                        .x = -2,
                        .y = countY,
                        .size = 26,
                        .color = pColor.main,
                        .align = {0, 0.5f},
                        .group = group});
        slot.button = ui::createButton(
            {.width = kSlotSize, .height = kSlotSize, .group = group, .onpress = [weak, i](ui::Button*) {
                 if (const auto self = weak.lock()) {
                     self->tapSlot(i);
                 }
             }});
        slot.button->name = "citadelSlot_" + std::to_string(i + 1);
        slots_.push_back(std::move(slot));
    }
    if (action_) {
        // The button is dimmed and deaf until the model allows the evolution; improve asks again
        // in case that changes.
        const bool enabled = model_->canImprove();
        action_->ignoreTouch(!enabled);
        action_->alpha = enabled ? 1.0f : 0.5f;
    }
}

// Opens the factory on the missing component. A slot whose need is met, or that has no component
// to name, does not react.
void CitadelView::tapSlot(size_t index)
{
    if (closing_ || index >= slots_.size() || slots_[index].need.met() || !slots_[index].need.unit) {
        return;
    }
    GameShip* ship = currentShip();
    const GameObjectPtr factory = ship && ship->buildings() ? ship->buildings()->getBuilding("factory") : nullptr;
    // Without a factory or a way to open views there is nowhere to go, so the tap is logged and
    // dropped.
    if (!factory || !model_->gameModelShowView) {
        engine::logLine("CitadelView: no factory to make the missing component");
        return;
    }
    gameui::ShowViewParams request;
    request.view = FactoryView::kPath;
    request.isModal = true;
    request.data.objects["unit"] = factory;
    request.data.record["componentId"] = CitadelViewModel::componentDataToFactory(*slots_[index].need.unit);
    std::weak_ptr<CitadelView> weak = std::static_pointer_cast<CitadelView>(shared_from_this());
    // The factory may report back after this view is gone, so the callback holds it weakly.
    request.nextViewCallBack = [weak](const gameui::ViewResult& result) {
        if (const auto self = weak.lock()) {
            self->onFactoryResult(result);
        }
    };
    // A copy is called, so the function stays alive even if the model's member is replaced or
    // destroyed during the call.
    const auto handOff = model_->gameModelShowView;
    handOff(request);
}

void CitadelView::onFactoryResult(const gameui::ViewResult& result)
{
    // Without needUpdate nothing was changed that the slots would show, so they stay as they are.
    if (closing_ || !engine::getBool(result.params, "needUpdate")) {
        return;
    }
    refreshSlots();
}

// Checks, evolves, charges and redraws, in that order. The price is checked before the evolution,
// so a player who cannot pay loses nothing and is told which resource is missing.
void CitadelView::improve()
{
    GameModel* game = GameModel::existing();
    if (closing_ || !game || !model_->canImprove()) {
        return;
    }
    // The batch holds its own copy of the price, because redrawing the detail clears price_.
    IncMainResourcesParams batch{price_, {}};
    if (const ResourceChangeResult refused = game->checkPrice(batch); !refused.value) {
        postMissingResource(refused.resourceType, LOC("main.notEnoughtResource"), "showBattleResult");
        return;
    }
    bool done = false;
    // The callback writes to a local variable, so doImprove has to call it before returning; if it
    // does not, the evolution counts as not done and nothing is charged.
    model_->doImprove([&done](bool completed) { done = completed; });
    if (!done) {
        return;
    }
    // the evolved crew member is saved before the price is charged
    if (!game->incMainResources(batch).value) {
        engine::logLine("CitadelView: the price checked before the evolution could not be charged after it");
    }
    // The rebuild also selects the unit again, which drops the old detail and loads its new
    // evolutions.
    showObjects();
}

// ---- the partner detail

void CitadelView::showPartner(const GameObjectPtr& partner)
{
    // Removes an earlier page first, so two can never lie on top of each other.
    clearPartner();
    auto* unit = dynamic_cast<GameUnit*>(partner.get());
    if (!unit) {
        return;
    }
    partner_ = engine::newGroup(window_->content.get());
    partner_->name = "citadelPartner";
    engine::Group* page = partner_.get();
    addFrame(page, kPartnerX, kListMidY, kPartnerW, kListH + 12);
    // The texts share a left edge 40 inside the frame.
    const float left = kPartnerX - kPartnerW / 2 + 40;
    ui::createText({.text = ui::upper(unit->name(true)),
                    .x = left,
                    .y = kListTop + 40,
                    .size = 36,
                    .font = pFont.titleFont,
                    .color = pColor.green,
                    .align = {0, 0.5f},
                    .group = page})
        ->name = "citadelPartnerName";
    ui::createText({.text = unit->descriptionShop() + "\n" + LOC("premiumunit_immortal_dscrp"),
                    .x = left,
                    .y = kListTop + 90,
                    .size = 22,
                    .color = pColor.main,
                    .align = {0, 0},
                    .width = 480,
                    .group = page})
        ->name = "citadelPartnerText";
    // Here the features come from the unit itself and are spread over two columns, unlike the
    // boxes of an evolution.
    addStatRows(page, *unit, unit->shopUnitInfoOptions(), left + 20, 120, 2, "citadelPartner");
    const Record look = unit->spineData();
    const double scale = engine::getNumber(look, "spineConfVScale", 0.2) * 1.8;
    const auto lower = static_cast<float>(engine::getNumber(look, "spineConfOffsetY", 0));
    // Placed 250 right of the page's centre, clear of the texts, and at 1.8 times the usual scale:
    // 0.2 becomes 0.36.
    if (SkeletonObjectPtr spine = addIdleSkeleton(page, *unit, scale, kPartnerX + 250, 200 + lower)) {
        // Kept with the detail's skeletons, so clearDetail must run when this page goes.
        detailSpines_.push_back(spine);
    }
}

// ---- closing

void CitadelView::closeView()
{
    // A second call, for example from the window while it closes, ends here.
    if (closing_ || !isOpen()) {
        return;
    }
    // Set before anything is taken down, so taps and factory results that arrive meanwhile find
    // the view closing.
    closing_ = true;
    // Closing may release the last outside pointer to the view, and members are still read after
    // it, so this one keeps the view alive to the end.
    const auto keep = shared_from_this();
    for (CrewTile& tile : crew_) {
        stopSkeleton(tile.spine);
    }
    clearDetail();
    clearPartner();
    clearEvolutions();
    crew_.clear();
    crewList_->content().removeAll();
    // The parent takes the panels back before this view disappears; a parent already gone is
    // skipped.
    if (const auto parent = params_.parentView.lock()) {
        parent->configurePanels();
    }
    model_->finishView();
    if (window_) {
        window_->closeWindow();
    }
    close();
    // The opener is told last, when the view is already closed, so it can open another one
    // straight away.
    if (params_.nextViewCallBack) {
        gameui::ViewResult result;
        result.fromView = kPath;
        result.params = Record::object();
        // The handler is copied out of params_ for the same reason as in tapSlot: it must outlive
        // changes made during its own call.
        const auto handler = params_.nextViewCallBack;
        handler(result);
    }
}
