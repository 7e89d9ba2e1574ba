#pragma once
// JSON texts nested to a chosen depth, as a damaged or hostile file holds them.

#include <string>
#include <string_view>

// Arrays nested `depth` deep around `inner` (depth 1 is "[inner]").
inline std::string nestedArrays(int depth, std::string_view inner = "1")
{
    return std::string(static_cast<size_t>(depth), '[') + std::string(inner) +
           std::string(static_cast<size_t>(depth), ']');
}

// An object whose field `key` holds a value nested `depth` deep in all (the object itself counts as one level).
inline std::string objectWithNested(std::string_view key, int depth, std::string_view inner = "1")
{
    return "{\"" + std::string(key) + "\": " + nestedArrays(depth - 1, inner) + "}";
}
