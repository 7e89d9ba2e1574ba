// The ship page: one ship model of the catalogue, its number, text, picture, hold and bomb damage, and whether
// it stands below the player's ship. Nothing is sold here.
#include "GameViews/Shop/ShopDetailView/ShopPages.hpp"

#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Locales.hpp"
#include "Utils/ui.hpp"

namespace {

// Rows start one step below the heading at 140: 185, 230, 275 and 320. The line about a lower ship
// then stands 55 further down, at 375.
constexpr float kRowStep = 45;
constexpr float kIconSize = 40;

// Everything is drawn in one pass of setItem from a ship built just for the page. No request is
// sent and no pointer to the ship is kept, so showing another entry simply draws it all again.
class ShipItemViewNew : public ShopPage {
public:
    using ShopPage::ShopPage;

    void setItem(const Record& entry) override
    {
        item = entry;
        engine::Group* group = freshContent();
        GameModel* game = GameModel::existing();
        // gameUnits takes a list, so the single entry is wrapped in an array. Without a game or
        // objects manager the list is empty, and the page ends up blank just as for an entry that
        // cannot be built.
        const auto built = game && game->objects ? game->objects->gameUnits({Record::array({entry}), "shopships"})
                                                 : std::vector<GameObjectPtr>{};
        // A bare pointer into the list above, which must live until the page is drawn.
        auto* ship = built.empty() ? nullptr : dynamic_cast<GameShipBase*>(built.front().get());
        if (!ship) {
            // The objects manager has named the entry it could not build.
            return;
        }
        const float width = panelWidth();
        // Kept in a variable because the description below is placed by the height this text turns
        // out to have.
        ui::TextObjectPtr caption =
            ui::createText({.text = ui::upper(LOC("b_f_ship_name")) + " " + ship->id() + " " + LOC("generationw"),
                            .y = top() + 24.5f,
                            .size = 29,
                            .color = pColor.darkyellow,
                            .group = group});
        caption->name = "shipPageCaption";
        // Hung by its top edge from the caption's lower edge: the caption's centre plus half its
        // height. A caption of more lines pushes the description down.
        ui::createText({.text = ship->description(),
                        .y = top() + 24.5f + caption->textObject->height / 2,
                        .size = 20,
                        .align = ui::Align{.x = 0.5f, .y = 0},
                        .text_align = "center",
                        .width = width - 40,
                        .group = group})
            ->name = "shipPageDescription";
        const InfoViewParams view = ship->infoViewParams();
        const DescriptionView picture = view.descriptionView.value_or(DescriptionView{});
        const ContentSize size = picture.avatarSize.value_or(ContentSize{});
        // Drawn at four fifths of the avatar's size, so 200 by 150 becomes 160 by 120.
        ui::createImageRect({.image = picture.avatarPath.value_or(""),
                             .width = static_cast<float>(0.8 * size.width),
                             .height = static_cast<float>(0.8 * size.height),
                             .group = group,
                             .x = -width / 2 + 115,
                             .y = 230})
            ->name = "shipPagePicture";
        // Centred 240 below the top and 480 high, it covers the panel from top() to top() + 480.
        // Its handler is empty, so a press that lands on it does nothing.
        ui::createButton(
            {.width = width, .height = 480, .y = top() + 240, .group = group, .onpress = [](ui::Button*) {}})
            ->name = "shipPageCatcher";

        const float left = -90;
        float y = 140;
        ui::createText({.text = LOC("features.capacity") + ":",
                        .x = left,
                        .y = y,
                        .size = 24,
                        .align = ui::Align{.x = 0},
                        .group = group});
        GameModule* stock = ship->moduleWithType(ResourceTypes::type("ship", "stock"));
        // A ship without a stock module, or a stock without the resource, gives 0, so the row is
        // still shown.
        const auto held = [stock](const char* name) {
            const Resource* value =
                stock ? stock->getCurrentObjectForOption(ResourceTypes::type("features", name)) : nullptr;
            return value ? engine::asNumber(value->getValue()) : 0.0;
        };
        // Each name serves three times: as the resource looked up, in the icon's file name and in
        // the row's object name. A name added here needs a matching price picture.
        for (const char* name : {"energy", "food", "metals", "bombs"}) {
            y += kRowStep;
            std::string text = engine::numberToText(held(name));
            // Compared as a std::string, since == on two char pointers would compare addresses.
            // With damage 10 and 4 bombs held, the row gives the damage label and 10, then 4 with
            // the piece word in brackets.
            if (std::string(name) == "bombs") {
                text = LOC("features.damage") + ": " + damageText(*ship) + " (" + text + " " + LOC("txt.pcs") + ")";
            }
            ui::createImageRect({.image = std::string("GameResources/interface/price-") + name + "@2x.png",
                                 .width = kIconSize,
                                 .height = kIconSize,
                                 .group = group,
                                 .x = left + kIconSize / 2,
                                 .y = y});
            ui::createText({.text = text,
                            .x = left + kIconSize + 12,
                            .y = y,
                            .size = 22,
                            .align = ui::Align{.x = 0},
                            .group = group})
                ->name = std::string("shipPageRow_") + name;
        }
        // game cannot be null here: without it no ship would have been built and the page would
        // have returned above.
        const GameObjectPtr current = game->getShip();
        if (current && shipModelIsBelow(ship->id(), current->id())) {
            ui::createText({.text = LOC("shop_ship.disabledbuy"),
                            .y = y + 55,
                            .size = 22,
                            .color = pColor.red,
                            .text_align = "center",
                            .width = width - 40,
                            .group = group})
                ->name = "shipPageBelow";
        }
    }

private:
    // The first standard weapon's damage as the catalogue gives it: a range stays a range, unmultiplied.
    static std::string damageText(GameShipBase& ship)
    {
        GameWeapon* gun = ship.weaponStandart(1);
        // A ship without that weapon shows a damage of 0 in the bombs row.
        if (!gun) {
            return "0";
        }
        return engine::asString(gun->createInfoOption(ResourceTypes::type("features", "damage")).currentOptionValue());
    }
};

} // namespace

// Ids are compared as numbers: "9" is below "10", which a text comparison would deny. Equal models
// are not below each other, and an id that is no number gives false, so no warning is shown for
// it.
bool shipModelIsBelow(const std::string& model, const std::string& current)
{
    const std::optional<double> shown = engine::textToNumber(model);
    const std::optional<double> own = engine::textToNumber(current);
    return shown && own && *shown < *own;
}

ShopPagePtr loadShipItemViewNew(const ShopPageOptions& options)
{
    return std::make_shared<ShipItemViewNew>(options);
}
