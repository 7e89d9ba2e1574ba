#include "GameModel/ClassTable.hpp"

#include "BusinessLayer/BaseObjects/BaseBuildingHuman.hpp"
#include "BusinessLayer/BaseObjects/BaseBuildingKseno.hpp"
#include "BusinessLayer/BaseObjects/BaseComponent.hpp"
#include "BusinessLayer/BaseObjects/BaseContainer.hpp"
#include "BusinessLayer/BaseObjects/BaseGalaxy.hpp"
#include "BusinessLayer/BaseObjects/BaseShip.hpp"
#include "BusinessLayer/BaseObjects/BaseSpaceBodyPlanet.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitAnubis.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitBears.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitDroidSoldier.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitDroidWorker.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitEmbrion.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitFlora.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitGray.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitHodun.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitIglun.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitPandalorec.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitPolzun.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitSlug.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitSpacesuit.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitTiles.hpp"
#include "BusinessLayer/BaseObjects/BaseUnitZavr.hpp"
#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameBuildingHuman.hpp"
#include "BusinessLayer/GameObjects/GameBuildingKseno.hpp"
#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameContainer.hpp"
#include "BusinessLayer/GameObjects/GameGalaxy.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/GameObjects/GameSpaceBodyPlanet.hpp"
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "BusinessLayer/GameObjects/ShopGameShip.hpp"

// Each family's classes are registered here, one line per family, as the classes come into being:
//   table.setClasses(ClassTable::Table::catalogue, "ships", ClassTable::baseClass<BaseShip>(),
//                    ClassTable::gameClass<GameShip>());
// "reagents" need no line: they are built with the classes of "components".
void registerFamilyClasses(ClassTable& table)
{
    using Table = ClassTable::Table;
    table.setClasses(Table::catalogue, "weapons", ClassTable::baseClass<BaseWeapon>(),
                     ClassTable::gameClass<GameWeapon>());
    table.setClasses(Table::catalogue, "components", ClassTable::baseClass<BaseComponent>(),
                     ClassTable::gameClass<GameComponent>());
    table.setClasses(Table::catalogue, "containers", ClassTable::baseClass<BaseContainer>(),
                     ClassTable::gameClass<GameContainer>());
    table.setClasses(Table::catalogue, "ships", ClassTable::baseClass<BaseShip>(), ClassTable::gameClass<GameShip>());
    table.setClasses(Table::catalogue, "shopships", ClassTable::baseClass<BaseShip>(),
                     ClassTable::gameClass<ShopGameShip>());
    table.setClasses(Table::catalogue, "galaxy", ClassTable::baseClass<BaseGalaxy>(),
                     ClassTable::gameClass<GameGalaxy>());
    table.setClasses(Table::spaceBody, "planet", ClassTable::baseClass<BaseSpaceBodyPlanet>(),
                     ClassTable::gameClass<GameSpaceBodyPlanet>());
    // Units live as GameUnit until their race classes register their own.
    table.setClasses(Table::catalogue, "workers", ClassTable::baseClass<BaseUnitDroidWorker>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "soldiers", ClassTable::baseClass<BaseUnitDroidSoldier>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "spacesuits", ClassTable::baseClass<BaseUnitSpacesuit>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "embrions", ClassTable::baseClass<BaseUnitEmbrion>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "gray", ClassTable::baseClass<BaseUnitGray>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "beast", ClassTable::baseClass<BaseUnitBeast>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "flora", ClassTable::baseClass<BaseUnitFlora>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "bears", ClassTable::baseClass<BaseUnitBears>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "tiles", ClassTable::baseClass<BaseUnitTiles>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "anubis", ClassTable::baseClass<BaseUnitAnubis>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "iglun", ClassTable::baseClass<BaseUnitIglun>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "polzun", ClassTable::baseClass<BaseUnitPolzun>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "hodun", ClassTable::baseClass<BaseUnitHodun>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "slug", ClassTable::baseClass<BaseUnitSlug>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "zavr", ClassTable::baseClass<BaseUnitZavr>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::catalogue, "pandalorec", ClassTable::baseClass<BaseUnitPandalorec>(),
                     ClassTable::gameClass<GameUnit>());
    table.setClasses(Table::building, "human", ClassTable::baseClass<BaseBuildingHuman>(),
                     ClassTable::gameClass<GameBuildingHuman>());
    table.setClasses(Table::building, "kseno", ClassTable::baseClass<BaseBuildingKseno>(),
                     ClassTable::gameClass<GameBuildingKseno>());
}
