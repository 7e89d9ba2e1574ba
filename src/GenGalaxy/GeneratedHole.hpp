#pragma once
// The one landing place of a generated planet held by an enemy: id "1", no options, never counted.

#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"

class GeneratedHole : public GameSpaceBody {
public:
    GeneratedHole();

    const std::string& id() const override { return _holeId; }
    Record idData() const override { return Record{{"holeId", _holeId}}; }
    Record dataForSave() const override { return Record(); }
    bool incCurrentValueForOption(double, const ResourceType*) override { return false; }
    Resource* getCurrentObjectForOption(const ResourceType*) override { return nullptr; }

private:
    std::string _holeId = "1";
};
