#pragma once
// The root of the live space bodies: what the space map, the planet scene and the galaxy cursor ask of a
// planet system, a planet, a hole, a pump or a cell. The generated bodies behind the black hole answer the same
// operations.

#include "BusinessLayer/BaseObjects/BaseSpaceBody.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"

#include <optional>
#include <string>

class GameSpaceBody : public GameObject {
public:
    explicit GameSpaceBody(GameObjectInit init);

    virtual std::optional<Coordinates> coordinates() const;
    // The body's part of the player's location ({planetSystemId, planetId, holeIds, holeId}, "-1" for none).
    virtual Record idData() const { return Record::object(); }
    // The title's `name` key, else the id.
    std::string name() const override;
    // The title's text keys; empty when the title lacks them.
    std::string description() const override;
    virtual std::string descriptionOrbit() const;
    // The catalogue children of a list; nullptr without one.
    const BaseSpaceBody::Children* capacityForType(const ResourceType* type) const;

    // Planet systems: the suns, where the black hole leads and the caption of its button.
    virtual Record colors() const { return Record::array(); }
    virtual std::string toBlackHoleId() const { return {}; }
    virtual std::string toBlackholeTitle() const { return {}; }
    virtual bool isGenerated() const { return false; }
    // Planets: the landing places and the surface; nullptr when the body has no such list.
    virtual const CapacityContents* holes() const { return nullptr; }
    virtual const CapacityContents* pomps() const { return nullptr; }
    virtual const CapacityContents* cells() const { return nullptr; }
    virtual bool isLandingAvaliablel() const { return false; }

protected:
    // The text key `key` of the title record, or nothing.
    std::optional<std::string> titleKey(const char* key) const;
    // The contents of one list of _capacity, or nullptr.
    const CapacityContents* capacityList(const std::string& name) const;
};
