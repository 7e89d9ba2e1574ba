#pragma once
// The planet's end of production: which bubble a producer shows, collecting its generated amount into the main
// resources, and the alerts that invite the player into the citadel and the factory.

#include "BusinessLayer/GameObjects/Producer.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class GameModuleStock;
struct ResourceChangeResult;
class GameObject;

// The production bubble's image name ("bubble_green_food", "bubble_red_bombs", "bubble_end_any"), or nothing when
// no bubble shows. The ship's red bubble follows the bombs balance at the stock's bombs capacity.
std::optional<std::string> productionBubbleImage(const Producer& producer, bool isShip, double bombsBalance,
                                                 double bombsCapacity);

// What collecting one producer answers: the information panel is to open, the stock was full, or nothing.
enum class CollectAnswer { none, panel, full };

struct CollectOutcome {
    CollectAnswer answer = CollectAnswer::none;
    // What the stock took (lowered from the producer's store and generated value).
    int64_t added = 0;
    std::string resource;
};

// Moves the generated amount into the main resources through the game model; the caller floats what was added
// and shows the bubble again.
CollectOutcome collectProducer(Producer& producer, const std::string& buildingType);

// The analytics "Sink" record of each amount a placement or improvement charged (itemType "build", itemId the
// building type).
void logSpentResources(const ResourceChangeResult& charged, const std::string& buildingType);

// The first crew member of the stock whose first evolution step the stock's components (ids up to 6) cover.
std::shared_ptr<GameObject> improvableCrewMember(GameModuleStock& stock);
// The factory's category: 1 when a trophy other than a dead crew member of the player waits, 3 when a container
// does, nothing otherwise.
std::optional<int> factoryAlertCategory(GameModuleStock& stock);

// The order of the main resources in the resource panel, 1..5; 0 for another name.
int flyingTargetOrder(const std::string& resource);
