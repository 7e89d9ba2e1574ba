/*
 * Gives the shop's timed presents their events when a game starts. startGame collects the present
 * ids of the events listed under "Mails", then walks two surprise groups of the shop data and
 * hands each present not yet in that set to startMailPresent, which builds the event record, adds
 * it and starts it. Both methods go through the existing game model and do nothing without its
 * events manager.
 */
#include "GameModel/ManagerMails.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerEvents.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "GameModel/ManagerTimes.hpp"

#include <engine/log.hpp>

#include <set>
#include <string>

namespace {

// The first group of `surprises.objects` with that id, or nullptr.
const Record* surpriseGroup(const Record& shop, const std::string& id)
{
    // The returned pointer leads into `shop`, so the caller must keep that record alive while it
    // uses the group.
    const Record& groups = engine::field(engine::field(shop, "surprises"), "objects");
    if (!groups.is_array()) {
        return nullptr;
    }
    for (const Record& group : groups) {
        if (engine::getId(group, "id") == id) {
            return &group;
        }
    }
    return nullptr;
}

} // namespace

void ManagerMails::startGame()
{
    GameModel* model = GameModel::existing();
    if (!model || !model->events || !model->objects) {
        return;
    }
    std::set<std::string> running;
    for (const auto& [list, events] : model->events->dataForView("Mails").lists) {
        for (const auto& event : events) {
            running.insert(engine::getId(event->data(), "presentId"));
        }
    }
    const std::optional<Record> shop = model->objects->getShopData();
    if (!shop) {
        // There is no return here: the loop finds no group, and the final check still runs for
        // events that already exist.
        engine::logLine("ManagerMails: no shop data; no present started");
    }
    // The first present of each group is ready almost at once on a first start.
    for (const auto& [groupId, quickId] : {std::pair<std::string, std::string>{"presents", "1"},
                                           std::pair<std::string, std::string>{"sciencebox", "sciencebox"}}) {
        const Record* group = shop ? surpriseGroup(*shop, groupId) : nullptr;
        if (!group || !engine::field(*group, "objects").is_array()) {
            continue;
        }
        const Record& presents = engine::field(*group, "objects");
        if (presents.empty()) {
            continue;
        }
        for (const Record& entry : presents) {
            const std::string id = engine::getId(entry, "id");
            // Ids share one set across both groups, so an id that occurs twice starts a single
            // event.
            if (id.empty() || running.count(id)) {
                continue;
            }
            Record present = entry;
            if (id == quickId) {
                // Only the copy changes, and its whole price is replaced, so the wait becomes 2
                // seconds whatever the shop entry says.
                present["price"] = Record{{"seconds", 2}};
            }
            if (startMailPresent(present)) {
                running.insert(id);
            }
        }
    }
    model->events->checkFinishedEventsAndNotify(false);
}

std::shared_ptr<GameEvent> ManagerMails::startMailPresent(const Record& present)
{
    GameModel* model = GameModel::existing();
    if (!model || !model->events) {
        return nullptr;
    }
    const double seconds = engine::getNumber(engine::field(present, "price"), "seconds");
    // A price of 3600 seconds gives a startTime of now and a progressTime of 3600.
    Record data = {{"t", "mailPresent"},
                   {"presentId", engine::getId(present, "id")},
                   {"times", {{"startTime", ManagerTimes::ostime()}, {"progressTime", seconds}}}};
    auto event = model->events->newEvent(std::move(data));
    model->events->addEvent(event);
    event->start();
    return event;
}
