/*
 * Reads JSON values forgivingly and turns text into records and back. findField is the base of the
 * lookups: it never inserts, and it treats a record that is not an object as having no fields. The
 * as... functions convert one value or return the fallback, and most get... functions join the two
 * steps, so a missing field and one of an unusable type give the same result. parseRecord measures
 * the nesting before it lets the parser run.
 */
#include <engine/record.hpp>

#include <engine/log.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {

std::string numberToText(double value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // Whole numbers that a double holds exactly print in full, so large ids and timestamps keep every digit.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        // Below 2^53 in size, so the cast cannot overflow. Negative zero also comes here and
        // prints as "0".
        return numberToText(static_cast<int64_t>(value));
    }
    char buffer[64];
    // Fourteen digits hide rounding noise: 0.1 + 0.2 prints as 0.3. Whole numbers from 2^53 up
    // also land here and lose digits: 9007199254740992 prints as 9.007199254741e+15.
    std::snprintf(buffer, sizeof buffer, "%.14g", value);
    return buffer;
}

std::string numberToText(int64_t value)
{
    return std::to_string(value);
}

std::optional<double> textToNumber(std::string_view text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    // from_chars takes no leading plus, so it is cut off here. "+5" gives 5, but "+-5" must be
    // refused now, since the "-5" left over would parse.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    double result = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
    // The end test refuses trailing text such as "12px", ec catches values out of range such as
    // "1e999", and isfinite refuses "inf" and "nan", which from_chars accepts.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(result)) {
        return std::nullopt;
    }
    return result;
}

const Record* findField(const Record& record, std::string_view key)
{
    if (!record.is_object()) {
        return nullptr;
    }
    const auto it = record.find(key);
    // The pointer leads into the record itself, so it lasts only as long as that record is neither
    // changed nor destroyed.
    return it == record.end() ? nullptr : &*it;
}

bool hasField(const Record& record, std::string_view key)
{
    return findField(record, key) != nullptr;
}

const Record& field(const Record& record, std::string_view key)
{
    // One shared null stands for an absent field, so calls can be chained: field(field(r, "a"),
    // "b") is null when "a" is missing.
    static const Record none;
    const Record* found = findField(record, key);
    return found ? *found : none;
}

std::string asString(const Record& value, std::string_view fallback)
{
    if (value.is_string()) {
        return value.get_ref<const std::string&>();
    }
    if (value.is_number_integer()) {
        // is_number_integer is also true for unsigned values. Reading those as uint64_t keeps
        // numbers above INT64_MAX from turning negative.
        return value.is_number_unsigned() ? std::to_string(value.get<uint64_t>()) : numberToText(value.get<int64_t>());
    }
    if (value.is_number_float()) {
        return numberToText(value.get<double>());
    }
    return std::string(fallback);
}

std::optional<double> readNumber(const Record& value)
{
    if (value.is_number()) {
        const double number = value.get<double>();
        // Unlike asNumber, the empty result lets a caller tell an unusable value from a real
        // number, and infinities and NaN are refused.
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.is_string()) {
        return textToNumber(value.get_ref<const std::string&>());
    }
    return std::nullopt;
}

double asNumber(const Record& value, double fallback)
{
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        return textToNumber(value.get_ref<const std::string&>()).value_or(fallback);
    }
    return fallback;
}

int64_t asInt(const Record& value, int64_t fallback)
{
    // This test must come before is_number_integer, which is true for unsigned values too and
    // would skip the range check.
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        return u > static_cast<uint64_t>(INT64_MAX) ? fallback : static_cast<int64_t>(u);
    }
    if (value.is_number_integer()) {
        return value.get<int64_t>();
    }
    double d = 0;
    if (value.is_number_float()) {
        d = value.get<double>();
    } else if (value.is_string()) {
        const auto parsed = textToNumber(value.get_ref<const std::string&>());
        if (!parsed) {
            return fallback;
        }
        d = *parsed;
    } else {
        return fallback;
    }
    // Cuts toward zero, so 2.9 gives 2 and "-2.9" gives -2.
    d = std::trunc(d);
    // 2^63 is exactly representable; anything at or beyond it would overflow the cast.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
        return fallback;
    }
    return static_cast<int64_t>(d);
}

bool asBool(const Record& value, bool fallback)
{
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number()) {
        // Any number other than zero is true, while strings count only in the four exact spellings
        // below; "yes" gives the fallback.
        return value.get<double>() != 0;
    }
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (s == "true" || s == "1") {
            return true;
        }
        if (s == "false" || s == "0") {
            return false;
        }
    }
    return fallback;
}

std::string getString(const Record& record, std::string_view key, std::string_view fallback)
{
    const Record* field = findField(record, key);
    return field ? asString(*field, fallback) : std::string(fallback);
}

double getNumber(const Record& record, std::string_view key, double fallback)
{
    const Record* field = findField(record, key);
    return field ? asNumber(*field, fallback) : fallback;
}

int64_t getInt(const Record& record, std::string_view key, int64_t fallback)
{
    const Record* field = findField(record, key);
    return field ? asInt(*field, fallback) : fallback;
}

bool getBool(const Record& record, std::string_view key, bool fallback)
{
    const Record* field = findField(record, key);
    return field ? asBool(*field, fallback) : fallback;
}

std::string getId(const Record& record, std::string_view key)
{
    return getString(record, key);
}

Record getRecord(const Record& record, std::string_view key, const Record& fallback)
{
    const Record* field = findField(record, key);
    // The result is a copy, so changing it leaves the source record alone.
    return field && field->is_object() ? *field : fallback;
}

Record getArray(const Record& record, std::string_view key, const Record& fallback)
{
    const Record* field = findField(record, key);
    return field && field->is_array() ? *field : fallback;
}

int jsonNestingDepth(std::string_view text, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    // Counts open brackets outside strings: {"a":[1,"["]} gives 2, as the bracket in quotes is
    // skipped. The scan stops once the depth passes the limit, so the result is then limit + 1 and
    // not the full depth.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) {
                    return deepest;
                }
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::optional<Record> parseRecord(std::string_view text, std::string_view source, bool quiet)
{
    // Text measured as deeper than kMaxRecordDepth never reaches the parser. A discarded value
    // then stands for both failures, since parsing with exceptions off returns one for malformed
    // text as well.
    const bool tooDeep = jsonNestingDepth(text) > kMaxRecordDepth;
    Record result =
        tooDeep ? Record(Record::value_t::discarded) : Record::parse(text.begin(), text.end(), nullptr, false);
    if (result.is_discarded()) {
        if (!quiet) {
            std::string line = tooDeep ? "JSON: text nested too deep" : "JSON: malformed text";
            if (!source.empty()) {
                line.append(" in ").append(source);
            }
            logLine(line);
        }
        return std::nullopt;
    }
    return result;
}

std::string dumpRecord(const Record& record, int indent)
{
    // With the replace handler, bytes that are not valid UTF-8 are written as U+FFFD; the default
    // handler would throw.
    return record.dump(indent, ' ', false, Record::error_handler_t::replace);
}

} // namespace engine
