// The buying pages: a crew unit of one of the four families with its features and figure, and the goods pages
// of main resources and of stock units. Each press of the price button buys once more.
#include "GameViews/Shop/ShopDetailView.hpp"
#include "GameViews/Shop/ShopDetailView/ShopInfoPage.hpp"
#include "GameViews/Shop/ShopDetailView/ShopPurchases.hpp"

#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/Buttons.hpp"
#include "Utils/gameui/KitSound.hpp"
#include "Utils/gameui/Prices.hpp"
#include "Utils/gameui/UnitFeatureGrid.hpp"

#include <engine/log.hpp>

#include <cmath>

namespace {

// The tap catchers are measured from this value too: they reach down to 385 + 60 = 445, so moving
// the button moves their lower edge with it.
constexpr float kButtonY = 385;

// The entry's catalogue reference alone: a unit of its own, with no saved parameters.
Record referenceOf(const Record& entry)
{
    Record reference{{"id", engine::getId(entry, "id")}};
    // typeId is copied only when the entry has one, so the lookup never receives an empty one in
    // its place.
    if (engine::hasField(entry, "typeId")) {
        reference["typeId"] = engine::getId(entry, "typeId");
    }
    return reference;
}

// The entry's class goes along as the group to search, next to the reference. The result is null
// without a running game, without its object manager, or when the catalogue builds nothing, so
// callers have to check it.
GameObjectPtr buildUnit(const Record& entry)
{
    GameModel* game = GameModel::existing();
    if (!game || !game->objects) {
        return nullptr;
    }
    const auto built =
        game->objects->gameUnits({Record::array({referenceOf(entry)}), engine::getString(entry, "class")});
    return built.empty() ? nullptr : built.front();
}

void addBuyButton(ShopPage& page, engine::Group* group, const std::map<std::string, Resource>& price,
                  std::function<void()> onBuy)
{
    gameui::PriceButtonParams button;
    button.button.group = group;
    button.button.y = kButtonY;
    button.button.caption = {.text = LOC("shop.buy"), .align = ui::Align{0, 0.5f}};
    button.button.iconParams = gameui::IconParams{.icon = "icon-shop", .tint = pColor.black};
    button.priceData = shopPriceList(price);
    // The wrapper drops the button argument, so the pages can pass a plain function. onBuy is
    // moved in and lives as long as the button's callback.
    button.onPress = [onBuy = std::move(onBuy)](ui::Button*) { onBuy(); };
    gameui::createPriceButton(button)->name = "shopBuy";
    (void)page;
}

class RobotItemView : public ShopPage {
public:
    using ShopPage::ShopPage;

    void setItem(const Record& entry) override
    {
        // Stored before anything is drawn, because captionOf reads item further down and buy reads
        // it when the button is pressed.
        item = entry;
        engine::Group* group = freshContent();
        dropSpineObject();
        const GameObjectPtr shown = buildUnit(entry);
        // The cast turns both a missing unit and an object that is no GameUnit into null. unit is
        // a plain pointer into shown, a local of this method, so callbacks must copy what they
        // need from it, as the buy button does with the price.
        auto* unit = dynamic_cast<GameUnit*>(shown.get());
        if (!unit) {
            engine::logLine("shop: the robots entry " + engine::getString(entry, "class") + " " +
                            engine::getId(entry, "id") + " names no unit of the catalogue");
            return;
        }
        const Record view = engine::getRecord(entry, "viewParams");
        const float width = panelWidth();
        ui::TextObjectPtr caption = ui::createText({.text = ui::upper(captionOf(*unit)),
                                                    .y = top() + 24.5f,
                                                    .size = 29,
                                                    .color = pColor.darkyellow,
                                                    .group = group});
        caption->name = "unitPageCaption";
        // The entry's own description wins over the unit's, and the line for immortal units is
        // added to whichever was chosen.
        std::string text =
            engine::hasField(view, "description") ? LOC(engine::getString(view, "description")) : unit->description();
        if (isUnitImmortal(*unit)) {
            text += "\n" + LOC("premiumunit_immortal_dscrp");
        }
        ui::createText({.text = text,
                        .y = top() + 24.5f + caption->textObject->height / 2,
                        .size = 20,
                        .align = ui::Align{.x = 0.5f, .y = 0},
                        .text_align = "center",
                        .width = width - 40,
                        .group = group})
            ->name = "unitPageDescription";
        addFeatureGrid(group, *unit);
        addFigure(group, *unit, view);
        // The catcher spans from top() to 445; with top() at -250 it is 695 high. Its empty
        // handler absorbs taps on the page, and it is created before the buy button so that the
        // button lies in front of it and still gets its own.
        const float catcherHeight = kButtonY + 60 - top();
        ui::createButton({.width = width,
                          .height = catcherHeight,
                          .y = top() + catcherHeight / 2,
                          .group = group,
                          .onpress = [](ui::Button*) {}})
            ->name = "shopPageCatcher";
        // A unit without a price is shown without a button, so buy cannot be reached from its
        // page.
        if (!unit->price().empty()) {
            // The button belongs to the page, so a strong pointer in its callback would make the
            // page keep itself alive.
            std::weak_ptr<RobotItemView> weak = std::static_pointer_cast<RobotItemView>(shared_from_this());
            addBuyButton(*this, group, unit->price(), [weak, price = unit->price()] {
                if (const auto self = weak.lock()) {
                    self->buy(price);
                }
            });
        }
    }

    // One more unit of the entry into the partners, saved before its price is taken.
    void buy(const std::map<std::string, Resource>& price)
    {
        if (!checkShopPrice(price).covered) {
            return;
        }
        GameModel& game = *GameModel::existing();
        // A second unit is built for the purchase, so the one the page was drawn from does not end
        // up in the stock.
        const GameObjectPtr bought = buildUnit(item);
        auto* ship = dynamic_cast<GameShipBase*>(game.getShip().get());
        GameModule* stock = ship ? ship->moduleWithType(ResourceTypes::type("ship", "stock")) : nullptr;
        // Both the unit and the stock are checked before anything changes, so this return leaves
        // the ship and the balance as they were.
        if (!bought || !stock) {
            engine::logLine("shop: the bought unit could not join the partners; nothing is charged");
            return;
        }
        stock->addObjectForOption(bought, ResourceTypes::type("stock", "partners"));
        game.saveShip();
        payShopPrice(price);
        // The shop may be gone by now; the purchase stands all the same, and only the flag for the
        // opener is left out.
        if (const auto owner = shop()) {
            owner->didBought = true;
        }
        gameui::playInterfaceSound("inapp");
        auto* unit = dynamic_cast<GameUnit*>(bought.get());
        postResultTitle("showBattleResult", LOC("shop.bouhtnunit") + " " + (unit ? captionOf(*unit) : "") + "!");
    }

private:
    // A crew member made here has no name of its own: the entry's name stands for it.
    std::string captionOf(GameUnit& unit) const
    {
        const Record view = engine::getRecord(item, "viewParams");
        return engine::hasField(view, "name") ? LOC(engine::getString(view, "name")) : unit.name();
    }

    void addFeatureGrid(engine::Group* group, GameUnit& unit)
    {
        // Compares type pointers, which relies on ResourceTypes handing out the same object for
        // the same name.
        const bool crew = unit.unitType() == ResourceTypes::type("stock", "spacesuits");
        addUnitFeatureGrid(group, unit, crew ? 3 : 2, 10, 120, 140, "unitFeature");
    }

    void addFigure(engine::Group* group, GameUnit& unit, const Record& view)
    {
        SkeletonObjectPtr figure = unit.hasSpineObject() ? unit.loadSpineObject() : nullptr;
        if (!figure) {
            return;
        }
        const double scale = engine::hasField(view, "scaleAlone") ? engine::getNumber(view, "scaleAlone") : 0.31;
        const auto& shown = figure->group();
        // The scale multiplies what the loaded figure already has instead of replacing it, so a
        // mirrored figure stays mirrored. A figure at -1 with scaleAlone 0.4 ends at -0.4.
        shown->xScale *= static_cast<float>(scale);
        shown->yScale *= static_cast<float>(scale);
        // Places the figure 120 from the panel's left edge plus the entry's own correction: a
        // panel 500 wide with a correction of 20 gives -250 + 120 + 20 = -110.
        shown->x = -panelWidth() / 2 + 120 + static_cast<float>(engine::getNumber(view, "xKoefAloneInc"));
        shown->y = 280;
        shown->name = "unitFigure";
        group->insert(shown);
        figure->addEventListeners();
        const auto& types = GameUnit::spineAnimationTypes();
        const auto idle = types.find("idle");
        // A missing "idle" entry in the table falls back to an animation of that very name.
        figure->setAnimationByType(idle != types.end() ? idle->second : SkeletonAnimationType{"idle", std::nullopt},
                                   true);
        // Keeping the figure in the page makes it outlive this method, and setItem drops it before
        // drawing another unit.
        spineObject = figure;
    }
};

class GoodsItemView : public ShopInfoPage {
public:
    // One class serves both goods pages. The flag adds the title and description for reagents,
    // picks the picture's size and place, and decides whether a purchase is reported to the shop.
    GoodsItemView(const ShopPageOptions& options, bool reagents) : ShopInfoPage(options), reagents_(reagents) {}

    void setItem(const Record& entry) override
    {
        item = entry;
        engine::Group* group = freshContent();
        const Record view = engine::getRecord(entry, "viewParams");
        if (reagents_) {
            addTitleAndDescription(group, view, 20, panelWidth() - 40);
        }
        const float size = reagents_ ? 160 : 220;
        addPicture(group, "GameResources/interface/shop/shop-resources-" + engine::getString(view, "image") + "@2x.png",
                   size, size, reagents_ ? 190 : 120);
        const Record features = engine::getRecord(engine::getRecord(entry, "result"), "features");
        if (!features.empty()) {
            const std::string name = features.begin().key();
            const Record amount = features.begin().value();
            const std::string written = amount.is_string() ? amount.get<std::string>() : engine::asString(amount);
            ui::TextObjectPtr plus = ui::createText({.text = "+" + written,
                                                     .x = 10,
                                                     .y = 285,
                                                     .size = 44,
                                                     .color = pColor.green,
                                                     .align = ui::Align{.x = 1},
                                                     .group = group});
            plus->name = "goodsAmount";
            ui::createImageRect({.image = "GameResources/interface/resourcePanel-" + name + "@2x.png",
                                 .width = 50,
                                 .height = 50,
                                 .group = group,
                                 .x = 45,
                                 .y = 285})
                ->name = "goodsIcon";
        }
        // Added before the price button for the same reason as on the unit page: whatever is
        // created later lies in front.
        addTapCatcher(group, kButtonY + 60);
        if (!engine::hasField(entry, "price")) {
            return;
        }
        const auto price = shopPriceOf(engine::field(entry, "price"),
                                       engine::getString(entry, "class") + " " + engine::getId(entry, "id"));
        // A price that cannot be read leaves the page without a button, so the goods cannot be
        // bought for nothing.
        if (!price) {
            return;
        }
        std::weak_ptr<GoodsItemView> weak = std::static_pointer_cast<GoodsItemView>(shared_from_this());
        addBuyButton(*this, group, *price, [weak, price = *price] {
            if (const auto self = weak.lock()) {
                self->buy(price);
            }
        });
    }

    // The goods of the entry, its main resources or else its stock units, granted and saved before the price is
    // taken (in full, even when the grant does not fit).
    void buy(const std::map<std::string, Resource>& price)
    {
        if (!checkShopPrice(price).covered) {
            return;
        }
        const Record result = engine::getRecord(item, "result");
        const bool features = engine::hasField(result, "features");
        // Resources take precedence: an entry whose result has both "features" and "stock" grants
        // the features alone, and its stock part is ignored.
        const bool stock = !features && engine::hasField(result, "stock");
        if (features) {
            grantShopFeatures(engine::field(result, "features"));
        } else if (stock) {
            grantShopStock(engine::field(result, "stock"));
            GameModel::existing()->saveShip();
        }
        payShopPrice(price);
        // Only the reagent page sets didBought. Buying main resources leaves it as it was, so
        // closing the shop then reports no purchase unless another page set it.
        if (const auto owner = shop(); owner && reagents_) {
            owner->didBought = true;
        }
        gameui::playInterfaceSound("inapp");
        const Record view = engine::getRecord(item, "viewParams");
        // The result title appears only for stock units whose entry brings its own text; other
        // purchases are confirmed by the sound alone.
        if (stock && engine::hasField(view, "boughtDescription")) {
            postResultTitle("showBattleResult", LOC(engine::getString(view, "boughtDescription")));
        }
    }

private:
    bool reagents_;
};

} // namespace

ShopPagePtr loadRobotItemView(const ShopPageOptions& options)
{
    return std::make_shared<RobotItemView>(options);
}

ShopPagePtr loadResourceItemView(const ShopPageOptions& options)
{
    return std::make_shared<GoodsItemView>(options, false);
}

ShopPagePtr loadReagentItemView(const ShopPageOptions& options)
{
    return std::make_shared<GoodsItemView>(options, true);
}
