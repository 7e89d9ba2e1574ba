#include "GameModel/ClassTable.hpp"

// Each family's classes are registered here, one line per family, as the classes come into being:
//   table.setClasses(ClassTable::Table::catalogue, "ships", ClassTable::baseClass<BaseShip>(),
//                    ClassTable::gameClass<GameShip>());
// "reagents" need no line: they are built with the classes of "components".
void registerFamilyClasses(ClassTable& table)
{
    (void)table;
}
