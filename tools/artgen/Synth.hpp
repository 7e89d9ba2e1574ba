#pragma once
// Placeholder sounds: a sequence of tones synthesised with sox, written as .ogg and .mp3.

#include "common/ToolSupport.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// The sox arguments that synthesise the tone sequence of a sound entry into `wav` (ToolError on a bad recipe).
std::vector<std::string> synthArguments(const Record& recipe, const std::filesystem::path& wav);
// The sox arguments that turn `wav` into `out` of the given type ("ogg" or "mp3") with the entry's effects.
std::vector<std::string> encodeArguments(const Record& recipe, const std::filesystem::path& wav,
                                         const std::filesystem::path& out, const std::string& type);

// Makes every output of a sound entry (full paths), using `workDir` for the intermediate file.
void makeSound(const Record& recipe, const std::vector<std::filesystem::path>& outputs,
               const std::filesystem::path& workDir);

} // namespace tools
