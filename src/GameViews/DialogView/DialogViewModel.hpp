#pragma once
// The model behind one open dialogue: loads the dialogue or quest book and its texts, fills the tokens of the
// texts, tests an answer's conditions against the ship, applies its results and picks its transition.

#include "BusinessLayer/BaseObjects/BaseDialog.hpp"
#include "BusinessLayer/GameObjects/GameModule.hpp"
#include "BusinessLayer/GameObjects/GameObject.hpp"
#include "BusinessLayer/Resource.hpp"

#include <engine/record.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using engine::Record;

// The event a dialogue plays, as the dialogue needs it: its record (dialogId, conversationId, cellPosition,
// customQestions ...), a change that is saved with the events, and its end.
class DialogEvent {
public:
    virtual ~DialogEvent() = default;
    virtual Record& data() = 0;
    // Copies every field of the record into the event's record and saves the events.
    virtual void updateWithParams(const Record& params) = 0;
    virtual void finish() = 0;
};
using DialogEventPtr = std::shared_ptr<DialogEvent>;

// An event that lives only in its record (an opener's own event, tests); `onSave` runs at every change.
class PlainDialogEvent : public DialogEvent {
public:
    explicit PlainDialogEvent(Record record) : record(std::move(record)) {}
    Record& data() override { return record; }
    void updateWithParams(const Record& params) override;
    void finish() override { finished = true; }

    Record record;
    bool finished = false;
    std::function<void(const Record&)> onSave{};
};

// The game model's answers, the services' defaults.
GameObjectPtr modelCurrentPlanet();
std::optional<Record> modelComponentDraw();
GameObjectPtr modelContainerWithComponent(int64_t containerId);
void modelSaveShip();

// What the dialogue asks of the game beyond the main resources and the ship: by default the game model's galaxy
// cursor, component draw, containers and ship save; tests put their own in place.
struct DialogServices {
    // The planet where the player is, or none in open space.
    std::function<GameObjectPtr()> currentPlanet = modelCurrentPlanet;
    // A random component {id, typeId}, or nothing.
    std::function<std::optional<Record>()> generateComponent = modelComponentDraw;
    // A new container of that catalogue id holding a random component, or none.
    std::function<GameObjectPtr(int64_t containerId)> generateContainerWithComponent = modelContainerWithComponent;
    std::function<void()> saveShip = modelSaveShip;
};
DialogServices& dialogServices();

// How the screen closes the dialogue: the chosen transition, or none (the back key).
struct DialogCloseRecord {
    std::optional<Resource> transitionData{};
};

class DialogViewModel {
public:
    // A stored token value: a resource, or the truth value of "@autorunner".
    using Special = std::variant<Resource, bool>;

    // Loads the dialogue (or, with cellPosition, the quest book) of the event and its texts.
    explicit DialogViewModel(DialogEventPtr gameEvent);

    const BaseDialogPtr& dialog() const { return _dialog; }
    const DialogEventPtr& gameEvent() const { return _gameEvent; }
    // The event's dialogId as text.
    std::string dialogId() const;
    // The current conversation id ("1" when the event names none).
    std::string currentConversationId() const;
    BaseConversation* currentConversation();
    bool isQuestBook() const;

    // Shows the current conversation; a dialogue that cannot be shown closes with `finish`.
    void startConversation();
    std::string localizedString(const std::string& key);
    std::string customQuestionImage(const std::string& stem) const;
    bool allowedConditionsForAnswer(const BaseSpeech& answer);
    bool checkConditionResource(const Resource& resource);
    void checkResultsForAnswer(BaseSpeech& answer);
    void checkResults(ResourceTree& tree);
    // The rewards of a lone untitled answer, frozen: {features}, or nothing.
    std::optional<std::vector<Resource>> smallPanelResources();
    GameObjectPtr getPersonWithMaxIntellect() const;
    // The first holder of an option over the ship's modules: a list, or a current value.
    struct Holder {
        ObjectList* list = nullptr;
        Resource* value = nullptr;
    };
    Holder getCurrentObjectForOption(const ResourceType* type) const;
    void finishView();

    // The stored value of a token, or nullptr.
    const Special* special(const std::string& token) const;

    // Installed by the screen.
    std::function<void(BaseConversation&)> dialogViewModelUpdateConversation{};
    std::function<void(const DialogCloseRecord&)> gameModelShowView{};
    // A chosen conversation that does not exist: the screen keeps the current one and frees its press lock.
    std::function<void()> dialogViewModelStay{};

    std::map<std::string, Special> _dialogSpecialResources;
    GameObjectPtr _smallResourcesComponent;
    Record _locale = Record::object();

private:
    std::string text(const std::string& key) const;
    double balance(const std::string& resource) const;
    void closeWithFinish();
    // Applies a batch to the main resources and adds what changed to the report.
    void charge(const std::vector<Resource>& amounts, std::vector<Resource>& report);
    void moveTo(const Resource& transition, const std::vector<Resource>& report);
    // Hands the transition to the screen, which closes the dialogue; nothing more of the answer is applied.
    void close(const DialogCloseRecord& record);

    DialogEventPtr _gameEvent;
    BaseDialogPtr _dialog;
    bool closed_ = false;
};

// A transition of no kind flagged `finish`: what a dialogue that cannot go on hands back.
Resource finishTransition();
