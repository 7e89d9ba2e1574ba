#pragma once
// The layer table (layers.txt) and the include checker the `layers` test runs over the source tree.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace layers {

class LayerTable {
public:
    // The table written in the text; nullopt with `error` naming the line when it is malformed.
    static std::optional<LayerTable> parse(const std::string& text, std::string& error);

    // The layer of a file by its path from the repository root; empty when it is in none.
    std::string layerOf(const std::string& path) const;
    // The layer of an outside include by its name ("SDL_ttf.h"); empty when it is free.
    std::string externalOf(const std::string& include) const;
    bool allows(const std::string& from, const std::string& to) const;
    // The screen area of a module path ("GameViews.SpaceScene.GalaxyView"); a module in no listed area is an
    // area of its own ("GameViews.X").
    std::string areaOf(const std::string& modulePath) const;

private:
    std::vector<std::pair<std::string, std::string>> prefixes_;
    std::vector<std::pair<std::string, std::string>> externals_;
    std::map<std::string, std::set<std::string>> allowed_;
    std::map<std::string, std::string> moduleAreas_;
};

// The module path of a file below src/ ("src/GameViews/SpaceScene/GalaxyView.cpp" ->
// "GameViews.SpaceScene.GalaxyView"); empty for a file elsewhere.
std::string modulePathOf(const std::string& path);

// Every forbidden include of the C++ files below `folders` of `root`, as "file:line: message".
std::vector<std::string> checkTree(const std::filesystem::path& root, const std::vector<std::string>& folders,
                                   const LayerTable& table);

} // namespace layers
