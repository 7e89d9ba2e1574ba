// The confirmation screen's pages: demolishing a producing building, improving a building or the ship, and the
// preview of a battle's enemies with the choice to fight or leave.
#include "BusinessLayer/GameObjects/GalaxyObjects.hpp"
#include "BusinessLayer/GameObjects/GameBuilding.hpp"
#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "BusinessLayer/GameObjects/InfoOption.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameViews/ConfirmationView.hpp"
#include "GameViews/PlanetView/PlanetProduction.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/Progress.hpp"
#include "Utils/gameui/SpineLoader.hpp"
#include "Utils/gameui/Windows.hpp"

#include <engine/log.hpp>
#include <engine/scroll.hpp>
#include <engine/utf8.hpp>

#include <algorithm>
#include <charconv>

namespace {

constexpr float kActionButtonW = 730;
constexpr float kActionButtonH = 104;
constexpr float kLevelInfoW = 400;
constexpr float kLevelInfoH = 200;
constexpr float kShipInfoH = 219;
constexpr float kPriceIcon = 28;
constexpr float kFrameW = 320;
constexpr float kStripH = 340;
constexpr float kBannerMaxText = 117;

std::vector<Resource> priceList(const std::map<std::string, Resource>& price)
{
    std::vector<Resource> list;
    for (const auto& [name, amount] : price) {
        list.push_back(amount);
    }
    return list;
}

std::shared_ptr<gameui::PriceButton> actionButton(engine::Group* group, float x, float y, const std::string& caption,
                                                  const std::string& icon,
                                                  const std::optional<std::vector<Resource>>& price,
                                                  std::function<void()> onpress, float w = kActionButtonW)
{
    gameui::PriceButtonParams button;
    button.w = w;
    button.h = kActionButtonH;
    button.button.group = group;
    button.button.x = x;
    button.button.y = y;
    button.button.caption = {.text = LOC(caption)};
    if (!icon.empty()) {
        button.button.iconParams = gameui::IconParams{.icon = icon};
    }
    button.priceData = price;
    button.onPress = [onpress = std::move(onpress)](ui::Button*) { onpress(); };
    return gameui::createPriceButton(button);
}

std::string priceIcon(const std::string& resource)
{
    return "GameResources/interface/price-" + resource + "@2x.png";
}

// A value and the resource's price icon after it, from x on; answers where the next item may start.
float addAmount(engine::Group* group, const std::string& text, const std::string& resource, float x, float y,
                const PaletteColor& colour)
{
    ui::TextObjectPtr shown = ui::createText(
        {.text = text, .x = x, .y = y, .size = 24, .color = colour, .align = ui::Align{.x = 0}, .group = group});
    const float right = x + shown->textObject->width + 4;
    ui::createImageRect({.image = priceIcon(resource),
                         .width = kPriceIcon,
                         .height = kPriceIcon,
                         .group = group,
                         .x = right + kPriceIcon / 2,
                         .y = y});
    return right + kPriceIcon + 14;
}

const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

bool holdsAny(GameModuleStock* stock, const char* list)
{
    const ObjectList* held = stock ? stock->listNamed(list) : nullptr;
    return held && !held->empty();
}

} // namespace

SkeletonObjectPtr ConfirmationView::addSkeleton(engine::Group* group, GameObject& object, double scale, float x,
                                                float y)
{
    SkeletonObjectPtr spine = gameui::placeObjectSkeleton(group, object, scale, x, y);
    if (!spine) {
        return nullptr;
    }
    spine->addEventListeners();
    const auto& types = dynamic_cast<const GameBuilding*>(&object) ? GameBuilding::spineAnimationTypes()
                                                                   : GameUnit::spineAnimationTypes();
    const auto idle = types.find("idle");
    spine->setAnimationByType(idle != types.end() ? idle->second : SkeletonAnimationType{"idle", std::nullopt}, true);
    spineObjects.push_back(spine);
    return spine;
}

// ---- destroy

void ConfirmationView::buildDestroyPage()
{
    const GameObjectPtr unit = params_.tileUnit ? params_.tileUnit->confirmationUnit() : nullptr;
    const auto* building = dynamic_cast<const GameBuilding*>(unit.get());
    engine::Group* content = window_->content.get();
    const float h = window_->windowHeight;
    ui::createText({.text = LOC("alert.destroycb"),
                    .y = -h / 2 + 75,
                    .size = 45,
                    .font = pFont.titleFont,
                    .color = pColor.red,
                    .group = content})
        ->name = "destroyTitle";
    ui::createImageRect(
        {.image = "GameResources/animations/bang/bang.png", .width = 250, .height = 231, .group = content, .y = -70});
    ui::createText({.text = LOC("alert.destroyconfirm"),
                    .y = 90,
                    .size = 30,
                    .color = pColor.darkyellow,
                    .text_align = "center",
                    .width = window_->windowWidth - 140,
                    .group = content});
    if (!building) {
        engine::logLine("ConfirmationView: the destroy page has no building");
        return;
    }
    const std::map<std::string, Resource> price = ConfirmationViewModel::destroyPrice(building->generation());
    actionButton(content, 0, h / 2 - 95, "button.destroy", "icon-trash", priceList(price), [this, price] {
        payAndSend(price, {.action = "destroy"});
    })->name = "destroyButton";
}

// ---- improve

void ConfirmationView::buildImprovePage()
{
    const GameObjectPtr unit = params_.tileUnit ? params_.tileUnit->confirmationUnit() : nullptr;
    engine::Group* content = window_->content.get();
    const float h = window_->windowHeight;
    const std::optional<ImproveLevels> levels = ConfirmationViewModel::improveLevels(unit);
    if (!levels) {
        engine::logLine("ConfirmationView: the improve page has no next level to offer");
        return;
    }
    ui::createText({.text = levels->title,
                    .y = -h / 2 + 65,
                    .size = 45,
                    .font = pFont.titleFont,
                    .color = pColor.green,
                    .group = content})
        ->name = "improveTitle";
    const float side = kLevelInfoW / 2 + 25;
    const float standY = -65;
    addLevel(levels->current, -side, standY, levels->isCitadel);
    addLevel(levels->next, side, standY, levels->isCitadel);
    ui::createImageRect({.image = "GameResources/interface/update-arrow@2x.png",
                         .width = 75,
                         .height = 75,
                         .group = content,
                         .y = standY - 70})
        ->name = "updateArrow";
    const float infoY = standY + 20 + kLevelInfoH / 2;
    addLevelInfo(levels->current, levels->currentName, -side, infoY, false);
    addLevelInfo(levels->next, levels->nextName, side, infoY, true);

    const GameObjectPtr next = levels->next;
    const std::map<std::string, Resource> price = levels->price;
    actionButton(content, 0, h / 2 - 85, "button.improve", "icon-update", priceList(price), [this, next, price] {
        std::string itemId;
        if (const auto* ship = dynamic_cast<const GameShipBase*>(next.get())) {
            itemId = ship->buildingType();
        } else if (const auto* building = dynamic_cast<const GameBuilding*>(next.get())) {
            itemId = building->buildingType().value_or("");
        }
        payAndSend(price, {.action = "improve", .nextUnit = next}, {},
                   [itemId](const ResourceChangeResult& charged) { logSpentResources(charged, itemId); });
    })->name = "improveButton";
}

void ConfirmationView::addLevel(const GameObjectPtr& unit, float x, float y, bool isCitadel)
{
    engine::Group* content = window_->content.get();
    const double battleScale = engine::getNumber(unit->spineData(), "spineBattleScale", 1);
    if (!addSkeleton(content, *unit, 0.2 * battleScale, x, y)) {
        const InfoViewParams info = unit->infoViewParams();
        if (info.descriptionView && info.descriptionView->avatarPath) {
            const ContentSize size = info.descriptionView->avatarSize.value_or(ContentSize{200, 200});
            const auto aw = static_cast<float>(0.7 * size.width), ah = static_cast<float>(0.7 * size.height);
            ui::createImageRect({.image = *info.descriptionView->avatarPath,
                                 .width = aw,
                                 .height = ah,
                                 .group = content,
                                 .x = x,
                                 .y = y - ah / 2})
                ->name = "levelAvatar";
        }
    }
    if (!isCitadel) {
        return;
    }
    const auto* citadel = dynamic_cast<const GameBuilding*>(unit.get());
    const std::optional<std::string> guardId =
        citadel ? ConfirmationViewModel::citadelGuardId(citadel->generation()) : std::nullopt;
    GameModel* game = GameModel::existing();
    if (!guardId) {
        engine::logLine("ConfirmationView: no guard for a citadel of generation " +
                        engine::numberToText(citadel ? citadel->generation() : 0));
        return;
    }
    if (!game || !game->objects) {
        return;
    }
    const std::vector<GameObjectPtr> guards =
        game->objects->gameUnits({Record::array({Record{{"id", *guardId}}}), "gray"});
    if (guards.empty() || !guards.front()) {
        engine::logLine("ConfirmationView: the catalogue has no gray unit " + *guardId);
        return;
    }
    const double guardScale = 0.1 * engine::getNumber(guards.front()->spineData(), "spineBattleScale", 1);
    if (SkeletonObjectPtr guard = addSkeleton(content, *guards.front(), guardScale, x + 120, y)) {
        guard->group()->xScale = -guard->group()->xScale;
        guard->group()->name = "guard_" + *guardId;
    }
}

void ConfirmationView::addLevelInfo(const GameObjectPtr& unit, const std::string& name, float x, float y, bool next)
{
    const bool ship = dynamic_cast<const GameShipBase*>(unit.get()) != nullptr;
    const auto* building = dynamic_cast<const GameBuilding*>(unit.get());
    if (!ship && (!building || !building->defaultFeatures())) {
        return;
    }
    gameui::WindowParams frame;
    frame.width = kLevelInfoW;
    frame.height = ship ? kShipInfoH : kLevelInfoH;
    frame.x = x;
    frame.y = y;
    frame.close = false;
    frame.group = window_->content.get();
    gameui::WindowPtr info = gameui::createDefaultWindow(frame);
    info->name = next ? "nextLevelInfo" : "currentLevelInfo";
    ui::createText({.text = name,
                    .y = -frame.height / 2 + 38,
                    .size = 30,
                    .font = pFont.titleFont,
                    .color = pColor.main,
                    .group = info->content.get()});
    if (ship) {
        addShipInfo(info->content.get(), unit, frame.width);
    } else {
        addBuildingInfo(info->content.get(), unit, frame.width, next);
    }
}

void ConfirmationView::addBuildingInfo(engine::Group* content, const GameObjectPtr& unit, float width, bool next)
{
    const auto& building = dynamic_cast<const GameBuilding&>(*unit);
    const Record& features = *building.defaultFeatures();
    const PaletteColor valueColour = next ? pColor.green : pColor.main;
    const float left = -width / 2 + 40;
    float y = -20;
    const auto addLine = [&](const std::string& caption, const std::string& value) {
        ui::TextObjectPtr title = ui::createText(
            {.text = caption + " ", .x = left, .y = y, .size = 24, .align = ui::Align{.x = 0}, .group = content});
        ui::createText({.text = value,
                        .x = left + title->textObject->width + 6,
                        .y = y,
                        .size = 24,
                        .color = valueColour,
                        .align = ui::Align{.x = 0},
                        .group = content})
            ->name = "infoValue";
        y += 40;
    };
    const std::string type = building.buildingType().value_or("");
    if (type == "citadel") {
        addLine(LOC("conf.citadelmaxarmy"), engine::numberToText(engine::getNumber(features, "maxarmy", 0)));
    } else if (type == "house") {
        addLine(LOC("roomercount"), engine::numberToText(building.generation()));
    }
    const Record* capacity = engine::findField(features, "capacity");
    if (!capacity || !capacity->is_object() || capacity->empty()) {
        return;
    }
    std::map<std::string, double> amounts;
    for (const auto& [resource, value] : capacity->items()) {
        amounts[resource] = engine::asNumber(value);
    }
    ui::TextObjectPtr title = ui::createText({.text = LOC("features.capacity") + ": ",
                                              .x = left,
                                              .y = y,
                                              .size = 24,
                                              .align = ui::Align{.x = 0},
                                              .group = content});
    float x = left + title->textObject->width + 6;
    std::string storeResource;
    for (const auto& entry : gameui::sortFeatures(amounts)) {
        x = addAmount(content, engine::numberToText(entry.value), entry.key, x, y, valueColour);
        if (storeResource.empty()) {
            storeResource = entry.key;
        }
    }
    y += 40;
    ui::TextObjectPtr store = ui::createText({.text = LOC(next ? "txt.supply" : "txt.rest") + " ",
                                              .x = left,
                                              .y = y,
                                              .size = 24,
                                              .align = ui::Align{.x = 0},
                                              .group = content});
    addAmount(content, engine::numberToText(building.currentStoreValue()), storeResource,
              left + store->textObject->width + 6, y, valueColour);
}

void ConfirmationView::addShipInfo(engine::Group* content, const GameObjectPtr& ship, float width)
{
    const auto& hull = dynamic_cast<const GameShipBase&>(*ship);
    const float left = -width / 2 + 40;
    GameModule* stock = hull.moduleWithType(ResourceTypes::type("ship", "stock"));
    float x = left;
    for (const char* resource : {"energy", "food", "metals", "bombs"}) {
        const Resource* held = stock ? stock->getCurrentObjectForOption(feature(resource)) : nullptr;
        const double value = held ? engine::asNumber(held->getValue()) : 0;
        x = addAmount(content, ConfirmationViewModel::thousands(value), resource, x, -15, pColor.main);
    }
    std::string damage = "0";
    if (GameWeapon* gun = hull.weaponStandart(1)) {
        const InfoOption option = gun->createInfoOption(feature("damage"));
        damage = engine::asString(option.currentOptionValue({._parent = ship.get()}));
    }
    ui::createText({.text = LOC("ship.info.weapondamage") + ": " + damage,
                    .x = left,
                    .y = 35,
                    .size = 24,
                    .align = ui::Align{.x = 0},
                    .group = content})
        ->name = "weaponDamage";
}

// ---- battle

void ConfirmationView::buildBattlePage()
{
    engine::Group* content = window_->content.get();
    const float w = window_->windowWidth;
    const float h = window_->windowHeight;
    window_->showClose();

    // the banner
    const float top = -h / 2 + 40;
    ui::TextObjectPtr text = ui::createText({.text = ConfirmationViewModel::bannerText(params_.battleData),
                                             .size = 30,
                                             .text_align = "center",
                                             .width = w - 128,
                                             .group = content});
    text->name = "bannerText";
    const float textH = text->textObject->height;
    float bannerH = textH + 24;
    if (textH > kBannerMaxText) {
        text->yScale = kBannerMaxText / textH;
        bannerH = 150;
    }
    auto banner = engine::newRoundedRect(content, 0, top + bannerH / 2, w - 80, bannerH, 10);
    banner->name = "banner";
    const engine::Color fill = ui::toColor(pColor.darkgreen);
    const engine::Color stroke = ui::toColor(pColor.main);
    banner->setFillColor(fill.r, fill.g, fill.b, fill.a);
    banner->setStrokeColor(stroke.r, stroke.g, stroke.b, stroke.a);
    banner->strokeWidth = 3;
    text->y = top + bannerH / 2;
    text->toFront();

    // the enemy strip
    const float stripW = w - 100;
    const float stripY = top + bannerH + 20 + kStripH / 2;
    std::shared_ptr<engine::ScrollView> strip = engine::newScrollView(content, 0, stripY, stripW, kStripH);
    strip->name = "enemyStrip";
    strip->verticalScrollDisabled = true;
    const std::vector<BattleStripEntry> entries =
        ConfirmationViewModel::battleEntries(engine::getRecord(params_.battleData, "enemies"));
    float x = 0;
    for (const BattleStripEntry& entry : entries) {
        addEnemyFrame(&strip->content(), entry, x, kStripH / 2);
        x += kFrameW;
    }
    auto spacer = ui::createImageRect({.image = ui::kNullImage,
                                       .width = 80,
                                       .height = kStripH,
                                       .group = &strip->content(),
                                       .x = x + 40,
                                       .y = kStripH / 2});
    spacer->name = "stripSpacer";
    strip->scrollWidth = x + 80;
    strip->scrollHeight = kStripH;
    strip->layout();

    // leave or fight
    const float buttonsY = h / 2 - 85;
    actionButton(
        content, -220, buttonsY, "button.outBattle", "arrow_left", std::nullopt,
        [this] { sendAndClose({.action = "outbattle"}); }, 400)
        ->name = "outBattleButton";
    actionButton(
        content, 220, buttonsY, "button.toBattle", "icon-tobattle", std::nullopt,
        [this] {
            GameModel* game = GameModel::existing();
            const auto* ship = game ? dynamic_cast<const GameShipBase*>(game->getShip().get()) : nullptr;
            GameModuleStock* stock = ship ? ship->stock() : nullptr;
            if (holdsAny(stock, "spacesuits") || holdsAny(stock, "partners")) {
                sendAndClose({.action = "battle"});
                return;
            }
            postResultTitle("showBattleResult", LOC("alert.noarmy"));
        },
        400)
        ->name = "toBattleButton";
}

void ConfirmationView::addEnemyFrame(engine::Group* strip, const BattleStripEntry& entry, float x, float middle)
{
    auto frame = engine::newGroup(strip);
    frame->name = "enemyFrame";
    frame->x = x + kFrameW / 2;
    frame->y = middle;
    GameModel* game = GameModel::existing();
    const std::string id = engine::getId(entry.entry, "id");
    const std::vector<GameObjectPtr> built =
        game && game->objects ? game->objects->gameUnits({Record::array({Record{{"id", id}}}), entry.unitClass})
                              : std::vector<GameObjectPtr>{};
    auto* unit = built.empty() ? nullptr : dynamic_cast<GameUnit*>(built.front().get());
    if (!unit) {
        engine::logLine("ConfirmationView: no " + entry.unitClass + " unit " + id + " to show");
        return;
    }
    EnemyScaleParams scale;
    if (params_.pompVisits) {
        scale.visits = static_cast<int64_t>(*params_.pompVisits);
    }
    scale.levelKoef = levelKoefficient();
    scale.receivedBattleData = engine::getRecord(params_.battleData, "receivedBattleData");
    if (game->getShip()) {
        scale.armorPercent = game->calculateArmyLevel().percent;
    }
    unit->incUnitFeatures(scale);
    if (engine::getBool(engine::getRecord(entry.entry, "params"), "drawAsEnemy")) {
        unit->customParams()["drawAsEnemy"] = true;
    }
    const Record spine = unit->spineData();
    addSkeleton(frame.get(), *unit, 0.2 * engine::getNumber(spine, "spineConfVScale", 1), 0,
                static_cast<float>(95 + engine::getNumber(spine, "spineConfOffsetY", 0)));

    // armour, life and damage badges
    float badgeX = -kFrameW / 2 + 30;
    const float badgeY = kStripH / 2 - 40;
    for (const char* option : {"armor", "life", "damage"}) {
        const ResourceType* type = feature(option);
        GameObject* carrier = unit->selfUpdateObjectForType(type);
        if (!carrier) {
            continue;
        }
        const InfoOption info = carrier->createInfoOption(type);
        std::string icon = info.optionIconParams().icon;
        if (std::string(option) == "damage") {
            if (const std::optional<std::string> own = ConfirmationViewModel::weaponInfoIcon(carrier->id())) {
                icon = *own;
            }
        }
        const std::string value = engine::utf8Upper(engine::asString(info.currentOptionValue({._parent = unit})));
        auto badge = engine::newGroup(frame.get());
        badge->name = std::string("badge_") + option;
        badge->x = badgeX;
        badge->y = badgeY;
        ui::TextObjectPtr shown = ui::createText({.text = value,
                                                  .x = 14,
                                                  .size = 18,
                                                  .color = pColor.white,
                                                  .align = ui::Align{.x = 0},
                                                  .group = badge.get()});
        const float textW = shown->textObject->width;
        const float centreW = std::max(textW + 10, 20.0f);
        ui::createImageRect({.image = "GameResources/interface/battle/b-info-c@2x.png",
                             .width = centreW,
                             .height = 20,
                             .group = badge.get(),
                             .x = 9 + centreW / 2});
        ui::createImageRect({.image = "GameResources/interface/battle/b-info-r@2x.png",
                             .width = 12,
                             .height = 20,
                             .group = badge.get(),
                             .x = 9 + centreW + 6});
        ui::createImageRect(
            {.image = "GameResources/interface/" + icon + "@2x.png", .width = 24, .height = 24, .group = badge.get()});
        shown->toFront();
        badgeX += 45 + textW;
    }
}

// ---- walls

namespace {

// The cell's picture for the current planet type.
std::string cellImage(const gameui::ConfirmationTileData* tile)
{
    GameModel* game = GameModel::existing();
    const std::shared_ptr<GalaxyObjects> cursor = game ? game->getGalaxy() : nullptr;
    if (!tile || !cursor || !cursor->planetType) {
        return ui::kNullImage;
    }
    return cursor->planetType->battleTileBg(tile->confirmationTileImage());
}

// The bar's "+" and "-" as "<prefix>Plus" and "<prefix>Minus", brought in front of a long caption.
void nameSigns(gameui::ProgressPanel& bar, const std::string& prefix)
{
    for (const auto& [sign, name] : {std::pair{"+", "Plus"}, std::pair{"-", "Minus"}}) {
        if (const auto found = bar.plusMinusButtons.find(sign); found != bar.plusMinusButtons.end()) {
            found->second->name = prefix + name;
            if (bar.percentGroup) {
                bar.percentGroup->insert(found->second);
            }
        }
    }
}

std::string rangeText(const RocketsRange& range)
{
    return std::to_string(range.from) + "-" + std::to_string(range.to);
}

} // namespace

gameui::ProgressPanelPtr ConfirmationView::addStepBar(engine::Group* group, float y, gameui::ProgressCaption caption,
                                                      const std::string& prefix, std::function<void(bool)> step)
{
    gameui::ProgressPanelParams bar;
    bar.width = 0.82f * window_->windowWidth;
    bar.height = 50;
    bar.progressLineHeight = 50;
    bar.y = y;
    bar.group = group;
    bar.hideBackground = true;
    bar.hideProgressText = true;
    bar.caption = std::move(caption);
    bar.plusMinusPressed = [this, step = std::move(step)](bool plus) {
        step(plus);
        if (window_ && window_->updateData) {
            window_->updateData();
        }
    };
    gameui::ProgressPanelPtr progress = gameui::createProgressPanel(bar);
    progress->name = prefix + "Bar";
    nameSigns(*progress, prefix);
    return progress;
}

void ConfirmationView::buildWallsPage()
{
    engine::Group* content = window_->content.get();
    const float w = window_->windowWidth, h = window_->windowHeight;
    ConfirmationViewModel& model = *model_;
    const RocketsPlan plan = model.calculateRocketsBang();

    const float top = -h / 2 + 60 + 88;
    ui::createImageRect({.image = cellImage(params_.tileData.get()),
                         .width = 328,
                         .height = 176,
                         .group = content,
                         .x = -w / 2 + 70 + 164,
                         .y = top})
        ->name = "wallsCell";
    const float armorX = -w / 2 + 70 + 328 + 40;
    ui::createImageRect({.image = "GameResources/interface/battle/b-shield@2x.png",
                         .width = 30,
                         .height = 30,
                         .group = content,
                         .x = armorX + 15,
                         .y = top});
    ui::createText({.text = std::to_string(static_cast<int64_t>(plan.currentWallArmor)),
                    .x = armorX + 40,
                    .y = top,
                    .size = 40,
                    .font = pFont.titleFont,
                    .color = pColor.green,
                    .align = ui::Align{.x = 0},
                    .group = content})
        ->name = "wallsArmor";

    const float barY = top + 88 + 60;
    gameui::ProgressPanelPtr progress =
        addStepBar(content, barY,
                   gameui::ProgressCaption{.text = ConfirmationWallsLake::rocketsCaption(plan), .color = pColor.black},
                   "rockets", [this](bool plus) { model_->incPowerValue(plus ? 1 : -1); });
    progress->updateProgress({plan.progress, 0, std::nullopt});

    const float descY = barY + 70;
    ui::createText({.text = LOC("rocker.wallsdesc"),
                    .y = descY,
                    .size = 26,
                    .text_align = "center",
                    .width = w - 140,
                    .group = content});
    ui::createImageRect({.image = "GameResources/interface/image-bomb@2x.png",
                         .width = 30,
                         .height = 60,
                         .group = content,
                         .x = -40,
                         .y = descY + 60});
    ui::createText({.text = rangeText(plan.howManyRocketsNeed),
                    .x = -15,
                    .y = descY + 64,
                    .size = 34,
                    .font = pFont.titleFont,
                    .color = pColor.green,
                    .align = ui::Align{.x = 0},
                    .group = content})
        ->name = "rocketsNeed";

    std::shared_ptr<gameui::PriceButton> shoot =
        actionButton(content, 0, h / 2 - 85, "button.shootrockets", "weapon-rocket", priceList(model.wallsPrice()),
                     [this] { shootRockets(); });
    shoot->name = "shootButton";

    std::weak_ptr<gameui::ProgressPanel> weakBar = progress;
    std::weak_ptr<gameui::PriceButton> weakShoot = shoot;
    window_->updateData = [this, weakBar, weakShoot] {
        const RocketsPlan now = model_->calculateRocketsBang();
        if (const auto shown = weakBar.lock()) {
            shown->updateProgress({now.progress, 0, std::nullopt});
            shown->updateCaption(ConfirmationWallsLake::rocketsCaption(now));
        }
        if (const auto button = weakShoot.lock(); button && button->price) {
            button->price->updatePrices(priceList(model_->wallsPrice()));
        }
    };
}

void ConfirmationView::shootRockets()
{
    GameModel* game = GameModel::existing();
    if (closing_ || !game || !model_->_currentRocketsCount) {
        return;
    }
    const int64_t count = *model_->_currentRocketsCount;
    IncMainResourcesParams price = GameModel::priceBatch(model_->wallsPrice());
    if (!game->checkPrice(price).value) {
        postResultTitle("showBattleResult", LOC("bombs.notenought"));
        return;
    }
    gameui::ConfirmationAction action;
    action.action = "walls";
    action.bombs = static_cast<double>(count);
    action.damage = static_cast<double>(model_->drawWallDamage());
    // the opener saves the damaged walls, then the rockets are charged
    sendAndClose(std::move(action));
    game->incMainResources(price);
}

// ---- lake

void ConfirmationView::buildLakePage()
{
    engine::Group* content = window_->content.get();
    const float w = window_->windowWidth, h = window_->windowHeight;
    lakePage_ = engine::newGroup(content);
    lakePage_->name = "lakePage";
    engine::Group* page = lakePage_.get();

    const float top = -h / 2 + 50 + 55;
    ui::createImageRect({.image = cellImage(params_.tileData.get()),
                         .width = 205,
                         .height = 110,
                         .group = page,
                         .x = -w / 2 + 60 + 102.5f,
                         .y = top})
        ->name = "lakeCell";
    ui::createText({.text = LOC("lake.ds"),
                    .x = -w / 2 + 60 + 205 + 30,
                    .y = top,
                    .size = 24,
                    .align = ui::Align{.x = 0},
                    .text_align = "left",
                    .width = w - 205 - 150,
                    .group = page});

    const float barY = top + 55 + 60;
    gameui::ProgressPanelPtr progress =
        addStepBar(page, barY, gameui::ProgressCaption{.text = "     " + LOC("lake.prog"), .color = pColor.black},
                   "lake", [this](bool plus) { model_->incLakeChanceValue(plus ? 5 : -5); });

    const float diverY = barY + 150;
    if (const GameObjectPtr diver = model_->lakeGetUnit()) {
        const Record spine = diver->spineData();
        addSkeleton(page, *diver, 0.12 * engine::getNumber(spine, "spineConfVScale", 1), -w / 4,
                    static_cast<float>(diverY + engine::getNumber(spine, "spineConfOffsetY", 0)));
        ui::createText({.text = diver->name(),
                        .x = -w / 4 + 80,
                        .y = diverY - 50,
                        .size = 30,
                        .font = pFont.titleFont,
                        .align = ui::Align{.x = 0},
                        .group = page});
    }
    ui::TextObjectPtr death = ui::createText(
        {.x = -w / 4 + 80, .y = diverY, .size = 28, .color = pColor.red, .align = ui::Align{.x = 0}, .group = page});
    death->name = "lakeDeathChance";
    ui::TextObjectPtr find = ui::createText({.x = -w / 4 + 80,
                                             .y = diverY + 40,
                                             .size = 28,
                                             .color = pColor.green,
                                             .align = ui::Align{.x = 0},
                                             .group = page});
    find->name = "lakeFindChance";

    std::shared_ptr<gameui::PriceButton> dive = actionButton(page, 0, h / 2 - 85, "lake.start", "icon-dive",
                                                             priceList(model_->lakePrice()), [this] { startDive(); });
    dive->name = "diveButton";

    std::weak_ptr<gameui::ProgressPanel> weakBar = progress;
    std::weak_ptr<gameui::PriceButton> weakDive = dive;
    window_->updateData = [this, weakBar, weakDive, death, find] {
        const std::string chance = " " + std::to_string(model_->calculatedLakeChanceValue()) + "%";
        if (const auto shown = weakBar.lock()) {
            shown->updateProgress({static_cast<double>(model_->_lakeChanceValue), 0, std::nullopt});
        }
        death->setText(LOC("lake.ch_1") + chance);
        find->setText(LOC("lake.ch_2") + chance);
        if (const auto button = weakDive.lock(); button && button->price) {
            button->price->updatePrices(priceList(model_->lakePrice()));
        }
    };
    window_->updateData();
}

void ConfirmationView::startDive()
{
    GameModel* game = GameModel::existing();
    if (closing_ || !game || !lakePage_) {
        return;
    }
    IncMainResourcesParams price = GameModel::priceBatch(model_->lakePrice());
    if (const ResourceChangeResult refused = game->checkPrice(price); !refused.value) {
        postMissingResource(refused.resourceType, LOC("main.notEnoughtResource"));
        return;
    }
    // what the dive finds or costs the crew is saved before the dive is charged
    const DiveResult result = model_->doDive();
    game->saveShip();
    game->incMainResources(price);
    showLakeResult(result);
}

void ConfirmationView::showLakeResult(const DiveResult& result)
{
    // the dive page goes, its diver's listeners first
    for (SkeletonObjectPtr& spine : spineObjects) {
        if (spine) {
            spine->removeEventListeners();
        }
    }
    spineObjects.clear();
    window_->updateData = nullptr;
    lakePage_->removeSelf();
    lakePage_.reset();

    engine::Group* content = window_->content.get();
    const float h = window_->windowHeight;
    engine::GroupPtr page = engine::newGroup(content);
    page->name = "lakeResult";
    const PaletteColor colour = result.res == "res_1"   ? pColor.green
                                : result.res == "res_2" ? pColor.red
                                                        : pColor.wcaption;
    // "lake.res_1" to "lake.res_3"
    const std::string told = "lake." + result.res;
    ui::createText({.text = LOC(told),
                    .y = -h / 2 + 80,
                    .size = 40,
                    .font = pFont.titleFont,
                    .color = colour,
                    .text_align = "center",
                    .width = 700,
                    .group = page.get()})
        ->name = "lakeResultText";

    if (result.res == "res_1") {
        showFoundComponent(page.get(), result.component);
        actionButton(page.get(), 0, h / 2 - 85, "lake.plant", "", std::nullopt, [this] {
            postResultTitle("showBattleResult", LOC("main.component") + " " + LOC("ship.stockAdded") + "!");
            if (window_) {
                const gameui::WindowPtr open = window_;
                open->manualOnPressClose();
            }
        })->name = "plantButton";
        return;
    }
    const GameObjectPtr diver = model_->_lakeUnit;
    if (diver) {
        const Record spine = diver->spineData();
        SkeletonObjectPtr shown =
            addSkeleton(page.get(), *diver, 0.15 * engine::getNumber(spine, "spineConfVScale", 1), 0,
                        static_cast<float>(150 + engine::getNumber(spine, "spineConfOffsetY", 0)));
        if (shown && result.res == "res_2") {
            const auto& types = GameUnit::spineAnimationTypes();
            const auto death = types.find("death");
            shown->setAnimationByType(
                death != types.end() ? death->second : SkeletonAnimationType{"death", std::nullopt}, false);
        }
    }
    if (result.res == "res_2" && params_.buttonCallback) {
        // the opener hears of the death at once; closing later still sends the empty answer
        params_.buttonCallback({"lakedied"});
    }
}

void ConfirmationView::showFoundComponent(engine::Group* page, const GameObjectPtr& component)
{
    const auto* found = dynamic_cast<const GameComponent*>(component.get());
    if (!found) {
        return;
    }
    ui::createImageRect({.image = found->avatarPath(), .width = 166.7f, .height = 166.7f, .group = page, .y = -40})
        ->name = "lakeComponent";
    const auto group = component->currentOptions().find("features");
    if (group == component->currentOptions().end()) {
        return;
    }
    for (const auto& [name, option] : group->second) {
        if (name == "medal") {
            continue;
        }
        const ResourceType* type = ResourceTypes::type("features", name);
        const Resource* value = component->getCurrentObjectForOption(type);
        const double amount = value ? engine::asNumber(value->getValue()) : 0;
        const std::string number = engine::numberToText(amount);
        int64_t id = 0;
        std::from_chars(component->id().data(), component->id().data() + component->id().size(), id);
        if (id <= 6) {
            ui::createText({.text = LOC(component->name()) + "\n" + number + " " + LOC("generationw"),
                            .y = 110,
                            .size = 30,
                            .text_align = "center",
                            .width = 600,
                            .group = page})
                ->name = "lakeComponentFeature";
        } else {
            const std::string icon = type && type->infoView ? type->infoView->icon : std::string();
            ui::createImageRect({.image = "GameResources/interface/" + icon + "@2x.png",
                                 .width = 50,
                                 .height = 50,
                                 .group = page,
                                 .x = -40,
                                 .y = 100});
            ui::createText({.text = (amount > 0 ? "+" : "") + number,
                            .x = -5,
                            .y = 100,
                            .size = 34,
                            .font = pFont.titleFont,
                            .color = pColor.green,
                            .align = ui::Align{.x = 0},
                            .group = page})
                ->name = "lakeComponentFeature";
        }
        return;
    }
}
