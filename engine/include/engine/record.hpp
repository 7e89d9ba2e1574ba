#pragma once
// Open records (catalogue entries, saves, event data) and the safe ways to read them: a wrongly typed or missing
// field is the default value, never an exception.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Record = nlohmann::json;

// A number as the game prints it: up to 14 significant digits, whole numbers without a decimal point
// (1 -> "1", 0.5 -> "0.5", -0 -> "0", 1e20 -> "1e+20").
std::string numberToText(double value);
std::string numberToText(int64_t value);

// A text that is a finite number as a whole (surrounding blanks and a leading '+' allowed), else nothing.
std::optional<double> textToNumber(std::string_view text);

// The field of an object record, or nullptr when the record is no object or has no such field.
const Record* findField(const Record& record, std::string_view key);
bool hasField(const Record& record, std::string_view key);
// The same field by reference: a null record (one shared instance) when there is none.
const Record& field(const Record& record, std::string_view key);

// Conversions of one value. Numbers stored as text read as numbers, numbers read as text (ids are either),
// "true"/"false" and 0/1 read as flags; anything else gives the default.
std::string asString(const Record& value, std::string_view fallback = {});
double asNumber(const Record& value, double fallback = 0);
// Whole part (towards zero) of a number; non-finite or out-of-range values give the default.
int64_t asInt(const Record& value, int64_t fallback = 0);
bool asBool(const Record& value, bool fallback = false);
// A finite number, or a text that reads as one; nothing for anything else.
std::optional<double> readNumber(const Record& value);

// The same conversions of a field of an object record.
std::string getString(const Record& record, std::string_view key, std::string_view fallback = {});
double getNumber(const Record& record, std::string_view key, double fallback = 0);
int64_t getInt(const Record& record, std::string_view key, int64_t fallback = 0);
bool getBool(const Record& record, std::string_view key, bool fallback = false);
// An id stored as a number or a text, as text ("" when missing).
std::string getId(const Record& record, std::string_view key);
// A copy of a field that is an object (or the default: an empty object).
Record getRecord(const Record& record, std::string_view key, const Record& fallback = Record::object());
// A copy of a field that is an array (or the default: an empty array).
Record getArray(const Record& record, std::string_view key, const Record& fallback = Record::array());

// The deepest nesting of arrays and objects a reader accepts, far above any shipped or saved shape: copying,
// comparing and writing a record recurse once a level, so a deeper one could overflow the stack.
inline constexpr int kMaxRecordDepth = 512;

// How deep arrays and objects nest in JSON text (brackets inside strings do not count); it stops counting
// past `limit`.
int jsonNestingDepth(std::string_view text, int limit = kMaxRecordDepth);

// Parses JSON text. Malformed text, and text nested deeper than kMaxRecordDepth, gives nothing and one
// console line naming `source` (unless quiet).
std::optional<Record> parseRecord(std::string_view text, std::string_view source = {}, bool quiet = false);

// JSON text of a record; invalid UTF-8 in texts is replaced, never thrown. indent < 0 gives one line.
std::string dumpRecord(const Record& record, int indent = -1);

} // namespace engine
