#pragma once
// Small helpers the whole game uses: value and position splitting, UTF-8 texts, protected delayed calls and
// transitions, the timer registry, point tests, placeholders in texts and fill colours.

#include <engine/record.hpp>
#include <engine/timer.hpp>
#include <engine/transition.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using engine::Record;

// The numbers of a value or position text and the separator that gave them (":", ",", "x", "~"; "+" for none).
struct SplitResult {
    std::vector<double> numbers;
    std::string pattern;
};

// Tries ":", ",", "x" and "~" in turn and keeps the numeric pieces of the first that gives any: "3,2" is
// [3, 2] with ",", "7" is [7] with ":", and a text without numbers is [0] with "+".
SplitResult splitValue(std::string_view text);

// A number as a record, whole numbers as whole ones, so a save reads "250", not "250.0".
Record numberRecord(double number);
// A finite number, or a text that reads as one; nothing for anything else.
std::optional<double> readNumber(const Record& value);

// The pieces between separators, empty ones included: "a--b" at '-' gives "a", "", "b".
std::vector<std::string> splitByChar(std::string_view text, char separator);

// The character position (from 1) of the first `character` at or after character `start`, or nothing.
std::optional<size_t> find_uchar(std::string_view text, std::string_view character, int64_t start = 1);

// Characters first..last counted from 1 (negative positions count from the end, -1 the last).
std::string usub(std::string_view text, int64_t first, int64_t last = -1);

// True when the point lies in the rectangle, edges included; the corners may come in any order.
bool pointIsInside(double x, double y, double x1, double y1, double x2, double y2);
// The same for records {x, y} and {x1, y1, x2, y2}.
bool pointIsInside(const Record& point, const Record& rect);
template <class Point, class Rect> bool pointIsInside(const Point& point, const Rect& rect)
{
    return pointIsInside(point.x, point.y, rect.x1, rect.y1, rect.x2, rect.y2);
}

// Replaces every "${key}" in the text by its value, for each key of each section ({section: {key: text}}).
// A record that is no object leaves the text unchanged.
std::string constructLocalizedData(std::string text, const Record& sections);

// A fill: either a gradient record (it has a "type"), taken whole, or four fractions red, green, blue, alpha.
struct FillColors {
    std::optional<Record> gradient;
    std::array<double, 4> rgba{0, 0, 0, 1};
    bool isGradient() const { return gradient.has_value(); }
};
FillColors getColors(const Record& color);
FillColors getColors(const std::array<double, 4>& color);

// Delayed calls whose callback runs protected: an exception in it is dropped silently and the later
// repetitions still fire. `iterations` 0 or -1 repeats forever.
engine::Timer performWithDelay(double delayMs, engine::TimerCallback fn, int iterations = 1);
// The same on a scene's timer scope, cancelled with the scene.
engine::Timer performWithDelay(engine::TimerScope& scope, double delayMs, engine::TimerCallback fn, int iterations = 1);
// Transitions whose onComplete runs protected the same way.
engine::Transition transitionTo(const engine::DisplayObjectPtr& object, engine::TransitionParams params);
engine::Transition transitionFrom(const engine::DisplayObjectPtr& object, engine::TransitionParams params);

// Tracked timers and transitions. Nothing puts a handle here: add() keeps nothing, so the operations below
// change nothing today; the clock and the production timer are paused and cancelled by their owners.
struct TimedRegistry {
    static std::vector<engine::Timer> timers;
    static std::vector<engine::Transition> transitions;
    static void add(engine::Transition handle);
};
// Drops the first registered entry of this timer.
void removeTimer(engine::Timer handle);
// Pauses (true) or resumes (false) every registered timer.
void pauseTimers(bool pause);
// Cancels every registered timer and transition and empties the registry.
void cleanTimed();
