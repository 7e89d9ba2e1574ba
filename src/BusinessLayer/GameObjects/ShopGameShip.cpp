#include "BusinessLayer/GameObjects/ShopGameShip.hpp"

#include "Utils/Locales.hpp"

ShopGameShip::ShopGameShip(GameObjectInit init) : GameObject(std::move(init))
{
    _weaponsStandart = GameShip::buildShipWeapons(*this);
    _capacity = CapacityMap{};
    (*_capacity)["modules"] = GameShip::buildModules(*this, true);
}

const std::optional<std::string>& ShopGameShip::nextLevel() const
{
    return GameShip::nextLevelOf(*this);
}

std::optional<ActiveEvents> ShopGameShip::checkActiveEvents()
{
    return GameShip::upgradeEventsOf(_weaponsStandart, modules());
}

const ResourceType* ShopGameShip::unitType() const
{
    return ResourceTypes::group("shopship");
}

std::string ShopGameShip::name() const
{
    return LOC("b_f_ship_name");
}

std::string ShopGameShip::description() const
{
    const std::string key = "ship_" + id() + "_shop_dscrp";
    return LOC(key);
}

GameModule* ShopGameShip::moduleWithType(const ResourceType* type) const
{
    return GameShip::moduleNamed(modules(), type);
}

const ModuleMap& ShopGameShip::modules() const
{
    return GameShip::modulesOf(*this);
}

GameWeapon* ShopGameShip::weaponStandart(size_t index) const
{
    return GameShip::weaponAt(_weaponsStandart, index);
}
