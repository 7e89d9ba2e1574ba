/*
 * Defines GLOBALS and resets it whole, with a new root group.
 */
#include "Utils/Globals.hpp"

Globals GLOBALS;

void resetGlobals()
{
    GLOBALS = Globals{};
}
