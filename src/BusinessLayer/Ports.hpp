#pragma once
// What objects ask of the game model, as small interfaces declared here and implemented by the managers.
// Objects get them through their init records (BaseData, GameObjectInit) and keep them weakly, so an object
// that outlives a manager finds no answer instead of freed memory.

#include <engine/record.hpp>

#include <memory>
#include <string>
#include <vector>

class GameObject;
class TutorialPort;
class UniqIdSet;
struct ResourceType;

// A data file under initData/ as the catalogue access reads it.
struct DataFileRef {
    std::string jsonPath;
    bool iscleanfile = false;
};

struct GameUnitsParams {
    // Object records {id, typeId?, uniqId?, params?, class?}; save records fit.
    engine::Record objectsData = engine::Record::array();
    // The family key of records that name none (`class` in the records).
    std::string className;
};

// Builds live objects and reads the shipped tables (the objects manager).
class ObjectFactoryPort {
public:
    virtual ~ObjectFactoryPort() = default;
    // Live objects of the catalogue families, in record order; records that cannot be built are left out.
    virtual std::vector<std::shared_ptr<GameObject>> gameUnits(const GameUnitsParams& params) = 0;
    // The same over the building families.
    virtual std::vector<std::shared_ptr<GameObject>> gameBuildings(const GameUnitsParams& params) = 0;
    // The decoded initData/<jsonPath>.json, shared; nullptr when it cannot be read.
    virtual std::shared_ptr<engine::Record> getJsonData(const DataFileRef& file) = 0;
    // The uniqIds of the live objects this factory builds.
    virtual const std::shared_ptr<UniqIdSet>& uniqIds() const = 0;
};

// The counters of the main resources on the resource panel (the game model).
class MainResourcesPort {
public:
    virtual ~MainResourcesPort() = default;
    virtual bool isMainResourceOption(const ResourceType* type) const = 0;
    virtual void updateGamePanelValues(bool animated, const std::vector<const ResourceType*>& types) = 0;
};

// Whether the video-recording mode is on (the game model, through its video manager).
class VideoModePort {
public:
    virtual ~VideoModePort() = default;
    virtual bool videoModeActive() const = 0;
};

// The ports an object is built with; an empty one answers nothing (an object built outside a game).
struct ObjectPorts {
    std::weak_ptr<ObjectFactoryPort> factory;
    std::weak_ptr<MainResourcesPort> resources;
    std::weak_ptr<VideoModePort> video;
    std::weak_ptr<TutorialPort> tutorial;
};

// A handle on a port that `self` implements: it owns nothing, and the weak copies objects keep expire when the
// implementer drops its handle, which it does first thing in its destruction (declare the handle last).
template <class Port> std::shared_ptr<Port> portHandle(Port* self)
{
    return std::shared_ptr<Port>(self, [](Port*) {});
}
