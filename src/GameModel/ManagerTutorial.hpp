#pragma once
// The scripted tutorial of a new game: the script of steps and the step on screen. While a step is current the
// tutorial runs: the ship is not saved and the side menu stays hidden.

#include "GameModel/TutorialStep.hpp"

#include <engine/record.hpp>

#include <optional>
#include <string>

using engine::Record;

struct TutorialCallbackArgs {
    // The tap key: a hole's callbackKey, "null" for the dark part, or a point a screen reports itself.
    std::string item;
};

struct TutorialCallbackResult {
    // The current step after the move; nothing tells the screen to stop showing steps.
    std::optional<TutorialStep> tutorial;
};

class ManagerTutorial {
public:
    static constexpr const char* kScriptFile = "initData/Books/Tutorial.json";
    static constexpr const char* kFirstStep = "c_1";

    ManagerTutorial() = default;

    // Deletes the finished mark, reads the script and makes its first step current. Without a usable script
    // (unreadable, or no first step) the tutorial does not run.
    void startGame();
    // The same with a script already read (nothing: it could not be read).
    void startWithScript(std::optional<Record> script);
    // False in debug mode; otherwise true exactly while a step is current.
    bool isActive() const;
    // The step of currentId, or nothing.
    std::optional<TutorialStep> getCurrent() const;
    // Moves to the step that `callbacks` names for the key (a key without one leaves the step).
    TutorialCallbackResult gotCallback(const TutorialCallbackArgs& args);
    // Stores the finished mark, ends the tutorial and tells the analytics manager.
    void finishTutorial();

    // The decoded script: step id -> step record, plus `callbacks` {tap key: {to}}; nothing until startGame.
    std::optional<Record> tutorial;
    // Screens set it directly to jump to a step ("c_16", "c_21").
    std::optional<std::string> currentId;

    // True when a script can drive the tutorial: a record with a first step record.
    static bool isUsableScript(const Record& script);
};
