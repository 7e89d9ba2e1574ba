#pragma once
// The planet system behind the black hole: one sun; its black hole leads home. It is never saved and counts no
// visits.

#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"

class GeneratedPlanetSystem : public GameSpaceBody {
public:
    // `color` is the sun colour record {main, secondary}.
    explicit GeneratedPlanetSystem(Record color);

    const std::string& id() const override { return _systemId; }
    Record idData() const override;
    Record colors() const override { return Record::array({_color}); }
    std::string toBlackHoleId() const override { return "1"; }
    std::string toBlackholeTitle() const override { return "ship.toHome"; }
    bool isGenerated() const override { return true; }
    Record dataForSave() const override { return Record(); }
    bool incCurrentValueForOption(double, const ResourceType*) override { return false; }
    Resource* getCurrentObjectForOption(const ResourceType*) override { return nullptr; }

    Record _color;

private:
    std::string _systemId = "0";
};
