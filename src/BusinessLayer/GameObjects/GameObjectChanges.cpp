// Upgrades, repairs, converter values and implants of the live objects.
#include "BusinessLayer/GameObjects/GameComponent.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "Utils/Helpers.hpp"

#include <cmath>

// Applies finished upgrades, repairs and implants to a live object by rewriting the value of one
// of its options. The short public methods forward to gameObject-prefixed ones that hold the
// shared behaviour. An upgrade steps the option along the catalogue levels, a repair adds to the
// current value, and an implant lets a receiver compute a converter value, which
// finishUpdateConverter writes into the levels, the default and the current value. In all these
// paths setCurrentValueForOption comes last.
InfoOption GameObject::createInfoOption(const ResourceType* type)
{
    return gameObjectCreateInfoOption(type);
}

InfoOption GameObject::gameObjectCreateInfoOption(const ResourceType* type)
{
    return InfoOption(*this, type);
}

void GameObject::finishUpdateForOptionType(const ResourceType* type)
{
    gameObjectFinishUpdateForOptionType(type);
}

void GameObject::gameObjectFinishUpdateForOptionType(const ResourceType* type)
{
    if (!type) {
        return;
    }
    std::vector<OptionLevel>* levels = _baseObject->levelsForOption(type->parentType, type->name);
    CurrentOption* option = currentOptionFor(type);
    // Levels count from 1, so an option with index 0 has no level to step from and is left alone.
    if (!levels || !option || option->index < 1) {
        return;
    }
    // Past the last level nothing moves.
    if (option->index >= static_cast<int64_t>(levels->size())) {
        return;
    }
    option->index += 1;
    // The index has already moved, so taking 1 off gives the vector position: from level 2 the
    // index becomes 3 and entry [2] is read.
    const Record value = (*levels)[static_cast<size_t>(option->index - 1)].rawValue();
    setCurrentValueForOption(value, type);
}

void GameObject::finishRepairForOptionType(const RepairRequest& request)
{
    Resource* current = getCurrentObjectForOption(request.option);
    const double now = current ? engine::asNumber(current->getValue()) : 0;
    double amount = 0;
    if (request.value) {
        // The sign is dropped, so a request of -30 adds 30, just as 30 does.
        amount = std::fabs(*request.value);
    } else {
        amount = avaliableIncrementValueForOption(request.option).value_or(0);
    }
    // The negated test also turns away NaN, which a plain amount <= 0 would let through.
    if (!(amount > 0)) {
        return;
    }
    setCurrentValueForOption(numberRecord(now + amount), request.option);
}

void GameObject::finishUpdateConverter(const ConverterChange& change)
{
    gameObjectFinishUpdateConverter(change);
}

void GameObject::gameObjectFinishUpdateConverter(const ConverterChange& change)
{
    const ResourceType* type = change.option;
    if (!type) {
        return;
    }
    std::vector<OptionLevel>* levels = _baseObject->levelsForOption(type->parentType, type->name);
    if (!levels || levels->empty()) {
        return;
    }
    CurrentOption* option = currentOptionFor(type);
    if (option && option->index >= 1 && option->index <= static_cast<int64_t>(levels->size())) {
        (*levels)[static_cast<size_t>(option->index - 1)].resource.setValue(change.updateValue);
    }
    // The first level is rewritten whatever level the option is on: at index 3 of 5, entries [2]
    // and [0] both get the value.
    levels->front().resource.setValue(change.updateValue);
    if (option) {
        option->setNewDefaultValue(change.updateValue);
    }
    setCurrentValueForOption(change.updateValue, type);
}

void GameObject::implementComponent(GameObject& component)
{
    // A component carries one feature besides its medal.
    const CurrentOption* feature = nullptr;
    auto features = component.currentOptions().find("features");
    if (features != component.currentOptions().end()) {
        for (const auto& [name, option] : features->second) {
            if (name != "medal") {
                feature = &option;
                break;
            }
        }
    }
    if (!feature || !feature->resource._resourceType) {
        return;
    }
    const ResourceType* type = feature->resource._resourceType;

    // The component is listed before a receiver is looked for, so its entry stays even when no
    // object takes the feature.
    if (Record* details = installedDetails()) {
        Record detail = Record::object();
        detail["id"] = component.id();
        if (const auto typeId = component.typeId()) {
            detail["typeId"] = *typeId;
        }
        if (!details->is_array()) {
            *details = Record::array();
        }
        details->push_back(std::move(detail));
    }

    GameObject* receiver = selfUpdateObjectForType(type);
    if (!receiver) {
        return;
    }
    ConverterInput input;
    input.feature = feature->resource;
    if (const auto* item = dynamic_cast<const GameComponent*>(&component)) {
        input.calculateWithPercent = item->calculateWithPercent();
    }
    // The value is computed and stored on the receiver, which need not be this object.
    const ConverterResult result = receiver->createInfoOption(type).converterUpdateValue(input);
    receiver->finishUpdateConverter({type, result.updateValueString});
}

std::optional<ActiveEvents> GameObject::checkActiveEvents()
{
    return std::nullopt;
}
