#pragma once
// The one vocabulary of groups and types that names every quantity and kind of thing in the game.

#include "Utils/Constants.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a type is drawn: the icon is the image "GameResources/interface/" + icon + "@2x.png".
struct ResourceViewParams {
    std::string icon;
    // Text after amounts (may be empty).
    std::string postFix;
    std::optional<PaletteColor> tint;
};

// One entry of the vocabulary; each exists once and is referred to by its address.
struct ResourceType {
    // The name of the group the entry belongs to ("" for a group itself).
    std::string parentType;
    std::string name;
    std::optional<ResourceViewParams> infoView;
    std::optional<ResourceViewParams> priceView;
    std::optional<ResourceViewParams> resourcePanelView;
    // A live option of this type is kept at 0 or above.
    bool onlyPositive = false;
    // Ranks: the medal count from which the rank holds.
    std::optional<double> medals;
    // Missions: the order in which the crew's missions are listed.
    std::optional<int> sortIndex;

    // "<parentType>.<name>", the text key of the type's title.
    std::string key() const;
};

// A group. It is itself accepted where only a type's name is read (the ship's kind is the `ship` group).
struct ResourceGroup : ResourceType {
    std::map<std::string, ResourceType, std::less<>> types;

    // The member of that name, or nullptr.
    const ResourceType* type(std::string_view typeName) const;
};

// The global map of groups, built once on first use and never changed.
class ResourceTypes {
public:
    using Groups = std::map<std::string, ResourceGroup, std::less<>>;

    static const Groups& groups();
    // The group of that name, or nullptr.
    static const ResourceGroup* group(std::string_view groupName);
    // The member of a group, or nullptr when the group or the member is missing.
    static const ResourceType* type(std::string_view groupName, std::string_view typeName);
    // The ranks from the lowest to the highest medal threshold.
    static const std::vector<const ResourceType*>& ranksInOrder();
};
