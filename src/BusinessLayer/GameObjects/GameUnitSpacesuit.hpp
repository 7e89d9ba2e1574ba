#pragma once
// The crew member: born in a house, it counts its missions, earns medals and ranks (each rank raises its
// personal values for good), falls back to its born values when it dies and keeps its raised maxima in saves.

#include "BusinessLayer/GameObjects/GameUnit.hpp"

#include <map>
#include <optional>
#include <string>

struct RankData {
    // Of the rank's type, holding the medal count.
    Resource rank;
    std::string rankKey;
    // Of the next rank's type, holding its threshold; nothing at general (or below recruit).
    std::optional<Resource> maxMedals;
};

// How the sale shop (the citadel's evolution targets) shows a crew member.
struct SaleshopViewParams {
    std::string avatarPath;
    ContentSize avatarSize;
    ContentSize avatarConvertSize;
    ContentSize avatarOffset;
};

class GameUnitSpacesuit : public GameUnit {
public:
    explicit GameUnitSpacesuit(GameObjectInit init);

    // The four personal values, in the order they are taken over.
    static const std::vector<std::string>& personalFeatures();

    const ResourceType* unitType() const override { return ResourceTypes::type("stock", "spacesuits"); }
    // The text of the key in the custom parameter `name`.
    std::string name() const override;
    std::string description() const override { return idText("spacesuite", "_dscrp"); }
    Record spineData() const override;
    ConverterViewParams converterViewParams() override;
    SaleshopViewParams saleshopViewParams() const;

    // Mission type name -> its current option (level reached and counter).
    std::map<std::string, CurrentOption*> missions();
    RankData rankData() const;
    // A mission counter moves and may earn medals, a rank and its bonus; any other option as a live unit's.
    bool setCurrentValueForOption(const Record& value, const ResourceType* type) override;
    // Takes the source's current life, response, accuracy and intellect as its level-1, current and born values.
    void newBornUnitParamsFromEmbrion(GameObject& source);
    // Back to the born values (a death).
    void setBornParams() override;
    // The live unit's record with the maxima of the personal values among the custom parameters.
    Record dataForSave() const override;

private:
    void setMission(CurrentOption& mission, const ResourceType* type, const Record& value);
    void giveRankBonus();
};
