#pragma once
// The root of the live classes: one thing of the running game, holding its own catalogue object, the current
// value and level of every option, its custom record, its contents, and its save record on demand.

#include "BusinessLayer/BaseObjects/BaseObject.hpp"
#include "BusinessLayer/GameObjects/ActiveEvents.hpp"
#include "BusinessLayer/GameObjects/CurrentOption.hpp"
#include "BusinessLayer/GameObjects/InfoOption.hpp"
#include "BusinessLayer/GameObjects/OptionChanges.hpp"
#include "BusinessLayer/GameObjects/ViewParams.hpp"
#include "BusinessLayer/SkeletonLoader.hpp"

#include <engine/record.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using engine::Record;

class GameObject;
using GameObjectPtr = std::shared_ptr<GameObject>;

// What a factory hands to a live constructor.
struct GameObjectInit {
    // The `params` of the saved record; nothing for a new object.
    std::optional<Record> currentParams;
    std::unique_ptr<BaseObject> baseObject;
    // Absent for the galaxy and the planets.
    std::shared_ptr<const BaseData> baseData;
    // What the object may ask of the game model; the objects it builds itself get the same.
    ObjectPorts ports = {};
};

// The contents of one list of `_capacity`: an ordered list (modules) or a map keyed as the catalogue keys
// them (a planet's holes, pumps and cells). A ship keeps its two modules as the map "modules" {stock,
// buildings}, which is also how its save record holds them.
using CapacityContents = std::variant<std::vector<GameObjectPtr>, std::map<std::string, GameObjectPtr>>;
using CapacityMap = std::map<std::string, CapacityContents>;

// Group name -> option name -> where the object stands.
using CurrentOptions = std::map<std::string, std::map<std::string, CurrentOption>>;

class GameObject {
public:
    explicit GameObject(GameObjectInit init);
    virtual ~GameObject() = default;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    static GameObjectPtr newWithData(GameObjectInit init);

    // Options are named by their type (group `parentType`, option `name`); a null type is an option no
    // object has.
    virtual Record dataForSave() const;
    virtual Record viewParams() const;
    virtual Record soundParams() const;
    virtual const std::string& id() const;
    virtual std::optional<std::string> typeId() const;
    virtual const std::string& uniqId() const;
    virtual const PriceMap& price() const;
    virtual std::string name() const;
    virtual std::vector<const ResourceType*> shopUnitInfoOptions() const;
    virtual std::vector<const ResourceType*> battleArrangeInfoOptions() const;
    // Maximum minus current value; nothing without a maximum.
    virtual std::optional<double> avaliableIncrementValueForOption(const ResourceType* type);
    // The current value, or nullptr.
    virtual Resource* getCurrentObjectForOption(const ResourceType* type);
    virtual bool incCurrentValueForOption(double delta, const ResourceType* type);
    virtual bool setCurrentValueForOption(const Record& value, const ResourceType* type);
    CurrentOptions& currentOptions() { return _currentOptions; }
    DefaultOptions& defaultOptions() { return _baseObject->defaultOptions(); }
    virtual int64_t totalLevelsInDefaultOption(const ResourceType* type);
    int64_t defaultOptionsIndexForOption(const ResourceType* type) const;
    virtual bool hasCurrentOption(const ResourceType* type) const;
    virtual bool hasDefaultOption(const ResourceType* type) const;
    // The catalogue level at the current index: the option's current maximum; nullptr when there is none.
    virtual Resource* getMaxObjectForOption(const ResourceType* type);
    // Skeleton parameters; an empty record here.
    virtual Record spineData() const;
    // A new skeleton object that the interface kit's loader builds from spineData(); nullptr without a loader.
    virtual std::shared_ptr<SkeletonObject> loadSpineObject();
    // The object's kind (a type or a group); nullptr here: a kind without a name.
    virtual const ResourceType* unitType() const;
    virtual bool hasSpineObject() const { return true; }
    // A random fraction from 0.2 up to 0.9.
    virtual double spineRandomIdleTime() const;
    // The object that receives a change of this option: itself here.
    virtual GameObject* selfUpdateObjectForType(const ResourceType* type);
    virtual void setBornParams() {}

    // Upgrades, repairs, converter values and implants (GameObjectChanges.cpp).
    virtual InfoOption createInfoOption(const ResourceType* type);
    // Completes an upgrade: the option moves to its next catalogue level.
    virtual void finishUpdateForOptionType(const ResourceType* type);
    virtual void finishRepairForOptionType(const RepairRequest& request);
    // Lays a converter or implant value into the levels: it becomes the option's maximum and current value.
    virtual void finishUpdateConverter(const ConverterChange& change);
    // Installs a live implant component into the object (or the part of it that takes the feature).
    virtual void implementComponent(GameObject& component);
    // The running jobs about this object; nothing here.
    virtual std::optional<ActiveEvents> checkActiveEvents();
    // The implants installed in the object, a list of {id, typeId} (units and buildings keep one); nullptr here.
    virtual Record* installedDetails() { return nullptr; }
    // How the information and converter screens show the object; empty here.
    virtual std::string description() const { return {}; }
    virtual InfoViewParams infoViewParams() { return {}; }
    virtual ConverterViewParams converterViewParams() { return {}; }

    // The root's implementations, which subclasses reach by these names.
    Record gameObjectDataForSave() const;
    std::optional<double> gameObjectAvaliableIncrementValueForOption(const ResourceType* type);
    Resource* gameObjectGetCurrentObjectForOption(const ResourceType* type);
    bool gameObjectIncCurrentValueForOption(double delta, const ResourceType* type);
    bool gameObjectSetCurrentValueForOption(const Record& value, const ResourceType* type);
    int64_t gameObjectTotalLevelsInDefaultOption(const ResourceType* type);
    bool gameObjectHasCurrentOption(const ResourceType* type) const;
    bool gameObjectHasDefaultOption(const ResourceType* type) const;
    Resource* gameObjectGetMaxObjectForOption(const ResourceType* type);
    InfoOption gameObjectCreateInfoOption(const ResourceType* type);
    void gameObjectFinishUpdateForOptionType(const ResourceType* type);
    void gameObjectFinishUpdateConverter(const ConverterChange& change);

    // The current option of a type, or nullptr.
    CurrentOption* currentOptionFor(const ResourceType* type);
    const CurrentOption* currentOptionFor(const ResourceType* type) const;

    BaseObject& baseObject() { return *_baseObject; }
    const BaseObject& baseObject() const { return *_baseObject; }
    const std::shared_ptr<const BaseData>& baseData() const { return _baseData; }
    Record& customParams() { return _customParams; }
    const ObjectPorts& ports() const { return _ports; }

    std::unique_ptr<BaseObject> _baseObject;
    std::shared_ptr<const BaseData> _baseData;
    CurrentOptions _currentOptions;
    Record _customParams = Record::object();
    // Only the classes that contain other live objects have one.
    std::optional<CapacityMap> _capacity;

private:
    ObjectPorts _ports;
};
