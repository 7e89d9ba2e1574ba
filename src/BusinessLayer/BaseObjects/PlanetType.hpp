#pragma once
// The look of a planet and of its surface: the art of its texture, battle ground, obstacle tiles and landing
// parallax, and the seven numbers of the planet shader. A battle map ("hangar") is a planet type too.

#include <engine/record.hpp>

#include <array>
#include <optional>
#include <string>

using engine::Record;

class PlanetType {
public:
    PlanetType(std::string id, Record params);

    const std::string& id() const { return _id; }
    const Record& params() const { return _params; }

    std::string textureBg() const;
    std::string textureBg_mini() const;
    std::string battleBg() const;
    // `tileImageName` is the tile type's imageName ("mountain_0", "stones_0", ...).
    std::string battleTileBg(const std::string& tileImageName) const;
    std::string runnerBg() const;
    std::string runnerFg() const;
    std::string runnerGroundBg() const;
    std::string runnerSkyBg() const;

    std::optional<Record> cloudColors() const;
    std::optional<Record> cloudParams() const;
    bool hasClouds() const { return cloudColors().has_value(); }
    // Cloud density, shine, light direction, rotation speed, cloud speed, cloud height, cloud alpha; the speed
    // is drawn anew at every call.
    std::array<double, 7> visualParams() const;

    // "GameResources/planets/" + stem + "_" + key + suffix, the stem being the `files` entry of the key or the id.
    std::string artPath(const std::string& key, const std::string& suffix) const;

    std::string _id;
    Record _params;
};
