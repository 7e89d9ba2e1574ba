#include "GameModel/ClassTable.hpp"

#include "BusinessLayer/BaseObjects/BaseComponent.hpp"
#include "BusinessLayer/BaseObjects/BaseContainer.hpp"
#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"
#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameContainer.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"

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
}
