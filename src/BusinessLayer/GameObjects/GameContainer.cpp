/*
 * Supplies the views of an ore container in the stock with art, sizes and texts, and reports a
 * running opening job. Both view builders take their art from avatarPath, which depends on the id
 * alone, so containers of one id look the same.
 */
#include "BusinessLayer/GameObjects/GameContainer.hpp"

GameContainer::GameContainer(GameObjectInit init) : GameObject(std::move(init)) {}

std::optional<std::string> GameContainer::typeId() const
{
    return baseObject().typeId();
}

std::string GameContainer::name() const
{
    return {};
}

const ResourceType* GameContainer::unitType() const
{
    return ResourceTypes::type("stock", "containers");
}

std::optional<ActiveEvents> GameContainer::checkActiveEvents()
{
    // The job is looked up by the unique id, since several containers may share a catalogue id.
    auto event = findInfoViewEvent("containerConverterEvents", uniqId());
    if (!event) {
        return std::nullopt;
    }
    ActiveEvents events;
    events.containerConverterEvent = std::move(event);
    return events;
}

std::string GameContainer::avatarPath() const
{
    return "GameResources/units/containers/" + id() + "/avatar.png";
}

InfoViewParams GameContainer::infoViewParams()
{
    InfoViewParams params;
    params.showRepairButton = false;
    DescriptionView view;
    view.description = description();
    view.avatarPath = avatarPath();
    view.avatarSize = ContentSize{104, 109.125};
    view.offsetY = 18;
    params.descriptionView = std::move(view);
    return params;
}

ConverterViewParams GameContainer::converterViewParams()
{
    ConverterViewParams params;
    params.avatarPath = avatarPath();
    // The two sizes differ: 73.6 by 77.6 here, about 92.4 by 97 for the conversion.
    params.avatarSize = ContentSize{73.6, 77.6};
    // Scaled to 97 high with the shape of the information avatar.
    params.avatarConvertSize = ContentSize{97 * 104 / 109.125, 97};
    params.showCheckOptions = true;
    return params;
}
