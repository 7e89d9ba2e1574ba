/*
 * Ties a ship to the timer of its buildings module and keeps the generator's two counters in the
 * custom params. The constructor needs the base to have built real modules first, then hands
 * itself to the module and starts the ticking; the destructor undoes both. Saving adds the weapons
 * to the common object record.
 */
#include "BusinessLayer/GameObjects/GameShip.hpp"

#include "Utils/Locales.hpp"

GameShip::GameShip(GameObjectInit init) : GameShipBase(std::move(init), false)
{
    // Counters restored from a save are kept; just the absent ones start at 0.
    for (const char* counter : {"currentGeneratedValue", "currentGeneratedSeconds"}) {
        if (!engine::findField(_customParams, counter)) {
            _customParams[counter] = 0;
        }
    }
    if (GameModuleBuildings* module = buildings()) {
        module->setShip(this);
        module->startTimer();
    }
}

GameShip::~GameShip()
{
    // The module may outlive the ship (a ship change hands its lists on): it must not tick for a gone ship.
    if (GameModuleBuildings* module = buildings()) {
        module->stopTimer();
        module->setShip(nullptr);
    }
}

GameObjectPtr GameShip::newWithData(GameObjectInit init)
{
    return std::make_shared<GameShip>(std::move(init));
}

Record GameShip::dataForSave() const
{
    Record record = gameObjectDataForSave();
    record.erase("typeId");
    Record weapons = Record::array();
    for (const auto& weapon : _weaponsStandart) {
        weapons.push_back(weapon->dataForSave());
    }
    record["params"]["weaponsStandart"] = std::move(weapons);
    return record;
}

const ResourceType* GameShip::unitType() const
{
    return ResourceTypes::group("ship");
}

std::string GameShip::description() const
{
    const std::string key = "ship_" + id() + "_dscrp";
    return LOC(key);
}

int64_t GameShip::currentGeneratedValue() const
{
    return engine::getInt(_customParams, "currentGeneratedValue");
}

void GameShip::setCurrentGeneratedValue(int64_t value)
{
    // The comparison must come before the write below. Going from 1 to 0 restarts the seconds,
    // while setting the same value again leaves them running.
    if (value < currentGeneratedValue()) {
        setCurrentGeneratedSeconds(0);
    }
    _customParams["currentGeneratedValue"] = value;
}

int64_t GameShip::currentGeneratedSeconds() const
{
    return engine::getInt(_customParams, "currentGeneratedSeconds");
}

void GameShip::setCurrentGeneratedSeconds(int64_t seconds)
{
    _customParams["currentGeneratedSeconds"] = seconds;
}
