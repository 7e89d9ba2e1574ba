// The gift code page: the code field with its help and the support button; a code found shows its gift (minerals,
// a ship model, crew units with their features) and the claim, which the gift-code manager carries out, so it goes
// on when the page or the shop is gone.
#include "GameViews/Shop/ShopDetailView.hpp"
#include "GameViews/Shop/ShopDetailView/ShopInfoPage.hpp"

#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerPromocodes.hpp"
#include "GameModel/ManagerTimes.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/SupportMail.hpp"

#include <engine/log.hpp>
#include <engine/native.hpp>
#include <engine/textfield.hpp>
#include <engine/timer.hpp>

namespace {

// The claim button's row, which other heights are reckoned from: the tap catcher gets 385 + 60 =
// 445, and the status line sits at 385 - 54 = 331. Moving the button moves both with it.
constexpr float kButtonY = 385;
constexpr const char* kCodes = "Vorlune2Promocodes";

// Null when there is no game model or it has no gift-code manager, so callers test the result. The
// page asks anew each time and keeps no pointer of its own.
ManagerPromocodes* claims()
{
    GameModel* model = GameModel::existing();
    return model && model->promocodes ? model->promocodes.get() : nullptr;
}

// Formatting is left to numberToText; nothing is rounded here.
std::string wholeText(double n)
{
    return engine::numberToText(n);
}

// The page has two views, told apart by showsEntry_. setItem builds the code field; lookUp sends
// the typed code and found stores the answer, then showGift replaces the field with the gift and
// its claim button. claim hands code and presents to the manager, whose outcome leads back to
// setItem when granted and to showGift otherwise. Callbacks hold the page weakly, and those that
// wait for an answer also compare the build number.
class PromocodeItemView : public ShopInfoPage {
public:
    using ShopInfoPage::ShopInfoPage;
    // Focus is released only when this page's own field holds it, so another field that is being
    // typed in keeps its keyboard.
    ~PromocodeItemView() override
    {
        hideBusy();
        if (engine::textfield::focused() == field_.get()) {
            engine::textfield::setFocus(nullptr);
        }
    }

    // Returns the page to the empty code field from either view. After a granted claim it is
    // called with the page's own item, so entry may refer to the very member assigned here.
    void setItem(const Record& entry) override
    {
        item = entry;
        // Only setItem raises the number; showGift leaves it alone. A lookup sent in build 3 is
        // dropped once setItem has made it 4, while a claim begun on the gift view still matches
        // after that view is redrawn.
        ++build_;
        // An answer of an earlier build returns before its own hideBusy, so the busy state it left
        // behind has to be lifted here.
        hideBusy();
        showsEntry_ = true;
        code_.clear();
        // Code and presents are emptied together, as they are filled together in found: a claim
        // must never pair one gift's code with another's contents.
        presents_ = Record();
        field_.reset();
        claim_.reset();
        engine::Group* group = freshContent();
        addTapCatcher(group, kButtonY + 60);
        const Record view = engine::getRecord(item, "viewParams");
        ui::createText({.text = ui::upper(LOC(engine::getString(view, "title"))),
                        .y = top() + 24.5f,
                        .size = 29,
                        .color = pColor.darkyellow,
                        .group = group})
            ->name = "shopPageTitle";
        field_ = engine::newTextField(group, 0, 60, panelWidth() - 80, 70);
        field_->name = "promocodeField";
        field_->font = "DejaVuSans-Bold.ttf";
        field_->fontSize = 40;
        // The handler is stored in a field that the page owns. A strong pointer in it would make a
        // cycle and keep page and field alive for good.
        std::weak_ptr<PromocodeItemView> weak = weakSelf();
        field_->onUserInput = [weak](const engine::TextFieldEvent& event) {
            if (const auto self = weak.lock(); self && event.phase == "submitted") {
                self->lookUp();
            }
        };
        ui::createText({.text = LOC("shop.howtogetpromo.premium"),
                        .y = 120,
                        .size = 22,
                        .align = ui::Align{.x = 0.5f, .y = 0},
                        .text_align = "center",
                        .width = panelWidth() - 60,
                        .group = group})
            ->name = "promocodeHelp";
        gameui::createDefaultButton({.width = 500,
                                     .height = 70,
                                     .y = 300,
                                     .group = group,
                                     .caption = {.text = LOC("options.support"), .size = 30},
                                     .onpress = [](ui::Button*) { gameui::openSupportMail("Vorlune 2"); },
                                     .iconParams = gameui::IconParams{.icon = "icon-mail"}})
            ->name = "promocodeSupport";
    }

    // The typed code looked up as one record id; an empty field sends nothing.
    void lookUp()
    {
        // Focus goes before the checks, so submitting an empty field also ends the input.
        engine::textfield::setFocus(nullptr);
        GameModel* model = GameModel::existing();
        const std::string code = field_ ? field_->text() : std::string();
        // The gift view has no field and showsEntry_ is false there, so nothing can be looked up
        // from it. The text is sent as typed, neither trimmed nor changed in case.
        if (code.empty() || !showsEntry_ || !model || !model->times) {
            return;
        }
        showBusy();
        std::weak_ptr<PromocodeItemView> weak = weakSelf();
        const uint64_t build = build_;
        // The code is captured by value: found compares the answer with what was sent, not with
        // what the field holds by then.
        model->times->getParseRequest({kCodes, code, [weak, build, code](const ParseRequestResult& result) {
                                           const auto self = weak.lock();
                                           if (!self || self->build_ != build) {
                                               return;
                                           }
                                           self->hideBusy();
                                           self->found(code, result);
                                       }});
    }

private:
    std::weak_ptr<PromocodeItemView> weakSelf()
    {
        // shared_from_this needs a page already owned by a shared_ptr, so this must not be called
        // from a constructor. The strong pointer made here ends with the call and only the weak
        // one is left.
        return std::static_pointer_cast<PromocodeItemView>(shared_from_this());
    }

    // Each refusal leaves the entry form as it stands, with the typed text. If two lookups of one
    // build are both answered, the first good answer opens the gift and clears showsEntry_, so the
    // second stops at the first test.
    void found(const std::string& code, const ParseRequestResult& result)
    {
        if (!showsEntry_ || !result.value) {
            return;
        }
        const Record* presents = engine::findField(result.data, "presents");
        if (!presents) {
            return;
        }
        // The record must be the one looked up: its deletion goes by this id.
        if (engine::getString(result.data, "objectId") != code) {
            engine::logLine("gift code: the answer names another record than the code looked up; it is ignored");
            return;
        }
        code_ = code;
        presents_ = *presents;
        showGift();
    }

    // Draws the gift from code_ and presents_, which must be set before. It runs first from found
    // and again after a claim that was not granted, when status line and button are worked out
    // afresh from the manager's state.
    void showGift()
    {
        // From here on lookUp and found do nothing and claim may run.
        showsEntry_ = false;
        field_.reset();
        claim_.reset();
        // field_ is already let go and can no longer be compared with the focused field, so any
        // focus is released.
        if (engine::textfield::focused()) {
            engine::textfield::setFocus(nullptr);
        }
        engine::Group* group = freshContent();
        addTapCatcher(group, kButtonY + 60);
        // The ship and unit objects belong to this local gift and are used only while the view is
        // being drawn.
        const PromocodeGift gift = readPromocodeGift(presents_);
        switch (gift.form) {
        case PromocodeGift::Form::None:
            // Nothing to show and nothing to claim, until the page is built again.
            return;
        case PromocodeGift::Form::Minerals:
            showMinerals(group, gift);
            break;
        case PromocodeGift::Form::Ship:
            showShip(group, gift);
            break;
        case PromocodeGift::Form::Units:
            showUnits(group, gift);
            break;
        }
        // The claim's state is asked of the manager by code and not remembered on the page, so a
        // page opened again during a running claim shows it too.
        ManagerPromocodes* manager = claims();
        const bool running = manager && manager->isRunning(code_);
        const bool inDoubt = manager && manager->isInDoubt(code_);
        std::string status;
        // Doubt goes first: a claim that is both in doubt and blocked shows the pending text, in
        // yellow and not in red.
        if (inDoubt) {
            status = LOC("shop.promocode.pending");
        } else if (gift.blocked == "shop_ship.disabledbuy") {
            status = LOC("shop_ship.disabledbuy");
        }
        if (!status.empty()) {
            // Its last line stands clear above the claim button.
            ui::createText({.text = status,
                            .y = kButtonY - 54,
                            .size = 22,
                            .color = inDoubt ? pColor.darkyellow : pColor.red,
                            .align = ui::Align{.x = 0.5f, .y = 1},
                            .text_align = "center",
                            .width = panelWidth() - 40,
                            .group = group})
                ->name = "promocodeStatus";
        }
        gameui::PriceButtonParams button;
        button.button.group = group;
        button.button.y = kButtonY;
        button.button.caption = {.text = LOC("shop.getPromocodePresent")};
        button.button.iconParams = gameui::IconParams{.icon = "icon-shop", .tint = pColor.black};
        std::weak_ptr<PromocodeItemView> weak = weakSelf();
        button.onPress = [weak](ui::Button*) {
            if (const auto self = weak.lock()) {
                self->claim();
            }
        };
        claim_ = gameui::createPriceButton(button);
        claim_->name = "promocodeClaim";
        // A gift in doubt keeps the button open even when it is not claimable, so the claim can be
        // pressed again. While a claim for this code runs the button is shut in either case.
        claim_->enabled((gift.claimable() || inDoubt) && !running);
    }

    // The amount ends at x = 10 and grows to the left. The icon, 50 wide around x = 45, begins at
    // 20, so a long number never runs into it.
    void showMinerals(engine::Group* group, const PromocodeGift& gift)
    {
        addPicture(group, "GameResources/interface/shop/shop-resources-minerals-3@2x.png", 190, 190, 80);
        ui::createText({.text = "+" + wholeText(gift.minerals),
                        .x = 10,
                        .y = 220,
                        .size = 44,
                        .color = pColor.green,
                        .align = ui::Align{.x = 1},
                        .group = group})
            ->name = "promocodeAmount";
        ui::createImageRect({.image = "GameResources/interface/resourcePanel-minerals@2x.png",
                             .width = 50,
                             .height = 50,
                             .group = group,
                             .x = 45,
                             .y = 220})
            ->name = "promocodeIcon";
    }

    void showShip(engine::Group* group, const PromocodeGift& gift)
    {
        auto* ship = dynamic_cast<GameShipBase*>(gift.ship.get());
        // Only the drawing is skipped when the gift holds no ship object; showGift goes on to the
        // status and the button.
        if (!ship) {
            return;
        }
        const DescriptionView picture = ship->infoViewParams().descriptionView.value_or(DescriptionView{});
        const ContentSize size = picture.avatarSize.value_or(ContentSize{});
        ui::createImageRect({.image = picture.avatarPath.value_or(""),
                             .width = static_cast<float>(size.width),
                             .height = static_cast<float>(size.height),
                             .group = group,
                             .y = 140})
            ->name = "promocodeShip";
        ui::createText({.text = ui::upper(ship->name()),
                        .y = top() + 24.5f,
                        .size = 29,
                        .color = pColor.darkyellow,
                        .group = group})
            ->name = "promocodeName_1";
    }

    // Units share the panel in equal columns: at a width of 600, two units get 300 each, with
    // centres at -150 and 150. The max with 1 keeps an empty list from dividing by zero.
    void showUnits(engine::Group* group, const PromocodeGift& gift)
    {
        const size_t count = gift.units.size();
        const float columnWidth = panelWidth() / static_cast<float>(std::max<size_t>(count, 1));
        for (size_t i = 0; i < count; ++i) {
            const PromocodeGift::Unit& entry = gift.units[i];
            auto* unit = dynamic_cast<GameUnit*>(entry.unit.get());
            if (!unit) {
                // The skipped unit's column stays empty and its number unused; the others keep
                // their places.
                continue;
            }
            const float centre = -panelWidth() / 2 + columnWidth * (static_cast<float>(i) + 0.5f);
            const std::string n = std::to_string(i + 1);
            std::string picture;
            // Units of other families get no picture, but their name and features are still drawn.
            if (entry.family == "soldiers") {
                picture = "GameResources/interface/shop/shop-machinery-soldier-" + entry.id + "@2x.png";
            } else if (entry.family == "pandalorec") {
                picture = "GameResources/interface/shop/shop-machinery-pandalorec-" + entry.id + "@2x.png";
            }
            if (!picture.empty()) {
                ui::createImageRect(
                    {.image = picture, .width = 130, .height = 130, .group = group, .x = centre, .y = 40})
                    ->name = "promocodePicture_" + n;
            }
            ui::createText({.text = ui::upper(unit->name()),
                            .x = centre,
                            .y = top() + 24.5f,
                            .size = 26,
                            .color = pColor.darkyellow,
                            .group = group})
                ->name = "promocodeName_" + n;
            addUnitFeatureGrid(group, *unit, 0, centre - 110, 150, 120, "promocodeFeature" + n);
        }
    }

    // Passes the gift to the manager with two callbacks: handOver for the ship swap and watch for
    // the outcome. Neither keeps the page alive.
    void claim()
    {
        ManagerPromocodes* manager = claims();
        if (showsEntry_ || !manager || manager->isRunning(code_)) {
            return;
        }
        std::weak_ptr<PromocodeItemView> weak = weakSelf();
        const uint64_t build = build_;
        // The planet's swap, taken once, while this page and its shop are there.
        auto handOver = [weak](const ChangeShipParams& params) {
            const auto self = weak.lock();
            const auto owner = self ? self->shop() : nullptr;
            // False tells the manager that no swap took place: the page or its shop is gone, or
            // the callback has been used.
            if (!owner || !owner->boughtShipCallBack) {
                return false;
            }
            // The callback is taken out and the member cleared before the call, so a second
            // hand-over finds nothing, even one that comes from inside the callback. A moved-from
            // callable need not be empty, hence the explicit null.
            const auto callBack = std::move(owner->boughtShipCallBack);
            owner->boughtShipCallBack = nullptr;
            callBack(params);
            return true;
        };
        auto watch = [weak, build](ClaimOutcome outcome) {
            const auto self = weak.lock();
            if (!self || self->build_ != build) {
                return;
            }
            self->hideBusy();
            // A granted code is spent, so the page returns to an empty field. After any other
            // outcome the same gift is drawn again.
            if (outcome == ClaimOutcome::Granted) {
                self->setItem(self->item);
            } else {
                self->showGift();
            }
        };
        // Shown before the manager is called, so that an outcome reported at once would still find
        // the busy state to hide.
        showBusy();
        if (!manager->claim(code_, presents_, handOver, watch)) {
            hideBusy();
            return;
        }
        // The button takes no second press while the claim runs.
        if (claim_) {
            claim_->enabled(false);
        }
    }

    // Set only while the entry form stands; null on the gift view.
    std::shared_ptr<engine::TextField> field_{};
    // Set only on a gift view that has something to claim, so it is tested before use.
    std::shared_ptr<gameui::PriceButton> claim_{};
    // Raised by every rebuild: answers to what an earlier build asked are dropped.
    uint64_t build_ = 0;
    bool showsEntry_ = true;
    std::string code_;
    Record presents_;
};

} // namespace

ShopPagePtr loadPromocodeItemView(const ShopPageOptions& options)
{
    // The page must be made as a shared_ptr, because weakSelf relies on shared_from_this.
    return std::make_shared<PromocodeItemView>(options);
}
