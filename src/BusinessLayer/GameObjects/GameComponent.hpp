#pragma once
// A live implant component in the stock: shown as an image, saved as its identity only (a restored
// component stands at level 1 with the catalogue values).

#include "BusinessLayer/BaseObjects/BaseComponent.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"

class GameComponent : public GameObject {
public:
    explicit GameComponent(GameObjectInit init);

    // The text key "component." + the catalogue title.
    std::string name() const override;
    const ResourceType* unitType() const override;
    bool hasSpineObject() const override { return false; }
    // {id, typeId, uniqId}.
    Record dataForSave() const override;
    std::string avatarPath() const;
    // The feature a reward shows of the component: the first that is no medal; nullptr without one.
    const Resource* shownFeature();
    // Ids up to 6 are implants, shown as a number of generations.
    bool isImplant() const;
    ConverterViewParams converterViewParams() override;
    std::optional<ActiveEvents> checkActiveEvents() override { return std::nullopt; }

    bool calculateWithPercent() const;
};
