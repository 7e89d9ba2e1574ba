/*
 * Answers the common questions about a space body from its catalogue object, above all the title
 * texts. name(), description() and descriptionOrbit() go through titleKey() and differ in the key
 * and the fallback. Child lists exist twice: capacityForType() reads the catalogue's,
 * capacityList() the live ones in _capacity.
 */
#include "BusinessLayer/GameObjects/GameSpaceBody.hpp"

GameSpaceBody::GameSpaceBody(GameObjectInit init) : GameObject(std::move(init)) {}

std::optional<Coordinates> GameSpaceBody::coordinates() const
{
    return _baseObject->_coordinates;
}

std::optional<std::string> GameSpaceBody::titleKey(const char* key) const
{
    const auto* body = dynamic_cast<const BaseSpaceBody*>(_baseObject.get());
    if (!body || !body->titleData()) {
        return std::nullopt;
    }
    const Record* value = engine::findField(*body->titleData(), key);
    // A number is accepted and turned into text; other kinds of value count as missing, so the
    // caller's fallback applies.
    if (!value || !(value->is_string() || value->is_number())) {
        return std::nullopt;
    }
    return engine::asString(*value);
}

std::string GameSpaceBody::name() const
{
    return titleKey("name").value_or(id());
}

std::string GameSpaceBody::description() const
{
    return titleKey("text").value_or("");
}

std::string GameSpaceBody::descriptionOrbit() const
{
    return titleKey("orbit").value_or("");
}

const BaseSpaceBody::Children* GameSpaceBody::capacityForType(const ResourceType* type) const
{
    const auto* body = dynamic_cast<const BaseSpaceBody*>(_baseObject.get());
    return body ? body->capacityForType(type) : nullptr;
}

const CapacityContents* GameSpaceBody::capacityList(const std::string& name) const
{
    if (!_capacity) {
        return nullptr;
    }
    auto found = _capacity->find(name);
    // The pointer leads into _capacity itself and lasts no longer than that entry.
    return found == _capacity->end() ? nullptr : &found->second;
}
