#pragma once
// The house's rules behind its window: which embryos and crew it lists, the army limit of a birth, the implants
// an embryo or a dead crew member takes, the prices, the birth and revival jobs with their event records, the job
// of the selected unit and a crew member's missions. The window charges the prices; the rules charge nothing but
// a running job's speed-up.

#include "BusinessLayer/GameObjects/GameEvent.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/GameObjects/GameUnitSpacesuit.hpp"
#include "BusinessLayer/Resource.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <engine/record.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using engine::Record;

class GameModuleStock;

struct ArmyLimitInfo {
    bool canCreate = false;
    int64_t maximum = 0;
    int64_t current = 0;

    bool operator==(const ArmyLimitInfo&) const = default;
};

// One entry of the crew column: a unit, or the house-upgrade entry {houseimprove = true}.
struct HouseListItem {
    GameObjectPtr unit;
    bool houseimprove = false;
};

struct HouseListSection {
    std::string key = "embrions";
    std::vector<HouseListItem> array;
};

// What the implants column offers of one class and type of the stock's components.
struct ImplantOffer {
    std::string classId;
    std::string typeId;
    int64_t count = 0;
    // the component's effect, its one feature that is no medal
    Resource feature;
    double medal = 0;
    bool calculateWithPercent = false;
    std::string icon;
    std::string fileName;

    const ResourceType* unitType() const;
};

struct MissionProgress {
    Resource mission;
    Resource from;
    Resource to;
    int64_t currentLevel = 1;
    int64_t maxLevel = 1;
};

struct CrewMissionsInfo {
    RankData rankData;
    std::vector<MissionProgress> missions;
};

struct ConvertDone {
    bool needUpdate = false;
};

struct CalculateHpParams {
    const ResourceType* option = nullptr;
    GameObject* unit = nullptr;
    bool hpUpdateWithBornParams = false;
};

struct BaseReagentsParams {
    std::optional<std::string> gameType;
    bool deadSps = false;
};

// What the rules tell the window about a running job: the event's message with the job's event, its components
// (built from the results) and its newborn's record, for the start and finish messages.
struct ConverterProgress {
    EventProgressMessage message;
    std::shared_ptr<GameEvent> event;
    std::vector<GameObjectPtr> components;
    Record born = Record::object();
};

class ConverterViewModel {
public:
    static constexpr const char* kUpdateGameType = "update";
    // The classes a dead crew member takes.
    static const std::vector<std::string>& revivalClasses();

    // new(options): the house is the params' `unit`.
    explicit ConverterViewModel(const gameui::SceneParams& params);
    explicit ConverterViewModel(GameObjectPtr house);
    ~ConverterViewModel();
    ConverterViewModel(const ConverterViewModel&) = delete;
    ConverterViewModel& operator=(const ConverterViewModel&) = delete;

    void updateComponentsBase();
    ArmyLimitInfo citadelArmyData() const;
    std::vector<HouseListSection> objects() const;
    // The house names a next level the catalogue can build.
    bool hasNextLevel() const;
    static bool objectIsDead(const GameObjectPtr& unit);
    static bool objectIsDead(const HouseListItem& item) { return !item.houseimprove && objectIsDead(item.unit); }
    // {name, loop}: "death" once for a dead crew member, else "idle" in a loop.
    static std::pair<std::string, bool> animationForObject(const GameObjectPtr& unit);
    void setContainer(GameObjectPtr unit);
    // The newborn of the selected embryo, stored nowhere; nullptr without an embryo or catalogue entry "1".
    GameObjectPtr toBornUnit() const;
    double calculateHpUpdate(const CalculateHpParams& params) const;
    std::vector<Resource> convertationPrice() const;
    // The revival multiplier of a generation: 1, 2, 4 ... doubling with every generation.
    static double revivalFactor(int64_t generation);
    std::vector<GameObjectPtr>& components(const std::string& classId);
    std::vector<ImplantOffer> baseReagents(const BaseReagentsParams& params);
    static std::vector<const ResourceType*> shopUnitInfoOptions();
    // The birth or revival of `_container` with the slotted implants; onComplete({needUpdate = true}).
    void doConvert(const std::function<void(const ConvertDone&)>& onComplete);
    void doRepairSpacesuit(const GameObjectPtr& unit);
    static double totalProgressTimeForUnit() { return 0; }
    void checkForActiveProgressEvent();
    static std::vector<Resource> forcePricesAtSeconds(double seconds);
    void doForceUpdateForOption();
    void finishView();
    std::vector<InfoOption> personalsItemsView_2(const GameObjectPtr& unit);
    CrewMissionsInfo personalsMissions();

    // The slots in order; empty ones are nullptr.
    std::vector<GameObjectPtr*> slots() { return {&_reagent, &_reagent_2, &_reagent_3}; }
    int filledSlots() const { return (_reagent ? 1 : 0) + (_reagent_2 ? 1 : 0) + (_reagent_3 ? 1 : 0); }
    bool isRevival() const { return objectIsDead(_container); }

    GameObjectPtr _house;
    std::map<std::string, std::vector<GameObjectPtr>> _components;
    std::map<std::string, std::vector<GameObjectPtr>> _reagents;
    GameObjectPtr _container;
    GameObjectPtr _reagent, _reagent_2, _reagent_3;
    GameObjectPtr _selectedUnit;
    std::optional<std::string> _gameType;
    bool _didUsedConverter = false;

    // Installed by the window.
    std::function<void(ConverterProgress&)> converterModelShowProgress;
    std::function<void(const std::shared_ptr<GameEvent>& finished)> converterModelShowCheckButton;

private:
    // The jobs found for a unit, in the order birth, dismantling, revival.
    static std::vector<std::shared_ptr<GameEvent>> jobsOf(const GameObjectPtr& unit);
    void detachJobs(const GameObjectPtr& unit);
    void takeSlottedFromStock(GameModuleStock& stock);
    Record slottedComponents() const;

    std::vector<GameObjectPtr> noComponents_;
    mutable GameObjectPtr nextLevelOf_;
    mutable std::set<std::string> noBornLifeTold_;
    mutable bool hasNextLevel_ = false;
    // what the window hears lives as long as the rules; the events hold it weakly
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
