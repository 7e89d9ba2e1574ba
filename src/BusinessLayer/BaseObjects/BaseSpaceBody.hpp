#pragma once
// The root of the catalogue space bodies (planet systems, planets, holes, pumps, cells): their title keys,
// their place on the system map and, for planets, their child bodies.

#include "BusinessLayer/BaseObjects/BaseObject.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

class BaseSpaceBody : public BaseObject {
public:
    using Children = std::map<std::string, std::unique_ptr<BaseObject>>;

    explicit BaseSpaceBody(const BaseData& data);

    static Coordinates coordinatesNew(double x, double y, double d) { return Coordinates(x, y, d); }

    const std::optional<Coordinates>& coordinates() const { return _coordinates; }
    // The `title` record {name, text, orbit, system} of text keys; nothing when the entry has none.
    const std::optional<Record>& titleData() const { return _titleData; }
    // The child bodies of the list the type names (holes, pomps, cells) not yet handed to a live body;
    // nullptr when the body has no such list.
    const Children* capacityForType(const ResourceType* type) const;
    // Hands a child list over to the live body built on this one (once; empty afterwards).
    Children takeChildren(const std::string& listName);

    std::optional<Record> _titleData;
    std::map<std::string, Children> _capacity;

protected:
    // Gives the body a one-level option of the features group when its entry has none.
    void ensureFeature(const std::string& name, double value);
};
