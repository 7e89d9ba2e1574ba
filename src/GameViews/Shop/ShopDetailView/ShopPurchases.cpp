/*
 * Turns the shop's price, feature and stock records into resources and units and applies them to
 * the loaded game. A price passes through shopPriceOf once, and the resulting map serves both
 * checkShopPrice before the grant and payShopPrice after it. The functions that touch the game
 * reach it through gameWithShip, and nothing is remembered between calls, so keeping the order is
 * up to the calling page.
 */
#include "GameViews/Shop/ShopDetailView/ShopPurchases.hpp"

#include "BusinessLayer/GameObjects/GameModule.hpp"
#include "BusinessLayer/GameObjects/GameShipBase.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/Locales.hpp"
#include "Utils/gameui/ResultPopups.hpp"

#include <engine/log.hpp>

#include <algorithm>

namespace {

// The action is the start of a phrase that "refused" completes: "the grant is" logs "shop: no ship
// is loaded; the grant is refused".
GameModel* gameWithShip(const char* action)
{
    GameModel* game = GameModel::existing();
    if (!game || !game->getShip()) {
        engine::logLine(std::string("shop: no ship is loaded; ") + action + " refused");
        return nullptr;
    }
    return game;
}

} // namespace

// One bad part refuses the whole price, since leaving it out would sell the goods for less. An
// empty record is no error: it gives an empty map, a price without parts.
std::optional<std::map<std::string, Resource>> shopPriceOf(const Record& price, const std::string& what)
{
    std::map<std::string, Resource> parts;
    if (!price.is_object()) {
        engine::logLine("shop: the price of " + what + " is no record: " + engine::dumpRecord(price));
        return std::nullopt;
    }
    for (const auto& [name, amount] : price.items()) {
        const ResourceType* type = ResourceTypes::type("features", name);
        if (!type || !amount.is_number()) {
            engine::logLine("shop: the price of " + what + " has a part that is no amount of a resource: " + name +
                            " " + engine::dumpRecord(amount) + "; nothing is sold");
            return std::nullopt;
        }
        parts.emplace(name, Resource::newWithData(type, Record{{"value", amount}}));
    }
    return parts;
}

std::vector<Resource> shopPriceList(const std::map<std::string, Resource>& price)
{
    std::vector<Resource> list;
    for (const auto& [name, part] : price) {
        list.push_back(part);
    }
    return list;
}

ShopPriceCheck checkShopPrice(const std::map<std::string, Resource>& price)
{
    GameModel* game = gameWithShip("the purchase is");
    if (!game) {
        // Neither covered nor lacking anything: a caller tells a missing ship from a short balance
        // by the null resource.
        return {};
    }
    IncMainResourcesParams batch = GameModel::priceBatch(price);
    const ResourceChangeResult result = game->checkPrice(batch);
    if (!result.value) {
        ResultInfo info;
        info.title = LOC("main.notEnoughtResource");
        if (result.resourceType) {
            // The resource's icon alone, without an amount.
            info.resources.push_back(Resource::newWithData(result.resourceType, Record::object()));
        }
        gameui::showBattleResult(info);
        return {false, result.resourceType};
    }
    return {true, nullptr};
}

// The grant already stands when this runs, so a failed payment is only logged and nothing is taken
// back.
void payShopPrice(const std::map<std::string, Resource>& price)
{
    GameModel* game = gameWithShip("the payment is");
    if (game && !game->incMainResources(price).value) {
        engine::logLine("shop: a price checked before the grant could not be taken after it");
    }
}

std::vector<Resource> grantShopFeatures(const Record& features)
{
    std::vector<Resource> granted;
    GameModel* game = gameWithShip("the grant is");
    if (!game || !features.is_object()) {
        return granted;
    }
    for (const auto& [name, amount] : features.items()) {
        const ResourceType* type = ResourceTypes::type("features", name);
        if (!type || !game->isMainResourceOption(type)) {
            continue;
        }
        const std::optional<ParsedValue> parsed = Resource::parseValue(amount);
        // Only a plain number can be added to a balance; a multiplier is skipped like an
        // unreadable amount, and the remaining features are still granted.
        if (!parsed || !parsed->number || parsed->isMultiplier()) {
            engine::logLine("shop: the amount of " + name + " is no number: " + engine::dumpRecord(amount));
            continue;
        }
        // The parsed number is fixed in one resource that serves both the balance and the returned
        // list, so the pop-up shows the amount that was drawn.
        Resource drawn = Resource::newWithData(type, Record{{"value", *parsed->number}});
        game->incMainResources(IncMainResourcesParams{{drawn}, {}});
        granted.push_back(drawn);
    }
    return granted;
}

int grantShopStock(const Record& stock)
{
    GameModel* game = gameWithShip("the grant is");
    // Held for the whole function, as base and hold are bare pointers into this ship.
    const GameObjectPtr ship = game ? game->getShip() : nullptr;
    auto* base = dynamic_cast<GameShipBase*>(ship.get());
    GameModule* hold = base ? base->moduleWithType(ResourceTypes::type("ship", "stock")) : nullptr;
    if (!hold || !stock.is_object()) {
        return 0;
    }
    int added = 0;
    for (const auto& [group, families] : stock.items()) {
        if (!families.is_object()) {
            continue;
        }
        for (const auto& [family, references] : families.items()) {
            if (!references.is_array()) {
                continue;
            }
            for (const Record& reference : references) {
                // A missing count means 1. The loop cuts fractions off, so 2.9 builds two units,
                // and zero or less builds none.
                const double count = engine::hasField(reference, "count") ? engine::getNumber(reference, "count") : 1;
                Record plain = reference;
                if (plain.is_object()) {
                    // The count is used up by the loop here, so each build gets a reference
                    // without it. The erasing is done on a copy and leaves the caller's record
                    // whole.
                    plain.erase("count");
                }
                for (int i = 0; i < static_cast<int>(count); ++i) {
                    const auto built = game->objects->gameUnits({Record::array({plain}), family});
                    if (built.empty()) {
                        // The objects manager has named the reference.
                        break;
                    }
                    // Only units the stock accepts are counted: with a count of 3 and two
                    // accepted, the result grows by 2.
                    added += hold->addObjectForOption(built.front(), built.front()->unitType()) ? 1 : 0;
                }
            }
        }
    }
    return added;
}
