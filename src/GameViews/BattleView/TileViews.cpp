/*
 * Draws the cells, units and ship of the battle grid and passes touches on to the objects they
 * stand for. Cells and units share GridObjectView, which fits a group to the grid's geometry,
 * keeps at most one badge on it and puts the aiming preview in a layer of the scene. Their
 * constructors build the group, then the button and background, and insert gameView last so that
 * the contents lie on top. Cells and units are filed into row groups of the scene, which set what
 * covers what. A unit view also picks the skeleton's animation from the unit's statuses and must
 * stop its transitions and listeners before it goes.
 */
#include "GameViews/BattleView/TileViews.hpp"

#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameViews/BattleView.hpp"
#include "GameViews/BattleView/HpBadges.hpp"
#include "GameViews/BattleViewModel/TileData.hpp"
#include "GameViews/BattleViewModel/TileUnit.hpp"
#include "GameViews/BattleViewModel/TileUnitShip.hpp"
#include "Utils/ui.hpp"

#include <engine/log.hpp>
#include <engine/transition.hpp>

#include <cmath>

namespace {

constexpr const char* kCellImage = "GameResources/interface/battle/b-cell@2x.png";
constexpr const char* kUnitImage = "GameResources/interface/battle/b-scell@2x.png";
constexpr float kW = static_cast<float>(battlegrid::kCellWidth);
constexpr float kH = static_cast<float>(battlegrid::kCellHeight);

bool isContainerGroup(const std::string& group)
{
    return group == "kontainer" || group == "stockKontainer" || group == "freezeKontainer";
}

} // namespace

void GridObjectView::setColor(const PaletteColor& colour)
{
    if (background) {
        const engine::Color c = ui::toColor(colour);
        background->setFillColor(c.r, c.g, c.b, c.a);
    }
}

// The button takes the same corner offsets as the background, so the touch area keeps the shape
// that is drawn. The group's scale applies to everything inside it, on top of the scale gameView
// has for its row.
void GridObjectView::fitToCell(int column, int row)
{
    geometry = scene_->geometryOf(column, row);
    group->x = static_cast<float>(geometry.x);
    group->y = static_cast<float>(geometry.y);
    group->xScale = group->yScale = static_cast<float>(geometry.scale);
    if (background) {
        background->setOffsets(geometry.offsets);
    }
    if (button) {
        if (gameui::QuadImage* quad = gameui::quadOf(*button)) {
            quad->setOffsets(geometry.offsets);
        }
    }
}

namespace {

// The old badge goes first, so a view has at most one. Without gameView none is added, which is
// why the constructors create gameView before they call updateHp.
void replaceBadge(GridObjectView& view, const hpbadge::HpBadgeParams& params)
{
    if (view.unitInfo) {
        view.unitInfo->removeSelf();
        view.unitInfo.reset();
    }
    if (!view.gameView) {
        return;
    }
    view.unitInfo = hpbadge::createHpBadge(params);
    view.unitInfo->x = hpbadge::kBadgeX;
    view.unitInfo->y = hpbadge::kBadgeY;
    view.gameView->insert(view.unitInfo);
}

} // namespace

void GridObjectView::updateHp(const HpValues& hp)
{
    replaceBadge(*this, {hp, std::nullopt});
}

void GridObjectView::updateResponse(double response)
{
    // The chance takes the place of the hit points, since both use the one badge.
    replaceBadge(*this, {std::nullopt, response});
}

void GridObjectView::showAttackInfo(const AttackInfoParams& params)
{
    // The old preview is removed in either case, so a call with show false simply hides it.
    if (attackInfoView) {
        attackInfoView->removeSelf();
        attackInfoView.reset();
    }
    if (!params.show) {
        return;
    }
    attackInfoView = hpbadge::createAttackInfoBadge(params, scene_->actingWeaponIndependent());
    // The preview belongs to the scene's layer and not to this group, so that neighbouring cells
    // cannot cover it. Its place is therefore copied once and does not follow the group.
    attackInfoView->x = group->x;
    attackInfoView->y = group->y;
    scene_->previewLayer()->insert(attackInfoView);
}

TileDataView::TileDataView(BattleView& scene, TileData& tileData) : GridObjectView(scene), cell(&tileData)
{
    group = engine::newGroup(nullptr);
    group->name = "cell_" + std::to_string(tileData.position.x) + "_" + std::to_string(tileData.position.y);
    gameView = std::make_shared<engine::Group>();
    const float content = static_cast<float>(battlegrid::rowContentScale(tileData.position.y));
    gameView->xScale = gameView->yScale = content;
    // The button keeps a plain pointer, as does cell, so the TileData has to outlive this view.
    TileData* target = &tileData;
    button = gameui::createQuadButton(ui::kNullImage, kW, kH, group.get(),
                                      [target](ui::Button*) { target->onReleaseTouch(); });
    background = gameui::newQuadImage(group.get(), kCellImage, kW, kH);
    setColor(tileData.model().pcolornormal);
    // Must follow the creation of group and gameView: the call files the group into a row group of
    // the scene and hangs the type's picture in gameView.
    updateTileTypeInfo(false);
    fitToCell(tileData.position.x, tileData.position.y);
    if (tileData.isDestroyable()) {
        updateHp(tileData.getHp());
    }
    group->insert(gameView);
}

void TileDataView::updateTileTypeInfo(bool animated)
{
    const battle::TileType* type = cell->tileType;
    const int row = cell->position.y;
    // The tier chooses the row group that will hold the cell: 1 for grass or no type, 3 for
    // containers and damage tiles, the cell's own row for a custom image, and 2 for the rest.
    std::string tier = "1";
    std::string image;
    float part = 0.9f;
    if (type && type->name != "grass") {
        if (isContainerGroup(type->group)) {
            image = "GameResources/planets/" + type->imageName + "@2x.png";
            tier = "3";
        } else if (type->group == "damage") {
            image = "GameResources/planets/" + type->imageName + "@2x.png";
            part = 0.5f;
            tier = "3";
        } else if (cell->customImage) {
            image = "GameResources/planets/" + *cell->customImage + "_battle-" + type->imageName + "@2x.png";
            tier = std::to_string(row);
        } else {
            image = scene_->planetType ? scene_->planetType->battleTileBg(type->imageName) : std::string();
            tier = "2";
        }
    }
    // Only the first character is read, so a row used as a tier must have a single digit. The cell
    // is filed before the picture is checked, so it is in its tier even when nothing is drawn on
    // it.
    const int tierRow = tier[0] - '0';
    if (scene_->yTileGroup[tierRow]) {
        scene_->yTileGroup[tierRow]->insert(group);
    }
    if (image.empty() || !type || type->name == "grass") {
        return;
    }
    if (!engine::imageSize(image)) {
        engine::logLine("BattleView: the tile picture " + image + " cannot be found; the cell is drawn without it");
        return;
    }
    // The picture has a group of its own, so onDied can remove it and leave the cell and its badge
    // in place.
    typeView = engine::newGroup(gameView.get());
    auto picture = engine::newImageRect(typeView.get(), image, kW * part, kH * part);
    if (!picture) {
        return;
    }
    // The enlargement comes on top of part: 0.9 * 1.3 covers 1.17 of the cell's width and 0.5 *
    // 1.3 covers 0.65. The picture is then raised by a tenth of the cell's height.
    picture->xScale = picture->yScale = 1.3f;
    picture->y = -kH / 10;
    if (animated) {
        picture->alpha = 0;
        engine::TransitionParams fade;
        fade.alpha = 1;
        fade.time = 500;
        engine::transition::to(picture, fade);
    }
}

// Only the type's picture goes, and the cell stays. Without a picture nothing happens, so a second
// call does not repeat the effect.
void TileDataView::onDied()
{
    if (!typeView) {
        return;
    }
    typeView->removeSelf();
    typeView.reset();
    gameui::EffectParams params;
    // The effect is placed in the tile layer at the group's coordinates, so its size has to be
    // given the row's scale separately.
    params.group = scene_->tileLayer.get();
    params.x2 = group->x;
    params.y2 = group->y;
    params.finscale = static_cast<float>(battlegrid::rowContentScale(cell->position.y) * 0.7);
    if (gameui::EffectPtr broken = gameui::createShieldBroken(params)) {
        scene_->tileLayer->insert(broken);
        broken->launch(true);
    }
}

TileUnitView::TileUnitView(BattleView& scene, const std::shared_ptr<TileUnit>& tileUnit)
    : GridObjectView(scene), unit(tileUnit), row(tileUnit->position.y)
{
    group = engine::newGroup(nullptr);
    group->name = "unit_" + tileUnit->uniqId();
    // Needs the group made just above, because filing inserts it into the scene's row group.
    fileIntoRow(row);
    background = gameui::newQuadImage(group.get(), kUnitImage, kW, kH);
    // Fully transparent until setColor gives it a colour.
    background->setFillColor(1, 1, 1, 0);
    // The unit owns this view, so a strong pointer in the button would close a cycle and neither
    // would be freed. A touch after the unit is gone does nothing.
    std::weak_ptr<TileUnit> weak = tileUnit;
    button = gameui::createQuadButton(ui::kNullImage, kW, kH, group.get(), [weak](ui::Button*) {
        if (const auto target = weak.lock()) {
            target->onReleaseTouch();
        }
    });
    fitToCell(tileUnit->position.x, tileUnit->position.y);
    gameView = std::make_shared<engine::Group>();
    const float content = static_cast<float>(battlegrid::rowContentScale(row));
    gameView->xScale = gameView->yScale = content;
    if (tileUnit->unit) {
        spineObject = tileUnit->unit->loadSpineObject();
    }
    if (spineObject) {
        const double battleScale = engine::getNumber(tileUnit->unit->viewParams(), "spineBattleScale", 1);
        const float s = static_cast<float>(BattleView::kSkeletonScale * battleScale);
        spineObject->group()->xScale *= s;
        spineObject->group()->yScale *= s;
        gameView->insert(spineObject->group());
    } else {
        engine::logLine("BattleView: unit " + tileUnit->uniqId() + " has no skeleton; it is drawn without one");
    }
    updateHp(tileUnit->getHp());
    // Turns the unit towards the middle column. A map 9 wide would give column 5, so a unit in
    // column 7 is mirrored and one in column 3 is not.
    turnToX((battle::kMapWidth + 1) / 2);
    addSpineEventListeners();
    const battle::GameType* robber = battle::gameType("robberMode");
    // In robber mode only units of the "spacesuits" race start in idle; in other modes every unit
    // does.
    if (!(robber && tileUnit->model()._gameType == robber) || tileUnit->raceName() == "spacesuits") {
        startAnimationByType("idle", true);
    }
    group->insert(gameView);
}

// The blink's onComplete holds a plain this and would call into a destroyed view if the transition
// were left running.
TileUnitView::~TileUnitView()
{
    stopBlink();
    removeSpineEventListeners();
}

// The row is recorded even when it is out of range, but the group is moved only for rows 1 to
// kMapHeight; otherwise it keeps its present parent.
void TileUnitView::fileIntoRow(int toRow)
{
    row = toRow;
    if (toRow >= 1 && toRow <= battle::kMapHeight && scene_->yUnitGroup[toRow]) {
        scene_->yUnitGroup[toRow]->insert(group);
    }
}

void TileUnitView::stopBlink()
{
    if (spineObject) {
        // Cancels whatever transition runs on the skeleton's group, not only the blink. The alpha
        // is then reset, or the unit would stay as faint as the blink had left it.
        engine::transition::cancel(spineObject->group().get());
        spineObject->group()->alpha = 1;
    }
}

// Each step starts the next when it ends, so the blink runs until stopBlink cancels it. From full
// alpha it goes to 0.2, then 0.8, then 0.2 again, a second for each step.
void TileUnitView::blinkStep()
{
    if (!spineObject) {
        return;
    }
    engine::TransitionParams step;
    step.alpha = spineObject->group()->alpha >= 0.5f ? 0.2f : 0.8f;
    step.time = 1000;
    step.tag = "invisibleBlink";
    step.onComplete = [this](engine::DisplayObject&) { blinkStep(); };
    engine::transition::to(spineObject->group(), step);
}

// Returns what the skeleton reports for the animation it starts, or 0 when there is no skeleton,
// when a status is shown without an animation, or when idle stands in for a missing one.
double TileUnitView::startAnimationByType(const std::string& type, bool loop)
{
    if (!spineObject) {
        return 0;
    }
    stopBlink();
    const auto& types = GameUnit::spineAnimationTypes();
    const auto shared = unit.lock();
    if (type == "idle" && shared) {
        // Idle gives way to a status, and the first match in list order wins. The keys looked up
        // with at() must be in the table, since at() throws on a missing one.
        for (const auto& status : shared->currentTilesDamageData) {
            const std::string option = status ? status->option() : std::string();
            if (option == "invisible") {
                if (spineObject->hasAnimationByName("invisible")) {
                    return spineObject->setAnimationByType(types.at("invisible"), true);
                }
                // A skeleton without an "invisible" animation blinks instead.
                blinkStep();
                return 0;
            }
            if (option == "defense") {
                return spineObject->setAnimationByType(types.at("defense"), true);
            }
            if (option == "paralyzed") {
                // With its tracks cleared the skeleton plays nothing, so a paralyzed unit stands
                // still.
                spineObject->clearTracks();
                return 0;
            }
        }
    }
    const auto found = types.find(type);
    // A type missing from the table is tried under its own name.
    const SkeletonAnimationType animation = found != types.end() ? found->second : SkeletonAnimationType{type, {}};
    // If the skeleton cannot play the animation it loops idle, whatever loop says. The 0 tells the
    // caller there is nothing to wait for.
    if (!spineObject->hasAnimationByType(animation)) {
        spineObject->setAnimationByType(types.at("idle"), true);
        return 0;
    }
    return spineObject->setAnimationByType(animation, loop);
}

void TileUnitView::turnToX(int column)
{
    const auto shared = unit.lock();
    if (!spineObject || !shared || shared->owner == battle::UnitOwners::unittiles) {
        return;
    }
    // The sign is dropped first, so repeated turns do not undo each other. At xScale -0.5 in
    // column 5, a target in column 7 gives 0.5 and one in column 3 gives -0.5. The unit's own
    // column counts as the unmirrored side.
    const float size = std::fabs(spineObject->group()->xScale);
    spineObject->group()->xScale = column < shared->position.x ? -size : size;
}

void TileUnitView::addSpineEventListeners()
{
    if (spineObject) {
        spineObject->addEventListeners();
    }
}

void TileUnitView::removeSpineEventListeners()
{
    if (spineObject) {
        spineObject->removeEventListeners();
    }
}

void TileUnitView::clearSpecialInfo()
{
    for (const gameui::EffectPtr& marker : unitSpecialInfoOptions) {
        if (marker) {
            marker->remove();
        }
    }
    unitSpecialInfoOptions.clear();
    if (unitSpecialInfo) {
        unitSpecialInfo->removeSelf();
        unitSpecialInfo.reset();
    }
}

// Transitions and listeners stop before the group is removed, so none of them acts on a view that
// has left the screen.
void TileUnitView::onDied()
{
    const auto shared = unit.lock();
    stopBlink();
    removeSpineEventListeners();
    clearSpecialInfo();
    engine::transition::cancel(group.get());
    group->removeSelf();
    // The unit may already have another view, and that one must not be dropped.
    if (shared && shared->view.get() == this) {
        // The unit lets go of this view last: nothing of it is used after.
        const std::shared_ptr<BattleObjectView> keep = shared->view;
        shared->view.reset();
    }
}

// The bone's origin is in skeleton units and is multiplied by the three nested scales. With x 100
// and scales 0.5, -0.4 and 1 the offset is -20, so mirroring carries over. Without a skeleton or
// the slot the result is an empty offset.
ScreenPoint TileUnitView::slotOffset(const std::string& slot) const
{
    if (!spineObject) {
        return {};
    }
    const std::optional<engine::Point> origin = spineObject->slotBoneOrigin(slot);
    if (!origin) {
        return {};
    }
    const engine::Group& skeleton = *spineObject->group();
    return {origin->x * group->xScale * skeleton.xScale * gameView->xScale,
            origin->y * group->yScale * skeleton.yScale * gameView->yScale};
}

TileShipView::TileShipView(BattleView& scene, TileUnitShip& ship) : unit(&ship)
{
    group = engine::newGroup(scene.shipLayer.get());
    group->name = "ship";
    gameView = engine::newGroup(group.get());
    gameView->x = BattleView::kShipX;
    gameView->y = BattleView::kShipY;
    // On these maps the ship gets its groups but no shadow or picture.
    for (const char* bare : {"hangar", "graypomp", "sea", "upiter"}) {
        if (scene.map == bare) {
            return;
        }
    }
    if (!ship.unit) {
        return;
    }
    const InfoViewParams info = ship.unit->infoViewParams();
    const std::string avatar = info.descriptionView ? info.descriptionView->avatarPath.value_or("") : "";
    const ContentSize size = info.descriptionView && info.descriptionView->avatarSize
                                 ? *info.descriptionView->avatarSize
                                 : ContentSize{222.25, 280};
    // The default size of 222.25 by 280 becomes 88.9 by 112. The shadow's centre then lies 51
    // below the middle, just above the picture's lower edge at 56, and it is created first so that
    // the ship covers it.
    const float w = static_cast<float>(size.width * 0.4), h = static_cast<float>(size.height * 0.4);
    auto shadow = engine::newRoundedRect(gameView.get(), 0, h / 2 - 5, 60, 15, 20);
    shadow->setFillColor(0, 0, 0, 0.4f);
    ui::createImageRect({.image = avatar, .width = w, .height = h, .group = gameView.get()});
}
