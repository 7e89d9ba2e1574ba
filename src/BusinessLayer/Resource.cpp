/*
 * Holds a type pointer beside a shared value record and interprets the raw value only when it is
 * read. Reads go from rawValue through parseValue to getValue, which hands back the raw value when
 * no number comes out. Copies of a Resource share the record, so a value set through one is seen
 * by the others.
 */
#include "BusinessLayer/Resource.hpp"

#include "Utils/Helpers.hpp"
#include "Utils/Locales.hpp"

#include <engine/random.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A whole number for the random draw, kept where doubles still count in ones.
int64_t wholePart(double value)
{
    constexpr double limit = 9007199254740992.0; // 2^53
    // The clamp comes before the cast, since casting a double outside the int64_t range is
    // undefined. Flooring takes -2.5 to -3.
    return static_cast<int64_t>(std::floor(std::clamp(value, -limit, limit)));
}

} // namespace

Resource::Resource() : _data(std::make_shared<engine::Record>(engine::Record{{"value", 0}})) {}

Resource Resource::newWithData(const ResourceType* type, engine::Record data)
{
    return newWithSharedData(type, std::make_shared<engine::Record>(std::move(data)));
}

Resource Resource::newWithSharedData(const ResourceType* type, std::shared_ptr<engine::Record> data)
{
    Resource resource;
    resource._resourceType = type;
    // A null pointer leaves the record made by the default constructor, so _data is set either
    // way.
    if (data) {
        resource._data = std::move(data);
    }
    return resource;
}

std::string Resource::name() const
{
    return _resourceType ? _resourceType->name : std::string();
}

std::string Resource::parentType() const
{
    return _resourceType ? _resourceType->parentType : std::string();
}

std::string Resource::title() const
{
    return _resourceType ? LOC(_resourceType->key()) : std::string();
}

// An empty result means null input, while a ParsedValue without a number means the input is
// present but not numeric.
std::optional<ParsedValue> Resource::parseValue(const engine::Record& raw)
{
    if (raw.is_null()) {
        return std::nullopt;
    }
    if (raw.is_number()) {
        return ParsedValue{engine::asNumber(raw), {}};
    }
    if (!raw.is_string()) {
        return ParsedValue{};
    }
    const std::string& text = raw.get_ref<const std::string&>();
    // Tried before splitting, so text holding a plain number skips the pattern rules.
    if (const std::optional<double> number = engine::textToNumber(text)) {
        return ParsedValue{*number, {}};
    }
    const SplitResult split = splitValue(text);
    const std::vector<double>& numbers = split.numbers;
    if (split.pattern == "+" || numbers.empty()) {
        return ParsedValue{};
    }
    // Both ends are floored before the draw; a lone number serves as both.
    if (split.pattern == ":") {
        const double high = numbers.size() > 1 ? numbers[1] : numbers[0];
        return ParsedValue{static_cast<double>(engine::random(wholePart(numbers[0]), wholePart(high))), {}};
    }
    if (split.pattern == ",") {
        const int64_t last = static_cast<int64_t>(numbers.size()) - 1;
        return ParsedValue{numbers[static_cast<size_t>(engine::random(0, last))], {}};
    }
    // No draw here: 15~30 reads as 22.5 each time.
    if (split.pattern == "~") {
        const double high = numbers.size() > 1 ? numbers[1] : numbers[0];
        return ParsedValue{(numbers[0] + high) / 2, {}};
    }
    // Whatever pattern is left counts as a multiplier, so x2 gives 2 marked "x". getValue drops
    // that mark, so callers who need it must use parseValue.
    return ParsedValue{numbers[0], "x"};
}

const engine::Record& Resource::rawValue() const
{
    // Static, so the returned reference stays valid when there is no stored value.
    static const engine::Record none;
    const engine::Record* raw = _data ? engine::findField(*_data, "value") : nullptr;
    return raw ? *raw : none;
}

engine::Record Resource::getValue() const
{
    const engine::Record& raw = rawValue();
    if (raw.is_null()) {
        return nullptr;
    }
    const std::optional<ParsedValue> parsed = parseValue(raw);
    if (parsed && parsed->number) {
        return *parsed->number;
    }
    return raw;
}

void Resource::setValue(const engine::Record& raw)
{
    // A record of another kind is replaced by an empty object first, because indexing it by key
    // would throw.
    if (!_data->is_object()) {
        *_data = engine::Record::object();
    }
    (*_data)["value"] = raw;
}

std::string Resource::info() const
{
    const engine::Record value = getValue();
    std::string text;
    if (value.is_number()) {
        text = engine::numberToText(value.get<double>());
    } else if (value.is_string()) {
        text = value.get<std::string>();
    } else if (!value.is_null()) {
        text = engine::dumpRecord(value);
    }
    return title() + " = " + text;
}
