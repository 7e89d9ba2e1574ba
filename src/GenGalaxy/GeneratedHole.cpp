/*
 * Builds the landing place from an empty init, as its id is fixed in the class.
 */
#include "GenGalaxy/GeneratedHole.hpp"

GeneratedHole::GeneratedHole() : GameSpaceBody(GameObjectInit{std::nullopt, nullptr, nullptr}) {}
