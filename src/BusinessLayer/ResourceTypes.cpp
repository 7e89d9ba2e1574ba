/*
 * Builds the vocabulary of groups and types once, on first use, and answers lookups by name with
 * pointers into it. The tables are handed out as const and live until the process ends, so callers
 * may keep those pointers and compare types by address. Features also get view data, missions a
 * sort index and ranks a medal count. Unknown names give null, which callers have to check.
 */
#include "BusinessLayer/ResourceTypes.hpp"

#include <algorithm>
#include <initializer_list>

// Gives for example "features.damage", the text key that Resource::title looks up.
std::string ResourceType::key() const
{
    return parentType + "." + name;
}

const ResourceType* ResourceGroup::type(std::string_view typeName) const
{
    const auto it = types.find(typeName);
    return it == types.end() ? nullptr : &it->second;
}

namespace {

using Groups = ResourceTypes::Groups;

// Each member records its group's name, which is what key() and checks on parentType rely on. An
// empty member list still creates the group, for callers that fill it themselves or need only the
// group.
ResourceGroup& addGroup(Groups& groups, const std::string& name, std::initializer_list<const char*> members)
{
    ResourceGroup& group = groups[name];
    group.name = name;
    for (const char* member : members) {
        ResourceType& type = group.types[member];
        type.parentType = name;
        type.name = member;
    }
    return group;
}

// Features that screens draw carry the icon "info-<name>" for option rows and prices; the five main resources
// also have their resource-panel icon.
void addFeatureViews(ResourceGroup& features)
{
    // Must match member names of the features group; a name missing there would simply get no
    // panel view.
    static const char* const mainResources[] = {"energy", "food", "metals", "science", "bombs"};
    for (auto& [name, type] : features.types) {
        const ResourceViewParams view{.icon = "info-" + name, .postFix = {}, .tint = std::nullopt};
        type.infoView = view;
        type.priceView = view;
        if (std::find(std::begin(mainResources), std::end(mainResources), name) != std::end(mainResources)) {
            type.resourcePanelView = view;
        }
    }
    // Armour and life never drop below zero.
    features.types["armor"].onlyPositive = true;
    features.types["life"].onlyPositive = true;
}

Groups build()
{
    Groups groups;
    // A member name may appear in several groups as separate types: partners is in both stock and
    // apartments, flora in both units and ore. A name alone therefore does not identify a type.
    addGroup(groups, "ship", {"stock", "jumper", "converter", "hangar", "apartments", "bolids", "buildings"});
    addGroup(groups, "stock",
             {"containers", "spacesuits", "reagents", "trophies", "partners", "components", "embrions"});
    addGroup(groups, "apartments", {"partners"});
    addGroup(groups, "units",
             {"workers", "soldiers", "spacesuits", "gray", "beast", "flora", "bears", "tiles", "anubis", "iglun",
              "polzun", "hodun", "slug", "zavr", "pandalorec"});
    addGroup(groups, "buildings", {"human"});
    addGroup(groups, "ore", {"stones", "flora", "fauna"});
    ResourceGroup& features = addGroup(
        groups, "features",
        {"accuracy",    "armor",      "attackDistance", "autorunner",  "bombs",  "capacity",       "components",
         "consumption", "containers", "crash",          "crashShip",   "damage", "energy",         "food",
         "freeze",      "fullness",   "gotMoneyPrice",  "hasBolide",   "hill",   "homeattack_res", "intellect",
         "landing",     "life",       "lifeTime",       "medal",       "metals", "minerals",       "researched",
         "response",    "science",    "seconds",        "shootsCount", "speed",  "visits"});
    // Has to follow addGroup, because the views are given only to members already in the group.
    addFeatureViews(features);

    // Listed in the order of the crew's mission table.
    static const char* const missions[] = {"sendDamage",        "critAttack",        "sendCritDamage",  "gotDamage",
                                           "killedEnemies",     "killedZavrs",       "killedRobots",    "killedGrays",
                                           "killedMonsters",    "collectContainers", "killedMountains", "healLife",
                                           "survivedInBattles", "raidTime"};
    ResourceGroup& missionGroup = addGroup(groups, "missions", {});
    // The index starts at 1, so sendDamage gets 1 and raidTime 14. It preserves the array's order,
    // which lookup by name does not carry, so moving an entry renumbers those after it.
    for (int i = 0; i < static_cast<int>(std::size(missions)); ++i) {
        ResourceType& type = missionGroup.types[missions[i]];
        type.parentType = "missions";
        type.name = missions[i];
        type.sortIndex = i + 1;
    }

    struct Rank {
        const char* name;
        double medals;
    };
    // The medal counts are all different, which gives ranksInOrder one definite order; std::sort
    // does not keep equal elements in place.
    static const Rank ranks[] = {{"recruit", 0},  {"unter", 2},  {"sergeant", 5}, {"lieutenant", 10},
                                 {"captain", 17}, {"major", 26}, {"colonel", 37}, {"general", 50}};
    ResourceGroup& rankGroup = addGroup(groups, "ranks", {});
    for (const Rank& rank : ranks) {
        ResourceType& type = rankGroup.types[rank.name];
        type.parentType = "ranks";
        type.name = rank.name;
        type.medals = rank.medals;
    }

    addGroup(groups, "transitions", {"asteroid", "conversation", "shop"});
    addGroup(groups, "planet", {"cells", "holes", "pomps"});
    addGroup(groups, "elements", {"egg"});
    // Has no members, but must exist: ShopGameShip returns the group itself as its unit type and
    // would otherwise return null.
    addGroup(groups, "shopship", {});
    addGroup(groups, "production", {});
    return groups;
}

} // namespace

const ResourceTypes::Groups& ResourceTypes::groups()
{
    // Never destroyed: objects torn down late (at exit) still read their types.
    static const Groups& all = *new Groups(build());
    return all;
}

// Searches without inserting, so an unknown name cannot add an empty group.
const ResourceGroup* ResourceTypes::group(std::string_view groupName)
{
    const Groups& all = groups();
    const auto it = all.find(groupName);
    return it == all.end() ? nullptr : &it->second;
}

// Null covers both an unknown group and an unknown member.
const ResourceType* ResourceTypes::type(std::string_view groupName, std::string_view typeName)
{
    const ResourceGroup* g = group(groupName);
    return g ? g->type(typeName) : nullptr;
}

const std::vector<const ResourceType*>& ResourceTypes::ranksInOrder()
{
    // Built on the first call and then reused. It stores pointers to the types in the permanent
    // tables, not copies, so its entries are the same addresses that type() returns.
    static const std::vector<const ResourceType*> ordered = [] {
        std::vector<const ResourceType*> list;
        if (const ResourceGroup* ranks = group("ranks")) {
            for (const auto& [name, type] : ranks->types) {
                list.push_back(&type);
            }
        }
        // Sorted by medals, from recruit at 0 to general at 50, instead of relying on the
        // container's own order.
        std::sort(list.begin(), list.end(),
                  [](const ResourceType* a, const ResourceType* b) { return a->medals < b->medals; });
        return list;
    }();
    return ordered;
}
