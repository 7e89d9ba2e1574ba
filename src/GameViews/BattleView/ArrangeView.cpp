/*
 * Shows the units waiting for a cell as a scrolling list and lets the player drag each one onto
 * the grid. A press on a row enters pickUp, which asks the view-model for the allowed cells and
 * turns them into drop zones; dragTouch then follows the finger and drop asks the view-model to
 * place the unit. picture_, dragged_, zones_ and highlighted_ describe the one drag under way:
 * pickUp sets them together and drop clears them together. After each placement the scene checks
 * whether the fight can begin.
 */
#include "GameViews/BattleView/ArrangeView.hpp"

#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/GameObjects/InfoOption.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/BattleView.hpp"
#include "GameViews/BattleViewModel/TileData.hpp"
#include "GameViews/BattleViewModel/TileUnit.hpp"
#include "Utils/Locales.hpp"
#include "Utils/audio/GameAudio.hpp"
#include "Utils/gameui/ResultPopups.hpp"
#include "Utils/gameui/UnitFeatureGrid.hpp"

#include <engine/log.hpp>
#include <engine/touch.hpp>

#include <algorithm>

namespace {

constexpr const char* kBody = "GameResources/interface/battle/b-info-c@2x.png";
constexpr const char* kCap = "GameResources/interface/battle/b-info-r@2x.png";
constexpr float kWindowWidth = 420;

engine::GroupPtr statBadge(engine::Group* parent, const gameui::UnitFeatureRow& row)
{
    // A missing value is shown as 0, so the badge is never blank for it.
    const std::string text = ui::upper(row.value.is_null() ? std::string("0") : engine::asString(row.value));

    auto badge = engine::newGroup(parent);
    auto shown = ui::createText({.text = text, .size = 18, .font = pFont.textFont, .color = pColor.white});
    // The body fits the text but is at least 20 wide. Text 40 wide gives a body of 50 centred at
    // 25, and the cap, 12 wide and centred at 56, joins it exactly from 50 to 62.
    const float bodyWidth = std::max(20.0f, shown->textObject->width + 10);
    ui::createImageRect({.image = kBody, .width = bodyWidth, .height = 20, .group = badge.get(), .x = bodyWidth / 2});
    ui::createImageRect({.image = kCap, .width = 12, .height = 20, .group = badge.get(), .x = bodyWidth + 6});
    // Centred on the badge's origin and added after the body, so it covers the body's left end and
    // reaches 12 to the left of the origin.
    ui::createImageRect({.image = gameui::interfaceImage(row.icon), .width = 24, .height = 24, .group = badge.get()});
    // The value sits in a field 60 wide right of the icon.
    shown->x = bodyWidth / 2 + 4;
    badge->insert(shown);
    return badge;
}

} // namespace

// Builds a block that belongs to no parent yet; the caller inserts and places it. Units get their
// rows from the shared feature grid, other objects get one row for each option that leads to an
// object.
engine::GroupPtr ArrangeView::createArrangeInfoView(GameObject& object, const std::string& raceName)
{
    auto block = std::make_shared<engine::Group>();
    const std::vector<const ResourceType*> options = object.battleArrangeInfoOptions();
    std::vector<gameui::UnitFeatureRow> rows;
    if (auto* unit = dynamic_cast<GameUnit*>(&object)) {
        const bool third = raceName == "spacesuits" || raceName == "pandalorec";
        rows = gameui::unitFeatureRows(*unit, options, third ? 3 : 2);
    } else {
        for (const ResourceType* option : options) {
            // An empty option, or one the object has nothing for, adds no row and so leaves no gap
            // among the badges.
            GameObject* rated = option ? object.selfUpdateObjectForType(option) : nullptr;
            if (rated) {
                rows.push_back(gameui::featureRow(*rated, option));
            }
        }
    }
    int placed = 0;
    for (const gameui::UnitFeatureRow& row : rows) {
        auto badge = statBadge(block.get(), row);
        // Fills columns of four from top to bottom. For the sixth badge placed is 5: 5 / 4 is 1,
        // so x is 110, and 5 % 4 is 1, so y is 30. The division must stay in whole numbers, before
        // the cast, or the columns would slant.
        badge->x = static_cast<float>(placed / 4) * 110;
        badge->y = static_cast<float>(placed % 4) * 30;
        badge->name = "stat_" + row.option->name + "_" + std::to_string(placed + 1);
        ++placed;
    }
    return block;
}

ArrangeView::ArrangeView(BattleView& scene, const std::vector<std::shared_ptr<TileUnit>>& units) : scene_(&scene)
{
    BattleViewModel& battle = *scene.model();
    const bool robber = battle._gameType && battle._gameType->name == "robberMode";
    audio::playMusic(audio::sounds.entry("music", "startBattleMusic"));

    const float h = static_cast<float>(screenH - 2 * originY);
    gameui::WindowParams params;
    params.width = kWindowWidth;
    params.height = h;
    // x is the window's centre, so half its width is taken from the right edge of the visible
    // screen: with an edge at 1000 the centre is 790 and the window spans 580 to 1000.
    params.x = static_cast<float>(screenW - originX) - kWindowWidth / 2;
    params.y = static_cast<float>(centerY);
    params.group = scene.view.get();
    params.caption = gameui::WindowCaption{LOC(robber ? "battle.placeUnitForRobber" : "battle.placeUnits")};
    params.caption->size = 36;
    params.close = false;
    window = gameui::createDefaultWindow(params);
    window->name = "arrangeView";

    const float listW = kWindowWidth - 85, listH = h - 145;
    // The list starts 100 below the window's top and ends 45 above its bottom. For h = 745 it is
    // 600 high and centred at 27.5, so it runs from -272.5 to 327.5 around the window's middle.
    scrollView = engine::newScrollView(window->content.get(), 0, -h / 2 + 100 + listH / 2, listW, listH);
    scrollView->horizontalScrollDisabled = true;
    scrollView->name = "arrangeList";

    for (size_t i = 0; i < units.size(); ++i) {
        createArrangeUnitRow(units[i], static_cast<int>(i) + 1);
    }

    // Measured inside the scrolled content: the button follows the last row and moves with the
    // list, so a long list has to be scrolled to reach it.
    const float startY = kRowStep * static_cast<float>(units.size()) + 60;
    ui::ButtonParams images;
    images.image_default = "GameResources/interface/buttons/btn-oval-big@2x.png";
    images.image_over = "GameResources/interface/buttons/btn-oval-big-p@2x.png";
    images.width = 300;
    images.height = 96;
    images.x = listW / 2;
    images.y = startY;
    images.group = &scrollView->content();
    images.caption = {.text = ui::upper(LOC(robber ? "battle.startRobber" : "battle.startBattle")),
                      .size = 24,
                      .font = pFont.titleFont,
                      .color = pColor.black};
    images.onpress = [this](ui::Button*) { startPressed(); };
    // Stays disabled until markPlaced has seen a first unit on the grid, so a fight cannot be
    // started from here with nobody placed.
    images.enabled = false;
    images.disabled_alpha = 0.444f;
    buttonStartBattle = ui::createButton(images);
    buttonStartBattle->name = "battle.startBattle";
    // The content ends 80 below the button's centre. Half its height is 48, which leaves 32 free
    // beneath it.
    scrollView->scrollHeight = startY + 80;
}

ArrangeView::~ArrangeView()
{
    // The dragged picture hangs in the scene's own group and not in the window, so it would stay
    // on screen if it were not removed separately.
    if (picture_) {
        picture_->removeSelf();
    }
}

void ArrangeView::createArrangeUnitRow(const std::shared_ptr<TileUnit>& unit, int index)
{
    auto row = std::make_shared<Row>();
    row->unit = unit;
    row->yIndex = index;
    const float listW = kWindowWidth - 85;
    row->group = engine::newGroup(&scrollView->content());
    // The index counts from 1, so the first row starts at 0.
    row->group->y = kRowStep * static_cast<float>(index - 1);
    row->group->name = "arrangeRow_" + std::to_string(index);

    // The row's own hit area under its picture and name.
    row->hitArea = engine::newRect(row->group.get(), listW / 2, kRowStep / 2, listW, kRowStep - 4);
    // Fully transparent: it is there to take presses across the whole row, gaps between picture
    // and text included.
    row->hitArea->setFillColor(1, 1, 1, 0);

    const std::string avatar = unit->avatarPath();
    if (avatar.empty() || !engine::imageSize(avatar)) {
        engine::logLine("BattleView: unit " + unit->uniqId() + " has no picture for the placement list");
    } else {
        ui::createImageRect({.image = avatar,
                             .width = kPictureSize,
                             .height = kPictureSize,
                             .group = row->group.get(),
                             .x = kPictureSize / 2 + 4,
                             .y = 28 + kPictureSize / 2});
    }
    // A tile unit without a game unit behind it still gets a row, with an empty name and no stats.
    const std::string name = unit->unit ? unit->unit->name() : std::string();
    ui::createText({.text = name,
                    .x = 4,
                    .y = 14,
                    .size = 24,
                    .font = pFont.textFont,
                    .align = {0, 0.5f},
                    .group = row->group.get()});
    if (unit->unit) {
        auto stats = createArrangeInfoView(*unit->unit, unit->raceName());
        stats->x = kPictureSize + 30;
        stats->y = 44;
        row->group->insert(stats);
        // A press on the stats does nothing; a drag there scrolls the list.
        const engine::Bounds b = stats->localBounds();
        ui::ButtonParams shield;
        shield.image_default = ui::kNullImage;
        // The shield reaches 25 past the stats on each side and 10 above and below. Bounds from
        // -12 to 88 give a width of 150 and a centre 38 right of the stats' origin; the centre has
        // to be worked out because the bounds need not start at 0.
        shield.width = (b.xMax - b.xMin) + 50;
        shield.height = (b.yMax - b.yMin) + 20;
        shield.x = stats->x + (b.xMin + b.xMax) / 2;
        shield.y = stats->y + (b.yMin + b.yMax) / 2;
        shield.group = row->group.get();
        shield.sound = std::string();
        ui::createButton(shield)->name = "arrangeStats_" + std::to_string(index);
    }
    // The row stores this function itself, so capturing it by shared pointer would keep the row
    // alive for ever.
    std::weak_ptr<Row> weak = row;
    row->groupTouch = [this, weak](const engine::TouchEvent& event) {
        const auto held = weak.lock();
        // Only the start of a touch on a living row is taken; other phases give false and remain
        // free for others.
        return held && event.phase == engine::TouchPhase::began && pickUp(held, event);
    };
    row->group->onTouch = row->groupTouch;
    arrangeUnitGroups.push_back(std::move(row));
}

// Zones are kept by their centres, so half the size counts each way. A point exactly on the edge
// is outside.
bool ArrangeView::insideZone(const DropZone& zone, float x, float y)
{
    return std::abs(x - zone.x) < kZoneWidth / 2 && std::abs(y - zone.y) < kZoneHeight / 2;
}

bool ArrangeView::pickUp(const std::shared_ptr<Row>& held, const engine::TouchEvent& event)
{
    // A second finger during a drag is swallowed, since there is room for one dragged unit only.
    if (picture_) {
        return true;
    }
    Row& row = *held;
    // The list must not scroll under the moving finger. Both ways out of a drag, no zones below
    // and drop, switch scrolling on again.
    scrollView->verticalScrollDisabled = true;
    const std::vector<TileData*> cells = scene_->model()->selectArrangeTilesForUnit(*row.unit);
    zones_.clear();
    for (TileData* cell : cells) {
        GridObjectView* view = scene_->gridView(*cell);
        if (!view || !view->background) {
            continue;
        }
        // Content bounds are in the same coordinates as the touch events, so the two can be
        // compared directly. Bounds of 200 to 300 by 400 to 460 give a zone centred at 250, 430.
        const engine::Bounds b = view->background->contentBounds();
        zones_.push_back({cell, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2});
    }
    // Without a cell to drop on no drag begins, yet the touch still counts as handled.
    if (zones_.empty()) {
        scrollView->verticalScrollDisabled = false;
        return true;
    }
    dragged_ = held;
    picture_ = ui::createImageRect({.image = row.unit->avatarPath(),
                                    .width = kPictureSize,
                                    .height = kPictureSize,
                                    .group = scene_->view.get(),
                                    .x = event.x,
                                    .y = event.y});
    picture_->x = event.x;
    picture_->y = event.y;
    picture_->name = "arrangeDrag";
    picture_->isHitTestable = true;
    picture_->onTouch = [this](const engine::TouchEvent& e) { return dragTouch(e); };
    // The touch began on the row; the focus sends the rest of it to the picture, even when the
    // finger runs ahead of it.
    engine::input::setFocus(picture_.get(), event.id);
    highlighted_ = -1;
    return true;
}

// Takes an index into zones_, or -1 for none. The zone left behind gets the colour its cell works
// out for itself, the new one turns green; an unchanged zone returns early, so moving within it
// repaints nothing.
void ArrangeView::highlight(int zone)
{
    if (zone == highlighted_) {
        return;
    }
    if (highlighted_ >= 0) {
        zones_[static_cast<size_t>(highlighted_)].cell->updateColorForAction();
    }
    highlighted_ = zone;
    if (zone >= 0) {
        if (GridObjectView* view = scene_->gridView(*zones_[static_cast<size_t>(zone)].cell)) {
            view->setColor(pColor.green);
        }
    }
}

bool ArrangeView::dragTouch(const engine::TouchEvent& event)
{
    if (!picture_) {
        return false;
    }
    picture_->x = event.x;
    picture_->y = event.y;
    if (event.phase == engine::TouchPhase::moved || event.phase == engine::TouchPhase::began) {
        // The search does not stop at the first hit, so where zones overlap the last one in the
        // list wins.
        int found = -1;
        for (size_t i = 0; i < zones_.size(); ++i) {
            if (insideZone(zones_[i], event.x, event.y)) {
                found = static_cast<int>(i);
            }
        }
        highlight(found);
        return true;
    }
    // A cancelled touch is treated like a release: if a zone is highlighted, the unit is dropped
    // there.
    if (event.phase == engine::TouchPhase::ended || event.phase == engine::TouchPhase::cancelled) {
        engine::input::setFocus(nullptr, event.id);
        drop();
    }
    return true;
}

void ArrangeView::drop()
{
    scrollView->verticalScrollDisabled = false;
    const std::shared_ptr<Row> row = dragged_.lock();
    // The zone comes from the last move and not from the point of release. Row and cell are copied
    // out here because the drag's state is cleared before the view-model is asked.
    const int chosen = highlighted_;
    TileData* cell = chosen >= 0 ? zones_[static_cast<size_t>(chosen)].cell : nullptr;
    highlighted_ = -1;
    picture_->removeSelf();
    picture_.reset();
    dragged_.reset();
    zones_.clear();
    BattleViewModel& battle = *scene_->model();
    // The view-model has the last word: a refusal by placeUnit ends like a release outside the
    // zones. It is asked only when both a row and a cell are there.
    if (!row || !cell || !battle.placeUnit(*row->unit, *cell)) {
        // Released between the zones: the marks go, the unit stays in the list.
        for (TileData* each : battle.cellsInOrder()) {
            if (each->selectedForPlayerArrange) {
                each->selectedForPlayerArrange = false;
                each->updateColorForAction();
            }
        }
        return;
    }
    scene_->createTileUnitView(row->unit);
    // The event is logged for the first unit this window places, and not for the ones after it.
    if (!step5a) {
        step5a = true;
        GameModel& game = GameModel::instance();
        if (game.analytics) {
            game.analytics->logGA({"design", engine::Record{{"eventId", "tutor:step5a"}}});
        }
    }
    // The row is marked first, because beginGameIfArranged may close this window once the last
    // unit stands. Nothing here may rely on the window after that call.
    markPlaced(*row);
    scene_->beginGameIfArranged();
}

// A placed row stays in the list at half strength but no longer reacts, so the same unit cannot be
// picked up twice.
void ArrangeView::markPlaced(Row& row)
{
    row.group->onTouch = nullptr;
    row.group->alpha = 0.5f;
    if (buttonStartBattle) {
        buttonStartBattle->enabled(true);
    }
}

void ArrangeView::startPressed()
{
    GameModel& game = GameModel::instance();
    // While the tutorial is active the button only shows a hint and starts nothing.
    if (game.tutorial && game.tutorial->isActive()) {
        ResultInfo hint;
        hint.title = LOC("tut_12");
        gameui::showBattleResult(hint);
        return;
    }
    BattleViewModel& battle = *scene_->model();
    // The fight begins only when every own unit is on the grid, so those left in the list are
    // removed first. With three units and two placed, the third goes and the check then passes.
    battle.removeUnplacedUnits();
    scene_->beginGameIfArranged();
}

void ArrangeView::close()
{
    // Closing during a drag also ends it: with picture_ empty, dragTouch refuses later events and
    // the destructor has nothing left to remove.
    if (picture_) {
        picture_->removeSelf();
        picture_.reset();
    }
    if (window) {
        window->removeSelf();
    }
}
