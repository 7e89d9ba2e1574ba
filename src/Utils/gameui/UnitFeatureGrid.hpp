#pragma once
// The rows of a unit's combat features as the placement panel and the shop draw them: for each feature the
// object rated (the unit, its first weapon, its healing weapon or its extra weapon), the icon and the value.

#include <engine/record.hpp>

#include <string>
#include <vector>

class GameObject;
class GameUnit;
struct ResourceType;

namespace gameui {

struct UnitFeatureRow {
    GameObject* object = nullptr;
    const ResourceType* option = nullptr;
    std::string icon;
    // The object's current value of the feature; null when it lacks it.
    engine::Record value;
};

// One row: the object's icon of the feature (a damage row takes its weapon's icon when it has one) and value.
UnitFeatureRow featureRow(GameObject& object, const ResourceType* option);
// The unit's rows for the features in order. The hill row rates the second standard weapon by damage (no row
// without one); the standard weapon `extraWeapon` (1-based, 0 for none), when the unit has it, gets a damage
// row right after the damage row.
std::vector<UnitFeatureRow> unitFeatureRows(GameUnit& unit, const std::vector<const ResourceType*>& features,
                                            size_t extraWeapon);
// A value as the shop shows it: a number rounded, a range or other text as it stands, nothing as 0.
std::string featureValueText(const engine::Record& value);

} // namespace gameui
