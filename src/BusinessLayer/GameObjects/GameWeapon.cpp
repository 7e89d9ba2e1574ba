/*
 * Works out what a weapon's shot does and fits weapons into the shared object code.
 * calculateDamage takes a percent from the attack matrix, draws or averages the damage range, and
 * splits the hit between armor and life by the distribution. Base values are reached through
 * weapon(), which falls back to one shared empty weapon, so callers need no null check.
 */
#include "BusinessLayer/GameObjects/GameWeapon.hpp"

#include "BusinessLayer/UniqIdSet.hpp"

#include <engine/random.hpp>

#include <algorithm>
#include <cmath>

namespace {

const BaseWeapon& emptyWeapon()
{
    // Claims its uniqId from a set of its own, not from the game's.
    static const BaseWeapon weapon{[] {
        BaseData data;
        data.uniqIds = std::make_shared<UniqIdSet>();
        return data;
    }()};
    return weapon;
}

// A whole number from a to b; fractional ends are drawn between their whole parts inside the range.
double drawDamage(double a, double b)
{
    // The limit keeps the casts to int64_t in range, and whole numbers of this size are still
    // exact in a double.
    constexpr double limit = 1.0e15;
    const double low = std::ceil(std::clamp(a, -limit, limit));
    const double high = std::floor(std::clamp(b, -limit, limit));
    // A range such as 2.3 to 2.7 holds no whole number (3 > 2), so its lower end is returned as it
    // is.
    if (low > high) {
        return a;
    }
    return static_cast<double>(engine::random(static_cast<int64_t>(low), static_cast<int64_t>(high)));
}

bool videoModeActive(const ObjectPorts& ports)
{
    // The port is held weakly; if it is gone, video mode counts as off.
    const std::shared_ptr<VideoModePort> video = ports.video.lock();
    return video && video->videoModeActive();
}

} // namespace

GameWeapon::GameWeapon(GameObjectInit init) : GameObject(std::move(init)) {}

const BaseWeapon& GameWeapon::weapon() const
{
    const auto* base = dynamic_cast<const BaseWeapon*>(&baseObject());
    return base ? *base : emptyWeapon();
}

std::string GameWeapon::name() const
{
    return weapon()._title;
}

const ResourceType& GameWeapon::weaponKind()
{
    // Built once and never destroyed before program end, so unitType can hand out its address, the
    // same for each weapon.
    static const ResourceType kind = [] {
        ResourceType type;
        type.name = "weapon";
        return type;
    }();
    return kind;
}

const ResourceType* GameWeapon::unitType() const
{
    return &weaponKind();
}

Record GameWeapon::dataForSave() const
{
    Record record = gameObjectDataForSave();
    const BaseWeapon& base = weapon();
    Record& params = record["params"];
    params["shoots"] = base._shoots;
    params["count"] = base._count;
    params["strikes"] = base._strikes;
    return record;
}

void GameWeapon::finishUpdateForOptionType(const ResourceType* type)
{
    gameObjectFinishUpdateForOptionType(type);
    if (type && type->parentType == "features" && type->name == "consumption") {
        // A change of consumption also finishes damage and bombs where the weapon has them. The
        // base version is called directly, so this method is not entered again.
        for (const char* option : {"damage", "bombs"}) {
            const ResourceType* other = ResourceTypes::type("features", option);
            if (hasCurrentOption(other)) {
                gameObjectFinishUpdateForOptionType(other);
            }
        }
    }
}

DamageResult GameWeapon::calculateDamage(const DamageRequest& request)
{
    DamageResult result;
    auto atLeastOne = [](std::optional<double> value) {
        // Missing, non-finite or smaller values become 1, and 2.7 becomes 2, so both can index
        // from 1.
        return value && std::isfinite(*value) && *value >= 1 ? std::floor(*value) : 1.0;
    };
    double area = atLeastOne(request.area);
    double distance = atLeastOne(request.distance);

    const Resource* current = getCurrentObjectForOption(ResourceTypes::type("features", "damage"));
    const auto range = current ? rangeEnds(current->rawValue()) : std::nullopt;
    // Without a readable range the armor and life parts stay empty here.
    if (range) {
        const auto [a, b] = *range;
        const Record& matrix = attack();
        double pct = 100;
        if (matrix.is_array() && !matrix.empty()) {
            // An area beyond the matrix uses its last row: 5 with three rows reads row 3. The
            // limited area is also what the test for special data sees below.
            area = std::min(area, static_cast<double>(matrix.size()));
            const Record& row = matrix[static_cast<size_t>(area) - 1];
            if (row.is_array() && !row.empty()) {
                distance = std::min(distance, static_cast<double>(row.size()));
                pct = engine::asNumber(row[static_cast<size_t>(distance) - 1]);
            } else {
                // An unusable row means 0 percent, while a missing matrix leaves 100.
                pct = 0;
            }
        }
        // The theoretical figure is the middle of the range and draws nothing at random.
        const double base = request.theoretical ? (a + b) / 2 : drawDamage(a, b);
        double hit = base * pct / 100;
        if (request.isCritical) {
            // A critical hit takes the top of the range, without the matrix percent.
            hit = b;
        }
        const double n = request.numberOfShoots;
        const Record distribution = damageDistribution();
        auto apply = [&](const char* name, std::optional<double>& part,
                         std::optional<std::pair<double, double>>& pair) {
            const Record* share = engine::findField(distribution, name);
            if (!share || !(share->is_number() || share->is_string())) {
                return;
            }
            // For a range of 10 to 20 at 50 percent, a theoretical hit is 7.5. With a share of 40
            // and 3 shots, the part is 3 for one shot and the pair is 6 to 12 for all shots.
            const double s = engine::asNumber(*share);
            part = hit * s / 100;
            pair = std::pair{a * pct / 100 * s / 100 * n, b * pct / 100 * s / 100 * n};
        };
        apply("armor", result.kHpArmor, result.theoreticalAttackInfo.kHpArmor);
        apply("life", result.kHpLife, result.theoreticalAttackInfo.kHpLife);
    }

    const Record& delivered = deliveredData();
    if (!delivered.is_null() && area == 1) {
        result.kHpSpecial = delivered;
    }
    // Must come last, as it replaces the armor and life parts worked out above; the special data
    // and the theoretical pairs stay.
    if (videoModeActive(ports())) {
        result.kHpArmor = 200;
        result.kHpLife = 100;
    }
    return result;
}
