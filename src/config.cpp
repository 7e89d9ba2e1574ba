/*
 * Holds the one GLOBALS object, puts it back to its defaults, and decides from a unit's kind and
 * id whether it is immortal.
 */
#include "config.hpp"

#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "GameModel/ResourcePanel.hpp"

Globals GLOBALS;

void resetGlobals()
{
    GLOBALS = Globals{};
}

bool isUnitImmortal(const GameObject& unit)
{
    const ResourceType* kind = unit.unitType();
    if (!kind) {
        return false;
    }
    const std::string& race = kind->name;
    const std::string& id = unit.id();
    // Ids are compared as text: soldiers "34" match, "034" would not.
    return race == "gray" || (race == "soldiers" && id == "34") || (race == "pandalorec" && (id == "3" || id == "4"));
}
