/*
 * Builds the fight's controls and keeps them in step with the battle model. The constructor fills
 * a hidden top panel once; showTopPanelView then refreshes its prices and enabled states each time
 * it is shown. showActionMenuForUnit creates the action menu on first use and afterwards locks,
 * rebuilds or hides it. Presses go to the scene or the model, and the map queueW.buttons lets the
 * lock and the price refresh reach the panel's buttons by key. In one tutorial step a mask is laid
 * over the wait button and presses it on the player's behalf.
 */
#include "GameViews/BattleView/BattleHud.hpp"

#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "GameModel/ManagerTutorial.hpp"
#include "GameViews/BattleView.hpp"
#include "GameViews/BattleViewModel/TileUnit.hpp"
#include "GameViews/BattleViewModel/TileUnitShip.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>

#include <cmath>

namespace {

const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

// Falls back to 0 when there is no game, the resource is not held or its value does not read as a
// number, so whatever has a price then counts as too dear.
double balance(const char* name)
{
    GameModel* game = GameModel::existing();
    const Resource* held = game ? game->mainResourceWithType(feature(name)) : nullptr;
    return held ? engine::readNumber(held->getValue()).value_or(0) : 0;
}

std::string viewText(const GameObject& object, const char* key)
{
    return engine::getString(object.viewParams(), key);
}

void tintWith(engine::DisplayObject& object, const PaletteColor& colour)
{
    const engine::Color c = ui::toColor(colour);
    object.setFillColor(c.r, c.g, c.b, c.a);
}

bool isRobberMode(const BattleViewModel& battle)
{
    return battle._gameType && battle._gameType->name == "robberMode";
}

// Which resource a support weapon costs, by its icon name.
const char* supportResource(const std::string& image)
{
    if (image == "repair") {
        return "metals";
    }
    if (image == "hill") {
        return "food";
    }
    if (image == "control") {
        return "science";
    }
    // createShipButtons takes null as "no support action" and skips the weapon.
    return nullptr;
}

} // namespace

// The scene's hudLayer and model must exist already, since both are used here without a check. The
// ship's picture comes before the buttons because its width decides where their group starts.
BattleHud::BattleHud(BattleView& scene) : scene_(&scene)
{
    gameui::WindowParams params;
    params.height = kPanelHeight;
    params.y = static_cast<float>(originY) + 25;
    params.group = scene.hudLayer.get();
    params.close = false;
    params.hide = true;
    queueW.window = gameui::createDefaultWideWindow(params);
    queueW.window->name = "queueW";
    // Stays transparent until showTopPanelView shows the window.
    queueW.window->alpha = 0;
    queueW.buttonsGroup = engine::newGroup(queueW.window->content.get());

    // Positions inside the panel count from its middle, so its edges lie half a screen width to
    // either side, adjusted by originX.
    const float left = -static_cast<float>(screenW) / 2 + static_cast<float>(originX);
    const float right = static_cast<float>(screenW) / 2 - static_cast<float>(originX);
    TileUnitShip* ship = scene.model()->tileUnitShip.get();
    float shipRight = left + 20;
    if (ship && ship->unit) {
        const InfoViewParams info = ship->unit->infoViewParams();
        const std::string avatar = info.descriptionView ? info.descriptionView->avatarPath.value_or("") : "";
        const ContentSize size = info.descriptionView && info.descriptionView->avatarSize
                                     ? *info.descriptionView->avatarSize
                                     : ContentSize{222.25, 280};
        // The picture is drawn at half its stated size: the default 222.25 by 280 becomes 111.125
        // by 140, and the buttons then start 10 to the right of it.
        const float w = static_cast<float>(size.width / 2), h = static_cast<float>(size.height / 2);
        ui::createImageRect({.image = avatar,
                             .width = w,
                             .height = h,
                             .group = queueW.window->content.get(),
                             .x = left + 20 + w / 2,
                             .y = 40});
        shipRight = left + 30 + w;
    }
    createBackButton();
    queueW.raundText = ui::createText({.text = "",
                                       .x = right - 40,
                                       .y = 0,
                                       .size = 30,
                                       .font = pFont.textFont,
                                       .color = pColor.green,
                                       .align = {1, 0.5f},
                                       .group = queueW.window->content.get()});
    queueW.raundText->name = "battle.round";
    createShipButtons();
    // The buttons were laid out from 0 within their group, so this one shift moves them all clear
    // of the picture.
    queueW.buttonsGroup->x = shipRight;
}

BattleHud::~BattleHud()
{
    // The mask hangs in the scene's view and its callback captures this hud, so it has to be
    // closed before the hud goes.
    if (tutorialMask) {
        tutorialMask->closeManualScreen();
    }
}

void BattleHud::createBackButton()
{
    BattleViewModel& battle = *scene_->model();
    GameModel* game = GameModel::existing();
    const bool tutorial = game && game->tutorial && game->tutorial->isActive();
    // In the tutorial, on the hangar map and in a home attack there is no way back.
    // queueW.backButton then stays null, which is why its other users test it first.
    if (tutorial || scene_->map == "hangar" || engine::hasField(battle.params(), "homeattack")) {
        return;
    }
    gameui::OvalButtonParams params;
    params.icon = "arrow_left";
    params.x = static_cast<float>(screenW - originX) - 70;
    params.y = static_cast<float>(originY) + 60;
    params.group = scene_->hudLayer.get();
    BattleView* scene = scene_;
    params.onpress = [scene](ui::Button*) {
        // The model is looked up at the press, not captured, so a press after the battle has
        // dropped it does nothing.
        if (scene->model()) {
            scene->model()->backButtonTapped();
        }
    };
    queueW.backButton = gameui::createOvalButton(params);
    queueW.backButton->name = "battle.back";
    queueW.buttons["backButton"] = queueW.backButton;
}

// Reads the first standard weapon of the ship. The stored cost may carry either sign: 5 and -5
// both give -5. A missing or unreadable cost gives -20, like a missing option.
double BattleHud::gunPrice() const
{
    TileUnitShip* ship = scene_->model()->tileUnitShip.get();
    auto* live = ship ? dynamic_cast<GameShipBase*>(ship->unit.get()) : nullptr;
    GameWeapon* gun = live ? live->weaponStandart(1) : nullptr;
    if (!gun || !gun->hasCurrentOption(feature("bombs"))) {
        return -20;
    }
    const Resource* cost = gun->getCurrentObjectForOption(feature("bombs"));
    return cost ? -std::fabs(engine::readNumber(cost->getValue()).value_or(20)) : -20;
}

bool BattleHud::affordable(double price, double held, bool zeroAllowed)
{
    // The sign of the price is ignored: -20 against a balance of 20 passes, against 19 it fails. A
    // price of 0 passes only with zeroAllowed, which showTopPanelView sets for the gun alone.
    return (zeroAllowed || price != 0) && std::fabs(price) <= held;
}

// Makes the gun button even without a live ship, because showTopPanelView and showMenu use
// gunButton unchecked. The support buttons come from weapon slots 2 to 4 and are keyed by icon
// name, the same keys under which showTopPanelView looks for them.
void BattleHud::createShipButtons()
{
    TileUnitShip* ship = scene_->model()->tileUnitShip.get();
    auto* live = ship ? dynamic_cast<GameShipBase*>(ship->unit.get()) : nullptr;
    const auto priceButton = [this](const std::string& title, const std::string& icon, const char* resource,
                                    double price, float x, std::function<void()> press) {
        gameui::PriceButtonParams params;
        params.w = kShipButtonWidth;
        params.h = kShipButtonHeight;
        params.button.group = queueW.buttonsGroup.get();
        params.button.x = x;
        params.button.y = 70;
        params.button.caption = {.text = title, .size = 30, .align = ui::Align{1, 0.5f}};
        // Right-aligned above the price row, clear of the icon at the left.
        params.button.offset = {kShipButtonWidth / 2 - 16, -16};
        params.button.iconParams = gameui::IconParams{.icon = icon, .tint = pColor.black};
        params.s = 30;
        params.priceViewOptions.verticalAligment = "bottom";
        params.priceData = std::vector<Resource>{Resource::newWithData(feature(resource), {{"value", price}})};
        // The caller's action takes no argument, so it is wrapped to fit the button's handler;
        // moving it in keeps it alive as long as the handler.
        params.onPress = [press = std::move(press)](ui::Button*) { press(); };
        return gameui::createPriceButton(params);
    };
    BattleView* scene = scene_;
    GameWeapon* gun = live ? live->weaponStandart(1) : nullptr;
    // A first weapon with the id "30" changes only the title and icon; the price, resource and
    // press stay the same.
    const bool rocket = gun && gun->id() == "30";
    queueW.gunButton =
        priceButton(LOC(rocket ? "ship_gun_rocket" : "weapon-shipGun"), rocket ? "weapon-rocket" : "icon-ship", "bombs",
                    gunPrice(), kShipButtonWidth / 2, [scene] { scene->selectShipGun(); });
    queueW.gunButton->name = "battle.gun";
    queueW.buttons["gunButton"] = queueW.gunButton;
    // Sets a lasting veto: on these maps the gun stays disabled however many bombs are held.
    for (const char* bare : {"hangar", "graypomp", "sea", "upiter"}) {
        queueW.gunCancel = queueW.gunCancel || scene_->map == bare;
    }
    if (!live) {
        return;
    }
    // Starts at the gun's centre, 125, and grows by 250 only for a button that is really made:
    // 375, 625, 875. A skipped slot therefore leaves no gap.
    float x = kShipButtonWidth / 2;
    for (size_t slot = 2; slot <= 4; ++slot) {
        GameWeapon* weapon = live->weaponStandart(slot);
        if (!weapon) {
            continue;
        }
        const std::string image = viewText(*weapon, "image");
        const char* resource = supportResource(image);
        if (!resource) {
            engine::logLine("BattleView: ship weapon " + weapon->id() + " has the icon \"" + image +
                            "\", no support action; it gets no button");
            continue;
        }
        x += kShipButtonWidth;
        // The -20 is a placeholder until showTopPanelView writes the price it is given.
        auto button = priceButton(LOC(viewText(*weapon, "title")), "weapon-" + image, resource, -20, x,
                                  [scene, image] { scene->selectShipWeapon(image); });
        button->name = "battle." + image;
        queueW.buttons[image] = button;
    }
}

void BattleHud::setBackButtonAlpha(float alpha)
{
    if (queueW.backButton) {
        queueW.backButton->alpha = alpha;
    }
}

bool BattleHud::backButtonShown() const
{
    return queueW.backButton && queueW.backButton->isVisible && queueW.backButton->alpha >= 1;
}

// The panel and the back button take turns: once the panel has faded in the button turns
// transparent, and once it has faded out the button returns. Prices and balances are read anew on
// each showing, so a change in between appears only at the next call.
void BattleHud::showTopPanelView(const TopPanelParams& params)
{
    gameui::ShowOptions fade;
    fade.animate = "fromUp";
    if (!params.show) {
        fade.onComplete = [this] { setBackButtonAlpha(1); };
        queueW.window->hide(fade);
        return;
    }
    // The label counts from one: _turns of 0 reads as round 1.
    queueW.raundText->setText(LOC("battle.txtturn") + ": " +
                              engine::numberToText(static_cast<int64_t>(scene_->model()->_turns + 1)));
    fade.onComplete = [this] { setBackButtonAlpha(0); };
    queueW.window->show(fade);

    const double p = gunPrice();
    const auto setPrice = [](gameui::PriceButton& button, const char* resource, double price, double held) {
        if (!button.price) {
            return;
        }
        // Price and balance share one text, so the value handed to the price view is a string such
        // as "-20/35" and not a number to calculate with.
        const std::string text = engine::numberToText(price) + "/" + engine::numberToText(held);
        button.price->setSpecialPrices({Resource::newWithData(feature(resource), {{"value", text}})});
    };
    const double bombs = balance("bombs");
    setPrice(*queueW.gunButton, "bombs", p, bombs);
    // A free gun may be fired, hence the true; gunCancel overrules even a sufficient balance.
    queueW.gunButton->enabled(affordable(p, bombs, true) && !queueW.gunCancel);
    const std::pair<const char*, double> support[] = {
        {"repair", params.repair}, {"hill", params.hill}, {"control", params.control}};
    for (const auto& [key, price] : support) {
        const auto found = queueW.buttons.find(key);
        auto* button =
            found != queueW.buttons.end() ? dynamic_cast<gameui::PriceButton*>(found->second.get()) : nullptr;
        // A ship need not carry all three support weapons, so a missing button is normal here.
        if (!button) {
            continue;
        }
        // Cannot be null: the three keys of the table are exactly the names supportResource knows.
        const char* resource = supportResource(key);
        const double held = balance(resource);
        setPrice(*button, resource, price, held);
        // A support price of 0 disables the button, unlike the gun's.
        button->enabled(affordable(price, held, false));
    }
}

// Does nothing until the action menu has been created, even for the top panel's buttons. The
// panel's buttons are hidden as well as made deaf to touches, while the menu's and the picker's
// stay on screen and only ignore touches.
void BattleHud::lockControls(bool locked)
{
    if (!actionMenu) {
        return;
    }
    const float alpha = locked ? 0.5f : 1;
    actionMenu->buttonsGroup->alpha = alpha;
    queueW.buttonsGroup->alpha = alpha;
    for (auto& [key, button] : queueW.buttons) {
        button->isVisible = !locked;
        button->ignoreTouch(locked);
    }
    for (const ui::ButtonPtr& button : actionMenu->buttons) {
        button->ignoreTouch(locked);
    }
    for (const ui::ButtonPtr& button : actionMenu->pickerButtons) {
        button->ignoreTouch(locked);
    }
}

// Handles three requests. If hideMovement is set, its value locks or unlocks the controls and the
// rest of the params is ignored. Otherwise a true show rebuilds the menu, and a false or absent
// one hides it.
void BattleHud::showActionMenuForUnit(const ActionMenuParams& params)
{
    if (params.hideMovement) {
        lockControls(*params.hideMovement);
        return;
    }
    // Created once and then kept; hiding only makes its group transparent. It must exist before
    // showMenu, which uses it unchecked.
    if (!actionMenu) {
        ActionMenu menu;
        menu.group = engine::newGroup(scene_->view.get());
        menu.group->name = "actionMenu";
        menu.group->y = static_cast<float>(screenH - originY) - 72;
        menu.buttonsGroup = engine::newGroup(menu.group.get());
        actionMenu = std::move(menu);
    }
    if (params.show.value_or(false)) {
        showMenu(params);
        return;
    }
    setBackButtonAlpha(0);
    queueW.buttonsGroup->alpha = 0;
    actionMenu->group->alpha = 0;
    // The picker is destroyed, not just hidden, so the next showWeaponPicker opens a new window
    // sized for its unit. Its buttons live in that window and their list has to be emptied with
    // it.
    if (actionMenu->spacesuitview) {
        actionMenu->spacesuitview->removeSelf();
        actionMenu->spacesuitview.reset();
        actionMenu->pickerButtons.clear();
    }
}

// Places each button at the same spot at the right edge, so it suits a menu of one button;
// showMenu adds exactly one per rebuild.
ui::ButtonPtr BattleHud::addMenuButton(const std::string& title, const std::string& icon, float captionSize,
                                       const std::string& name, std::function<void()> press, bool enabled)
{
    // A quarter of the screen less 10: a screen 1080 wide gives 260, set 5 in from the right edge.
    const float w = static_cast<float>(screenW) / 4 - 10, h = 124;
    gameui::DefaultButtonParams params;
    params.width = w;
    params.height = h;
    params.group = actionMenu->buttonsGroup.get();
    params.x = static_cast<float>(screenW - originX) - w / 2 - 5;
    params.y = 0;
    params.caption = {.text = title, .size = captionSize};
    params.iconParams = gameui::IconParams{.icon = icon, .tint = pColor.black};
    params.enabled = enabled;
    params.onpress = [press = std::move(press)](ui::Button*) { press(); };
    auto button = gameui::createDefaultButton(params);
    button->name = name;
    // A caption wider than half the button is shrunk evenly to fit: with a width of 260, a text of
    // 200 is scaled by 130 / 200 = 0.65.
    if (button->caption && button->caption->textObject && button->caption->textObject->width > w / 2) {
        const float k = (w / 2) / button->caption->textObject->width;
        button->caption->xScale *= k;
        button->caption->yScale *= k;
    }
    if (button->icon) {
        button->icon->y -= 5;
        button->icon->xScale *= 0.9f;
        button->icon->yScale *= 0.9f;
    }
    // Being in this list is what lets lockControls and tutorialHandOff find the button.
    actionMenu->buttons.push_back(button);
    return button;
}

// Undoes an earlier hide or lock, then builds the button for the current mode from scratch. The
// unit may be null, in which case the labels fall back and no picker opens.
void BattleHud::showMenu(const ActionMenuParams& params)
{
    BattleViewModel& battle = *scene_->model();
    setBackButtonAlpha(1);
    queueW.buttonsGroup->alpha = 1;
    // Has to run before the robber branch, which hides the gun and the back button again.
    for (auto& [key, button] : queueW.buttons) {
        button->isVisible = true;
        button->ignoreTouch(false);
    }
    actionMenu->group->alpha = 1;
    queueW.gunButton->isVisible = true;
    // Removing the group takes the old button off the screen, and the list is cleared along with
    // it so that no removed button is kept.
    actionMenu->buttonsGroup->removeSelf();
    actionMenu->buttonsGroup = engine::newGroup(actionMenu->group.get());
    actionMenu->buttons.clear();

    auto* unit = dynamic_cast<TileUnit*>(params.unit);
    BattleView* scene = scene_;
    if (isRobberMode(battle)) {
        queueW.gunButton->isVisible = false;
        if (queueW.backButton) {
            queueW.backButton->isVisible = false;
        }
        GameWeapon* weapon = unit ? unit->getCurrentWeapon() : nullptr;
        // Only the first entry counts, as this mode offers a single weapon button. Without a list,
        // or with an empty one, the button stays enabled.
        const bool enabled = !params.weaponsCanShoots || params.weaponsCanShoots->empty() ||
                             params.weaponsCanShoots->front().avaliableUnitsForAttack;
        addMenuButton(
            weapon ? LOC(viewText(*weapon, "title")) : std::string(),
            "weapon-" + (weapon ? viewText(*weapon, "image") : std::string()), 30, "battle.robber",
            [scene] { scene->onActionRobber(); }, enabled);
    } else {
        // Having waited changes only the label; the press calls onActionSkipTurn either way.
        const bool waited = unit && unit->waitedTurn;
        addMenuButton(
            LOC(waited ? "weapon-skipTurn" : "weapon-waitTurn"), "weapon-skipTurn", 40, "battle.wait",
            [scene] {
                if (scene->model()) {
                    scene->model()->onActionSkipTurn();
                }
            },
            true);
        // With a single weapon there is nothing to choose, and another side's unit is not the
        // player's to command.
        if (unit && unit->owner == battle::UnitOwners::me && unit->countOfWeaponStandart() > 1) {
            showWeaponPicker(*unit, params.weaponsCanShoots);
        }
    }
    // Comes last because it searches the finished buttons for the wait button.
    tutorialHandOff();
}

// Keeps an open window and replaces only its buttons, so the slide-in plays just when the window
// is first made.
void BattleHud::showWeaponPicker(TileUnit& unit, const std::optional<WeaponsCanShoots>& available)
{
    const size_t n = unit.tileWeaponStandarts.size();
    // The window takes 138 per weapon: two weapons make it 276 wide, with buttons at -38 and 82.
    const float w = 138 * static_cast<float>(n), h = 160;
    if (!actionMenu->spacesuitview) {
        gameui::WindowParams params;
        params.width = w;
        params.height = h;
        params.x = static_cast<float>(centerX);
        params.y = actionMenu->group->y;
        params.group = scene_->view.get();
        params.close = false;
        params.hide = true;
        actionMenu->spacesuitview = gameui::createDefaultWindow(params);
        actionMenu->spacesuitview->name = "spacesuitview";
        gameui::ShowOptions slide;
        slide.animate = "fromDown";
        slide.time = 300;
        actionMenu->spacesuitview->show(slide);
    } else {
        for (const ui::ButtonPtr& button : actionMenu->pickerButtons) {
            button->removeSelf();
        }
    }
    actionMenu->pickerButtons.clear();
    BattleView* scene = scene_;
    for (size_t i = 1; i <= n; ++i) {
        TileWeapon* slot = unit.tileWeaponStandarts[i - 1].get();
        // Entries are matched by the weapon's pointer. A weapon without an entry stays enabled,
        // and should several match, the last decides.
        bool enabled = true;
        if (available) {
            for (const WeaponAvailability& entry : *available) {
                if (entry.tileWeapon == slot) {
                    enabled = entry.avaliableUnitsForAttack;
                }
            }
        }
        const bool active = unit.tileWeapon == slot;
        ui::ButtonParams params;
        params.image_default = gameui::interfaceImage("buttons/btn-round-m");
        params.image_over = gameui::interfaceImage("buttons/btn-round-m-p");
        params.width = 100;
        params.height = 100;
        params.x = -w / 2 + 100 + 120 * static_cast<float>(i - 1);
        params.y = 0;
        params.group = actionMenu->spacesuitview->content.get();
        params.enabled = enabled;
        auto button = ui::createButton(params);
        button->name = "battle.weapon_" + std::to_string(i);
        const std::string image = slot && slot->weapon ? viewText(*slot->weapon, "image") : std::string();
        button->icon = ui::createImageRect({.image = gameui::interfaceImage("buttons/weapon-" + image),
                                            .width = 45,
                                            .height = 45,
                                            .group = button->drawContent.get()});
        tintWith(*button->icon, active ? pColor.white : pColor.black);
        // Weapons are numbered from 1, both in the button's name and in the call to
        // onActionAttack.
        const int index = static_cast<int>(i);
        // A shared pointer captured in the button's own handler would keep the button alive for
        // good.
        std::weak_ptr<ui::Button> weak = button;
        button->params.onpress = [this, scene, index, weak](ui::Button*) {
            if (!actionMenu) {
                return;
            }
            // The copy holds the buttons until the handler ends, even if onActionAttack leads to
            // the picker being rebuilt or closed while one of them is still handling its press.
            const std::vector<ui::ButtonPtr> picker = actionMenu->pickerButtons;
            for (const ui::ButtonPtr& each : picker) {
                if (each->icon) {
                    tintWith(*each->icon, pColor.black);
                }
            }
            // All icons have just gone black; the pressed one turns white only if the model
            // accepts the weapon. isRemoved covers a picker that was replaced during that call.
            if (scene->model() && scene->model()->onActionAttack(index)) {
                if (const auto pressed = weak.lock(); pressed && pressed->icon && !pressed->isRemoved()) {
                    tintWith(*pressed->icon, pColor.white);
                }
            }
        };
        actionMenu->pickerButtons.push_back(button);
    }
}

// Acts only while the tutorial stands at "c_14". It reports that step as done and, if a next step
// comes back, shows it as a mask with the wait button as its target.
void BattleHud::tutorialHandOff()
{
    GameModel* game = GameModel::existing();
    if (!game || !game->tutorial || !game->tutorial->isActive() || game->tutorial->currentId != "c_14") {
        return;
    }
    const TutorialCallbackResult next = game->tutorial->gotCallback({"rect_14"});
    if (!next.tutorial) {
        return;
    }
    gameui::ManualScreenParams params = gameui::ManualScreenParams::fromStep(*next.tutorial);
    params.group = scene_->view.get();
    // the step ends the turn: its hole lies on the wait button, and its tap presses it
    std::weak_ptr<ui::Button> wait;
    // In robber mode there is no wait button: the weak pointer stays empty and the mask gets no
    // target from here.
    for (const ui::ButtonPtr& button : actionMenu->buttons) {
        if (button->name == "battle.wait") {
            wait = button;
            params.targets["rect_15"] = button;
        }
    }
    params.callback = [this, wait](const std::string&) {
        if (!tutorialMask) {
            return;
        }
        // The member is emptied before closing, so a second call of the callback returns at the
        // check above, and the local pointer keeps the mask alive until its own callback is done.
        const gameui::ManualScreenPtr open = std::move(tutorialMask);
        tutorialMask = nullptr;
        open->closeManualScreen();
        GameModel& model = GameModel::instance();
        if (model.analytics) {
            model.analytics->logGA({"design", engine::Record{{"eventId", "tutor:step6"}}});
        }
        if (model.tutorial) {
            model.tutorial->gotCallback({"rect_15"});
        }
        // Pressed last, so the mask is gone and the tutorial has been told of "rect_15" before the
        // turn moves on. If the menu was rebuilt and the button no longer exists, nothing is
        // pressed.
        if (const ui::ButtonPtr button = wait.lock()) {
            button->manuallyPress();
        }
    };
    // Closes a mask left from an earlier call, so that only one lies over the view.
    if (tutorialMask) {
        tutorialMask->closeManualScreen();
    }
    tutorialMask = gameui::addManualScreen(params);
    tutorialMask->name = "battleTutorialMask";
}
