// The hit-point badge and the damage preview as the battle draws them: which lines and parts they hold, their
// texts, places and plates, for the kinds of records the rules send.
#include "GameViews/BattleView/HpBadges.hpp"

#include "Utils/ui.hpp"

#include <engine/testing.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using hpbadge::createAttackInfoBadge;
using hpbadge::createHpBadge;

// "name=text" of every named part of the group, in drawing order.
std::vector<std::string> partsOf(const engine::Group& group)
{
    // Children are listed in stored order and the cases compare whole vectors, so a missing part,
    // an extra one or a swapped pair fails the test. A child that is no group, or that holds no
    // text object, still yields an entry with nothing after the sign, such as "previewStatus=".
    std::vector<std::string> parts;
    for (const auto& child : group.children()) {
        std::string text;
        if (child->isGroup()) {
            // Each text object found overwrites the one before, so a line with several texts is
            // represented by its last.
            for (const auto& inner : static_cast<engine::Group&>(*child).children()) {
                if (auto* shown = dynamic_cast<ui::TextObject*>(inner.get())) {
                    text = shown->getText();
                }
            }
        }
        parts.push_back(child->name + "=" + text);
    }
    return parts;
}

// Returns the first child of that name, or null when there is none. The group keeps ownership, so
// the badge has to outlive the pointer.
engine::DisplayObject* part(const engine::Group& group, const std::string& name)
{
    for (const auto& child : group.children()) {
        if (child->name == name) {
            return child.get();
        }
    }
    return nullptr;
}

class HpBadges : public ::testing::Test {
protected:
    engine::testing::TestDriver driver;
};

TEST_F(HpBadges, TheBadgeHoldsALineForEachPoolPresentAndTheRobberyChance)
{
    struct Case {
        const char* what;
        hpbadge::HpBadgeParams params;
        std::vector<std::string> parts;
        // Expected y of the life line: 24 when an armour line comes with it, 0 when it stands
        // alone. In rows without a life line the value is not read.
        float lifeY;
    };
    const Case cases[] = {
        {"an obstacle", {HpValues{20, std::nullopt, std::nullopt}, std::nullopt}, {"hpArmor=20"}, 0},
        {"armour 0 and life 35", {HpValues{0, 35, std::nullopt}, std::nullopt}, {"hpArmor=0", "hpLife=35"}, 24},
        {"no armour pool", {HpValues{std::nullopt, 35.4, std::nullopt}, std::nullopt}, {"hpLife=35"}, 0},
        {"a robber container", {std::nullopt, 45}, {"hpResponse=45%"}, 0},
        {"nothing: the badge is hidden", {HpValues{}, std::nullopt}, {}, 0},
    };
    for (const Case& c : cases) {
        auto badge = createHpBadge(c.params);
        EXPECT_EQ(partsOf(*badge), c.parts) << c.what;
        if (auto* life = part(*badge, "hpLife")) {
            EXPECT_FLOAT_EQ(life->y, c.lifeY) << c.what;
        }
    }
}

TEST_F(HpBadges, ThePreviewShowsTheStatusTheBarrierOrTheDamageWithItsCriticalChance)
{
    // The arguments are the pools left after the hit; the ranges are fixed at 5 to 10 for life and
    // 8 to 9 for armour. With both pools the preview adds them: 5 + 8 = 13 and 10 + 9 = 19. Dealt
    // independently it shows 8~10, the larger low end and the larger high end. Without a life pool
    // armour's 8~9 remains.
    const auto pairs = [](std::optional<double> armour, std::optional<double> life) {
        AttackOutcome outcome;
        outcome.kHpArmor = armour;
        outcome.kHpLife = life;
        outcome.toDamageLife = std::pair{5.0, 10.0};
        outcome.toDamageArmor = std::pair{8.0, 9.0};
        return outcome;
    };
    // A repair is a negative damage range: -20 to -10 is expected as "20~10", with the signs
    // dropped and the order kept.
    AttackOutcome repair;
    repair.kHpArmor = 10;
    repair.toDamageArmor = std::pair{-20.0, -10.0};
    AttackOutcome cloud = pairs(10, 20);
    cloud.kHpSpecial = engine::Record{{"option", "cloud"}};
    AttackOutcome paralyzed = pairs(10, 20);
    paralyzed.kHpSpecial = engine::Record{{"option", "paralyzed"}};

    struct Case {
        const char* what;
        AttackInfoParams params;
        bool independent;
        std::vector<std::string> parts;
    };
    // An absent critical chance is not the same as 0: without a value there is no previewCritical
    // part, while 0 is shown as "0%".
    const auto record = [](std::optional<AttackOutcome> outcome, std::optional<double> critical = std::nullopt,
                           std::optional<double> accuracy = std::nullopt, bool barriers = false) {
        AttackInfoParams params;
        params.show = true;
        params.damageData = std::move(outcome);
        params.critical = critical;
        params.accuracy = accuracy;
        params.barriers = barriers;
        return params;
    };
    // A chance of 130 is capped at 100%, and an accuracy of 34.2 shows as 35%, so the fraction
    // goes up. A status leaves neither a damage part nor the critical chance of 10 that its record
    // carries.
    const Case cases[] = {
        {"no critical chance", record(pairs(10, 20), 0), false, {"previewCritical= 0%", "previewDamage= 13~19"}},
        {"a chance over 100", record(pairs(10, 20), 130), false, {"previewCritical= 100%", "previewDamage= 13~19"}},
        {"damage dealt independently", record(pairs(10, 20)), true, {"previewDamage= 8~10"}},
        {"a target without a life pool", record(pairs(10, std::nullopt)), false, {"previewDamage= 8~9"}},
        {"a repair", record(repair), false, {"previewRepair= 20~10"}},
        {"a status without an icon", record(cloud, 10), false, {}},
        {"a status with its icon", record(paralyzed, 10), false, {"previewStatus="}},
        {"an object in the line of fire",
         record(pairs(10, 20), std::nullopt, 34.2, true),
         false,
         {"previewBarrier= 35%"}},
    };
    for (const Case& c : cases) {
        auto preview = createAttackInfoBadge(c.params, c.independent);
        EXPECT_EQ(partsOf(*preview), c.parts) << c.what;
    }

    // Side by side around the object's centre.
    auto both = createAttackInfoBadge(record(pairs(10, 20), 0), false);
    EXPECT_LT(part(*both, "previewDamage")->x, 0);
    EXPECT_GT(part(*both, "previewCritical")->x, 0);
    // A barrier's chance is red.
    auto barrier = createAttackInfoBadge(record(pairs(10, 20), std::nullopt, 50, true), false);
    const auto& line = static_cast<engine::Group&>(*part(*barrier, "previewBarrier"));
    // The text has to be the last child of the line; an object of another type there gives null
    // and stops at the assertion.
    auto* text = dynamic_cast<ui::TextObject*>(line.children().back().get());
    ASSERT_TRUE(text);
    EXPECT_FLOAT_EQ(text->textObject->fill.color.r, 1.0f);
    EXPECT_NEAR(text->textObject->fill.color.g, 64 / 255.0, 1e-3);
}

} // namespace
