/*
 * Makes a cursor holding the galaxy and registers it there; a null galaxy yields a cursor without
 * that link.
 */
#include "BusinessLayer/GameObjects/GalaxyObjects.hpp"

#include "BusinessLayer/GameObjects/GameGalaxy.hpp"

std::shared_ptr<GalaxyObjects> GalaxyObjects::newWithGalaxy(const std::shared_ptr<GameGalaxy>& galaxy)
{
    auto cursor = std::make_shared<GalaxyObjects>();
    cursor->galaxy = galaxy;
    if (galaxy) {
        galaxy->_cursor = cursor;
    }
    return cursor;
}
