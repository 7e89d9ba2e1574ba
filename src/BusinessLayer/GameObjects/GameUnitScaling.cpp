// Enemy scaling: visits to a pump, the army level and the difficulty make an enemy stronger, the battle's
// handicaps weaker.
#include "BusinessLayer/GameObjects/GameUnit.hpp"
#include "Utils/Helpers.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Percent added for each visit after the first.
constexpr double kVisitPercent = 10;

double roundHalfUp(double value)
{
    // Halves go up for negative values too: -2.5 becomes -2, where std::round would give -3.
    return std::floor(value + 0.5);
}

// The percent of the first handicap of the family ("enemy_armor_" or "enemy_life_") in the set, else 0.
double handicapPercent(const Record& handicaps, const std::string& family)
{
    if (!handicaps.is_object()) {
        return 0;
    }
    // Percents are tried from low to high, so the smallest one wins if the set holds several. The
    // key looks like "enemy_armor_-10".
    for (int percent = 10; percent <= 70; percent += 10) {
        const Record* mark = engine::findField(handicaps, family + "-" + std::to_string(percent));
        // A mark counts when it is present and neither false nor null.
        if (mark && !(mark->is_boolean() && !mark->get<bool>()) && !mark->is_null()) {
            // Negative, so that adding it to the value takes strength away.
            return -percent;
        }
    }
    return 0;
}

void setLevelOne(GameObject& object, const ResourceType* type, const Record& value)
{
    // Level 1 is kept equal to the scaled current value; an option without levels is left alone.
    if (std::vector<OptionLevel>* levels = object.baseObject().levelsForOption(type->parentType, type->name);
        levels && !levels->empty()) {
        levels->front().resource.setValue(value);
    }
}

} // namespace

void GameUnit::incUnitFeatures(const EnemyScaleParams& params)
{
    // The first visit gives no bonus: 1 visit makes n 0, and 3 visits make it 2.
    const double n = params.visits ? static_cast<double>(*params.visits - 1) : 0;
    const double k = params.levelKoef.value_or(1);
    const double army = params.armorPercent.value_or(0);
    const double armorHandicap = handicapPercent(params.receivedBattleData, "enemy_armor_");
    const double lifeHandicap = handicapPercent(params.receivedBattleData, "enemy_life_");

    if (n >= 1 || k != 1 || armorHandicap != 0 || lifeHandicap != 0) {
        // The army percent plays no part for armor and life; it counts for damage only.
        for (const auto& [name, handicap] : {std::pair{"armor", armorHandicap}, std::pair{"life", lifeHandicap}}) {
            const ResourceType* type = ResourceTypes::type("features", name);
            Resource* current = getCurrentObjectForOption(type);
            if (!current) {
                continue;
            }
            const double c = engine::asNumber(current->getValue());
            // With c 200, n 3, a handicap of -20 and k 1.5: 200 + 60 = 260, less 40 is 220, times
            // 1.5 is 330. As k comes last, the result may pass twice the base.
            double v = c + c / 100 * kVisitPercent * n;
            // Only the visit bonus is capped; the handicap comes off after the cap.
            v = (std::min(v, 2 * c) + c / 100 * handicap) * k;
            const Record scaled = numberRecord(roundHalfUp(v));
            setCurrentValueForOption(scaled, type);
            setLevelOne(*this, type, scaled);
        }
    }

    // Handicaps are not tested here because they never change damage.
    if (n < 1 && army <= 0 && k == 1) {
        return;
    }
    GameWeapon* weapon = weaponStandart(1);
    const ResourceType* damage = ResourceTypes::type("features", "damage");
    Resource* current = weapon ? weapon->getCurrentObjectForOption(damage) : nullptr;
    // Damage is scaled only when it is stored as text of the form "10~20".
    if (!current || !current->rawValue().is_string()) {
        return;
    }
    const std::vector<std::string> pieces = splitByChar(current->rawValue().get<std::string>(), '~');
    std::vector<double> range;
    for (const std::string& piece : pieces) {
        if (const auto number = engine::textToNumber(piece)) {
            range.push_back(*number);
        }
    }
    // Both counts are needed because unreadable pieces are skipped: "5~x" has two pieces but one
    // number, "5~6~x" two numbers but three pieces.
    if (pieces.size() != 2 || range.size() != 2) {
        return;
    }
    // The visit bonus and the army percent are capped together at twice the base.
    auto scale = [&](double base) {
        // With base 10, n 2, army 30 and k 1.2: 10 + 2 + 3 = 15, under the cap of 20, then 18.
        return roundHalfUp(std::min(base + base / 100 * kVisitPercent * n + base / 100 * army, 2 * base) * k);
    };
    const Record scaled =
        engine::asString(numberRecord(scale(range[0]))) + "~" + engine::asString(numberRecord(scale(range[1])));
    weapon->setCurrentValueForOption(scaled, damage);
    setLevelOne(*weapon, damage, scaled);
}
