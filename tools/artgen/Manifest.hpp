#pragma once
// The art and sound manifest as artgen reads it (the format is described in README.md).

#include "common/ToolSupport.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

struct ArtEntry {
    enum class Kind { Image, Sound, File, Skeleton, Slices };
    Kind kind = Kind::Image;
    // Where the entry sits in the manifest, for messages ("images[3]").
    std::string where;
    Record recipe;
    // Files below the output folder that the entry makes.
    std::vector<std::string> outputs;
    // A source file under the assets folder the entry reads, if any.
    std::filesystem::path source;
};

// Reads and checks the manifest; a ToolError names the entry and the fault.
std::vector<ArtEntry> readManifest(const std::filesystem::path& manifest, const std::filesystem::path& assetsDir);

// The "@2x" name of an image path: "a/b.png" -> "a/b@2x.png".
std::string doubledName(const std::string& path);

} // namespace tools
