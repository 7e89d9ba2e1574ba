#include "Utils/Helpers.hpp"

#include <engine/utf8.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The numbers among the non-empty pieces between separators.
std::vector<double> numericPieces(std::string_view text, char separator)
{
    std::vector<double> numbers;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find(separator, begin);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > begin) {
            if (const std::optional<double> number = engine::textToNumber(text.substr(begin, end - begin))) {
                numbers.push_back(*number);
            }
        }
        begin = end + 1;
    }
    return numbers;
}

engine::TimerCallback protectTimer(engine::TimerCallback fn)
{
    return [fn = std::move(fn)](const engine::TimerEvent& event) {
        if (!fn) {
            return;
        }
        try {
            fn(event);
        } catch (...) {
            // dropped on purpose: the timer goes on as if the callback had returned
        }
    };
}

engine::TransitionParams protectCompletion(engine::TransitionParams params)
{
    if (params.onComplete) {
        params.onComplete = [fn = std::move(params.onComplete)](engine::DisplayObject& object) {
            try {
                fn(object);
            } catch (...) {
            }
        };
    }
    return params;
}

} // namespace

std::vector<engine::Timer> TimedRegistry::timers;
std::vector<engine::Transition> TimedRegistry::transitions;

void TimedRegistry::add(engine::Transition) {}

engine::Timer performWithDelay(double delayMs, engine::TimerCallback fn, int iterations)
{
    return engine::timer::performWithDelay(delayMs, protectTimer(std::move(fn)), iterations);
}

engine::Timer performWithDelay(engine::TimerScope& scope, double delayMs, engine::TimerCallback fn, int iterations)
{
    return scope.performWithDelay(delayMs, protectTimer(std::move(fn)), iterations);
}

engine::Transition transitionTo(const engine::DisplayObjectPtr& object, engine::TransitionParams params)
{
    return engine::transition::to(object, protectCompletion(std::move(params)));
}

engine::Transition transitionFrom(const engine::DisplayObjectPtr& object, engine::TransitionParams params)
{
    return engine::transition::from(object, protectCompletion(std::move(params)));
}

void removeTimer(engine::Timer handle)
{
    auto& timers = TimedRegistry::timers;
    const auto found = std::find(timers.begin(), timers.end(), handle);
    if (found != timers.end()) {
        timers.erase(found);
    }
}

void pauseTimers(bool pause)
{
    for (const engine::Timer handle : TimedRegistry::timers) {
        if (pause) {
            engine::timer::pause(handle);
        } else {
            engine::timer::resume(handle);
        }
    }
}

void cleanTimed()
{
    for (const engine::Timer handle : TimedRegistry::timers) {
        engine::timer::cancel(handle);
    }
    for (const engine::Transition handle : TimedRegistry::transitions) {
        engine::transition::cancel(handle);
    }
    TimedRegistry::timers.clear();
    TimedRegistry::transitions.clear();
}

SplitResult splitValue(std::string_view text)
{
    for (const char separator : {':', ',', 'x', '~'}) {
        std::vector<double> numbers = numericPieces(text, separator);
        if (!numbers.empty()) {
            return {std::move(numbers), std::string(1, separator)};
        }
    }
    return {{0}, "+"};
}

Record numberRecord(double number)
{
    const bool whole = std::floor(number) == number && std::fabs(number) < 9.0e15;
    return whole ? Record(static_cast<int64_t>(number)) : Record(number);
}

std::optional<double> readNumber(const Record& value)
{
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.is_string()) {
        return engine::textToNumber(value.get_ref<const std::string&>());
    }
    return std::nullopt;
}

std::vector<std::string> splitByChar(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find(separator, begin);
        if (end == std::string_view::npos) {
            pieces.emplace_back(text.substr(begin));
            return pieces;
        }
        pieces.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

std::optional<size_t> find_uchar(std::string_view text, std::string_view character, int64_t start)
{
    if (character.empty()) {
        return std::nullopt;
    }
    return engine::utf8Find(text, character, std::max<int64_t>(start, 1));
}

std::string usub(std::string_view text, int64_t first, int64_t last)
{
    return engine::utf8Sub(text, first, last);
}

bool pointIsInside(double x, double y, double x1, double y1, double x2, double y2)
{
    return std::min(x1, x2) <= x && x <= std::max(x1, x2) && std::min(y1, y2) <= y && y <= std::max(y1, y2);
}

bool pointIsInside(const Record& point, const Record& rect)
{
    return pointIsInside(engine::getNumber(point, "x"), engine::getNumber(point, "y"), engine::getNumber(rect, "x1"),
                         engine::getNumber(rect, "y1"), engine::getNumber(rect, "x2"), engine::getNumber(rect, "y2"));
}

std::string constructLocalizedData(std::string text, const Record& sections)
{
    if (!sections.is_object()) {
        return text;
    }
    for (const auto& [sectionName, section] : sections.items()) {
        if (!section.is_object()) {
            continue;
        }
        for (const auto& [key, value] : section.items()) {
            const std::string placeholder = "${" + key + "}";
            const std::string replacement = engine::asString(value);
            size_t at = 0;
            while ((at = text.find(placeholder, at)) != std::string::npos) {
                text.replace(at, placeholder.size(), replacement);
                at += replacement.size();
            }
        }
    }
    return text;
}

FillColors getColors(const Record& color)
{
    FillColors fill;
    if (engine::hasField(color, "type")) {
        fill.gradient = color;
        return fill;
    }
    if (color.is_array()) {
        for (size_t i = 0; i < fill.rgba.size() && i < color.size(); ++i) {
            fill.rgba[i] = engine::asNumber(color[i], fill.rgba[i]);
        }
    }
    return fill;
}

FillColors getColors(const std::array<double, 4>& color)
{
    FillColors fill;
    fill.rgba = color;
    return fill;
}
