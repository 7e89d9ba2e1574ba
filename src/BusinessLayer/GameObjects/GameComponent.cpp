/*
 * Presents a stock component to the screens and the save: text key, art path, reward feature and a
 * short save record. What depends on the catalogue is read by casting the base object to
 * BaseComponent, and a base object of another kind falls back to a neutral answer.
 */
#include "BusinessLayer/GameObjects/GameComponent.hpp"

GameComponent::GameComponent(GameObjectInit init) : GameObject(std::move(init)) {}

bool GameComponent::calculateWithPercent() const
{
    const auto* base = dynamic_cast<const BaseComponent*>(&baseObject());
    return base && base->calculateWithPercent;
}

std::string GameComponent::name() const
{
    const auto* base = dynamic_cast<const BaseComponent*>(&baseObject());
    return "component." + (base ? base->_title : std::string());
}

const ResourceType* GameComponent::unitType() const
{
    return ResourceTypes::type("stock", "components");
}

Record GameComponent::dataForSave() const
{
    Record record = Record::object();
    record["id"] = id();
    if (const auto type = typeId()) {
        record["typeId"] = *type;
    }
    // No params are written, so changed options do not survive a save.
    record["uniqId"] = uniqId();
    return record;
}

std::string GameComponent::avatarPath() const
{
    return "GameResources/units/components/" + id() + "/" + typeId().value_or("") + "/avatar@2x.png";
}

const Resource* GameComponent::shownFeature()
{
    // The answer points into the live options and is valid only while they stay unchanged.
    const auto features = currentOptions().find("features");
    if (features == currentOptions().end()) {
        return nullptr;
    }
    for (const auto& [name, option] : features->second) {
        if (name != "medal") {
            return &option.resource;
        }
    }
    return nullptr;
}

bool GameComponent::isImplant() const
{
    // An id that does not parse as a number counts as 0 and so passes too.
    return engine::textToNumber(id()).value_or(0) <= 6;
}

ConverterViewParams GameComponent::converterViewParams()
{
    ConverterViewParams params;
    params.avatarPath = avatarPath();
    params.avatarSize = ContentSize{100, 100};
    params.avatarConvertSize = ContentSize{100, 100};
    params.showCheckOptions = false;
    return params;
}
