/*
 * Gives a displayed ship the memberless shopship group as its type and a description keyed by id,
 * such as ship_4_shop_dscrp.
 */
#include "BusinessLayer/GameObjects/ShopGameShip.hpp"

#include "Utils/Locales.hpp"

ShopGameShip::ShopGameShip(GameObjectInit init) : GameShipBase(std::move(init), true) {}

const ResourceType* ShopGameShip::unitType() const
{
    return ResourceTypes::group("shopship");
}

std::string ShopGameShip::description() const
{
    const std::string key = "ship_" + id() + "_shop_dscrp";
    return LOC(key);
}
