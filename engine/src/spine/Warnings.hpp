#pragma once
// Problems found while reading a file: each is kept once and printed once, with a cap on the printed lines.

#include <engine/log.hpp>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine::spine {

class Warnings {
public:
    void add(std::string message)
    {
        if (seen_.insert(message).second) {
            lines_.push_back(std::move(message));
        }
    }

    // One console line per problem (at most maxLines, then a count of the rest), prefixed with the file's name.
    void print(std::string_view what, std::string_view source, size_t maxLines = 20) const
    {
        std::string prefix(what);
        if (!source.empty()) {
            prefix += ' ';
            prefix.append(source);
        }
        prefix += ": ";
        for (size_t i = 0; i < lines_.size() && i < maxLines; ++i) {
            logLine(prefix + lines_[i]);
        }
        if (lines_.size() > maxLines) {
            logLine(prefix + "and " + std::to_string(lines_.size() - maxLines) + " more problems");
        }
    }

    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    std::unordered_set<std::string> seen_;
};

} // namespace engine::spine
