/*
 * Keeps the decoded tutorial script and the id of the step on screen. Starting drops the finished
 * mark and sets the first step, a tap key then moves the id through the script's "callbacks", and
 * finishing stores the mark and clears the id. The step itself is not stored: getCurrent decodes
 * it from the script for the current id each time it is asked.
 */
#include "GameModel/ManagerTutorial.hpp"

#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerAnalytics.hpp"
#include "Utils/FileUtils.hpp"
#include "Utils/Globals.hpp"

#include <engine/files.hpp>
#include <engine/log.hpp>
#include <engine/prefs.hpp>

namespace {
constexpr const char* kFinishedPref = "tutfin";
} // namespace

bool ManagerTutorial::isUsableScript(const Record& script)
{
    const Record* first = engine::findField(script, kFirstStep);
    return first && first->is_object();
}

void ManagerTutorial::startGame()
{
    startWithScript(loadObject(LoadObjectParams(kScriptFile, engine::resourceDir())));
}

void ManagerTutorial::startWithScript(std::optional<Record> script)
{
    // The mark goes before the script is judged, so an unusable script leaves it removed too.
    engine::prefs::remove("app", kFinishedPref);
    if (!script || !isUsableScript(*script)) {
        // A tutorial without steps would keep the ship from ever being saved.
        engine::logLine(std::string("tutorial: ") + kScriptFile + " cannot be read, the tutorial does not run");
        tutorial.reset();
        currentId.reset();
        return;
    }
    tutorial = std::move(script);
    currentId = kFirstStep;
}

bool ManagerTutorial::isActive() const
{
    // Debug mode only changes this answer; currentId stays set and getCurrent still returns the
    // step.
    if (GLOBALS.debugMode) {
        return false;
    }
    return currentId.has_value();
}

std::optional<TutorialStep> ManagerTutorial::getCurrent() const
{
    if (!tutorial || !currentId) {
        return std::nullopt;
    }
    const Record* entry = engine::findField(*tutorial, *currentId);
    // "callbacks" lies beside the steps in the script, so its name must not pass for a step id.
    if (!entry || *currentId == "callbacks") {
        return std::nullopt;
    }
    return TutorialStep::fromRecord(*currentId, *entry);
}

TutorialCallbackResult ManagerTutorial::gotCallback(const TutorialCallbackArgs& args)
{
    if (tutorial) {
        const Record* callbacks = engine::findField(*tutorial, "callbacks");
        const Record* entry = callbacks ? engine::findField(*callbacks, args.item) : nullptr;
        const Record* to = entry ? engine::findField(*entry, "to") : nullptr;
        if (to && (to->is_string() || to->is_number())) {
            currentId = engine::asString(*to);
        }
    }
    return {getCurrent()};
}

void ManagerTutorial::finishTutorial()
{
    engine::prefs::setString("app", kFinishedPref, "+");
    currentId.reset();
    GameModel* model = GameModel::existing();
    if (model && model->analytics) {
        model->analytics->logParams({ManagerAnalytics::eventTypes.tutorialEvent.id, Record::object()});
    }
}
