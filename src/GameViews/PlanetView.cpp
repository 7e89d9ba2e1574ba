/*
 * Shows a planet's surface as three rows of cells with buildings and the ship above them, and
 * turns taps into collecting, panels and other screens. The scene owns the model; the model makes
 * the cells and units and calls back through hooks set in create. Those hooks find a picture
 * through the view pointer of a cell or unit, so alerts come after the views. Cells and units lie
 * in separate layers but share placeView, which keeps them aligned. Producers hold a callback into
 * the scene, so hide and destroy both take it back.
 */
#include "GameViews/PlanetView.hpp"

#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanetCell.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameViews/PlanetView/PlanetGrid.hpp"
#include "GameViews/PlanetView/PlanetProduction.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Globals.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Effects.hpp"
#include "Utils/gameui/Panels.hpp"

#include <engine/log.hpp>
#include <engine/platform.hpp>

#include <any>

namespace {

using planetgrid::kCellHeight;
using planetgrid::kCellWidth;

constexpr const char* kCellImage = "GameResources/interface/battle/b-cell@2x.png";
constexpr const char* kUnitImage = "GameResources/interface/battle/b-scell@2x.png";
constexpr float kBubbleSize = 76.8f;
// Bubbles use this with a minus sign, as y grows downwards.
constexpr float kBubbleRise = 40;
constexpr float kPoleWidth = 184.5f;
constexpr float kPoleHeight = 92.25f;

engine::Color colourOf(const PaletteColor& colour)
{
    return ui::toColor(colour);
}

// Draws an image over four free corners instead of a rectangle, so placeView can later bend it by
// replacing the vertices alone.
std::shared_ptr<engine::Mesh> quadImage(engine::Group* group, const std::string& image,
                                        const std::array<engine::Point, 4>& corners)
{
    std::vector<float> vertices, uvs;
    std::vector<uint32_t> indices;
    planetgrid::quadMesh(corners, vertices, uvs, indices);
    auto mesh = engine::newMesh(group, std::move(vertices), std::move(uvs), std::move(indices));
    mesh->fill = engine::Paint::imageFill(image);
    return mesh;
}

// Gives nullptr for a unit whose object produces nothing. The pointer is borrowed: the unit keeps
// the object.
Producer* producerOf(const PlanetTileUnit& unit)
{
    return dynamic_cast<Producer*>(unit.unit.get());
}

// The stock is borrowed from the ship, whose shared pointer here ends with the function; use the
// result at once and don't store it.
GameModuleStock* currentStock()
{
    const std::shared_ptr<GameShip> ship = currentShip();
    return ship ? ship->stock() : nullptr;
}

// The type of the event the scene was opened with: "quest", "battle", ... ("" without one).
std::string eventTypeOf(const std::any& event)
{
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing, so both cases end in the empty string.
    if (const auto* game = std::any_cast<std::shared_ptr<GameEvent>>(&event); game && *game) {
        return engine::getString((*game)->data(), "t");
    }
    return {};
}

} // namespace

// ---- cell views

void PlanetCellView::updateTileTypeInfo()
{
    // The old picture goes first, so a repeated call rebuilds it instead of stacking a second one.
    if (typeView) {
        typeView->removeSelf();
        typeView.reset();
    }
    if (!tileData || !scene) {
        return;
    }
    const PlanetTileType* type = tileData->getTileType();
    // Grass gets no picture and no pole, and without a planet type there is nothing to take the
    // image from.
    if (type->name != "grass" && scene->planetType_) {
        typeView = engine::newGroup(gameView.get());
        ui::createImageRect({.image = scene->planetType_->battleTileBg(type->imageName),
                             .width = static_cast<float>(0.9 * kCellWidth),
                             .height = static_cast<float>(0.9 * kCellHeight),
                             .group = typeView.get(),
                             .y = static_cast<float>(0.05 * kCellHeight)});
        const Record& params = tileData->cellParams();
        const char* pole = nullptr;
        // The first match wins, in the order quest, battle, walls, and a null field counts as
        // absent. A cell with both "questData" and "battleData" therefore gets the quest pole.
        if (const Record* quest = engine::findField(params, "questData"); quest && !quest->is_null()) {
            pole = "GameResources/planets/pole-quest@2x.png";
        } else if (const Record* battle = engine::findField(params, "battleData"); battle && !battle->is_null()) {
            pole = type->name == "nelegal" ? "GameResources/planets/pole-nelegal@2x.png"
                                           : "GameResources/planets/pole-attack@2x.png";
        } else if (const Record* walls = engine::findField(params, "wallsData"); walls && !walls->is_null()) {
            pole = "GameResources/planets/pole-bomb@2x.png";
        }
        if (pole) {
            ui::createImageRect({.image = pole,
                                 .width = kPoleWidth,
                                 .height = kPoleHeight,
                                 .group = typeView.get(),
                                 .y = static_cast<float>(-0.25 * kCellHeight)});
        }
    }
    // (re)inserted into its row, so the front rows keep drawing over the back ones
    scene->tileRows_[static_cast<size_t>(tileData->position.y - 1)]->insert(shared_from_this());
}

void PlanetCellView::updateHp(bool hide)
{
    if (unitInfo) {
        unitInfo->removeSelf();
        unitInfo.reset();
    }
    if (hide || !tileData) {
        return;
    }
    // The bar appears only strictly between 0 and 100: a cell at 40 has one, while an untouched
    // cell at 100 and a destroyed one at 0 have none.
    const double percent = tileData->hpPercent();
    if (percent <= 0 || percent >= 100) {
        return;
    }
    gameui::ProgressPanelParams params;
    params.width = static_cast<float>(kCellWidth);
    params.height = 10;
    params.progressLineHeight = 10;
    params.y = static_cast<float>(-kCellHeight / 2 + 30);
    params.group = this;
    params.hideBackground = true;
    params.hideProgressText = true;
    unitInfo = gameui::createProgressPanel(params);
    unitInfo->updateProgress({percent, 0, std::nullopt});
}

void PlanetCellView::onDied()
{
    // Only the type picture goes; the backdrop and the button stay, so the empty cell can still be
    // coloured and pressed.
    if (typeView) {
        typeView->removeSelf();
        typeView.reset();
    }
}

void PlanetCellView::clearCell()
{
    if (!tileData) {
        return;
    }
    tileData->kHpArmor = 0;
    // Removes the bar outright, without asking the cell for its percentage.
    updateHp(true);
    if (tileData->cell) {
        tileData->cell->clearCell();
    }
    tileData->clearTileData();
    // Set after clearTileData, so the flag ends up true whatever that call resets.
    tileData->died = true;
    onDied();
    // The type is asked for anew after the clearing. A cell that is still something other than
    // grass gets its picture back, which onDied has just removed.
    if (tileData->getTileType()->name != "grass") {
        updateTileTypeInfo();
    }
}

// ---- unit views

void PlanetUnitView::addSpecialAlertView(bool show, const std::string& imageName)
{
    // Removing first lets a call with show false simply clear the alert, and keeps a repeated call
    // from leaving two bubbles.
    if (specialAlertView) {
        specialAlertView->removeSelf();
        specialAlertView.reset();
    }
    if (!show || !gameView) {
        return;
    }
    specialAlertView = engine::newGroup(gameView.get());
    specialAlertView->y = -kBubbleRise;
    ui::createImageRect({.image = "GameResources/interface/" + imageName + "@2x.png",
                         .width = kBubbleSize,
                         .height = kBubbleSize,
                         .group = specialAlertView.get()});
}

void PlanetUnitView::addFlyingBubble(const std::string& resource)
{
    if (!gameView || !scene || !scene->view) {
        return;
    }
    // A resource without a known type or price view still flies, but with an empty icon name.
    const ResourceType* type = ResourceTypes::type("features", resource);
    const std::string icon = type && type->priceView ? type->priceView->icon : std::string();
    // from the unit (the half cell makes up for the unit layer's shift) to the resource's place in the panel
    gameui::EffectParams params;
    // The bubble belongs to the scene's group and not to the unit's, since it leaves the unit and
    // must not take over its scale.
    params.group = scene->view.get();
    params.x1 = static_cast<float>(x + kCellWidth / 2 - 2);
    params.y1 = static_cast<float>(y - kCellHeight / 2 + 10);
    // Targets stand 220 apart from the left edge: order 0 ends at originX, order 2 at originX +
    // 440.
    params.x2 = static_cast<float>(originX + flyingTargetOrder(resource) * 220);
    params.y2 = static_cast<float>(originY - 30);
    params.image = icon;
    gameui::createFlyingBubble(params)->launch();
}

double PlanetUnitView::startAnimationByType(const std::string& type, bool loop)
{
    // Remembered even without a skeleton, in which case the method returns 0.
    animationType = type;
    if (!spineObject) {
        return 0;
    }
    const auto& types = GameUnit::spineAnimationTypes();
    const auto found = types.find(type);
    // A type missing from the table is played under its own name, so a new animation needs no
    // entry to work.
    return spineObject->setAnimationByType(
        found == types.end() ? SkeletonAnimationType{type, std::nullopt} : found->second, loop);
}

void PlanetUnitView::turnToX(int column)
{
    const PlanetTileUnitPtr tileUnit = unit.lock();
    if (!spineObject || !tileUnit) {
        return;
    }
    // The absolute value drops an earlier mirroring; otherwise a second call could turn the unit
    // the wrong way.
    const float size = std::abs(spineObject->group()->xScale);
    // With the unit in column 5 and a target column of 3 the scale turns negative and mirrors the
    // figure; in the same column it stays positive.
    spineObject->group()->xScale = tileUnit->position.x > column ? -size : size;
}

void PlanetUnitView::onDied()
{
    removeSpineEventListeners();
    removeSelf();
    // Resetting the unit's pointer may free this very view, so it stands last and nothing may
    // touch the members after it.
    if (const PlanetTileUnitPtr tileUnit = unit.lock()) {
        tileUnit->view.reset();
    }
}

void PlanetUnitView::addSpineEventListeners()
{
    if (spineObject) {
        spineObject->addEventListeners();
    }
}

void PlanetUnitView::removeSpineEventListeners()
{
    if (spineObject) {
        spineObject->removeEventListeners();
    }
}

// ---- the scene

void PlanetView::create(const engine::SceneEvent&)
{
    model_ = std::make_unique<PlanetViewModel>();
    if (GameModel* game = GameModel::existing()) {
        if (const std::shared_ptr<GalaxyObjects> cursor = game->getGalaxy()) {
            // Needed before the backdrop and the cells are built, as both take their images from
            // the planet type.
            planetType_ = cursor->planetType;
        }
    }
    // The model's hooks capture the scene directly, which holds because the scene owns the model.
    model_->gameModelShowView = [this](gameui::ShowViewParams params) { gameModelShowView(std::move(params)); };
    model_->setColorForObject = [this](const PaletteColor& colour, PlanetTileData& cell) {
        setColorForObject(colour, cell);
    };
    // Cells and units without a view are passed over here and in the alert hook, as dynamic_cast
    // gives null for a null pointer.
    model_->updateTileTypeInfo = [](PlanetTileData& cell) {
        if (auto* shown = dynamic_cast<PlanetCellView*>(cell.view.get())) {
            shown->updateTileTypeInfo();
        }
    };
    model_->setSpecialAlert = [](PlanetTileUnit& unit, bool show, const std::string& image) {
        if (auto* shown = dynamic_cast<PlanetUnitView*>(unit.view.get())) {
            shown->addSpecialAlertView(show, image);
        }
    };
    buildBackdrop();

    // Groups draw in the order they are made: cells at the bottom, units over them, windows on
    // top.
    tileLayer_ = engine::newGroup(view.get());
    unitLayer_ = engine::newGroup(view.get());
    windowLayer_ = engine::newGroup(view.get());
    for (size_t row = 0; row < 3; ++row) {
        tileRows_[row] = engine::newGroup(tileLayer_.get());
        unitRows_[row] = engine::newGroup(unitLayer_.get());
    }
    // Both layers are shifted alike by half a cell, so a unit stays on its cell.
    tileLayer_->x = unitLayer_->x = static_cast<float>(kCellWidth / 2);

    // Creates the cells that the loop below dresses with views.
    model_->createTileMap();
    for (const auto& [key, cell] : model_->getTileDataArray()) {
        buildCellView(cell);
    }

    model_->touchCellForBuildingInfo = [this](const PlanetCellTouch& touch) { touchCellForBuildingInfo(touch); };
    model_->touchCellForArrange = [this](const PlanetCellTouch& touch) { touchCellForArrange(touch); };
    model_->touchCellForQuest = [this](const PlanetCellTouch& touch) { touchCellForQuest(touch); };
    model_->touchCellForBattle = [this](const PlanetCellTouch& touch) { touchCellForBattle(touch); };
    model_->touchCellForWalls = [this](const PlanetCellTouch& touch) { touchCellForWalls(touch); };
    model_->touchCellForLake = [this](const PlanetCellTouch& touch) { touchCellForLake(touch); };

    model_->createUnitsPlayer(planetOwners::unittiles);
    model_->createUnitsPlayer(planetOwners::ship);
    // Only the ship and the player's buildings get unit views here; the unit tiles are created in
    // the model alone.
    for (const PlanetTileUnitPtr& ship : model_->getUnits(planetOwners::ship)) {
        addUnitView(ship);
    }
    model_->createUnitsPlayer(planetOwners::me);
    for (const PlanetTileUnitPtr& building : model_->getUnits(planetOwners::me)) {
        addUnitView(building);
    }
    // The alerts hang on unit views, so they are worked out only after the loops above have made
    // them.
    model_->doAlertHouseWithDead();
    calcCitadelCanUpdateUnits();
    calcFactoryCanConvert();
    startTutorialSteps();
}

void PlanetView::buildBackdrop()
{
    backdrop_ = engine::newGroup(view.get());
    // Without a type baselineY_ keeps its value, and placeView falls back to the plain offset
    // while it is 0.
    if (!planetType_) {
        return;
    }
    const std::string& id = planetType_->id();
    double width = 0, height = 0, y = centerY, yBot = 0;
    // These ids scale both sides by the visible width: with screenW 1334 and originX -100, k is
    // 1534 / 1334, about 1.15, and the height becomes about 1178. The other backdrops grow by each
    // side's own margin and sit 50 lower.
    if (id == "13" || id == "sea" || id == "27") {
        const double k = (screenW - 2 * originX) / screenW;
        width = 1334 * k;
        height = 1024 * k;
        // With originY -40 this is 10, which lifts the grid's baseline by 10.
        yBot = -originY * 0.25;
    } else {
        width = 1334 - 2 * originX;
        height = 1024 - 2 * originY;
        y = centerY + 50;
    }
    ui::createImageRect({.image = planetType_->battleBg(),
                         .width = static_cast<float>(width),
                         .height = static_cast<float>(height),
                         .group = backdrop_.get(),
                         .x = static_cast<float>(centerX),
                         .y = static_cast<float>(y)});
    baselineY_ = screenH - (planetgrid::kBaseOffset + yBot);
}

void PlanetView::placeView(engine::Group& group, GridPosition position, engine::Mesh* backdrop,
                           ui::Button* button) const
{
    // Zero means that no backdrop has set the baseline.
    const double baseline = baselineY_ != 0 ? baselineY_ : screenH - planetgrid::kBaseOffset;
    const planetgrid::CellPlacement at = planetgrid::placeCell(position.x, position.y, centerX, baseline);
    group.x = static_cast<float>(at.x);
    group.y = static_cast<float>(at.y);
    group.xScale = group.yScale = static_cast<float>(at.scale);
    std::vector<float> vertices, uvs;
    std::vector<uint32_t> indices;
    // The backdrop and the button images get the same vertices, so the area that takes a press
    // matches the cell that is seen.
    planetgrid::quadMesh(at.corners, vertices, uvs, indices);
    if (backdrop) {
        backdrop->vertices = vertices;
        backdrop->update();
    }
    if (button) {
        // The vertices are copied for each image, as several need them. A missing image, or one
        // that isn't a mesh, is skipped by the cast.
        for (const engine::DisplayObjectPtr& image :
             {button->images.normal, button->images.over, button->images.checked}) {
            if (auto* mesh = dynamic_cast<engine::Mesh*>(image.get())) {
                mesh->vertices = vertices;
                mesh->update();
            }
        }
    }
}

namespace {

// An invisible button drawn as a four-vertex mesh, so its press follows the cell's quadrilateral.
ui::ButtonPtr quadButton(engine::Group* group, const std::string& name, std::function<void()> onpress)
{
    ui::ButtonParams params;
    params.width = static_cast<float>(kCellWidth);
    params.height = static_cast<float>(kCellHeight);
    params.group = group;
    params.createDefaultImage = [](const ui::ImageBuilderParams& image) -> engine::DisplayObjectPtr {
        const float w = image.width / 2, h = image.height / 2;
        // The corners run from the upper left down, across and up again. The cell and unit
        // backdrops in this scene use the same order.
        return quadImage(image.group, ui::kNullImage, {{{-w, -h}, {-w, h}, {w, h}, {w, -h}}});
    };
    params.onpress = [onpress = std::move(onpress)](ui::Button*) { onpress(); };
    ui::ButtonPtr button = ui::createButton(std::move(params));
    // the quadrilateral stands where its corners say, not centred on its box
    button->anchorChildren = false;
    button->name = name;
    return button;
}

} // namespace

void PlanetView::buildCellView(const PlanetTileDataPtr& cell)
{
    auto cellView = std::make_shared<PlanetCellView>();
    // A plain pointer, since the cell holds its view strongly and a strong pointer back would form
    // a cycle.
    cellView->tileData = cell.get();
    cellView->scene = this;
    cellView->name = "cell_" + positionKey(cell->position);
    const float w = static_cast<float>(kCellWidth / 2), h = static_cast<float>(kCellHeight / 2);
    cellView->backdrop = quadImage(cellView.get(), kCellImage, {{{-w, -h}, {-w, h}, {w, h}, {w, -h}}});
    cellView->backdrop->tint = colourOf(model_->pcolornormal);
    cellView->gameView = engine::newGroup(cellView.get());
    const auto scale = static_cast<float>(planetgrid::contentScale(cell->position.y));
    // This scale applies to the cell's content alone and multiplies with the one placeView sets on
    // the whole view.
    cellView->gameView->xScale = cellView->gameView->yScale = scale;
    PlanetTileData* data = cell.get();
    cellView->button =
        quadButton(cellView.get(), "cellButton_" + positionKey(cell->position), [data] { data->onReleaseTouch(); });
    cell->view = cellView;
    // This also inserts the view into its row group; without the call the cell would not be on the
    // screen at all.
    cellView->updateTileTypeInfo();
    placeView(*cellView, cell->position, cellView->backdrop.get(), cellView->button.get());
    // Other cells never get a life bar at this point.
    if (cell->isDestroyable()) {
        cellView->updateHp();
    }
}

PlanetUnitViewPtr PlanetView::addUnitView(const PlanetTileUnitPtr& tileUnit)
{
    // Callers may get nullptr: a missing or dead unit has no view.
    if (!tileUnit || tileUnit->died) {
        return nullptr;
    }
    auto unitView = std::make_shared<PlanetUnitView>();
    unitView->scene = this;
    // Held weakly, because the unit will own this view through its own pointer.
    unitView->unit = tileUnit;
    unitView->name = tileUnit->isShip ? "ship" : "unit_" + positionKey(tileUnit->position);
    // The row is clamped to 1 to 3 and then made an index: y 0 gives 0, y 3 gives 2, and y 4 also
    // gives 2. The position on the screen still uses the real y.
    unitRows_[static_cast<size_t>(std::clamp(tileUnit->position.y, 1, 3) - 1)]->insert(unitView);
    const float w = static_cast<float>(kCellWidth / 2), h = static_cast<float>(kCellHeight / 2);
    unitView->backdrop = quadImage(unitView.get(), kUnitImage, {{{-w, -h}, {-w, h}, {w, h}, {w, -h}}});
    // Alpha 0 hides the quadrilateral, so only the figure or avatar is seen.
    unitView->backdrop->tint = {1, 1, 1, 0};
    std::weak_ptr<PlanetTileUnit> weakUnit = tileUnit;
    unitView->gameView = engine::newGroup(unitView.get());
    const auto scale = static_cast<float>(planetgrid::contentScale(tileUnit->position.y));
    unitView->gameView->xScale = unitView->gameView->yScale = scale;
    unitView->button =
        quadButton(unitView.get(), (tileUnit->isShip ? "shipButton" : "unitButton_" + positionKey(tileUnit->position)),
                   [weakUnit] {
                       if (const PlanetTileUnitPtr unit = weakUnit.lock()) {
                           unit->onReleaseTouch();
                       }
                   });
    placeView(*unitView, tileUnit->position, unitView->backdrop.get(), unitView->button.get());

    GameObject& object = *tileUnit->unit;
    if (object.hasSpineObject()) {
        unitView->spineObject = object.loadSpineObject();
        if (unitView->spineObject) {
            const Record spine = object.spineData();
            // A "spineBattleScale" of 1.5 gives 0.27; without the field the factor stays 0.18.
            const auto size = static_cast<float>(0.18 * engine::getNumber(spine, "spineBattleScale", 1));
            const auto& group = unitView->spineObject->group();
            // the kit may have mirrored the group already (y up in the skeleton): scale what it set
            group->xScale *= size;
            group->yScale *= size;
            group->x = 0;
            group->y = static_cast<float>(20 + engine::getNumber(spine, "planetOffsetY", 0));
            unitView->gameView->insert(group);
        }
    } else {
        const InfoViewParams info = object.infoViewParams();
        if (info.descriptionView && info.descriptionView->avatarPath) {
            // Drawn at half its size: the fallback of 200 by 200 becomes 100 by 100, with its
            // centre at y = 25 - 50 = -25.
            const ContentSize size = info.descriptionView->avatarSize.value_or(ContentSize{200, 200});
            unitView->image = ui::createImageRect({.image = *info.descriptionView->avatarPath,
                                                   .width = static_cast<float>(size.width / 2),
                                                   .height = static_cast<float>(size.height / 2),
                                                   .group = unitView->gameView.get(),
                                                   .y = static_cast<float>(25 - size.width / 4)});
        }
    }
    tileUnit->view = unitView;
    if (Producer* producer = producerOf(*tileUnit)) {
        std::weak_ptr<PlanetUnitView> weakView = unitView;
        // The view is held weakly but the scene is captured as a plain pointer, so clearUnitHooks
        // has to empty this callback before the scene goes.
        producer->resourceUpdatesTimerCallback = [this, weakView](const Record&) {
            if (const PlanetUnitViewPtr shown = weakView.lock()) {
                resourceUpdatesTimerCallback(*shown);
            }
        };
    }
    // Faces the middle column: units to the right of it are mirrored, the others are not.
    unitView->turnToX((planetgrid::kColumns + 1) / 2);
    unitView->addSpineEventListeners();
    unitView->startAnimationByType("idle", true);
    // Called once by hand, so output that is already waiting shows its bubble without a timer
    // tick.
    resourceUpdatesTimerCallback(*unitView);
    return unitView;
}

void PlanetView::resourceUpdatesTimerCallback(PlanetUnitView& unitView)
{
    const PlanetTileUnitPtr tileUnit = unitView.unit.lock();
    Producer* producer = tileUnit ? producerOf(*tileUnit) : nullptr;
    if (!producer || !producer->maxGenerateCapacity()) {
        return;
    }
    // An open filling scale follows its unit even when no bubble is due, hence its place before
    // the checks on the image.
    if (fillingScale && fillingScale->unit.lock() == tileUnit) {
        fillingScale->updateProgress();
    }
    // The bubble is rebuilt on each call, so it disappears by itself when no image is due any
    // more.
    if (unitView.resourceUpdatesView) {
        unitView.resourceUpdatesView->removeSelf();
        unitView.resourceUpdatesView.reset();
    }
    // Only the ship fills these in, with the bombs held and their capacity; for buildings both
    // stay 0.
    double balance = 0, capacity = 0;
    if (GameModel* game = GameModel::existing(); game && tileUnit->isShip) {
        const ResourceType* bombs = ResourceTypes::type("features", "bombs");
        const Resource* held = game->mainResourceWithType(bombs);
        balance = held ? engine::asNumber(held->getValue()) : 0;
        capacity = game->mainResourceCapacity(bombs);
    }
    // The presence of resourceUpdatesView is more than a picture: touchCellForBuildingInfo reads
    // it as something to collect.
    const std::optional<std::string> image = productionBubbleImage(*producer, tileUnit->isShip, balance, capacity);
    if (!image || !unitView.gameView) {
        return;
    }
    unitView.resourceUpdatesView = engine::newGroup(unitView.gameView.get());
    unitView.resourceUpdatesView->y = -kBubbleRise;
    unitView.resourceUpdatesView->name = "bubble";
    ui::createImageRect({.image = "GameResources/interface/" + *image + "@2x.png",
                         .width = kBubbleSize,
                         .height = kBubbleSize,
                         .group = unitView.resourceUpdatesView.get()})
        ->name = *image;
}

PlanetUnitView* PlanetView::unitViewOf(const PlanetTileUnitPtr& tileUnit) const
{
    return tileUnit ? dynamic_cast<PlanetUnitView*>(tileUnit->view.get()) : nullptr;
}

CollectAnswer PlanetView::collect(const PlanetTileUnitPtr& tileUnit)
{
    Producer* producer = tileUnit ? producerOf(*tileUnit) : nullptr;
    // A unit that produces nothing answers with the panel, so a tap still shows its information.
    if (!producer) {
        return CollectAnswer::panel;
    }
    const CollectOutcome outcome = collectProducer(*producer, buildingTypeOf(*tileUnit));
    // Only a real gain sends a bubble flying and redraws the unit's own one.
    if (outcome.added > 0) {
        if (PlanetUnitView* shown = unitViewOf(tileUnit)) {
            shown->addFlyingBubble(outcome.resource);
            resourceUpdatesTimerCallback(*shown);
        }
    }
    return outcome.answer;
}

void PlanetView::touchCellForBuildingInfo(const PlanetCellTouch& touch)
{
    // Panels from an earlier tap close first, even when the home attack then stops the rest.
    touchCell();
    if (model_->isStartHomeAttack()) {
        return;
    }
    const PlanetTileUnitPtr& tileUnit = touch.tileUnit;
    PlanetUnitView* shown = unitViewOf(tileUnit);
    // Without a bubble there is nothing to collect, so the tap only opens the panel.
    if (!shown || !shown->resourceUpdatesView) {
        showBuildingInfoView(true, tileUnit, touch.tileData);
        return;
    }
    // An answer other than panel or full ends this unit's part without opening a window.
    const CollectAnswer answer = collect(tileUnit);
    if (answer == CollectAnswer::panel) {
        showBuildingInfoView(true, tileUnit, touch.tileData);
    } else if (answer == CollectAnswer::full) {
        postResultTitle("showBattleResult", LOC("alert.incmaks"));
        showBuildingInfoView(true, tileUnit, touch.tileData);
    }
    if (tileUnit->isShip) {
        return;
    }
    // a tap on one farm collects every farm of the planet
    const std::string type = buildingTypeOf(*tileUnit);
    for (const PlanetTileUnitPtr& other : model_->getUnits(planetOwners::me)) {
        // The tapped unit has been collected above and is left out. The others are tried whether
        // they show a bubble or not.
        if (other == tileUnit || buildingTypeOf(*other) != type) {
            continue;
        }
        // The round stops at the first building that answers full, without a second message; those
        // after it are not asked.
        if (collect(other) == CollectAnswer::full) {
            break;
        }
    }
}

void PlanetView::touchCell()
{
    closeBuildingInfoView();
    closeArrangeView();
}

void PlanetView::setColorForObject(const PaletteColor& colour, PlanetTileData& cell)
{
    auto* cellView = dynamic_cast<PlanetCellView*>(cell.view.get());
    if (!cellView || !cellView->backdrop) {
        return;
    }
    cellView->backdrop->tint = colourOf(colour);
}

PlanetTileUnitPtr PlanetView::firstBuildingOfType(std::initializer_list<const char*> types) const
{
    // The units' order decides, not that of the wanted types: for "citadel" and "fort" the first
    // unit of either type is returned.
    for (const PlanetTileUnitPtr& unit : model_->getUnits(planetOwners::me)) {
        const std::string type = buildingTypeOf(*unit);
        for (const char* wanted : types) {
            if (type == wanted) {
                return unit;
            }
        }
    }
    return nullptr;
}

bool PlanetView::calcCitadelCanUpdateUnits()
{
    const PlanetTileUnitPtr citadel = firstBuildingOfType({"citadel", "fort"});
    PlanetUnitView* shown = unitViewOf(citadel);
    if (!shown) {
        return false;
    }
    // The old alert goes before the checks, so it vanishes when no crew member can be improved any
    // more.
    shown->addSpecialAlertView(false);
    GameModuleStock* stock = currentStock();
    const GameObjectPtr member = stock ? improvableCrewMember(*stock) : nullptr;
    if (!member) {
        return false;
    }
    shown->addSpecialAlertView(true, "bubble_improve_citadel");
    // Keeps the crew member that the bubble stands for.
    shown->bubbleUnit = member;
    return true;
}

bool PlanetView::calcFactoryCanConvert()
{
    const PlanetTileUnitPtr factory = firstBuildingOfType({"factory"});
    PlanetUnitView* shown = unitViewOf(factory);
    if (!shown) {
        return false;
    }
    shown->addSpecialAlertView(false);
    shown->bubblecategoryId.reset();
    GameModuleStock* stock = currentStock();
    const std::optional<int> category = stock ? factoryAlertCategory(*stock) : std::nullopt;
    // Tests whether there is a category at all, not its number, so a category of 0 would raise the
    // alert too.
    if (!category) {
        return false;
    }
    shown->addSpecialAlertView(true, "bubble_convert_factory");
    shown->bubblecategoryId = category;
    return true;
}

void PlanetView::configurePanels()
{
    configurePanelsAs(kPath);
}

std::optional<bool> PlanetView::sceneManualOnPressClose()
{
    auto* side = dynamic_cast<gameui::SidePanelView*>(GLOBALS.sidemenu.get());
    // The press is handled here only on Android, while the side panel is shown and takes input;
    // otherwise the answer is false.
    if (engine::platformName() != "android" || !side || !side->isShowed || !side->interaction) {
        return false;
    }
    for (const SideMenuButton& button : side->param.buttons) {
        if (button.key == "menu") {
            // Opens what the panel's "menu" button would open. True is returned only on this path.
            gameModelShowView(gameui::showViewParamsOf(button.buttonOption));
            return true;
        }
    }
    return false;
}

void PlanetView::addShowViewData(gameui::ShowViewParams& params)
{
    if (params.view != "GameViews.Shop.ShopDetailView") {
        return;
    }
    // The callback travels with the parameters and may outlast the planet, so it holds the scene
    // weakly and does nothing once it is gone.
    std::weak_ptr<gameui::ScreenBase> weak = screenSelf();
    params.data.objects["boughtShipCallBack"] =
        std::function<void(const ChangeShipParams&)>([weak](const ChangeShipParams& bought) {
            if (const auto scene = std::dynamic_pointer_cast<PlanetView>(weak.lock())) {
                scene->boughtShipCallback(bought);
            }
        });
}

void PlanetView::prepareShowView(const gameui::ShowViewParams& params)
{
    // An empty name opens nothing, so the panels stay as they are.
    if (params.view.empty()) {
        return;
    }
    touchCell();
    // Every screen the planet opens may be followed by a squatter cell.
    model_->prepareNelegalsEvents();
}

void PlanetView::startHomeAttackBattle()
{
    GameModel* game = GameModel::existing();
    const GameObjectPtr ship = game ? game->getShip() : nullptr;
    if (!ship || !game->events) {
        return;
    }
    // Without a home attack event the battle is generated with an empty enemy name.
    const std::string enemy =
        model_->homeAttackEvent ? engine::getString(model_->homeAttackEvent->data(), "enemy") : std::string();
    // ship "1" takes 10% off the attackers' armour and life, ship "3" 30%
    const std::string cut = engine::numberToText(engine::asNumber(Record(ship->id()), 1) * 10);
    Record setUp = model_->generateBattleAttackToHomeEvent(enemy);
    // The percentage is part of the key and the value is just true: ship "3" sets
    // "enemy_armor_-30" and "enemy_life_-30".
    setUp["receivedBattleData"] = Record{{"enemy_armor_-" + cut, true}, {"enemy_life_-" + cut, true}};
    const std::shared_ptr<GameEvent> event = addStartedEvent(Record{{"t", "battle"}, {"params", setUp}});
    gameui::ShowViewParams show = eventScreen("GameViews.BattleView", false, event);
    show.time = 200;
    gameModelShowView(std::move(show));
}

gameui::ShowViewParams PlanetView::eventScreen(const char* view, bool modal, std::any gameEvent)
{
    gameui::ShowViewParams show;
    show.view = view;
    show.isModal = modal;
    show.data.objects["gameEvent"] = std::move(gameEvent);
    return show;
}

void PlanetView::openGameEvent(const gameui::SceneParams& params)
{
    const auto found = params.objects.find("gameEvent");
    if (found == params.objects.end()) {
        return;
    }
    // Events of types other than quest and battle, and values that hold no event, open nothing.
    const std::string type = eventTypeOf(found->second);
    if (type == "quest") {
        gameModelShowView(eventScreen("GameViews.DialogView", true, found->second));
    } else if (type == "battle") {
        gameui::ShowViewParams show = eventScreen("GameViews.BattleView", false, found->second);
        show.time = 0;
        gameModelShowView(std::move(show));
    }
}

void PlanetView::show(const engine::SceneEvent& event)
{
    // Null when the scene was opened without parameters; the panels are still configured in
    // "will", but nothing opens in "did".
    const auto* params = std::any_cast<gameui::SceneParams>(&event.data);
    if (event.phase == "will") {
        configurePanels();
        return;
    }
    if (event.phase != "did" || !params) {
        return;
    }
    // the scene manager makes the planet the current scene only after "will": what opens over it waits for "did"
    openGameEvent(*params);
    if (engine::getString(params->record, "showSubview") == "house") {
        // A planet without a house ignores the request.
        if (const PlanetTileUnitPtr house = firstBuildingOfType({"house"})) {
            gameui::ShowViewParams show;
            show.view = "GameViews.ConverterView";
            show.isModal = true;
            show.data.objects["unit"] = house->unit;
            show.data.objects["buttonCallback"] = houseCallback();
            gameModelShowView(std::move(show));
        }
    }
}

void PlanetView::clearUnitHooks(const PlanetTileUnitPtr& tileUnit)
{
    // The callback is set only after a view is attached, so a unit without one has nothing to take
    // back. Repeating the call does no harm, and hide and destroy rely on that.
    if (!tileUnit || !tileUnit->view) {
        return;
    }
    if (PlanetUnitView* shown = unitViewOf(tileUnit)) {
        shown->removeSpineEventListeners();
    }
    if (Producer* producer = producerOf(*tileUnit)) {
        producer->resourceUpdatesTimerCallback = nullptr;
    }
}

void PlanetView::hide(const engine::SceneEvent& event)
{
    if (event.phase == "will") {
        touchCell();
        if (model_) {
            for (const PlanetTileUnitPtr& unit : model_->getUnits()) {
                clearUnitHooks(unit);
            }
            // The ship's tile is cleared by its own pointer as well; if the list held it too, the
            // second pass changes nothing.
            clearUnitHooks(model_->tileUnitShip);
        }
        return;
    }
    if (event.phase == "did") {
        // With the scene removed, the next visit builds the planet anew in create.
        engine::scenes::removeScene(kPath);
    }
}

void PlanetView::destroy(const engine::SceneEvent&)
{
    // a step over the panels is not inside the scene's view
    closeTutorialMask();
    // The scene may be destroyed before create has made a model.
    if (!model_) {
        return;
    }
    // a scene removed without hiding must not leave its hooks on the buildings either
    for (const PlanetTileUnitPtr& unit : model_->getUnits()) {
        clearUnitHooks(unit);
    }
    clearUnitHooks(model_->tileUnitShip);
    // Comes last, since the loop above still needs the model's units.
    model_->finishView();
}
