#pragma once
// Placeholder skeletons: a small figure (body, head, arm and a fire point) with one animation per name the game
// plays, written as skeleton JSON of the older 3.x format, "3.8" or "4.0" with its atlas and page image.

#include "common/ToolSupport.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// The animation names of a named set ("unit", "building", "ship"), or nothing for an unknown set.
std::vector<std::string> skeletonAnimationSet(const std::string& name);

// Checks a skeleton entry; a ToolError names the fault.
void checkSkeletonRecipe(const Record& recipe, const std::string& where);

// The files an entry makes beside its skeleton file: "<stem>.json", "<stem>.atlas" and the page "<stem>.png".
// An entry's "atlas" names its atlas file in the skeleton's folder instead.
std::vector<std::string> skeletonOutputs(const std::string& path, const std::string& atlas = "");

// The skeleton record in the entry's version, the atlas text and the page image's PNG bytes.
Record skeletonRecord(const Record& recipe);
std::string skeletonAtlas(const Record& recipe);
std::string skeletonPage(const Record& recipe);

// Writes the entry's three files under `outDir`; the skeleton JSON is enciphered like the data files.
void makeSkeleton(const Record& recipe, const std::filesystem::path& outDir);

} // namespace tools
