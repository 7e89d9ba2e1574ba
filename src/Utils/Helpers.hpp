#pragma once
// The game's value helpers, without a display: value and position splitting, number records, pieces of texts,
// UTF-8 positions, point tests and placeholders in texts. The timed and colour helpers are the interface kit's
// (Utils/uiHelpers.hpp).

#include <engine/record.hpp>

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

// The text with everything but the unreserved characters (letters, digits, "-._~") percent-encoded, so it stays
// one piece inside an address: a path segment, or a query value.
std::string percentEncode(std::string_view text);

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
