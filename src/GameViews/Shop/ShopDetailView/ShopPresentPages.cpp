// The timed gifts: the science box and the presents. Each panel follows its gift's mail-present event (a bar and
// the time left while it waits, the get button once it is ready); opening grants and saves at once, then starts
// the next wait.
#include "GameViews/Shop/ShopDetailView.hpp"
#include "GameViews/Shop/ShopDetailView/ShopInfoPage.hpp"
#include "GameViews/Shop/ShopDetailView/ShopPurchases.hpp"

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAds.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerMails.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/Progress.hpp"
#include "Utils/gameui/SpineLoader.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/timer.hpp>

namespace {

// The full length of a gift's wait in seconds, used both for the bar's total and for working out
// how much of it has passed.
double waitOf(const Record& gift)
{
    return engine::getNumber(engine::field(gift, "price"), "seconds");
}

// A gift panel: its event, the bar panel and the get button, one of them shown at a time.
class GiftItemView : public ShopInfoPage {
public:
    using ShopInfoPage::ShopInfoPage;

    // Null while no event of this gift is known; opening the gift then does nothing.
    std::shared_ptr<GameEvent> itemEvent{};
    gameui::ProgressPanelPtr progress{};
    ui::ButtonPtr getButton{};

    // Either part may still be missing, since a panel builds the bar before the button.
    void showReady(bool ready)
    {
        if (progress) {
            progress->isVisible = !ready;
        }
        if (getButton) {
            getButton->isVisible = ready;
        }
    }

protected:
    // Needs `item` to be set already, because the bar's total time is read from it.
    void addProgress(engine::Group* group, float y, float width)
    {
        progress = gameui::createProgressPanel({.x = 0,
                                                .y = y,
                                                .width = width,
                                                .height = 60,
                                                .group = group,
                                                .hideProgressText = true,
                                                .totalTime = waitOf(item),
                                                .changebleItems = true});
        progress->name = "giftProgress";
        // The percentage text is taken off the display and its pointer cleared, so the panel is
        // left with the bar and the time.
        if (progress->percentProgressText) {
            progress->percentProgressText->removeSelf();
            progress->percentProgressText.reset();
        }
    }

    // The first mail-present event of the gift's id: the ready look when it has finished, else its progress.
    void follow()
    {
        // Cleared first, so that each early return below leaves no stale event that a press could
        // open. The look then stays as setItem left it: bar shown, button hidden.
        itemEvent.reset();
        GameModel* game = GameModel::existing();
        if (!game || !game->events) {
            return;
        }
        const std::string id = engine::getId(item, "id");
        const EventList events = game->events->dataForView("Mails").lists["mailPresent"];
        for (const auto& event : events) {
            if (event && engine::getId(event->data(), "presentId") == id) {
                itemEvent = event;
                break;
            }
        }
        if (!itemEvent) {
            return;
        }
        // A finished event needs no callback: the button is shown and there is no progress left to
        // follow.
        if (itemEvent->finished()) {
            showReady(true);
            return;
        }
        showReady(false);
        std::weak_ptr<GiftItemView> weak = std::static_pointer_cast<GiftItemView>(shared_from_this());
        // The event can outlive the panel, so its callback holds the panel weakly. The event has
        // one callback slot, and a panel that follows it later replaces this one.
        itemEvent->_timerCallBack = [weak](EventProgressMessage& message) {
            const auto self = weak.lock();
            if (!self || !self->progress) {
                return;
            }
            if (message.start) {
                // A wait that starts again sets the bar to empty without animation and hides the
                // button.
                self->progress->updateProgress({.p = 0, .animatedTime = 0, .t = 0});
                self->showReady(false);
            } else if (message.progress) {
                self->progress->updateProgress({.p = message.progress->percents, .t = message.progress->leftSeconds});
            } else if (message.finish) {
                self->showReady(true);
            }
        };
        // The share of the wait already passed: with 600 seconds in all and 150 left, 100 - 100 *
        // 150 / 600 = 75. The divisor is at least 1, so a wait of 0 seconds does not divide by
        // zero. The bar must exist by now, which is why setItem calls addProgress before follow.
        progress->updateProgress({.p = 100 - 100 * itemEvent->leftSeconds() / std::max(1.0, waitOf(item)),
                                  .animatedTime = 0,
                                  .t = itemEvent->leftSeconds()});
    }

    // Marks the followed event opened and lets the events manager drop and save it.
    void dropEvent()
    {
        // Needs a followed event, which both callers check. The mark is set before the manager
        // runs, as that call is what acts on it.
        itemEvent->data()["checked"] = true;
        // The callback goes before the manager is called, so nothing it does with this event
        // reaches the panel through it.
        itemEvent->_timerCallBack = nullptr;
        itemEvent.reset();
        if (GameModel* game = GameModel::existing(); game && game->events) {
            game->events->checkFinishedEventsAndNotify();
        }
    }

    // The new event has to be started before follow searches the list, or the panel would find
    // nothing to show. The same order brings the bar back after a gift was opened.
    void startNextWait()
    {
        GameModel* game = GameModel::existing();
        if (game && game->mails) {
            game->mails->startMailPresent(item);
        }
        follow();
    }
};

// The box pays out on the press itself, with no animation, so it needs no guard against a second
// press while opening: dropping the event is enough.
class ScienceboxItemView : public GiftItemView {
public:
    using GiftItemView::GiftItemView;

    void setItem(const Record& box) override
    {
        item = box;
        engine::Group* group = freshContent();
        const Record view = engine::getRecord(box, "viewParams");
        ui::TextObjectPtr description = addTitleAndDescription(group, view, 20, panelWidth() - 40);
        addPicture(group, "GameResources/interface/shop/" + engine::getString(view, "image") + "@2x.png", 200, 200,
                   top() + 250);
        const Record options = engine::getArray(view, "infoOptions");
        // Only the first option is drawn, as the box's rate; without options the record is no
        // object and the line is left out.
        const Record rate = options.empty() ? Record() : options[0];
        if (rate.is_object()) {
            // The rate is laid out around its icon: the value ends at -20, the 32-wide icon at -2
            // covers -18 to 14, and the time text begins at 16, which leaves 2 on either side.
            const float y = top() + 380;
            ui::TextObjectPtr value = ui::createText({.text = engine::getString(rate, "v"),
                                                      .x = -20,
                                                      .y = y,
                                                      .size = 26,
                                                      .align = ui::Align{.x = 1},
                                                      .group = group});
            value->name = "scienceboxRate";
            ui::createImageRect({.image = "GameResources/interface/price-" + engine::getString(rate, "k") + "@2x.png",
                                 .width = 32,
                                 .height = 32,
                                 .group = group,
                                 .x = -2,
                                 .y = y});
            ui::createText({.text = " / 10 " + LOC("main.time.min"),
                            .x = 16,
                            .y = y,
                            .size = 26,
                            .align = ui::Align{.x = 0},
                            .group = group});
        }
        (void)description;
        // -top() is the panel's lower edge, 276 for a height of 552. The catcher comes before the
        // button so that it does not cover it.
        addTapCatcher(group, -top());
        addProgress(group, top() + 470, panelWidth() - 80);
        // Shows the full wait until follow puts in the time really left.
        progress->timeGroup->setTime(waitOf(box));
        std::weak_ptr<ScienceboxItemView> weak = std::static_pointer_cast<ScienceboxItemView>(shared_from_this());
        getButton =
            gameui::createDefaultButton({.width = 360,
                                         .height = 90,
                                         .y = top() + 470,
                                         .group = group,
                                         .caption = {.text = LOC("t.factory.get")},
                                         .onpress =
                                             [weak](ui::Button*) {
                                                 if (const auto self = weak.lock()) {
                                                     self->empty();
                                                 }
                                             },
                                         .iconParams = gameui::IconParams{.icon = "icon-shop", .tint = pColor.black}});
        getButton->name = "scienceboxGet";
        // The waiting look is set first because follow changes nothing when it finds no event.
        showReady(false);
        follow();
    }

    // Grants the box's main resources, drops its event, shows what came and starts the next wait.
    void empty()
    {
        // Only a finished wait is emptied: the button is hidden otherwise.
        if (!itemEvent || !itemEvent->finished()) {
            return;
        }
        // What the player receives is saved before the event that pays it goes.
        const std::vector<Resource> granted =
            grantShopFeatures(engine::field(engine::getRecord(item, "result"), "features"));
        // Without a loaded ship the event is kept, so the gift stays ready.
        if (!GameModel::existing() || !GameModel::existing()->getShip()) {
            return;
        }
        // From here the event is gone and a second press stops at the check above, until the next
        // wait has finished.
        dropEvent();
        if (const auto owner = shop()) {
            owner->didBought = true;
        }
        // A box that granted nothing posts no result, but the next wait still starts.
        if (!granted.empty()) {
            ResultInfo info;
            info.resources = granted;
            postResultEvent("showResourceResult", info);
        }
        startNextWait();
    }
};

constexpr const char* kPresentsFolder = "GameResources/animations/presents/";

class PresentItemView : public GiftItemView {
public:
    using GiftItemView::GiftItemView;

    void setItem(const Record& present) override
    {
        item = present;
        engine::Group* group = freshContent();
        // The previous box is stopped and released before another is loaded, as setItem may be
        // called again on the same panel.
        dropSpineObject();
        const Record view = engine::getRecord(present, "viewParams");
        const std::string spine = engine::getString(view, "spine");
        // Without an animation the present can still be opened; open then uses a delay of 0.
        if (spine.empty()) {
            engine::logLine("shop: present " + engine::getId(present, "id") + " names no box animation");
        } else {
            spineObject = gameui::loadSpineObject(Record{{"fileName", kPresentsFolder},
                                                         {"atlasFile", spine + "@2x.atlas"},
                                                         {"jsonFile", spine + ".json"},
                                                         {"jsonScale", 0.5},
                                                         {"spineVersion", "3.8"}});
        }
        const float left = -panelWidth() / 2;
        if (spineObject) {
            const auto& box = spineObject->group();
            // Multiplied rather than assigned, so the scale the loader gave the box is kept.
            box->xScale *= 0.33f;
            box->yScale *= 0.33f;
            box->x = left + 110;
            box->y = 40;
            box->name = "presentBox";
            group->insert(box);
            spineObject->addEventListeners();
            spineObject->setAnimationByName(0, "idle", true);
        }
        // Rows are 36 apart. For a panel 276 high, top() is -138, so two options stand at -98 and
        // -62 and leave y at -26; the description then starts at -40, just below the second icon's
        // edge at -46.
        float y = top() + 40;
        for (const Record& option : engine::getArray(view, "infoOptions")) {
            ui::createImageRect({.image = "GameResources/interface/info-" + engine::getString(option, "k") + "@2x.png",
                                 .width = 32,
                                 .height = 32,
                                 .group = group,
                                 .x = left + 240,
                                 .y = y});
            ui::createText({.text = engine::getString(option, "v"),
                            .x = left + 264,
                            .y = y,
                            .size = 22,
                            .align = ui::Align{.x = 0},
                            .group = group})
                ->name = "presentInfo_" + engine::getString(option, "k");
            y += 36;
        }
        if (engine::hasField(view, "description")) {
            ui::createText({.text = LOC(engine::getString(view, "description")),
                            .x = left + 224,
                            .y = y - 14,
                            .size = 18,
                            .align = ui::Align{.x = 0, .y = 0},
                            .width = panelWidth() - 250,
                            .group = group})
                ->name = "presentDescription";
        }
        addProgress(group, -top() - 55, panelWidth() - 260);
        // The bar is placed by its centre, so half its width is added to the column's left edge.
        // With a panel 600 wide that is -300 + 224 + 170 = 94, and the bar runs from -76 to 264.
        // The button's 150 is likewise half of its width of 300, so both begin at the same edge.
        progress->x = left + 224 + (panelWidth() - 260) / 2;
        progress->timeGroup->setTime(waitOf(present));
        std::weak_ptr<PresentItemView> weak = std::static_pointer_cast<PresentItemView>(shared_from_this());
        gameui::PriceButtonParams button;
        button.w = 300;
        button.h = 80;
        button.button.group = group;
        button.button.x = left + 224 + 150;
        button.button.y = -top() - 55;
        button.button.caption = {.text = LOC("shop.getJumpBox")};
        button.button.iconParams = gameui::IconParams{.icon = "icon-shop"};
        button.onPress = [weak](ui::Button*) {
            if (const auto self = weak.lock()) {
                self->press();
            }
        };
        getButton = gameui::createPriceButton(button);
        getButton->name = "presentGet";
        showReady(false);
        follow();
    }

    void press()
    {
        GameModel* game = GameModel::existing();
        // Covers the time from the grant to the end of the animation, also for a new button made
        // by a rebuild meanwhile.
        if (opening_) {
            return;
        }
        // This press is spent on the status check; the present opens on a later one, once no check
        // is needed.
        if (game && game->ads && game->ads->needCheckATTStatus()) {
            game->ads->checkATTStatusIfNeeded();
            return;
        }
        open();
    }

    // The present's grant, saved at once; the box then opens and the next wait starts after the animation.
    void open()
    {
        if (!itemEvent || !itemEvent->finished()) {
            return;
        }
        GameModel* game = GameModel::existing();
        // Checked before anything is granted: addComponents uses the game and its ship without
        // testing them again.
        if (!game || !game->getShip()) {
            engine::logLine("shop: no ship is loaded; the present stays closed");
            return;
        }
        const Record result = engine::getRecord(item, "result");
        const std::vector<Resource> granted = grantShopFeatures(engine::field(result, "features"));
        // Stays empty when the present has no components, which differs from 0 added: a 0 is still
        // reported to the player.
        std::optional<int> components;
        if (engine::hasField(result, "components")) {
            components = addComponents(engine::getString(result, "components"));
        }
        // The components entered the stock after grantShopFeatures ran, so the ship is saved here,
        // before the event that pays for them is dropped.
        game->saveShip();
        dropEvent();
        const auto owner = shop();
        if (owner) {
            owner->didBought = true;
            // Stays set until the inner timer below clears it.
            owner->boxIsOpening = true;
        }
        opening_ = true;
        getButton->ignoreTouch(true);
        gameui::playInterfaceSound("jampBoxOpen");
        // Remains 0 without an "open" animation; the results and the next wait then follow with no
        // delay to speak of.
        double openMs = 0;
        if (spineObject && spineObject->hasAnimationByName("open")) {
            const auto* data = spineObject->cacheEntry()->skeletonData.get();
            const auto* animation = data ? data->findAnimation("open") : nullptr;
            openMs = animation ? animation->duration() * 1000.0 : 0;
            // At half speed, a 2-second animation has reached its first second when the 2000 ms
            // timer fires. The scale of -1 then runs it back over that second in 1000 ms, which is
            // the inner timer's openMs / 2. Changing one of these numbers means changing the
            // others.
            spineObject->setTimeScale(0.5);
            spineObject->setAnimationByName(0, "open", false);
        }
        std::weak_ptr<PresentItemView> weak = std::static_pointer_cast<PresentItemView>(shared_from_this());
        std::weak_ptr<ShopDetailView> weakShop = owner;
        // Copied out of the panel, so the next wait can be started even if the panel is gone when
        // the timer fires.
        const Record present = item;
        engine::timer::performWithDelay(
            openMs, [weak, weakShop, present, granted, components, openMs](const engine::TimerEvent&) {
                const auto self = weak.lock();
                if (self && self->spineObject) {
                    self->spineObject->setTimeScale(-1);
                }
                // Posted whether or not the panel still exists, since the player already owns
                // these resources.
                if (!granted.empty()) {
                    ResultInfo info;
                    info.resources = granted;
                    postResultEvent("showResourceResult", info);
                }
                if (components) {
                    postResultTitle("showBattleResult", std::to_string(*components) + " " + LOC("main.components") +
                                                            " " + LOC("ship.stockAddeds"));
                }
                engine::timer::performWithDelay(openMs / 2, [weak, weakShop](const engine::TimerEvent&) {
                    // Shop and panel are released separately because either may be gone by now;
                    // the shop's flag must be cleared even when the panel no longer exists.
                    if (const auto shop = weakShop.lock()) {
                        shop->boxIsOpening = false;
                    }
                    if (const auto self = weak.lock()) {
                        self->opening_ = false;
                        self->getButton->ignoreTouch(false);
                    }
                });
                GameModel* game = GameModel::existing();
                if (self) {
                    // Runs as soon as the inner timer is set, so the bar is back while the box is
                    // still closing.
                    self->startNextWait();
                } else if (game && game->mails) {
                    // With no panel left there is nothing to follow the new event, but the wait
                    // itself must still begin.
                    game->mails->startMailPresent(present);
                }
            });
    }

    bool opening() const { return opening_; }

private:
    // The present's components into the stock: 1 to 3 for "1:3", 2 to 6 for "2:6", else one. The number added.
    int addComponents(const std::string& range)
    {
        int count = 1;
        if (range == "1:3") {
            count = static_cast<int>(engine::random(1, 3));
        } else if (range == "2:6") {
            count = static_cast<int>(engine::random(2, 6));
        } else {
            engine::logLine("shop: present " + engine::getId(item, "id") + " has the components \"" + range +
                            "\"; one is given");
        }
        const auto owner = shop();
        auto* ship = dynamic_cast<GameShipBase*>(GameModel::existing()->getShip().get());
        // Stays null when the ship is of another type or has no stock; the loop then does not run
        // and 0 is returned.
        GameModule* stock = ship ? ship->moduleWithType(ResourceTypes::type("ship", "stock")) : nullptr;
        int added = 0;
        for (int i = 0; i < count && stock && owner && owner->model; ++i) {
            const GameObjectPtr component = owner->model->generateComponent();
            // Only components the stock accepts are counted: if 3 are due and one is refused, the
            // result is 2.
            if (component && stock->addObjectForOption(component, ResourceTypes::type("stock", "components"))) {
                ++added;
            }
        }
        return added;
    }

    // True from the grant until the inner timer of open; it belongs to the panel rather than the
    // button, so it survives a rebuild by setItem.
    bool opening_ = false;
};

} // namespace

ShopPagePtr loadScienceboxItemView(const ShopPageOptions& options)
{
    // The panel starts empty: it has no bar, button or event until setItem is called, which needs
    // the shared ownership given here.
    return std::make_shared<ScienceboxItemView>(options);
}

ShopPagePtr loadPresentItemView(const ShopPageOptions& options)
{
    return std::make_shared<PresentItemView>(options);
}
