#pragma once
// Helpers the build-time tools share: JSON files with error positions, content hashes, child processes.

#include <engine/record.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

using engine::Record;

// A failure a tool reports as one line and an exit status of 1.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole content of a file; ToolError naming the file when it cannot be read.
std::string readText(const std::filesystem::path& path);

// The line and column (both from 1) of a byte offset in a text.
struct TextPosition {
    size_t line = 1;
    size_t column = 1;
};
TextPosition positionOf(std::string_view text, size_t offset);

// Parses JSON text; a syntax error is a ToolError "<source>:<line>:<column>: <reason>".
Record parseJsonText(std::string_view text, const std::string& source);
// Reads and parses a JSON file the same way.
Record readJsonFile(const std::filesystem::path& path);

// Lower-case hex SHA-256 of the bytes.
std::string sha256Hex(std::string_view bytes);

// Writes the bytes unless the file already holds exactly them; true when it wrote. Parent folders are made.
bool writeIfChanged(const std::filesystem::path& path, std::string_view bytes);

// Runs a program found on PATH with these arguments (no shell) and waits; its exit status, or -1 when it could
// not be started or did not exit normally.
int runProgram(const std::vector<std::string>& argv);

} // namespace tools
