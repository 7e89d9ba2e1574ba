#pragma once
// Persistence and the object factories: reads the shipped catalogues once each, builds catalogue and live
// objects from a family, an id, a type id and saved params, and loads the player's ship, galaxy, planets and
// main resources, with start data when no save exists.

#include "BusinessLayer/BaseObjects/BaseDialog.hpp"
#include "BusinessLayer/GameObjects/GalaxyObjects.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/Ports.hpp"
#include "BusinessLayer/UniqIdSet.hpp"
#include "GameModel/ClassTable.hpp"
#include "Utils/FileUtils.hpp"

#include <engine/record.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using engine::Record;

struct GameShipsData {
    std::map<std::string, GameObjectPtr> ships;
    std::string currentId;
    // The record the ships came from (the save, or the start ships).
    Record file;
};

struct GameGalaxyData {
    std::map<std::string, GameObjectPtr> galaxy;
    std::string currentId;
};

class ManagerObjects : public ObjectFactoryPort {
public:
    // The objects it builds reach the game model through `modelPorts` (none: objects outside a game) and this
    // manager as their factory.
    explicit ManagerObjects(ObjectPorts modelPorts = {});
    ~ManagerObjects() override;
    ManagerObjects(const ManagerObjects&) = delete;
    ManagerObjects& operator=(const ManagerObjects&) = delete;

    // Writes a record to the documents folder (nothing without fileData); false when the write failed.
    bool saveObject(const SaveObjectParams& params);
    std::optional<Record> loadObject(const LoadObjectParams& params);

    // The decoded initData/<jsonPath>.json, read once per manager; nullptr when it cannot be read (tried again
    // on the next request). Without a reference it prints "error".
    std::shared_ptr<Record> getJsonData(const DataFileRef* file);
    std::shared_ptr<Record> getJsonData(const DataFileRef& file) override { return getJsonData(&file); }
    // The generator tables GenGalaxy/gen_galaxy.json, cached the same way.
    std::shared_ptr<Record> genGalaxy();

    // Live objects of CatalogueClassTable families, in record order; records that cannot be built are left out.
    std::vector<GameObjectPtr> gameUnits(const GameUnitsParams& params) override;
    // The same over BuildingClassTable.
    std::vector<GameObjectPtr> gameBuildings(const GameUnitsParams& params) override;
    // The GameShips save, else initData/StartShips_v3.json.
    GameShipsData gameShips();
    // The GameGalaxy save, else initData/StartGalaxy.json.
    GameGalaxyData gameGalaxy();
    // Planet id -> live planet of a planet system; nothing when its file cannot be read.
    std::optional<std::map<std::string, GameObjectPtr>> planetSystemData(const std::string& planetSystemId);

    static Record defaultMainResources();
    // The MainResources save (its numeric members), else the defaults.
    Record gameMainResources();

    // The dialogue, quest book and book files built as dialogues, and the decoded shop file, read anew on every
    // call; a dialogue that cannot be read or built is nullptr with one console line naming its file.
    BaseDialogPtr getDialogById(const std::string& id);
    BaseDialogPtr getQuestsById(const std::string& id);
    // For "Manual" the book of the current language, else the English one; `language` hears which was taken.
    BaseDialogPtr getBookById(const std::string& id, std::string* language = nullptr);
    std::optional<Record> getShopData();

    // Preloads the first ship's skeleton through the interface kit's loader, so its first display does not
    // wait; the object is dropped and the kit keeps the skeleton data.
    void backgroundLoadSpineAnimations();

    ClassTable& classTable() { return classTable_; }
    const std::shared_ptr<UniqIdSet>& uniqIds() const override { return uniqIds_; }
    // What the objects it builds are given.
    const ObjectPorts& ports() const { return ports_; }
    // How many data files were read and decoded (each at most once while it stays readable).
    size_t fileReads() const { return fileReads_; }

    // The player's current ship (set by the game model); none until a game is loaded.
    GameObjectPtr ship;
    // The galaxy cursor (made by the game model when a game is loaded); none until then.
    std::shared_ptr<GalaxyObjects> galaxyObjects;

private:
    std::vector<GameObjectPtr> buildObjects(ClassTable::Table table, const GameUnitsParams& params);
    GameObjectPtr build(const FamilyRow& classes, std::shared_ptr<BaseData> baseData,
                        std::optional<Record> currentParams, bool passBaseData);
    // Objects of a family listed as key -> {id, uniqId?, params?} (the ships or galaxy of a save or start file);
    // with restoresIdentity the saved uniqId and params reach the catalogue object and base data.
    std::optional<std::map<std::string, GameObjectPtr>> buildListed(const std::string& family, const Record& listed,
                                                                    bool restoresIdentity);
    std::optional<Record> loadResourceFile(const std::string& path, bool iscleanfile);
    // A save of the documents folder that is a record; one console line when it is unusable.
    std::optional<Record> loadSave(const std::string& name);
    // The decoded resource file at `path`, kept under `key` once it read cleanly.
    std::shared_ptr<Record> cachedResourceFile(const std::string& key, const std::string& path, bool iscleanfile);

    std::map<std::string, std::shared_ptr<Record>> _jsonDatas;
    ClassTable classTable_;
    std::shared_ptr<UniqIdSet> uniqIds_;
    size_t fileReads_ = 0;
    ObjectPorts ports_;
    // Last, so the objects' weak copies expire before anything else of the manager goes.
    std::shared_ptr<ObjectFactoryPort> factoryHandle_;
};
