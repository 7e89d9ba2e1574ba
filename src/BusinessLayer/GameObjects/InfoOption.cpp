/*
 * Turns one option of a live object into display values and previews what an added feature would
 * do to it. The current value comes from the object's own Resource, while previews start from the
 * object's current maximum. Values that read as numbers are rounded, and ranges are handled end by
 * end. Damage follows its own path: its range is multiplied by the holder's shots where a unit is
 * given, and its weapon's damage distribution decides whether it counts as repair or healing.
 * Nothing here writes to the object.
 */
#include "BusinessLayer/GameObjects/InfoOption.hpp"

#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/GameObjects/GameWeapon.hpp"
#include "Utils/Constants.hpp"
#include "Utils/Helpers.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Halves go up for negatives too: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
double roundHalfUp(double value)
{
    return std::floor(value + 0.5);
}

std::string rangeText(double low, double high)
{
    return engine::numberToText(low) + "~" + engine::numberToText(high);
}

// The number check comes first, so text that reads as one plain number is never taken for a range.
bool isRangeText(const Record& raw)
{
    return raw.is_string() && !engine::textToNumber(raw.get_ref<const std::string&>()) &&
           splitValue(raw.get_ref<const std::string&>()).pattern == "~";
}

bool isOption(const ResourceType* type, const char* name)
{
    return type && type->parentType == "features" && type->name == name;
}

// Falls back to 1 without a unit, without the option or when its value is no number, so the result
// can be used directly as a factor.
double shootsCountOf(GameObject* unit)
{
    if (!unit) {
        return 1;
    }
    Resource* shoots = unit->getCurrentObjectForOption(ResourceTypes::type("features", "shootsCount"));
    if (!shoots) {
        return 1;
    }
    const Record value = shoots->getValue();
    return value.is_number() ? value.get<double>() : 1;
}

} // namespace

std::optional<std::pair<double, double>> rangeEnds(const Record& raw)
{
    if (raw.is_number()) {
        const double number = raw.get<double>();
        return std::pair{number, number};
    }
    if (!raw.is_string()) {
        return std::nullopt;
    }
    const std::string& text = raw.get_ref<const std::string&>();
    if (const auto number = engine::textToNumber(text)) {
        return std::pair{*number, *number};
    }
    const SplitResult split = splitValue(text);
    if (split.pattern != "~" || split.numbers.empty()) {
        return std::nullopt;
    }
    const double low = split.numbers[0];
    // A pattern with just one number gives a range of zero width.
    return std::pair{low, split.numbers.size() > 1 ? split.numbers[1] : low};
}

// The returned copy shares its value record with the object's own Resource, so setValue on it
// would change the object. The fallback for a missing option is detached.
Resource InfoOption::currentObjectForOption() const
{
    if (Resource* current = object_->getCurrentObjectForOption(type_)) {
        return *current;
    }
    return Resource::newWithData(type_);
}

std::string InfoOption::currentOptionName() const
{
    return currentObjectForOption().title();
}

Record InfoOption::defaultAtCurrentOptionValue() const
{
    Resource* max = object_->getMaxObjectForOption(type_);
    if (!max) {
        return nullptr;
    }
    const Record& raw = max->rawValue();
    if (raw.is_number()) {
        return numberRecord(roundHalfUp(raw.get<double>()));
    }
    if (raw.is_string()) {
        if (const auto number = engine::textToNumber(raw.get_ref<const std::string&>())) {
            return numberRecord(roundHalfUp(*number));
        }
    }
    // Range text such as 15~30 leaves here unrounded, and converterUpdateValue splits it later.
    return raw;
}

Record InfoOption::currentOptionValue(const InfoOptionContext& context) const
{
    const bool damage = isOption(type_, "damage");
    // Taken by value, because rawValue returns a reference into a temporary Resource that is gone
    // after this statement.
    const Record raw = currentObjectForOption().rawValue();
    if (raw.is_null()) {
        // Reached when the stored value is null; an option the object lacks arrives as 0 instead
        // and is shown as 0.
        return damage ? Record("1~2") : Record(0);
    }
    if (raw.is_number()) {
        return numberRecord(roundHalfUp(raw.get<double>()));
    }
    if (raw.is_string()) {
        if (const auto number = engine::textToNumber(raw.get_ref<const std::string&>())) {
            return numberRecord(roundHalfUp(*number));
        }
        if (damage && context._parent && isRangeText(raw)) {
            const auto ends = rangeEnds(raw);
            const std::string kind = weaponRepairOrHill();
            // Repair and healing ranges ignore the shots. For an ordinary weapon 15~30 with 3
            // shots shows as 45~90.
            const double k = kind.empty() ? shootsCountOf(context._parent) : 1;
            return rangeText(ends->first * k, ends->second * k);
        }
    }
    return raw;
}

std::string InfoOption::weaponRepairOrHill() const
{
    if (!isOption(type_, "damage")) {
        return {};
    }
    const auto* weapon = dynamic_cast<const GameWeapon*>(object_);
    if (!weapon) {
        return {};
    }
    // Kept in a local, since the pointers found below point into this record.
    const Record distribution = weapon->damageDistribution();
    const Record* armor = engine::findField(distribution, "armor");
    // Armor is tested first, so a weapon with both shares negative counts as repair.
    if (armor && engine::asNumber(*armor) < 0) {
        return "repair";
    }
    const Record* life = engine::findField(distribution, "life");
    if (life && engine::asNumber(*life) < 0) {
        return "hill";
    }
    return {};
}

OptionIconParams InfoOption::optionIconParams() const
{
    const std::string kind = weaponRepairOrHill();
    if (kind == "repair") {
        return {"info-repair", pColor.black};
    }
    if (kind == "hill") {
        return {"info-hill", pColor.black};
    }
    OptionIconParams params;
    if (type_ && type_->infoView) {
        params.icon = type_->infoView->icon;
        params.tint = type_->infoView->tint;
    }
    return params;
}

ConverterResult InfoOption::converterUpdateValue(const ConverterInput& input) const
{
    const Record base = defaultAtCurrentOptionValue();
    // Read once, because a comma or colon pattern draws a new number at each read.
    const double p = engine::asNumber(input.feature.getValue());
    ConverterResult result;

    // The branch follows the type of the incoming feature, while the cap of 100 further down
    // follows this option's own type.
    if (isOption(input.feature._resourceType, "damage")) {
        const auto ends = rangeEnds(base).value_or(std::pair{0.0, 0.0});
        const double a = ends.first;
        const double b = ends.second;
        if (p == 0) {
            result.updateValueString = rangeText(a, b);
            result.updateValue = result.updateValueString;
            return result;
        }
        const double k = input._parent ? shootsCountOf(input._parent) : 1;
        // The percentage is rounded at each end before shots apply. With 15~30, 10 percent and 2
        // shots, the ends gain 2 and 3, so the change is 2~3 and the shown range (15+2)*2 to
        // (30+3)*2, or 34~66.
        const double ra = roundHalfUp(a * p / 100);
        const double rb = roundHalfUp(b * p / 100);
        const double high = std::max(1.0, (b + rb) * k);
        // For this id only the upper end grows: the same figures give a change of 0~3 and a shown
        // range of 30~66.
        if (object_->id() == "3") {
            result.updateValue = rangeText(0, rb);
            result.updateValueString = rangeText(std::max(1.0, a * k), high);
        } else {
            result.updateValue = rangeText(ra, rb);
            result.updateValueString = rangeText(std::max(1.0, (a + ra) * k), high);
        }
        return result;
    }

    // A pattern base (a range of another option) counts as its mean.
    const auto parsedBase = Resource::parseValue(base);
    const double baseNumber = parsedBase && parsedBase->number ? *parsedBase->number : 0;
    double change = p;
    if (input.calculateWithPercent) {
        // A base of 45 with 10 percent gives 4.5, rounded to a change of 5.
        change = p == 0 ? 0 : roundHalfUp(baseNumber * p / 100);
    }
    double value = baseNumber + change;
    if (isOption(type_, "accuracy") || isOption(type_, "response")) {
        // Only the shown value is capped: 98 plus 5 shows 100, while the reported change stays 5.
        value = std::min(value, 100.0);
    }
    result.updateValue = numberRecord(change);
    result.updateValueString = engine::numberToText(value);
    return result;
}
