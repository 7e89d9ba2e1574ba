#pragma once
// Test scaffolding for the object model: a private resource folder with catalogue fixtures, a clean documents
// folder and a fresh GameModel per test, a panel that records what it is told, and fixture live classes.

#include "BusinessLayer/BaseObjects/BaseShip.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/ResourcePanel.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Globals.hpp"
#include "support/ScopedEnv.hpp"

#include <engine/files.hpp>
#include <engine/random.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

// What the game's factory gives the objects it builds, for objects a test builds by hand; none without a game.
inline ObjectPorts currentPorts()
{
    GameModel* model = GameModel::existing();
    return model && model->objects ? model->objects->ports() : ObjectPorts{};
}

inline const ResourceType* feature(const char* name)
{
    return ResourceTypes::type("features", name);
}

// Points VORLUNE_RES_DIR at an empty temporary folder while it lives.
class ScopedResourceDir {
public:
    ScopedResourceDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlune-res-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        env_.emplace("VORLUNE_RES_DIR", dir_.c_str());
    }
    ~ScopedResourceDir()
    {
        env_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScopedResourceDir(const ScopedResourceDir&) = delete;
    ScopedResourceDir& operator=(const ScopedResourceDir&) = delete;

    const std::filesystem::path& path() const { return dir_; }

    // Writes a data file as the shipped ones are: enciphered unless clean.
    void write(const std::string& relativePath, const Record& record, bool clean = false) const
    {
        const auto path = dir_ / relativePath;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(writeObjectFile(path, record, clean).ok) << relativePath;
    }
    void writeText(const std::string& relativePath, const std::string& text) const
    {
        const auto path = dir_ / relativePath;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(engine::writeFileAtomic(path, text).ok) << relativePath;
    }

private:
    std::filesystem::path dir_;
    std::optional<ScopedEnv> env_;
};

inline void clearDocuments()
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(engine::documentsDir(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

inline void writeSave(const std::string& name, const Record& record)
{
    ASSERT_TRUE(writeObjectFile(engine::documentsDir() / name, record).ok) << name;
}

inline std::optional<Record> readSave(const std::string& name)
{
    return loadObject(LoadObjectParams(name));
}

struct PanelCall {
    std::string name;
    double value = 0;
    double max = 0;
    bool animated = false;
};

class RecordingPanel : public ResourcePanel {
public:
    void setResourceElement(const ResourceElementParams& params) override
    {
        calls.push_back({params.name, params.value, params.max, params.animated});
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& call : calls) {
            out.push_back(call.name);
        }
        return out;
    }
    std::vector<PanelCall> calls;
};

// A ship of the fixture family: the game's own ship, its stock module built from the entry's capacity block
// "stock" where the game model looks for it.
class FixtureShip : public GameShip {
public:
    explicit FixtureShip(GameObjectInit init) : GameShip(std::move(init)) {}
    GameObject& stock() { return *GameShip::stock(); }
};

// Gives a freshly reset GameModel an objects manager, the fixture ship classes and a recording panel.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameModel::resetInstance();
        resetGlobals();
        clearDocuments();
        engine::seedRandom(7);
        panel = std::make_shared<RecordingPanel>();
        GLOBALS.panel = panel;
        model().objects = std::make_shared<ManagerObjects>(model().objectPorts());
    }
    void TearDown() override
    {
        GameModel::resetInstance();
        resetGlobals();
        clearDocuments();
    }

    static GameModel& model() { return GameModel::instance(); }
    ManagerObjects& objects() { return *model().objects; }

    void registerFixtureShips()
    {
        objects().classTable().setClasses(ClassTable::Table::catalogue, "ships", ClassTable::baseClass<BaseShip>(),
                                          ClassTable::gameClass<FixtureShip>());
    }

    // A loaded ship whose stock holds these capacities (features), so the main resources have their caps.
    FixtureShip& loadShipWithStock(const Record& stockFeatures)
    {
        auto base = std::make_shared<Record>(Record{{"capacity", {{"stock", {{"features", stockFeatures}}}}}});
        BaseData data;
        data.id = "1";
        data.params = base;
        data.ports = currentPorts();
        auto baseData = std::make_shared<BaseData>(data);
        auto ship = std::make_shared<FixtureShip>(
            GameObjectInit{std::nullopt, std::make_unique<BaseShip>(*baseData), baseData, currentPorts()});
        objects().ship = ship;
        return *ship;
    }

    void setMainResources(const Record& values)
    {
        model().mainResources.clear();
        for (const auto& [name, value] : values.items()) {
            model().mainResources[name] = Resource::newWithData(feature(name.c_str()), Record{{"value", value}});
        }
    }
    double mainValue(const char* name) { return engine::asNumber(model().mainResources.at(name).getValue()); }

    std::shared_ptr<RecordingPanel> panel;
};

} // namespace fixture
