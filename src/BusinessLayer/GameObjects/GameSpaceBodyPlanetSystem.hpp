#pragma once
// A live planet system of the galaxy: its visits and custom params; its black hole leads to the generated
// system "0".

#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"

class GameSpaceBodyPlanetSystem : public GameSpaceBody {
public:
    using GameSpaceBody::GameSpaceBody;

    static GameObjectPtr newWithData(GameObjectInit init);

    Record idData() const override;
    Record colors() const override;
    std::string toBlackHoleId() const override { return "0"; }
    std::string toBlackholeTitle() const override { return "ship.toBlachole"; }
    bool isGenerated() const override { return false; }
    // Visits grow by the delta without a limit; other options by the common rule.
    bool incCurrentValueForOption(double delta, const ResourceType* type) override;
};
