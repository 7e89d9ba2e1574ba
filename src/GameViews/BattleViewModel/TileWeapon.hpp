#pragma once
// A weapon slot of a battle unit or the ship, with its uses in this battle.

#include <cstdint>
#include <memory>

class GameWeapon;
class TileActor;

struct TileWeapon {
    TileActor* owner = nullptr;
    std::shared_ptr<GameWeapon> weapon;
    int64_t activatedCount = 0;

    // While uses are left; a count of -1 or less is unlimited.
    bool canSelect() const;
};
