/*
 * Merges a weapon entry, one of its types and the current parameters into a single catalogue
 * object. The constructor first settles the counts, the info record and the attack matrix, then
 * builds the feature levels from them, so that order matters. Later queries about distance,
 * accuracy, damage and healing read the merged `_info`, `_attack` and `_deliveredData` and change
 * nothing.
 */
#include "BusinessLayer/BaseObjects/BaseWeapon.hpp"

#include "Utils/Helpers.hpp"

#include <cmath>

namespace {

// The next step of an upgradable weapon value: a range a~b becomes (a+1)~(b+1), a number that number + 1.
Record nextStep(const Record& value)
{
    // The number test comes first: 5 becomes 6, while the text "3~7" becomes "4~8".
    if (const auto number = engine::readNumber(value)) {
        return numberRecord(*number + 1);
    }
    if (value.is_string()) {
        const SplitResult split = splitValue(value.get_ref<const std::string&>());
        if (split.numbers.size() >= 2) {
            return engine::numberToText(split.numbers[0] + 1) + "~" + engine::numberToText(split.numbers[1] + 1);
        }
    }
    // A value that is neither a number nor a range stays as it is, so level 2 then repeats level
    // 1.
    return value;
}

// The level-2 time of a file-wide time table ({times} or {start, inc}).
std::optional<double> fileLevelTwoTime(const Record& time)
{
    // A `times` table decides alone: if it has no readable entry "2", `start` is not tried.
    if (const Record* times = engine::findField(time, "times")) {
        return engine::readNumber(engine::field(*times, "2"));
    }
    if (const Record* start = engine::findField(time, "start")) {
        // Level 2 is the first upgrade, so `start` applies without any increment.
        return engine::readNumber(*start);
    }
    return std::nullopt;
}

// The level-2 price of a price record in the start form or the prices form.
std::map<std::string, double> levelTwoPrice(const Record& price)
{
    std::map<std::string, double> result;
    // In the start form the amounts already are the level-2 price. In the prices form each feature
    // has its own table by level, read at key "2". Unreadable amounts leave their feature out.
    if (const Record* starts = engine::findField(price, "start"); starts && starts->is_object()) {
        for (const auto& [feature, amount] : starts->items()) {
            if (const auto number = engine::readNumber(amount)) {
                result[feature] = *number;
            }
        }
    } else if (const Record* prices = engine::findField(price, "prices"); prices && prices->is_object()) {
        for (const auto& [feature, byLevel] : prices->items()) {
            if (const auto number = engine::readNumber(engine::field(byLevel, "2"))) {
                result[feature] = *number;
            }
        }
    }
    return result;
}

OptionLevel singleLevel(const std::string& option, Record value)
{
    // Only the value is set here, with no price or time, as these levels are where an option
    // begins.
    OptionLevelDescription description;
    description.data = std::move(value);
    return OptionLevel::createUpdateOptionWithData(description, "features", option);
}

} // namespace

const SpecialBaseWeaponOptions BaseWeapon::specialBaseWeaponOptions{};

std::vector<std::string> SpecialBaseWeaponOptions::names() const
{
    return {all,       selfbomb, aiming,    invisible, protected_, defense, paralyzed, teleport,
            selftesla, cloud,    radiation, selfsting, selfflame,  telepat, control};
}

BaseWeapon::BaseWeapon(const BaseData& data) : BaseObject(data)
{
    // An empty record stands in for missing data, so the references below stay valid and lookups
    // find nothing.
    static const Record none;
    const Record& entry = data.params ? *data.params : none;
    const Record& type = data.typeInfo ? *data.typeInfo : none;

    if (const Record* title = engine::findField(entry, "title"); title && title->is_string()) {
        _title = title->get<std::string>();
    } else {
        // Without a title the name is type and id, so type "laser" with id "3" gives "laser 3".
        _title = (_typeId ? *_typeId : std::string()) + " " + _id;
    }

    // Without current parameters the member defaults stay: one shot, unlimited uses, one strike.
    if (data.currentParams) {
        const Record& current = *data.currentParams;
        _shoots = engine::getInt(current, "shoots", 1);
        _count = engine::getInt(current, "count", -1);
        _strikes = engine::getInt(current, "strikes", 1);
    }

    // Our own copy: the type's flags must never reach the entry other weapons share.
    const Record& entryInfo = engine::field(entry, "info");
    _info = entryInfo.is_object() ? entryInfo : Record::object();
    const Record& typeInfo = engine::field(type, "info");
    for (const char* flag : {"friendlyFire", "prepareSelf", "excludeAttackTileData"}) {
        // Only null counts as absent, so a type's false still replaces the entry's true.
        if (const Record* value = engine::findField(typeInfo, flag); value && !value->is_null()) {
            _info[flag] = *value;
        }
    }
    if (const Record* distribution = engine::findField(typeInfo, "damageDistribution");
        distribution && !distribution->is_null()) {
        _info["damageDistribution"] = *distribution;
    }
    // The type's matrix wins as a whole over the entry's. `_info` still holds the entry's own
    // `attack`, so code that needs the effective matrix must read `_attack`.
    const Record* typeAttack = engine::findField(typeInfo, "attack");
    _attack = typeAttack && !typeAttack->is_null() ? *typeAttack : engine::field(entryInfo, "attack");
    const Record* typeDelivered = engine::findField(typeInfo, "deliveredData");
    _deliveredData =
        typeDelivered && !typeDelivered->is_null() ? *typeDelivered : engine::field(entryInfo, "deliveredData");

    if (data.typeInfo) {
        if (const Record* view = engine::findField(type, "viewParams"); view && view->is_object()) {
            _viewParams = *view;
        }
        if (const Record* sound = engine::findField(type, "soundParams"); sound && !sound->is_null()) {
            _soundParams = *sound;
        }
        // This must follow the assignments of `_shoots` and `_attack`, since the first levels are
        // made from both.
        buildTypeOptions(data, type);
    }
}

void BaseWeapon::buildTypeOptions(const BaseData& data, const Record& type)
{
    static const Record none;
    const Record& fileUpdates = data.updates ? *data.updates : none;
    OptionLevelsMap options;
    options["shootsCount"].push_back(singleLevel("shootsCount", _shoots));
    options["attackDistance"].push_back(singleLevel("attackDistance", attackDistance()));

    const Record& features = engine::field(type, "features");
    // Each of these options present in the type gets exactly two levels: the type's value and one
    // upgrade step.
    for (const char* option : {"damage", "bombs", "consumption"}) {
        const Record* value = engine::findField(features, option);
        if (!value || value->is_null()) {
            continue;
        }
        std::vector<OptionLevel>& levels = options[option];
        levels.push_back(singleLevel(option, *value));

        const Record& own = engine::field(engine::field(engine::field(type, "updates"), "features"), option);
        // The level-2 time is looked up in order: the type's own table, the file-wide table, and
        // finally the value 1 set below.
        std::optional<double> time =
            engine::readNumber(engine::field(engine::field(engine::field(own, "time"), "times"), "2"));
        if (!time) {
            if (const Record* fileTime = engine::findField(fileUpdates, "time")) {
                time = fileLevelTwoTime(*fileTime);
            }
        }
        const Record& ownPrice = engine::field(own, "price");
        // An own price record is used whole, even if it yields no level-2 amounts; the file-wide
        // price is read only when the type has no such record.
        const Record& price =
            ownPrice.is_object()
                ? ownPrice
                : engine::field(engine::field(engine::field(fileUpdates, "features"), option), "price");

        OptionLevelDescription second;
        second.data = nextStep(*value);
        second.priceData = levelTwoPrice(price);
        second.time = time.value_or(1);
        levels.push_back(OptionLevel::createUpdateOptionWithData(second, "features", option));
    }
    // This replaces the whole features group, including levels the base constructor may have put
    // there.
    _defaultOptions["features"] = std::move(options);
}

int64_t BaseWeapon::attackArea() const
{
    // A matrix of 2 rows with 4 cells in the first has area 2 and distance 4.
    return _attack.is_array() ? static_cast<int64_t>(_attack.size()) : 0;
}

bool BaseWeapon::friendlyFire() const
{
    return engine::getBool(_info, "friendlyFire");
}

bool BaseWeapon::damageDistributionIndepended() const
{
    return engine::getBool(_info, "damageDistributionIndepended");
}

bool BaseWeapon::damageLifeFirst() const
{
    return engine::getBool(_info, "damageLifeFirst");
}

int64_t BaseWeapon::attackDistance() const
{
    // Without a usable first row the weapon still reaches one cell. An empty first row passes this
    // test and gives 0.
    if (!_attack.is_array() || _attack.empty() || !_attack[0].is_array()) {
        return 1;
    }
    return static_cast<int64_t>(_attack[0].size());
}

std::optional<double> BaseWeapon::accuracyAtDistance(std::optional<double> distance) const
{
    const Record& accuracy = engine::field(_info, "accuracy");
    if (!accuracy.is_array() || accuracy.empty()) {
        return std::nullopt;
    }
    // A missing or non-finite distance counts as 1, and fractions are dropped. With three entries,
    // 0.4 reads the first, 2.7 the second and 9 the third.
    double d = distance && std::isfinite(*distance) ? std::floor(*distance) : 1;
    d = std::max(d, 1.0);
    // The distance is capped before the cast, because converting a double too large for size_t is
    // undefined. The list is not empty here, so the subtraction cannot wrap.
    const size_t index = std::min(static_cast<size_t>(std::min(d, 1.0e6)), accuracy.size()) - 1;
    return engine::readNumber(accuracy[index]);
}

Record BaseWeapon::damageDistribution() const
{
    return engine::field(_info, "damageDistribution");
}

std::optional<double> BaseWeapon::share(const ResourceType* type) const
{
    // A null type has no share, so it can be neither destroyed nor healed.
    if (!type) {
        return std::nullopt;
    }
    return engine::readNumber(engine::field(engine::field(_info, "damageDistribution"), type->name));
}

bool BaseWeapon::canDestroyOption(const ResourceType* type) const
{
    const auto value = share(type);
    // The sign of the share carries the meaning: 60 damages the option, -60 heals it, and 0 or a
    // missing share does neither.
    return value && *value > 0;
}

bool BaseWeapon::canHillOption(const ResourceType* type) const
{
    const auto value = share(type);
    return value && *value < 0;
}

WeaponOptions BaseWeapon::weaponOptions() const
{
    const Record& distribution = engine::field(_info, "damageDistribution");
    // A missing share reads as 0 and so leaves both the destroy and the heal flag false.
    auto shareOf = [&](const char* name) { return engine::readNumber(engine::field(distribution, name)).value_or(0); };
    WeaponOptions options;
    options.canCheckResponse = shareOf("response") > 0;
    options.canDestroyArmor = shareOf("armor") > 0;
    options.canDestroyLife = shareOf("life") > 0;
    options.canHillArmor = shareOf("armor") < 0;
    options.canHillLife = shareOf("life") < 0;
    // The effect name is copied without comparing it to the known names; if it is not text, the
    // field stays empty.
    if (const Record* option = engine::findField(_deliveredData, "option"); option && option->is_string()) {
        options.specialOption = option->get<std::string>();
    }
    return options;
}
