/*
 * Turns a producer's stored and generated amounts into the bubble the planet screen shows and into
 * the payout of a collect. Both start from maxGenerateCapacity and the same two counters, so a
 * collect that lowers them also changes the next bubble. The game model decides how much the stock
 * takes, and that answer, not the amount asked for, leaves the producer and goes to analytics. The
 * other functions scan a charge result or a stock for something to log or to alert the player
 * about.
 */
#include "GameViews/PlanetView/PlanetProduction.hpp"

#include "BusinessLayer/GameObjects/GameModuleStock.hpp"
#include "BusinessLayer/Resource.hpp"
#include "BusinessLayer/ResourceTypes.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"

#include <map>
#include <utility>

std::optional<std::string> productionBubbleImage(const Producer& producer, bool isShip, double bombsBalance,
                                                 double bombsCapacity)
{
    const std::optional<GenerateCapacity> capacity = producer.maxGenerateCapacity();
    if (!capacity) {
        return std::nullopt;
    }
    const auto generated = static_cast<double>(producer.currentGeneratedValue());
    const auto store = static_cast<double>(producer.currentStoreValue());
    // A building also shows its bubble below the threshold, once its store holds no more than is
    // already generated. With bubbleValue 50, generated 30 and store 30, a building shows a bubble
    // and the ship does not.
    const bool shown = generated >= capacity->bubbleValue || (!isShip && store <= generated);
    if (!shown) {
        return std::nullopt;
    }
    // The ship is answered before the store is looked at, so an exhausted store does not give it
    // the end bubble.
    if (isShip) {
        return (bombsBalance == bombsCapacity ? "bubble_red_" : "bubble_green_") + capacity->k;
    }
    // This comes before the colour is chosen: with store 0 and generated at capacity->v the answer
    // is the end bubble, not the red one.
    if (store <= 0) {
        return std::string("bubble_end_any");
    }
    return (generated >= capacity->v ? "bubble_red_" : "bubble_green_") + capacity->k;
}

// The answer none covers both success and a change the model refused. The caller tells them apart
// by added, which is above 0 on success alone.
CollectOutcome collectProducer(Producer& producer, const std::string& buildingType)
{
    CollectOutcome outcome;
    const std::optional<GenerateCapacity> capacity = producer.maxGenerateCapacity();
    const int64_t generated = producer.currentGeneratedValue();
    if (!capacity || generated <= 0) {
        outcome.answer = CollectAnswer::panel;
        return outcome;
    }
    outcome.resource = capacity->k;
    const ResourceType* type = ResourceTypes::type("features", capacity->k);
    if (!type) {
        outcome.answer = CollectAnswer::panel;
        return outcome;
    }
    GameModel& model = GameModel::instance();
    IncMainResourcesParams params;
    params.resources.push_back(Resource::newWithData(type, Record{{"value", generated}}));
    const ResourceChangeResult result = model.incMainResources(params);
    if (!result.value) {
        return outcome;
    }
    // The model accepted the change but took nothing, which is how a full stock is recognised.
    if (result.resultAdded.empty()) {
        outcome.answer = CollectAnswer::full;
        return outcome;
    }
    int64_t added = 0;
    for (const Resource& entry : result.resultAdded) {
        // The match is by pointer, so it relies on the result holding the same ResourceType object
        // that the lookup above returned.
        if (entry._resourceType == type) {
            added = static_cast<int64_t>(engine::asNumber(entry.getValue()));
            break;
        }
    }
    if (added <= 0) {
        outcome.answer = CollectAnswer::panel;
        return outcome;
    }
    if (model.analytics) {
        model.analytics->logParams({ManagerAnalytics::eventTypes.resourceEvent.id, Record{{"flowType", "Source"},
                                                                                          {"currency", capacity->k},
                                                                                          {"amount", added},
                                                                                          {"itemType", "production"},
                                                                                          {"itemId", buildingType}}});
    }
    // Both counters drop by what was taken, so the rest stays collectable: store 200 and generated
    // 80 with 50 added become 150 and 30.
    producer.setCurrentStoreValue(producer.currentStoreValue() - added);
    producer.setCurrentGeneratedValue(generated - added);
    outcome.added = added;
    return outcome;
}

void logSpentResources(const ResourceChangeResult& charged, const std::string& buildingType)
{
    GameModel* model = GameModel::existing();
    if (!model || !model->analytics) {
        return;
    }
    for (const Resource& entry : charged.resultAdded) {
        const double amount = engine::asNumber(entry.getValue());
        // Charges come as negative amounts: -30 is logged as a Sink of 30, while zero and positive
        // entries are passed over.
        if (amount >= 0) {
            continue;
        }
        model->analytics->logParams({ManagerAnalytics::eventTypes.resourceEvent.id, Record{{"flowType", "Sink"},
                                                                                           {"currency", entry.name()},
                                                                                           {"amount", -amount},
                                                                                           {"itemType", "build"},
                                                                                           {"itemId", buildingType}}});
    }
}

std::shared_ptr<GameObject> improvableCrewMember(GameModuleStock& stock)
{
    const ComponentCounts counted = stock.componentCounts();
    ObjectList* crew = stock.listNamed("spacesuits");
    if (!crew) {
        return nullptr;
    }
    for (const GameObjectPtr& member : *crew) {
        if (!member || !member->baseObject().convertationData) {
            continue;
        }
        const Record& evolution = member->baseObject().convertationData->evolution;
        const Record* improve = engine::findField(evolution, "improve");
        // A member without an evolution step to take cannot be improved; past this check front()
        // has an element to return.
        if (!improve || !improve->is_array() || improve->empty()) {
            continue;
        }
        const Record& step = improve->front();
        // Coverage is assumed until a need falls short, so a step with an empty component list
        // counts as covered.
        bool covered = true;
        for (const Record& need : engine::getArray(step, "components")) {
            if (countOf(counted, engine::getString(need, "id"), engine::getString(need, "typeId")) <
                static_cast<int64_t>(engine::getNumber(need, "count"))) {
                covered = false;
                break;
            }
        }
        if (covered) {
            return member;
        }
    }
    return nullptr;
}

std::optional<int> factoryAlertCategory(GameModuleStock& stock)
{
    // Trophies are asked first, so a stock with both trophies and containers answers 1.
    if (!stock.factoryTrophies().empty()) {
        return 1;
    }
    if (ObjectList* containers = stock.listNamed("containers"); containers && !containers->empty()) {
        return 3;
    }
    return std::nullopt;
}

int flyingTargetOrder(const std::string& resource)
{
    static const std::map<std::string, int> order{
        {"energy", 1}, {"food", 2}, {"metals", 3}, {"bombs", 4}, {"science", 5}};
    const auto found = order.find(resource);
    return found == order.end() ? 0 : found->second;
}
