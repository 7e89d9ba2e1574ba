/*
 * Checks the fixed tables of resource types: which groups and members exist, that lookups lead to
 * the table's own entries, the order of ranks, the mission sort indexes and the views of features.
 * Most tests need nothing but ResourceTypes itself; the last one also reads the interface texts
 * from the source tree, found through an environment variable. The tests share no state and can
 * run in any order. A new type may need changes here and in the texts of three languages.
 */
#include "BusinessLayer/ResourceTypes.hpp"

#include <engine/files.hpp>
#include <engine/record.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Collects the names into a set, so that a comparison catches both missing and extra members and
// ignores the order of the table.
std::set<std::string> memberNames(const ResourceGroup& group)
{
    std::set<std::string> names;
    for (const auto& [name, type] : group.types) {
        names.insert(name);
    }
    return names;
}

TEST(ResourceTypes, CompleteGroupsHoldExactlyTheirMembers)
{
    struct Case {
        const char* group;
        std::set<std::string> members;
    };
    const Case cases[] = {
        {"ship", {"stock", "jumper", "converter", "hangar", "apartments", "bolids", "buildings"}},
        {"stock", {"containers", "spacesuits", "reagents", "trophies", "partners", "components", "embrions"}},
        {"apartments", {"partners"}},
        {"units",
         {"workers", "soldiers", "spacesuits", "gray", "beast", "flora", "bears", "tiles", "anubis", "iglun", "polzun",
          "hodun", "slug", "zavr", "pandalorec"}},
        {"buildings", {"human"}},
        {"ore", {"stones", "flora", "fauna"}},
    };
    for (const Case& c : cases) {
        const ResourceGroup* group = ResourceTypes::group(c.group);
        // The pointer is used on the next line, so a missing group has to stop the test here.
        ASSERT_NE(group, nullptr) << c.group;
        EXPECT_EQ(memberNames(*group), c.members) << c.group;
    }
    // These groups are only checked for existence, so members can be added to them without
    // touching this test.
    for (const char* group :
         {"features", "missions", "ranks", "transitions", "planet", "elements", "shopship", "production"}) {
        EXPECT_NE(ResourceTypes::group(group), nullptr) << group;
    }
}

TEST(ResourceTypes, EntriesAreUniqueAndKnowTheirGroup)
{
    for (const auto& [groupName, group] : ResourceTypes::groups()) {
        EXPECT_EQ(group.name, groupName);
        EXPECT_EQ(group.parentType, "");
        for (const auto& [name, type] : group.types) {
            EXPECT_EQ(type.name, name);
            EXPECT_EQ(type.parentType, groupName);
            // Compares addresses: a lookup must hand out the entry in the table, not an equal
            // copy, because the tests below tell types apart by pointer.
            EXPECT_EQ(ResourceTypes::type(groupName, name), &type);
        }
    }
    // Names repeat across groups, yet each group has its own entry.
    EXPECT_NE(ResourceTypes::type("units", "flora"), ResourceTypes::type("ore", "flora"));
    EXPECT_NE(ResourceTypes::type("stock", "partners"), ResourceTypes::type("apartments", "partners"));
    EXPECT_EQ(ResourceTypes::type("features", "armor")->key(), "features.armor");
}

TEST(ResourceTypes, MissingEntriesAreNothing)
{
    // Several of these names exist in another group, such as workers in units, so the lookup must
    // not fall back to a search across groups. An unknown group and an empty name give null too.
    const std::pair<const char*, const char*> missing[] = {
        {"stock", "workers"},      {"stock", "elements"}, {"stock", "freezed"}, {"buildings", "kseno"},
        {"apartments", "persons"}, {"nogroup", "armor"},  {"features", ""}};
    for (const auto& [group, name] : missing) {
        EXPECT_EQ(ResourceTypes::type(group, name), nullptr) << group << "." << name;
    }
    EXPECT_EQ(ResourceTypes::group("nogroup"), nullptr);
}

TEST(ResourceTypes, RanksRiseInTheirOrder)
{
    const char* expected[] = {"recruit", "unter", "sergeant", "lieutenant", "captain", "major", "colonel", "general"};
    const auto& ranks = ResourceTypes::ranksInOrder();
    // Guards the loop below, which uses one index for both lists.
    ASSERT_EQ(ranks.size(), std::size(expected));
    for (size_t i = 0; i < ranks.size(); ++i) {
        EXPECT_EQ(ranks[i]->name, expected[i]);
        // The medals are optional, so their presence is checked before the value is read; the
        // comparison with the previous rank relies on that too.
        ASSERT_TRUE(ranks[i]->medals.has_value());
        if (i > 0) {
            // Strictly greater: two ranks with the same number of medals would fail.
            EXPECT_GT(*ranks[i]->medals, *ranks[i - 1]->medals);
        }
    }
    EXPECT_EQ(*ranks.front()->medals, 0);
}

TEST(ResourceTypes, MissionsHaveDistinctSortIndexes)
{
    std::set<int> seen;
    for (const auto& [name, type] : ResourceTypes::group("missions")->types) {
        ASSERT_TRUE(type.sortIndex.has_value()) << name;
        // insert reports false in second when the index was already there, which names the mission
        // that repeats it.
        EXPECT_TRUE(seen.insert(*type.sortIndex).second) << name;
    }
    // As no index may repeat, fourteen indexes also means fourteen missions; a new mission has to
    // raise this number.
    EXPECT_EQ(seen.size(), 14u);
}

TEST(ResourceTypes, FeaturesCarryTheirViews)
{
    for (const auto& [name, type] : ResourceTypes::group("features")->types) {
        ASSERT_TRUE(type.infoView && type.priceView) << name;
        EXPECT_FALSE(type.infoView->icon.empty()) << name;
    }
    // These five must also have a view for the resource panel; armor, checked after the loop, must
    // have none.
    for (const char* main : {"energy", "food", "metals", "science", "bombs"}) {
        const ResourceType* type = ResourceTypes::type("features", main);
        ASSERT_TRUE(type->resourcePanelView) << main;
        EXPECT_FALSE(type->resourcePanelView->icon.empty());
    }
    EXPECT_FALSE(ResourceTypes::type("features", "armor")->resourcePanelView);
    EXPECT_TRUE(ResourceTypes::type("features", "life")->onlyPositive);
}

// Every type has a title in each language of the shipped interface texts.
TEST(ResourceTypes, EveryTitleIsInTheShippedTexts)
{
    const char* source = std::getenv("VORLUNE_SOURCE_DIR");
    // An unset variable fails the test instead of skipping it, and stops it before a path is built
    // from a null pointer.
    ASSERT_NE(source, nullptr);
    const auto text = engine::readFile(std::filesystem::path(source) / "content/initData/Locales/Interface.json");
    ASSERT_TRUE(text);
    const auto texts = engine::parseRecord(*text);
    ASSERT_TRUE(texts);
    for (const char* language : {"en", "ru", "de"}) {
        const engine::Record entry = engine::getRecord(*texts, language);
        for (const auto& [groupName, group] : ResourceTypes::groups()) {
            for (const auto& [name, type] : group.types) {
                // The lookup uses the group and name together, as in "units.flora", so names that
                // repeat across groups each need their own title.
                EXPECT_FALSE(engine::getString(entry, type.key()).empty()) << language << " " << type.key();
            }
        }
    }
}

} // namespace
