/*
 * Collects the feature rows of a unit and formats their values. unitFeatureRows finds the object
 * that rates each feature and lets featureRow read the icon and value from that object's
 * InfoOption; featureValueText turns such a value into text. Rows hold plain pointers and must not
 * outlive the objects they refer to.
 */
#include "Utils/gameui/UnitFeatureGrid.hpp"

#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "BusinessLayer/GameObjects/InfoOption.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "Utils/gameui/WeaponInfoIcon.hpp"

#include <cmath>

namespace gameui {

UnitFeatureRow featureRow(GameObject& object, const ResourceType* option)
{
    const InfoOption info = object.createInfoOption(option);
    UnitFeatureRow row{&object, option, info.optionIconParams().icon, info.currentOptionValue()};
    if (option->name == "damage") {
        if (const auto named = weaponInfoIcon(object.id())) {
            row.icon = *named;
        }
    }
    return row;
}

std::vector<UnitFeatureRow> unitFeatureRows(GameUnit& unit, const std::vector<const ResourceType*>& features,
                                            size_t extraWeapon)
{
    const ResourceType* damage = ResourceTypes::type("features", "damage");
    GameWeapon* extra = extraWeapon > 0 ? unit.weaponStandart(extraWeapon) : nullptr;
    std::vector<UnitFeatureRow> rows;
    for (const ResourceType* option : features) {
        if (!option) {
            continue;
        }
        if (option->name == "hill") {
            // The heal is the second weapon's; a crew member without one shows no heal.
            if (GameWeapon* second = unit.weaponStandart(2)) {
                rows.push_back(featureRow(*second, damage));
            }
            continue;
        }
        // The rating object may be one of the unit's weapons; without one the feature gets no row.
        if (GameObject* rated = unit.selfUpdateObjectForType(option)) {
            rows.push_back(featureRow(*rated, option));
        }
        // Depends on the feature, not on the row above having been added. Features damage and hill
        // with extraWeapon 3 give the rated object's damage, then weapon 3's, then weapon 2's.
        if (option->name == "damage" && extra) {
            rows.push_back(featureRow(*extra, damage));
        }
    }
    return rows;
}

std::string featureValueText(const engine::Record& value)
{
    if (value.is_null()) {
        return "0";
    }
    if (value.is_number()) {
        // Halves round away from zero: 12.5 becomes 13.
        return engine::numberToText(std::round(engine::asNumber(value)));
    }
    return engine::asString(value);
}

} // namespace gameui
