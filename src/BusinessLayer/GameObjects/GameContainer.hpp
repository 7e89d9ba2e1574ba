#pragma once
// A live ore container in the stock: resource amounts as its features, maybe a component inside
// (customParams.componentsData); opened by the factory screen.

#include "BusinessLayer/BaseObjects/BaseContainer.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"

class GameContainer : public GameObject {
public:
    explicit GameContainer(GameObjectInit init);

    std::optional<std::string> typeId() const override;
    // Container catalogue objects keep no title: the name is empty.
    std::string name() const override;
    const ResourceType* unitType() const override;
    bool hasSpineObject() const override { return false; }
    // {containerConverterEvent} of a running opening job about this container, else nothing.
    std::optional<ActiveEvents> checkActiveEvents() override;
    std::string description() const override { return "container description"; }
    std::string avatarPath() const;
    InfoViewParams infoViewParams() override;
    ConverterViewParams converterViewParams() override;
};
