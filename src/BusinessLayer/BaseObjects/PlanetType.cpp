/*
 * Derives art paths and shader numbers from a planet id and its parameter record. The path getters
 * differ only in the key and suffix they hand to artPath, which picks the file stem. The cloud
 * getters read the same record, and visualParams combines them with the id to choose its seven
 * numbers.
 */
#include "BusinessLayer/BaseObjects/PlanetType.hpp"

#include <engine/random.hpp>

#include <cmath>

PlanetType::PlanetType(std::string id, Record params)
    : _id(std::move(id)), _params(params.is_object() ? std::move(params) : Record::object())
{
}

std::string PlanetType::artPath(const std::string& key, const std::string& suffix) const
{
    std::string stem = _id;
    if (const Record* files = engine::findField(_params, "files")) {
        if (const Record* own = engine::findField(*files, key); own && (own->is_string() || own->is_number())) {
            stem = engine::asString(*own);
        }
    }
    return "GameResources/planets/" + stem + "_" + key + suffix;
}

std::string PlanetType::textureBg() const
{
    return artPath("texture", "@2x.jpg");
}

std::string PlanetType::textureBg_mini() const
{
    return artPath("texture_mini", "@2x.jpg");
}

std::string PlanetType::battleBg() const
{
    return artPath("battle-bg", "@2x.jpg");
}

std::string PlanetType::battleTileBg(const std::string& tileImageName) const
{
    return artPath("battle-" + tileImageName, "@2x.png");
}

std::string PlanetType::runnerBg() const
{
    return artPath("runner-bg", "@2x.png");
}

std::string PlanetType::runnerFg() const
{
    return artPath("runner-fg", "@2x.png");
}

std::string PlanetType::runnerGroundBg() const
{
    return artPath("runner-ground", "@2x.png");
}

std::string PlanetType::runnerSkyBg() const
{
    return artPath("runner-sky", "@2x.jpg");
}

std::optional<Record> PlanetType::cloudColors() const
{
    const Record* color = engine::findField(_params, "cloudColor");
    if (!color || color->is_null()) {
        return std::nullopt;
    }
    return *color;
}

std::optional<Record> PlanetType::cloudParams() const
{
    const Record* params = engine::findField(_params, "cloudParams");
    if (!params || params->is_null()) {
        return std::nullopt;
    }
    return *params;
}

std::array<double, 7> PlanetType::visualParams() const
{
    double speed = 0;
    if (_id == "12" || _id == "24") {
        speed = 0.5;
    } else {
        const auto number = engine::textToNumber(_id);
        // An id that does not read as a number takes the odd branch, whose speed starts at 0.52.
        const bool even = number && std::fmod(*number, 2.0) == 0;
        speed = even ? 0.42 + engine::random() * 0.06 : 0.52 + engine::random() * 0.05;
    }
    if (_id == "18") {
        return {1, 1, 0.65, speed, speed, 0, 0.8};
    }
    // Only cloudColor decides this, so cloudParams without a colour has no effect on the result.
    if (!hasClouds()) {
        return {0, 0, 0.01, speed, speed, 0, 0};
    }
    const Record params = cloudParams().value_or(Record::object());
    return {0.6,
            0,
            0.01,
            speed,
            speed,
            engine::getNumber(params, "cloudsHeight", 0.5),
            engine::getNumber(params, "cloudsAlpha", 0.5)};
}
