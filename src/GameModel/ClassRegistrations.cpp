/*
 * Fills the class half of the family table: each call ties a family key to two factories, one
 * building the catalogue object from its data and one building the live object from its init.
 * ClassTable::defaults() calls the function once it has laid down the rows with their file paths,
 * and setClasses then adds the factories to those rows without touching the paths. No key is
 * registered twice, so the order of the calls does not matter. Lookups go through classesFor,
 * which accepts a row only when both of its factories are set.
 */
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
#include "BusinessLayer/GameObjects/GameUnitAnubis.hpp"
#include "BusinessLayer/GameObjects/GameUnitBears.hpp"
#include "BusinessLayer/GameObjects/GameUnitBeast.hpp"
#include "BusinessLayer/GameObjects/GameUnitDroidSoldier.hpp"
#include "BusinessLayer/GameObjects/GameUnitDroidWorker.hpp"
#include "BusinessLayer/GameObjects/GameUnitEmbrion.hpp"
#include "BusinessLayer/GameObjects/GameUnitFlora.hpp"
#include "BusinessLayer/GameObjects/GameUnitGray.hpp"
#include "BusinessLayer/GameObjects/GameUnitHodun.hpp"
#include "BusinessLayer/GameObjects/GameUnitIglun.hpp"
#include "BusinessLayer/GameObjects/GameUnitPandalorec.hpp"
#include "BusinessLayer/GameObjects/GameUnitPolzun.hpp"
#include "BusinessLayer/GameObjects/GameUnitSlug.hpp"
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "BusinessLayer/GameObjects/GameUnitTiles.hpp"
#include "BusinessLayer/GameObjects/GameUnitZavr.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "BusinessLayer/GameObjects/ShopGameShip.hpp"

// Each family's classes are registered here, one line per family, as the classes come into being:
//   table.setClasses(ClassTable::Table::catalogue, "ships", ClassTable::baseClass<BaseShip>(),
//                    ClassTable::gameClass<GameShip>());
// "reagents" need no line: they are built with the classes of "components".
void registerFamilyClasses(ClassTable& table)
{
    using Table = ClassTable::Table;
    // The key must match the one in defaults() letter for letter. setClasses makes a row when it
    // finds none, so a misspelt key would raise no error: a new row without a file path would take
    // the factories, and "weapons" would stay without classes.
    table.setClasses(Table::catalogue, "weapons", ClassTable::baseClass<BaseWeapon>(),
                     ClassTable::gameClass<GameWeapon>());
    // These factories serve two families. The "reagents" row names "components" in classesOf, and
    // classesFor looks the lender up at each call, so a change of classes here reaches reagents as
    // well.
    table.setClasses(Table::catalogue, "components", ClassTable::baseClass<BaseComponent>(),
                     ClassTable::gameClass<GameComponent>());
    table.setClasses(Table::catalogue, "containers", ClassTable::baseClass<BaseContainer>(),
                     ClassTable::gameClass<GameContainer>());
    // Both template arguments are checked at compile time: baseClass needs a type that can be
    // built from a const BaseData& and held as a BaseObject, gameClass one that can be built from
    // a moved GameObjectInit and held in a GameObjectPtr.
    table.setClasses(Table::catalogue, "ships", ClassTable::baseClass<BaseShip>(), ClassTable::gameClass<GameShip>());
    // Shop ships share the catalogue class of "ships", and both rows name the same file; only the
    // live class differs. The separate key lets the same data become either a GameShip or a
    // ShopGameShip.
    table.setClasses(Table::catalogue, "shopships", ClassTable::baseClass<BaseShip>(),
                     ClassTable::gameClass<ShopGameShip>());
    table.setClasses(Table::catalogue, "galaxy", ClassTable::baseClass<BaseGalaxy>(),
                     ClassTable::gameClass<GameGalaxy>());
    // Planets live in the spaceBody table, so a lookup with Table::catalogue does not find
    // "planet"; table and key together identify a row.
    table.setClasses(Table::spaceBody, "planet", ClassTable::baseClass<BaseSpaceBodyPlanet>(),
                     ClassTable::gameClass<GameSpaceBodyPlanet>());
    table.setClasses(Table::catalogue, "workers", ClassTable::baseClass<BaseUnitDroidWorker>(),
                     ClassTable::gameClass<GameUnitDroidWorker>());
    table.setClasses(Table::catalogue, "soldiers", ClassTable::baseClass<BaseUnitDroidSoldier>(),
                     ClassTable::gameClass<GameUnitDroidSoldier>());
    table.setClasses(Table::catalogue, "spacesuits", ClassTable::baseClass<BaseUnitSpacesuit>(),
                     ClassTable::gameClass<GameUnitSpacesuit>());
    table.setClasses(Table::catalogue, "embrions", ClassTable::baseClass<BaseUnitEmbrion>(),
                     ClassTable::gameClass<GameUnitEmbrion>());
    table.setClasses(Table::catalogue, "gray", ClassTable::baseClass<BaseUnitGray>(),
                     ClassTable::gameClass<GameUnitGray>());
    // BaseUnitBeast has no include of its own above, unlike GameUnitBeast; its definition arrives
    // through one of the other headers, so take care when trimming includes that look unused.
    table.setClasses(Table::catalogue, "beast", ClassTable::baseClass<BaseUnitBeast>(),
                     ClassTable::gameClass<GameUnitBeast>());
    table.setClasses(Table::catalogue, "flora", ClassTable::baseClass<BaseUnitFlora>(),
                     ClassTable::gameClass<GameUnitFlora>());
    table.setClasses(Table::catalogue, "bears", ClassTable::baseClass<BaseUnitBears>(),
                     ClassTable::gameClass<GameUnitBears>());
    table.setClasses(Table::catalogue, "tiles", ClassTable::baseClass<BaseUnitTiles>(),
                     ClassTable::gameClass<GameUnitTiles>());
    table.setClasses(Table::catalogue, "anubis", ClassTable::baseClass<BaseUnitAnubis>(),
                     ClassTable::gameClass<GameUnitAnubis>());
    table.setClasses(Table::catalogue, "iglun", ClassTable::baseClass<BaseUnitIglun>(),
                     ClassTable::gameClass<GameUnitIglun>());
    table.setClasses(Table::catalogue, "polzun", ClassTable::baseClass<BaseUnitPolzun>(),
                     ClassTable::gameClass<GameUnitPolzun>());
    table.setClasses(Table::catalogue, "hodun", ClassTable::baseClass<BaseUnitHodun>(),
                     ClassTable::gameClass<GameUnitHodun>());
    table.setClasses(Table::catalogue, "slug", ClassTable::baseClass<BaseUnitSlug>(),
                     ClassTable::gameClass<GameUnitSlug>());
    table.setClasses(Table::catalogue, "zavr", ClassTable::baseClass<BaseUnitZavr>(),
                     ClassTable::gameClass<GameUnitZavr>());
    table.setClasses(Table::catalogue, "pandalorec", ClassTable::baseClass<BaseUnitPandalorec>(),
                     ClassTable::gameClass<GameUnitPandalorec>());
    // Building keys stand in a map of their own, so "human" or "kseno" would not clash with a
    // catalogue key of the same name. A new kind needs a row in building_ under defaults() as well
    // as a call here, or its row would have an empty jsonPath.
    table.setClasses(Table::building, "human", ClassTable::baseClass<BaseBuildingHuman>(),
                     ClassTable::gameClass<GameBuildingHuman>());
    table.setClasses(Table::building, "kseno", ClassTable::baseClass<BaseBuildingKseno>(),
                     ClassTable::gameClass<GameBuildingKseno>());
}
