/*
 * Reads and parses input files, hashes content, writes outputs and runs child processes for the
 * tools. readJsonFile passes the text from readText to parseJsonText, which uses positionOf to
 * turn the parser's byte offset into a line and column. File and JSON failures leave as ToolError,
 * while runProgram reports its own through the return value. The functions share no state of their
 * own.
 */
#include "common/ToolSupport.hpp"

#include <engine/files.hpp>
#include <engine/record.hpp>

#include <openssl/evp.h>

#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;

namespace tools {

std::string readText(const fs::path& path)
{
    std::optional<std::string> text = engine::readFile(path);
    if (!text) {
        throw ToolError(path.string() + ": cannot be read");
    }
    return std::move(*text);
}

TextPosition positionOf(std::string_view text, size_t offset)
{
    TextPosition pos;
    const size_t end = offset < text.size() ? offset : text.size();
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++pos.line;
            pos.column = 1;
        } else {
            ++pos.column;
        }
    }
    return pos;
}

Record parseJsonText(std::string_view text, const std::string& source)
{
    // Checked before parsing, so text that is too deep never becomes a Record.
    if (engine::jsonNestingDepth(text) > engine::kMaxRecordDepth) {
        throw ToolError(source + ": nested deeper than " + std::to_string(engine::kMaxRecordDepth) + " levels");
    }
    try {
        return Record::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts the offending byte from 1; point at it.
        const size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        const TextPosition pos = positionOf(text, offset);
        std::string reason = e.what();
        const size_t cut = reason.find(": ");
        if (cut != std::string::npos && reason.rfind("[json.exception", 0) == 0) {
            reason = reason.substr(cut + 2);
        }
        throw ToolError(source + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": " + reason);
    }
}

Record readJsonFile(const fs::path& path)
{
    return parseJsonText(readText(path), path.string());
}

std::string sha256Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    std::string hex;
    // Two hex digits and the closing null that snprintf writes.
    char buf[3];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", digest[i]);
        hex += buf;
    }
    return hex;
}

bool writeIfChanged(const fs::path& path, std::string_view bytes)
{
    const std::optional<std::string> old = engine::readFile(path);
    // Skipping the write keeps the file's time, so what depends on it need not be rebuilt.
    if (old && *old == bytes) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const engine::WriteResult result = engine::writeFileAtomic(path, bytes);
    if (!result) {
        throw ToolError(result.error);
    }
    return true;
}

int runProgram(const std::vector<std::string>& argv)
{
    if (argv.empty()) {
        return -1;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        // The pointers borrow from `argv`, which outlives the call; the cast is needed because
        // posix_spawnp takes non-const strings.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // The argument array must end with a null pointer.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // Waiting also reaps the child; one ended by a signal has no exit status and gives -1.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace tools
