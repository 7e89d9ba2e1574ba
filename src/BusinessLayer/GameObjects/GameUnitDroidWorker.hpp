#pragma once
// Live unit of the worker droids: they carry standard containers of their own, the first of which holds their
// capacity, and always attack with their second attack animation.

#include "BusinessLayer/GameObjects/GameUnitDroid.hpp"

class GameUnitDroidWorker : public GameUnitDroid {
public:
    explicit GameUnitDroidWorker(GameObjectInit init);

    const ResourceType* unitType() const override { return ResourceTypes::type("units", "workers"); }
    std::string name() const override { return idText("worker", "_name"); }
    std::string description() const override { return idText("worker", "_dscrp"); }
    ConverterViewParams converterViewParams() override
    {
        return avatarConverterLook("GameResources/interface/shop/shop-machinery-worker-" + id() + "@2x.png",
                                   {142.857, 171.429}, {100, 120}, {0, 0});
    }

    const std::vector<GameObjectPtr>& containersStandart() const { return _containersStandart; }
    // 1-based, the first by default; nullptr when there is no such container.
    GameObject* containerStandart(size_t index = 1) const;
    // The first weapon for damage and attack range, the first container for capacity, else the worker.
    GameObject* selfUpdateObjectForType(const ResourceType* type) override;
    SkeletonAnimationType attackAnimationType(std::optional<int64_t> btnkey = std::nullopt) const override;
    std::optional<Record> containersStandartForSave() const override;

    std::vector<GameObjectPtr> _containersStandart;
};
