#pragma once
// Live unit of the polzuns, which play their animations at paces of their own.

#include "BusinessLayer/GameObjects/GameUnit.hpp"

class GameUnitPolzun : public GameUnit {
public:
    explicit GameUnitPolzun(GameObjectInit init) : GameUnit(std::move(init)) {}

    const ResourceType* unitType() const override { return ResourceTypes::type("units", "polzun"); }
    std::string name() const override { return idText("polzun", "_name"); }
    Record spineData() const override
    {
        return spineDataWithRule({[](double) { return true; }, false, false});
    }
    std::shared_ptr<SkeletonObject> loadSpineObject() override;
    // Idle at a random pace, walking at 1.6, anything else at 0.9.
    static double playAnimation(SkeletonAnimationTarget& target, const SkeletonAnimationType& type, bool loop);
    InfoViewParams infoViewParams() override { return reducedInfoViewParams(); }
    ConverterViewParams converterViewParams() override { return skeletonConverterLook(0.17); }
};
