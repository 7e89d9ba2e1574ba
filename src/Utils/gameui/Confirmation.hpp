#pragma once
// What the confirmation screen is opened with and what it answers: the planet and the space map open it alike,
// so its records live here. The planet's tile records reach it through the two small interfaces below.

#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "Utils/gameui/Overlays.hpp"

#include <engine/record.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gameui {

inline constexpr const char* kConfirmationViewPath = "GameViews.ConfirmationView";

// A building or the ship standing on a planet cell, as the confirmation pages read it.
class ConfirmationTileUnit {
public:
    virtual ~ConfirmationTileUnit() = default;
    // The live building or ship.
    virtual GameObjectPtr confirmationUnit() const = 0;
};

// A planet cell, as the confirmation pages read it.
class ConfirmationTileData {
public:
    virtual ~ConfirmationTileData() = default;
    // The name of the cell's current tile type ("walls", "lake", ...).
    virtual std::string confirmationTileType() const = 0;
    // The picture of the cell's current tile type.
    virtual std::string confirmationTileImage() const = 0;
    // The armour the cell has left.
    virtual double confirmationArmor() const = 0;
};

// The answer handed to the opener. An empty `action` is the record sent when the screen closes without one.
struct ConfirmationAction {
    // "destroy", "improve", "outbattle", "battle", "walls", "lakedied" or empty
    std::string action{};
    // improve: the live object of the next level
    GameObjectPtr nextUnit{};
    // the house screen's improvement: the house it improved
    GameObjectPtr oldUnit{};
    // walls: the rockets fired and the damage drawn
    std::optional<double> bombs{}, damage{};

    bool empty() const { return action.empty(); }
    // {action?, bombs?, damage?}: the plain form for openers that take a record
    Record record() const;
};
using ConfirmationCallback = std::function<void(const ConfirmationAction&)>;

struct ConfirmationParams {
    // "destroy", "improve", "battle", "walls" or "lake"; any other value leaves the window empty
    std::string category{};
    // destroy, improve
    std::shared_ptr<ConfirmationTileUnit> tileUnit{};
    // battle: {text, enemies, receivedBattleData?}
    Record battleData = Record::object();
    // battle at a pump: the visit count the battle will use
    std::optional<double> pompVisits{};
    // walls, lake
    std::shared_ptr<ConfirmationTileData> tileData{};
    Record wallsData = Record::object();
    ConfirmationCallback buttonCallback{};
    // added by the opener's navigation function
    ViewResultHandler nextViewCallBack{};
    std::weak_ptr<ScreenBase> parentView{};

    // Read from what the screen is opened with: the typed params that confirmationView() stores, or the plain
    // fields of `record` (category, battleData, pompVisits, wallsData) with the record callback.
    static ConfirmationParams fromSceneParams(const SceneParams& scene);
};

// The navigation request that opens the confirmation screen as a modal overlay with these params.
ShowViewParams confirmationView(ConfirmationParams params);

} // namespace gameui
