/*
 * Runs a dialogue step by step and applies each answer to the ship and the balances. The event
 * record names the dialogue and its current conversation; startConversation hands that
 * conversation to the view's callback. allowedConditionsForAnswer tests an answer,
 * checkResultsForAnswer applies it and then either closes with a transition or goes through
 * moveTo, which writes the next conversation id into the event and starts again.
 * _dialogSpecialResources ties the steps together: localizedString stores the amount a token was
 * shown as, and the tests and charges read that amount later, so the text has to be built before
 * its answer is taken.
 */
#include "GameViews/DialogView/DialogViewModel.hpp"

#include "BusinessLayer/GameObjects/GameShip.hpp"
#include "BusinessLayer/ResultInfo.hpp"
#include "GameModel/GameModel.hpp"
#include "GameModel/ManagerObjects.hpp"
#include "Utils/Locales.hpp"

#include <engine/log.hpp>
#include <engine/random.hpp>
#include <engine/runtime.hpp>

#include <algorithm>
#include <cmath>

namespace {

const ResourceType* feature(const std::string& name)
{
    return ResourceTypes::type("features", name);
}

// A value that does not read as a number counts as 0. Reading may draw a random pattern, so code
// that needs the same amount twice keeps the first result.
double numberOf(const Resource& resource)
{
    return engine::readNumber(resource.getValue()).value_or(0);
}

Resource featureResource(const std::string& name, double value)
{
    return Resource::newWithData(feature(name), Record{{"value", value}});
}

// Null when there is no model yet or its ship is not a GameShip, so callers have to test it. The
// pointer does not own the ship.
GameShip* currentShip()
{
    GameModel* model = GameModel::existing();
    return model ? dynamic_cast<GameShip*>(model->getShip().get()) : nullptr;
}

double intellectOf(GameObject& unit)
{
    const Resource* intellect = unit.getCurrentObjectForOption(feature("intellect"));
    return intellect ? numberOf(*intellect) : 0;
}

// The result as a record beside the pop-ups' own ResultInfo: a title and the resources as {key, value}.
Record resultInfo(const std::vector<Resource>& resources, const std::string& title = {})
{
    Record info = Record::object();
    if (!title.empty()) {
        info["title"] = title;
    }
    Record list = Record::array();
    for (const Resource& resource : resources) {
        list.push_back(Record{{"key", resource.name()}, {"value", resource.getValue()}});
    }
    info["resources"] = std::move(list);
    return info;
}

// The search goes on after the inserted text, so a replacement that contains the token is not
// expanded again. The token must not be empty, or the loop would never end.
void replaceAll(std::string& text, const std::string& token, const std::string& by)
{
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size())) {
        text.replace(at, token.size(), by);
    }
}

// The order matters: localizedString stops at the first entry of this list found in the text,
// wherever it stands there.
const char* const kTokens[] = {"@homeattack_pvo", "@homeattack_res", "@gotMoneyPrice", "@unitIntellect",
                               "@halfFood",       "@halfMetals",     "@halfEnergy"};

} // namespace

// Merges key by key: given keys overwrite, the others stay. Params that are not an object change
// nothing, yet onSave still runs.
void PlainDialogEvent::updateWithParams(const Record& params)
{
    if (params.is_object()) {
        for (const auto& [key, value] : params.items()) {
            record[key] = value;
        }
    }
    if (onSave) {
        onSave(record);
    }
}

GameObjectPtr modelCurrentPlanet()
{
    const std::shared_ptr<GalaxyObjects> galaxy = GameModel::instance().getGalaxy();
    return galaxy ? GameObjectPtr(galaxy->planet) : GameObjectPtr();
}

std::optional<Record> modelComponentDraw()
{
    const ComponentDraw draw = GameModel::instance().generateComponent();
    return Record{{"id", draw.id}, {"typeId", draw.typeId}};
}

GameObjectPtr modelContainerWithComponent(int64_t containerId)
{
    return GameModel::instance().generateContainerWithComponent(Record(containerId));
}

void modelSaveShip()
{
    GameModel::instance().saveShip();
}

// One shared instance, built on the first call; a change made through the reference is seen by
// later callers.
DialogServices& dialogServices()
{
    static DialogServices services;
    return services;
}

// This transition has no resource type: the finish flag in its data is what marks the end, so a
// reader must not rely on a type name.
Resource finishTransition()
{
    return Resource::newWithData(nullptr, Record{{"value", 0}, {"finish", true}});
}

// An event that is null or holds no object leaves _dialog null; startConversation then closes at
// once instead of showing anything.
DialogViewModel::DialogViewModel(DialogEventPtr gameEvent) : _gameEvent(std::move(gameEvent))
{
    if (!_gameEvent || !_gameEvent->data().is_object()) {
        engine::logLine("dialogue: opened without an event");
        return;
    }
    GameModel& model = GameModel::instance();
    const std::string id = dialogId();
    std::optional<Record> locale;
    // Quests and dialogues live in separate stores with separate text files, so the kind has to be
    // settled before the id is looked up.
    if (isQuestBook()) {
        _dialog = model.objects ? model.objects->getQuestsById(id) : nullptr;
        locale = loadQuestsLocales(id);
    } else {
        _dialog = model.objects ? model.objects->getDialogById(id) : nullptr;
        locale = loadDialogsLocales(id);
    }
    if (locale && locale->is_object()) {
        _locale = std::move(*locale);
    } else if (_dialog) {
        engine::logLine(
            std::string(isQuestBook() ? "initData/Locales/quests/quests_" : "initData/Locales/Dialogs/Dialog_") + id +
            ".json: missing or damaged, the dialogue shows its keys");
    }
}

std::string DialogViewModel::dialogId() const
{
    return _gameEvent ? engine::getId(_gameEvent->data(), "dialogId") : std::string();
}

// The event alone decides the kind: a cellPosition that is present and not null means a quest. A
// null one counts as absent.
bool DialogViewModel::isQuestBook() const
{
    return _gameEvent && engine::hasField(_gameEvent->data(), "cellPosition") &&
           !engine::field(_gameEvent->data(), "cellPosition").is_null();
}

// The position is kept in the event's record, not in this class, so an event saved midway goes on
// from the conversation moveTo wrote last. Without an id it begins at "1".
std::string DialogViewModel::currentConversationId() const
{
    const std::string id = _gameEvent ? engine::getId(_gameEvent->data(), "conversationId") : std::string();
    return id.empty() ? "1" : id;
}

BaseConversation* DialogViewModel::currentConversation()
{
    return _dialog ? _dialog->conversationAtIndex(currentConversationId()) : nullptr;
}

// The flag is set before the callback because checkResults reads it once the callback returns. For
// the same reason the callback must leave this object alive until checkResults is done.
void DialogViewModel::close(const DialogCloseRecord& record)
{
    closed_ = true;
    if (gameModelShowView) {
        gameModelShowView(record);
    }
}

void DialogViewModel::closeWithFinish()
{
    close({finishTransition()});
}

// Serves both the opening and each step made by moveTo. A conversation that cannot be found ends
// the dialogue, so the view is not left waiting for content.
void DialogViewModel::startConversation()
{
    BaseConversation* conversation = currentConversation();
    if (!conversation) {
        if (_dialog) {
            engine::logLine("dialogue " + dialogId() + ": no conversation \"" + currentConversationId() + "\"");
        }
        closeWithFinish();
        return;
    }
    if (dialogViewModelUpdateConversation) {
        dialogViewModelUpdateConversation(*conversation);
    }
}

// The dialogue's own texts win over the common ones. Unlike localizedString, this neither expands
// tokens nor looks at the event's replacements.
std::string DialogViewModel::text(const std::string& key) const
{
    if (const Record* own = engine::findField(_locale, key); own && own->is_string()) {
        return own->get<std::string>();
    }
    return LOC(key);
}

double DialogViewModel::balance(const std::string& resource) const
{
    GameModel* model = GameModel::existing();
    const Resource* main = model ? model->mainResourceWithType(feature(resource)) : nullptr;
    return main ? numberOf(*main) : 0;
}

// Resolves in three steps: the event may swap the key, the locale turns it into text (or the key
// itself is shown), and one kind of token is filled in. It is not a plain read: most tokens also
// store their amount for the later test and charge, and a new call overwrites it, with a fresh
// draw for @homeattack_res. Only the text shown last therefore matches what is charged.
std::string DialogViewModel::localizedString(const std::string& rawKey)
{
    std::string key = rawKey;
    const Record* custom = _gameEvent ? engine::findField(_gameEvent->data(), "customQestions") : nullptr;
    if (custom) {
        if (const Record* mapped = engine::findField(*custom, key); mapped && mapped->is_string()) {
            key = mapped->get<std::string>();
        }
    }
    const Record* own = engine::findField(_locale, key);
    std::string result = own && own->is_string() ? own->get<std::string>() : key;
    if (result.find('@') == std::string::npos) {
        return result;
    }
    for (const char* token : kTokens) {
        if (result.find(token) == std::string::npos) {
            continue;
        }
        const std::string name = token;
        std::string by;
        if (name == "@homeattack_pvo") {
            // Ten times the ship's id read as a number: id "3" gives "30", and no ship gives "0".
            // Nothing is stored for this token.
            GameShip* ship = currentShip();
            by = engine::numberToText(ship ? engine::textToNumber(ship->id()).value_or(0) * 10 : 0.0);
        } else if (name == "@homeattack_res") {
            static const char* const kinds[] = {"energy", "metals", "food"};
            const std::string kind = kinds[engine::random(0, 2)];
            // Half the balance rounded up, but at least 1: a balance of 7 asks for 4. A balance of
            // 0 still asks for 1, which checkConditionResource then refuses.
            const double n = std::max(1.0, std::ceil(balance(kind) / 2));
            _dialogSpecialResources[name] = featureResource(kind, n);
            by = engine::numberToText(n) + " " + text("w." + kind);
        } else if (name == "@gotMoneyPrice") {
            const GameObjectPtr planet = dialogServices().currentPlanet();
            // The price in science equals the visit count. With 0 visits or no planet the token
            // vanishes from the text, but a 0 is still stored, so the gotMoneyPrice condition can
            // be met and nothing is charged.
            const double visits = planet ? engine::getNumber(planet->customParams(), "planetVisits") : 0;
            _dialogSpecialResources[name] = featureResource("science", visits);
            if (visits > 0) {
                by = " " + text("txt.price") + ": -" + engine::numberToText(visits) + " " + text("w.science");
            }
        } else if (name == "@unitIntellect") {
            const GameObjectPtr person = getPersonWithMaxIntellect();
            // Capped at 100 because checkResults compares it with a draw from 1 to 100.
            const double intellect = person ? std::min(100.0, intellectOf(*person)) : 0;
            _dialogSpecialResources[name] = featureResource("intellect", intellect);
            by = engine::numberToText(intellect);
        } else {
            const std::string kind = name == "@halfFood" ? "food" : name == "@halfMetals" ? "metals" : "energy";
            // Rounded down, unlike @homeattack_res: a balance of 7 gives 3, and a balance of 1
            // gives 0.
            const double half = std::floor(balance(kind) * 0.5);
            _dialogSpecialResources[name] = featureResource(kind, half);
            by = engine::numberToText(half);
        }
        replaceAll(result, name, by);
        return result;
    }
    return result;
}

// Images share the customQestions map with the text keys, so a stem equal to a key is swapped by
// the same entry.
std::string DialogViewModel::customQuestionImage(const std::string& stem) const
{
    if (!_gameEvent) {
        return stem;
    }
    const Record* custom = engine::findField(_gameEvent->data(), "customQestions");
    const Record* mapped = custom ? engine::findField(*custom, stem) : nullptr;
    return mapped && mapped->is_string() ? mapped->get<std::string>() : stem;
}

// The pointer leads into _dialogSpecialResources and is no longer valid once that entry is erased.
const DialogViewModel::Special* DialogViewModel::special(const std::string& token) const
{
    const auto found = _dialogSpecialResources.find(token);
    return found == _dialogSpecialResources.end() ? nullptr : &found->second;
}

// The first module that knows the type wins, and its list is preferred to its single value. At
// most one of the two pointers is set; both are null without a ship or a type, or when no module
// matches.
DialogViewModel::Holder DialogViewModel::getCurrentObjectForOption(const ResourceType* type) const
{
    GameShip* ship = currentShip();
    if (!ship || !type) {
        return {};
    }
    for (const auto& [name, module] : ship->modules()) {
        auto* live = dynamic_cast<GameModule*>(module.get());
        if (!live) {
            continue;
        }
        if (ObjectList* list = live->getCurrentListForOption(type)) {
            return {list, nullptr};
        }
        if (Resource* value = live->getCurrentObjectForOption(type)) {
            return {nullptr, value};
        }
    }
    return {};
}

// The special names come first, then the main balances, then what the ship's modules hold. The
// order keeps homeattack_res and gotMoneyPrice, which stand for other resources, from being looked
// up as resources themselves.
bool DialogViewModel::checkConditionResource(const Resource& resource)
{
    const std::string name = resource.name();
    if (name == "autorunner") {
        // Always met, and leaves a mark that holds a bool instead of a Resource, so code asking
        // the entry for an amount gets null.
        _dialogSpecialResources["@autorunner"] = true;
        return true;
    }
    if (name == "homeattack_res" || name == "gotMoneyPrice") {
        // Tested against the amount of the text shown last; before any such text it is not met.
        const Special* stored = special("@" + name);
        const Resource* amount = stored ? std::get_if<Resource>(stored) : nullptr;
        return amount && std::abs(numberOf(*amount)) <= balance(amount->name());
    }
    GameModel& model = GameModel::instance();
    if (model.isMainResourceOption(resource._resourceType)) {
        const Resource* main = model.mainResourceWithType(resource._resourceType);
        return main && numberOf(resource) <= numberOf(*main);
    }
    const Holder holder = getCurrentObjectForOption(resource._resourceType);
    if (resource.parentType() == "stock") {
        if (!holder.list) {
            return false;
        }
        // For stock the value is the id of a unit that has to be aboard, compared as text, and not
        // a quantity.
        const std::string wanted = engine::asString(resource.getValue());
        return std::any_of(holder.list->begin(), holder.list->end(),
                           [&](const GameObjectPtr& unit) { return unit && unit->id() == wanted; });
    }
    return holder.value && numberOf(resource) <= numberOf(*holder.value);
}

// Every condition of every group has to hold. The loops do not stop at the first failure, so that
// the message can list all that is missing; this also means each check runs, including the one
// that sets the @autorunner mark.
bool DialogViewModel::allowedConditionsForAnswer(const BaseSpeech& answer)
{
    if (!answer.hasConditions()) {
        return true;
    }
    std::vector<Resource> missing;
    for (const auto& [group, list] : answer.conditions().lists) {
        for (const Resource& condition : list) {
            if (checkConditionResource(condition)) {
                continue;
            }
            // A token shows as the resource and amount it stood for.
            const Record raw = condition.rawValue();
            const Special* stored = raw.is_string() ? special(raw.get<std::string>()) : nullptr;
            const Resource* amount = stored ? std::get_if<Resource>(stored) : nullptr;
            missing.push_back(amount ? *amount : condition);
        }
    }
    if (missing.empty()) {
        return true;
    }
    ResultInfo info;
    info.title = text("quest.required");
    info.resources = missing;
    engine::runtime::dispatchEvent("showQuestResourcesResult", resultInfo(missing, *info.title), info);
    return false;
}

// Amounts carry their sign: negative takes, positive gives. The report is added to, not replaced,
// so several charges of one answer end up in one message.
void DialogViewModel::charge(const std::vector<Resource>& amounts, std::vector<Resource>& report)
{
    const ResourceChangeResult result = GameModel::instance().incMainResources(IncMainResourcesParams{amounts, {}});
    // Only what the balances really took is reported: a refused charge took nothing.
    report.insert(report.end(), result.resultAdded.begin(), result.resultAdded.end());
}

void DialogViewModel::checkResultsForAnswer(BaseSpeech& answer)
{
    // The flag may still be set from an earlier close; left so, the loop over conditions would
    // stop after its first outcome.
    closed_ = false;
    if (answer.hasResults()) {
        checkResults(answer.results());
        return;
    }
    // An answer without results runs as an empty tree, which has no transition and so closes the
    // dialogue with the finish mark.
    ResourceTree empty;
    checkResults(empty);
}

// A tree is either a branch or a leaf. With "conditions" it picks an outcome for each condition
// and calls itself on it, ignoring any features and transitions beside them. Otherwise it applies
// the features, saves the ship, and follows one transition.
void DialogViewModel::checkResults(ResourceTree& tree)
{
    if (const ResourceTree* branch = tree.tree("conditions")) {
        for (const auto& [group, list] : branch->lists) {
            for (const Resource& condition : list) {
                const ResourceTree* outcome =
                    branch->outcome(condition, checkConditionResource(condition) ? "true" : "false");
                if (outcome) {
                    // The call needs a tree it may change, while the outcome is const: the leaf
                    // writes capped costs into its items.
                    ResourceTree copy = *outcome;
                    checkResults(copy);
                }
                // An outcome that closed the dialogue is the last thing it does.
                if (closed_) {
                    return;
                }
            }
        }
        return;
    }

    GameModel& model = GameModel::instance();
    std::vector<Resource> report;
    if (tree.has("features")) {
        for (Resource& item : tree.list("features")) {
            const Record& data = *item._data;
            // Items flagged this way are left alone here: neither charged nor reported.
            if (engine::getBool(data, "update") || engine::getBool(data, "updateModule")) {
                continue;
            }
            const Record raw = item.rawValue();
            if (raw.is_string() && raw.get<std::string>().rfind('@', 0) == 0) {
                const std::string token = raw.get<std::string>();
                const Special* stored = special(token);
                const Resource* amount = stored ? std::get_if<Resource>(stored) : nullptr;
                // Only prices are taken. @unitIntellect merely steers the choice of transition
                // below, and a @gotMoneyPrice of 0 has nothing to charge. A token whose text was
                // never built has no amount and costs nothing.
                const bool charges = token == "@homeattack_res" || token == "@halfFood" || token == "@halfMetals" ||
                                     token == "@halfEnergy" ||
                                     (token == "@gotMoneyPrice" && amount && numberOf(*amount) > 0);
                if (amount && charges) {
                    // The stored amount is a price, so its sign is turned: 4 metals are charged as
                    // -4.
                    charge({Resource::newWithData(amount->_resourceType, Record{{"value", -numberOf(*amount)}})},
                           report);
                    // Erased only after the charge, since amount points into this entry. Once
                    // gone, the price cannot be taken again until a text stores a new one.
                    _dialogSpecialResources.erase(token);
                } else if (token == "@autorunner" && stored) {
                    _dialogSpecialResources.erase(token);
                }
                continue;
            }
            const std::string name = item.name();
            if (model.isMainResourceOption(item._resourceType)) {
                // A random pattern is drawn once: the amount cut to the balance is the amount charged.
                const double value = numberOf(item);
                const double have = balance(name);
                // A cost of -50 with a balance of 30 becomes -30, while with a balance of 80 it
                // stays -50. Gains skip the cap.
                if (value < 0 && -value > have) {
                    // A cost never fails: it takes the whole balance.
                    item.setValue(-have);
                    charge({item}, report);
                } else {
                    charge({Resource::newWithData(item._resourceType, Record{{"value", value}})}, report);
                }
            } else if (name == "containers") {
                GameShip* ship = currentShip();
                // The value is a count: 2 makes two containers, each with its own draw from 1 to
                // 3, and 0 or less makes none. They do not go into the report.
                for (int64_t n = static_cast<int64_t>(numberOf(item)); n > 0; --n) {
                    const GameObjectPtr container =
                        dialogServices().generateContainerWithComponent(engine::random(1, 3));
                    if (container && ship && ship->stock()) {
                        ship->stock()->addObjectForOption(container, ResourceTypes::type("stock", "containers"));
                    }
                }
            } else if (name == "components") {
                GameShip* ship = currentShip();
                // Gives the very component smallPanelResources drew. If that method was not called
                // before, or built nothing, no component is added.
                if (_smallResourcesComponent && ship && ship->stock()) {
                    ship->stock()->addObjectForOption(_smallResourcesComponent,
                                                      ResourceTypes::type("stock", "components"));
                }
            } else if (name == "intellect") {
                // The change goes to one crew member, the one with the highest intellect at this
                // moment; with no crew it is neither applied nor reported.
                if (const GameObjectPtr person = getPersonWithMaxIntellect()) {
                    person->incCurrentValueForOption(numberOf(item), item._resourceType);
                    report.push_back(item);
                }
            }
        }
        // Saved once after all features and before any transition, so the ship is stored before a
        // callback can close the dialogue.
        dialogServices().saveShip();
    }

    if (!tree.has("transitions") || tree.list("transitions").empty()) {
        engine::logLine("dialogue " + dialogId() + ": conversation \"" + currentConversationId() +
                        "\": an answer without a transition closes the dialogue");
        closeWithFinish();
        return;
    }
    std::vector<Resource>& transitions = tree.list("transitions");
    // Counted from 1, as the first transition is the success and the second the failure in the
    // intellect test; a lone transition is taken without a draw.
    size_t index = 1;
    if (transitions.size() > 1) {
        const std::string conversation = currentConversationId();
        // These two conversations use a fixed 50 whatever the crew, replacing any stored value;
        // draws from 61 to 100 then lead to the second transition.
        if (dialogId() == "e" && (conversation == "7" || conversation == "8")) {
            _dialogSpecialResources["@unitIntellect"] = featureResource("intellect", 50);
        }
        const Special* stored = special("@unitIntellect");
        if (const Resource* intellect = stored ? std::get_if<Resource>(stored) : nullptr) {
            const double value = numberOf(*intellect);
            const int64_t draw = engine::random(1, 100);
            // Intellect gets a bonus of 10: with 30, draws up to 40 take the first transition and
            // 41 to 100 the second. From 90 up the first is certain, below 1 the second is.
            index = value < 1 || value + 10 < static_cast<double>(draw) ? 2 : 1;
            // Video mode takes the first transition whatever was drawn.
            if (model.videoModeActive()) {
                index = 1;
            }
            // From here on the entry holds the number of the transition taken, 1 or 2, and no
            // longer the intellect.
            _dialogSpecialResources["@unitIntellect"] = featureResource("intellect", static_cast<double>(index));
        } else {
            index = static_cast<size_t>(engine::random(1, static_cast<int64_t>(transitions.size())));
        }
    }
    const Resource chosen = transitions[std::min(index, transitions.size()) - 1];
    // A conversation keeps the dialogue open; a transition of another name is handed to the opener
    // by close. The report goes only to moveTo.
    if (chosen.name() == "conversation") {
        moveTo(chosen, report);
        return;
    }
    close({chosen});
}

// The report is sent before the target is checked, so gains and costs already applied are shown
// even if there is nowhere to go on to. In that case the dialogue stays on its present
// conversation and the view is told through dialogViewModelStay.
void DialogViewModel::moveTo(const Resource& transition, const std::vector<Resource>& report)
{
    if (!report.empty()) {
        ResultInfo info;
        info.resources = report;
        engine::runtime::dispatchEvent("showResourceResult", resultInfo(report), info);
    }
    const std::string target = engine::asString(transition.getValue());
    if (!_dialog || !_dialog->conversationAtIndex(target)) {
        engine::logLine("dialogue " + dialogId() + ": no conversation \"" + target + "\" to go on to");
        if (dialogViewModelStay) {
            dialogViewModelStay();
        }
        return;
    }
    // Has to come before startConversation, which reads the id back from the event. The event is
    // not null here, as a found _dialog implies one.
    _gameEvent->updateWithParams(Record{{"conversationId", target}});
    startConversation();
}

// Gives a value only for a conversation with a single answer that has features. Calling it has
// effects: it may mark the planet, draws a component and fixes the amounts, so a second call can
// replace the component already shown.
std::optional<std::vector<Resource>> DialogViewModel::smallPanelResources()
{
    BaseConversation* conversation = currentConversation();
    if (!conversation || conversation->answersCount() != 1) {
        return std::nullopt;
    }
    BaseSpeech& answer = conversation->answers().front();
    if (!answer.hasResults() || !answer.results().has("features")) {
        return std::nullopt;
    }
    std::vector<Resource>& features = answer.results().list("features");
    GameModel& model = GameModel::instance();
    for (Resource& item : features) {
        if (item.name() == "components") {
            // A generated planet offers another conversation once its money was taken; in open space there is
            // no planet to mark.
            if (const GameObjectPtr planet = dialogServices().currentPlanet()) {
                planet->customParams()["gotMoney"] = true;
            }
            const std::optional<Record> drawn = dialogServices().generateComponent();
            if (drawn && model.objects) {
                Record entry = Record{{"id", engine::getId(*drawn, "id")}, {"typeId", engine::getId(*drawn, "typeId")}};
                const auto built = model.objects->gameUnits({Record::array({entry}), "components"});
                if (!built.empty() && built.front()) {
                    // Kept until the answer is taken, so that checkResults adds the same component
                    // to the stock instead of drawing another.
                    _smallResourcesComponent = built.front();
                }
            }
        }
        // Writes the value read back into the answer's own list. A random pattern thus becomes one
        // fixed amount, and the amount shown is the one checkResults applies.
        item.setValue(item.getValue());
    }
    return features;
}

// On a tie the first in the list stays. A unit without intellect counts as 0 and can still be
// chosen; null means no ship, no stock, or no one aboard.
GameObjectPtr DialogViewModel::getPersonWithMaxIntellect() const
{
    GameShip* ship = currentShip();
    ObjectList* crew = ship && ship->stock() ? ship->stock()->listNamed("spacesuits") : nullptr;
    if (!crew || crew->empty()) {
        return nullptr;
    }
    GameObjectPtr best;
    for (const GameObjectPtr& unit : *crew) {
        if (unit && (!best || intellectOf(*unit) > intellectOf(*best))) {
            best = unit;
        }
    }
    return best;
}

// close does not finish the event itself; this separate call does.
void DialogViewModel::finishView()
{
    if (_gameEvent) {
        _gameEvent->finish();
    }
}
