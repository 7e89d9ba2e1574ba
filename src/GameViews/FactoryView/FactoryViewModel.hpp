#pragma once
// The factory's rules over the ship's stock: trophies dismantled into components and main resources (the loot
// waits in a finished "demountConverter" event until the player takes it), four equal components crafted into
// one of the next type, ore containers opened. Every job is instant; the screen checks and pays the price, the
// model only carries the job out and writes what the player gets.

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/Resource.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameEvent;

// One row of the first column.
struct FactoryCategory {
    std::string category{};
    int id = 0;
    // an interface image name
    std::string image{};
};

// One kind of component in the stock.
struct ComponentStack {
    int64_t count = 0;
    std::string id{};
    std::string typeId{};
    // the avatar of its first member
    std::string fileName{};
};

struct ComponentKind {
    std::string id{};
    std::string typeId{};

    bool operator==(const ComponentKind&) const = default;
};

struct CraftSlot {
    std::string fileName{};
    // 1 when the stock fills the slot, else 0
    int needCount = 0;
};

struct CraftResult {
    bool canConvert = false;
    std::string fileName{};
    // built, not in the stock
    GameObjectPtr component{};
    // science and metals, both negative
    std::vector<Resource> price{};
    // the kind the craft uses up
    ComponentKind removeComponent{};
};

struct CraftOffer {
    // always four
    std::vector<CraftSlot> needResult{};
    CraftResult result{};
};

// The detail of a trophy or a container: the job's price (one negative Resource).
struct JobOffer {
    GameObjectPtr unit{};
    std::vector<Resource> price{};
};

// What an opened container gave.
struct ContainerResult {
    // what the main resources took of the drawn value
    Resource resource{};
    GameObjectPtr component{};
    std::string resImage{};
};

// An entry of the second column: a component stack, or a group of trophies or containers in stock order.
struct FactoryEntry {
    std::string key{};
    std::optional<ComponentStack> stack{};
    std::vector<GameObjectPtr> group{};
};

// The third column's detail: a craft offer, a job offer, or neither (a component at the top type).
struct FactoryDetail {
    std::optional<CraftOffer> craft{};
    std::optional<JobOffer> job{};

    bool empty() const { return !craft && !job; }
};

// A report of the selected trophy's dismantling: the member ("start", "finish") and the event.
struct FactoryProgress {
    std::string member{};
    std::shared_ptr<GameEvent> event{};
};

class FactoryViewModel {
public:
    static constexpr const char* kPath = "GameViews.FactoryView.FactoryViewModel";
    static constexpr int kTopTypeId = 4;

    // `unit` of the params is the factory building. Drops the loot events whose trophy is gone (taken already).
    explicit FactoryViewModel(const gameui::SceneParams& params);

    std::vector<FactoryCategory> itemsView_1() const;
    // The second column of the category; selects the category.
    std::vector<FactoryEntry> itemsView_2(const FactoryCategory& unit);
    // The detail of an entry of the current category; selects its trophy or container.
    FactoryDetail itemsView_3(const FactoryEntry& item);
    ComponentCounts getComponentsCounts();

    // The jobs, each after the screen has checked its price; each writes what the player gets before it returns.
    void doCreateComponent(const CraftResult& createData, const std::function<void(bool)>& onComplete = {});
    // Nothing (one console line) without a selected trophy.
    void doDemount(const std::function<void(bool needUpdate)>& onComplete = {});
    void doContainer(const std::function<void(const ContainerResult&)>& onComplete = {});
    // Takes a dismantling's waiting loot: the loot is applied (the trophy leaves the stock, the ship is saved)
    // before the event is checked and dropped, so a stop between the two loses nothing and gives nothing twice.
    void takeLoot(const std::shared_ptr<GameEvent>& event);

    void checkForActiveProgressEvent();
    void finishView();
    std::string buttonConvertTitle() const { return "t.factory.create"; }
    int armyCapacity() const { return 0; }

    // The price tables.
    static std::vector<Resource> craftPrice(const std::string& typeId);
    static std::vector<Resource> demountPrice();
    static std::vector<Resource> containerPrice(const std::string& containerId);
    // A loot component "random": one of 9, 10, 11, 15 with type 1 or 2 (always 2 for 15).
    static ComponentKind randomLootComponent();
    // The first resource of the price the main resources cannot pay, or nullptr when they can.
    static const ResourceType* lackingResource(const std::vector<Resource>& price);
    // The ViewResult params: needUpdate once something was done.
    Record resultParams() const;

    GameObjectPtr _citadel{};
    // "", "demount", "craft" or "containers"
    std::string _category{};
    GameObjectPtr _unitdemount{};
    GameObjectPtr _containerDemount{};
    std::optional<bool> _didUsedConverter{};
    std::function<void(const FactoryProgress&)> converterModelShowProgress{};
    std::function<void(const gameui::ShowViewParams&)> gameModelShowView{};

private:
    void dropLootWithoutTrophy();
};

// The stock of the current ship, or nullptr.
GameModuleStock* factoryStock();
