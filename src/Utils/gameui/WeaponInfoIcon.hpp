#pragma once
// The damage icon of a weapon by its catalogue id, shown in the unit stat rows of the battle and the planet.

#include <optional>
#include <string>
#include <string_view>

namespace gameui {

// "info-damage-<id>" for the weapons drawn with their own icon; nothing for the others (the caller keeps its own).
std::optional<std::string> weaponInfoIcon(std::string_view weaponId);

} // namespace gameui
