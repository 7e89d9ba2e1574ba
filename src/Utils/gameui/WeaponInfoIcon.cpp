/*
 * Picks a damage icon by weapon id; some ids borrow another's, so "15" gives "info-damage-3",
 * while an unlisted "7" gives nothing.
 */
#include "Utils/gameui/WeaponInfoIcon.hpp"

namespace gameui {

std::optional<std::string> weaponInfoIcon(std::string_view weaponId)
{
    if (weaponId == "1" || weaponId == "3" || weaponId == "4" || weaponId == "8") {
        return "info-damage-" + std::string(weaponId);
    }
    if (weaponId == "15") {
        return std::string("info-damage-3");
    }
    if (weaponId == "19" || weaponId == "20" || weaponId == "23") {
        return std::string("info-damage-1");
    }
    return std::nullopt;
}

} // namespace gameui
