/*
 * Walks the data files of a resource folder, loads each one and gathers every missing text, asset
 * or unreadable file as a problem line. runDataCheck drives it: each loaded record has its asset
 * paths looked up and then goes through the checks whose pattern fits its path. One
 * DataCheckContext is passed along throughout and holds the options, the interface texts and the
 * problems. The interface file must be handled first, because requireTextKey passes over a
 * language that has no texts yet. The source scan uses the same context and so runs after the data
 * files.
 */
#include "datacheck/DataCheck.hpp"

#include "GameModel/GameModel.hpp"
#include "Utils/FileUtils.hpp"

#include <engine/files.hpp>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace tools {

namespace {

// Relative to the resource folder with forward slashes, the form shippedDataFiles returns, so the
// two can be compared directly.
const char* const kInterfaceFile = "initData/Locales/Interface.json";

// The folders of the resource folder that hold data files (skeleton JSON lies among the art).
const std::vector<std::string> kDataRoots = {"initData", "GenGalaxy", "GameResources"};

// The dot counts too, so a LOC that follows "x." is not taken for a call of its own.
bool isIdentChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// Returns paths relative to the resource folder, sorted so that the report does not depend on the
// order of the directory walk. A root that does not exist is skipped.
std::vector<std::string> shippedDataFiles(const fs::path& resDir)
{
    std::vector<std::string> files;
    for (const std::string& root : kDataRoots) {
        std::error_code ec;
        const fs::path dir = resDir / root;
        if (!fs::is_directory(dir, ec)) {
            continue;
        }
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_regular_file() && it->path().extension() == ".json") {
                files.push_back(fs::relative(it->path(), resDir).generic_string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every text in the record that names an asset, wherever it stands.
void collectAssets(const Record& value, std::vector<std::string>& out)
{
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text.rfind("GameResources/", 0) == 0) {
            out.push_back(text);
        }
    } else if (value.is_structured()) {
        // Iterating over an object gives its values only, so a path used as a key is not
        // collected.
        for (const Record& child : value) {
            collectAssets(child, out);
        }
    }
}

// Looks through the .cpp and .hpp files below `dir` for text keys and asset names, in sorted order
// for a steady report.
void scanSources(const fs::path& dir, DataCheckContext& ctx)
{
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path ext = it->path().extension();
        if (it->is_regular_file() && (ext == ".cpp" || ext == ".hpp")) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::optional<std::string> text = engine::readFile(file);
        if (!text) {
            continue;
        }
        // Taken from the parent so that the folder's own name shows: for "/game/src", a file
        // appears as "src/a.cpp".
        const std::string name = fs::relative(file, dir.parent_path()).generic_string();
        for (const std::string& key : locKeysInSource(*text)) {
            ctx.requireTextKey(key, name);
        }
        for (const std::string& asset : assetPathsInSource(*text)) {
            ctx.requireAsset(asset, name);
        }
    }
}

// Stores and confirmations draw each main resource with its "price-" icon, the panel with its "info-" icon.
void requireMainResourceIcons(DataCheckContext& ctx)
{
    for (const ResourceType* type : GameModel::mainResourceTypes()) {
        // The list may hold null entries, which have no name to build a path from.
        if (type) {
            ctx.requireAsset("GameResources/interface/price-" + type->name + "@2x.png", "main resources");
        }
    }
}

} // namespace

DataCheckContext::DataCheckContext(DataCheckOptions options) : options_(std::move(options)) {}

// Keeps problems in the order they were first found; the set serves only to spot repeats. The file
// is part of the line, so the same missing key named by two files gives two lines.
void DataCheckContext::problem(const std::string& file, const std::string& message)
{
    const std::string line = file + ": " + message;
    // One line per gap, however many places name it.
    if (reported_.insert(line).second) {
        problems_.push_back(line);
    }
}

// Null means the language has no texts set, which differs from an empty map, where every key
// counts as missing. The pointer leads into the context's own map.
const std::map<std::string, std::string>* DataCheckContext::interfaceTexts(const std::string& language) const
{
    const auto it = interface_.find(language);
    return it == interface_.end() ? nullptr : &it->second;
}

// Replaces all earlier texts of the language rather than merging with them.
void DataCheckContext::setInterfaceTexts(const std::string& language, std::map<std::string, std::string> texts)
{
    interface_[language] = std::move(texts);
}

// Reports per language: a key found in "en" but not in "ru" or "de" gives two problems.
void DataCheckContext::requireTextKey(const std::string& key, const std::string& file)
{
    for (const std::string& language : kLanguages) {
        const auto* texts = interfaceTexts(language);
        // A missing text file is reported once on its own.
        if (texts != nullptr && texts->count(key) == 0) {
            problem(file, "text key \"" + key + "\" is missing in " + language);
        }
    }
}

// `path` must not be empty, since its last character decides between a folder and a file.
void DataCheckContext::requireAsset(const std::string& path, const std::string& file)
{
    // A path with ".." or a backslash is reported as missing without looking at the disk, even if
    // such a file exists.
    const bool unsafe = path.find("..") != std::string::npos || path.find('\\') != std::string::npos;
    const fs::path full = options_.resDir / path;
    std::error_code ec;
    const bool found = !unsafe && (path.back() == '/' ? fs::is_directory(full, ec) : file_exists(full));
    if (!found) {
        problem(file, "asset \"" + path + "\" is missing");
    }
}

// A missing file and one that does not load get different messages. Files in the plain list are
// loaded with the plain flag set, the rest without it.
std::optional<Record> DataCheckContext::loadShipped(const std::string& relPath)
{
    const bool plain = options_.plainFiles.count(relPath) > 0;
    if (!file_exists(options_.resDir / relPath)) {
        problem(relPath, "is missing");
        return std::nullopt;
    }
    std::optional<Record> record = loadObject({relPath, options_.resDir, plain});
    if (!record) {
        problem(relPath, plain ? "is not valid JSON" : "does not decipher to JSON under the data pass phrase");
    }
    return record;
}

bool matchesPattern(const std::string& pattern, const std::string& path)
{
    size_t p = 0;
    size_t s = 0;
    size_t star = std::string::npos;
    size_t mark = 0;
    while (s < path.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star takes nothing at first; its place and the path position are kept for a
            // later retry.
            star = p++;
            mark = s;
        } else if (p < pattern.size() && pattern[p] == path[s]) {
            ++p;
            ++s;
        } else if (star != std::string::npos && path[mark] != '/') {
            // Resumes just after the star with one more path character given to it.
            p = star + 1;
            s = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match an empty run.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// A plain text search rather than a parse, so a call inside a comment counts as well. Only a
// literal directly after the bracket gives a key: LOC("ok") yields "ok", LOC(name) yields nothing.
std::vector<std::string> locKeysInSource(const std::string& text)
{
    std::vector<std::string> keys;
    for (size_t at = text.find("LOC"); at != std::string::npos; at = text.find("LOC", at + 3)) {
        // Rejects a longer name that ends in LOC, such as "MYLOC("; one that begins with it, such
        // as "LOCALE(", fails the bracket test below.
        if (at > 0 && isIdentChar(text[at - 1])) {
            continue;
        }
        size_t i = at + 3;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
        if (i >= text.size() || text[i] != '(') {
            continue;
        }
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) {
            ++i;
        }
        if (i >= text.size() || text[i] != '"') {
            continue;
        }
        const size_t end = text.find('"', i + 1);
        // With no closing quote left in the text, no later call can be complete either, so the
        // search ends.
        if (end == std::string::npos) {
            break;
        }
        const std::string key = text.substr(i + 1, end - i - 1);
        // Keys are plain; a literal with escapes or a line break is no key.
        if (!key.empty() && key.find('\\') == std::string::npos && key.find('\n') == std::string::npos) {
            keys.push_back(key);
        }
    }
    return keys;
}

// Finds literals that begin with "GameResources/" and end in a known extension; duplicates are
// kept, since the context reports each gap once.
std::vector<std::string> assetPathsInSource(const std::string& text)
{
    static const std::vector<std::string> extensions = {".png", ".jpg", ".json", ".atlas", ".mp3", ".ogg"};
    std::vector<std::string> paths;
    const std::string start = "\"GameResources/";
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        // Stops at whichever comes first: only a closing quote makes a usable literal, while a
        // line break or an escape drops it.
        const size_t end = text.find_first_of("\"\n\\", at + 1);
        if (end == std::string::npos || text[end] != '"') {
            continue;
        }
        const std::string path = text.substr(at + 1, end - at - 1);
        // Only whole file names: a path the code completes at run time is no asset yet.
        const bool whole = std::any_of(extensions.begin(), extensions.end(), [&](const std::string& ext) {
            // Compares the end of the path, so "GameResources/icons/", to which code adds a name,
            // is left out.
            return path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
        });
        if (whole) {
            paths.push_back(path);
        }
    }
    return paths;
}

size_t placeholderCount(const std::string& text)
{
    size_t count = 0;
    // Steps over both characters of a match, so "%@ of %@" counts 2.
    for (size_t at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + 2)) {
        ++count;
    }
    return count;
}

// A file that cannot be opened gives an empty set, not an error.
std::set<std::string> readPlainList(const fs::path& file)
{
    std::set<std::string> paths;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Trailing blanks and the "\r" of Windows line ends would otherwise become part of the
        // path and keep it from matching.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) {
            line.pop_back();
        }
        if (!line.empty() && line.front() != '#') {
            paths.insert(line);
        }
    }
    return paths;
}

// Gathers all problems in one pass instead of stopping at the first, so a file that does not load
// only loses its own checks.
DataCheckReport runDataCheck(const DataCheckOptions& options)
{
    DataCheckContext ctx(options);
    DataCheckReport report;
    std::vector<std::string> files = shippedDataFiles(options.resDir);
    // The interface texts come first: the other files' text keys are checked against them.
    if (std::find(files.begin(), files.end(), kInterfaceFile) == files.end()) {
        // Added even though it is absent, so that loadShipped reports it as missing.
        files.insert(files.begin(), kInterfaceFile);
    } else {
        // Moves the interface file to the front and leaves the others in sorted order.
        std::stable_partition(files.begin(), files.end(), [](const std::string& f) { return f == kInterfaceFile; });
    }
    for (const std::string& file : files) {
        std::optional<Record> record = ctx.loadShipped(file);
        // Counts files that are missing or do not load as well.
        ++report.filesChecked;
        if (!record) {
            continue;
        }
        std::vector<std::string> assets;
        collectAssets(*record, assets);
        for (const std::string& asset : assets) {
            ctx.requireAsset(asset, file);
        }
        for (const FileCheck& check : fileChecks()) {
            // Every matching entry runs, so one file can be covered by several checks.
            if (matchesPattern(check.pattern, file)) {
                check.check(*record, file, ctx);
            }
        }
    }
    requireMainResourceIcons(ctx);
    if (!options.sourceDir.empty()) {
        scanSources(options.sourceDir, ctx);
    }
    // Left out unless the folder is marked as the shipped game, so a partial data folder can be
    // checked without these demands.
    if (options.shippedGame) {
        requireOpenedDialogues(ctx);
        requireStartFiles(ctx);
    }
    report.problems = ctx.problems();
    return report;
}

} // namespace tools
