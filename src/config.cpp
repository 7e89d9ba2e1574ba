#include "config.hpp"

#include "GameModel/ResourcePanel.hpp"

Globals GLOBALS;

void resetGlobals()
{
    GLOBALS = Globals{};
}
