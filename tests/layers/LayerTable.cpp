/*
 * Parses a text table of layers, permitted uses and screen areas, and holds the include lines of a
 * source tree against it. LayerTable::parse fills the table, which the const queries then only
 * read. checkTree collects and sorts the source files, finds each file's layer by its longest
 * matching prefix and resolves every include to a repository file where it can. A resolved include
 * is tested by layer and then, between two screens, by area; an unresolved one is looked up among
 * the externals.
 */
#include "layers/LayerTable.hpp"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace layers {

namespace {

namespace fs = std::filesystem;

// Splits on any run of whitespace, so no word is empty and a blank text gives an empty list.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix is compared as far as it goes and comes out unequal, so no
    // length check is needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The value of the longest matching prefix.
std::string longestMatch(const std::vector<std::pair<std::string, std::string>>& prefixes, const std::string& text)
{
    size_t best = 0;
    std::string found;
    for (const auto& [prefix, name] : prefixes) {
        // The comparison is strict: of two equal prefixes the first listed wins, and an empty
        // prefix never matches. "src/Utils/uiButton.hpp" matches both "src/Utils/" (10 characters)
        // and "src/Utils/ui" (12), so it takes the name of the second, whatever their order in the
        // table.
        if (prefix.size() > best && startsWith(text, prefix)) {
            best = prefix.size();
            found = name;
        }
    }
    return found;
}

bool isSourceFile(const fs::path& path)
{
    const std::string ext = path.extension().string();
    return ext == ".cpp" || ext == ".hpp" || ext == ".h" || ext == ".c" || ext == ".cc";
}

// The repository file an include names, tried beside the including file and then in the include roots.
std::optional<std::string> resolve(const fs::path& root, const std::string& from, const std::string& include,
                                   bool quoted)
{
    static const char* const roots[] = {"src", "tools", "engine/include"};
    std::vector<fs::path> candidates;
    // Only the quoted form looks beside the including file, and it does so first, so a neighbour
    // wins over a file of the same name in a root.
    if (quoted) {
        candidates.push_back(fs::path(from).parent_path() / include);
    }
    for (const char* base : roots) {
        candidates.push_back(fs::path(base) / include);
    }
    for (const fs::path& candidate : candidates) {
        // Folds ".." away in the text alone, so "src/Utils/gameui/../uiButton.hpp" becomes
        // "src/Utils/uiButton.hpp" and can match the table's prefixes. A path that still begins
        // with ".." leads out of the repository and is passed over.
        const fs::path normal = candidate.lexically_normal();
        if (!normal.empty() && *normal.begin() != ".." && fs::is_regular_file(root / normal)) {
            return normal.generic_string();
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<LayerTable> LayerTable::parse(const std::string& text, std::string& error)
{
    LayerTable table;
    std::set<std::string> names;
    // Allow lines wait here with their line numbers until the whole text is read, so that they may
    // name layers declared further down.
    std::vector<std::pair<int, std::vector<std::string>>> allowLines;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counts blank and comment lines too, so that errors give the line as an editor shows it.
        ++number;
        // Without a '#' find returns npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::vector<std::string> parts = words(line);
        if (parts.empty()) {
            continue;
        }
        const std::string kind = parts.front();
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (kind == "layer" || kind == "external") {
            if (parts.size() < 3) {
                return fail(kind + " needs a name and at least one prefix");
            }
            auto& list = kind == "layer" ? table.prefixes_ : table.externals_;
            for (size_t i = 2; i < parts.size(); ++i) {
                list.emplace_back(parts[i], parts[1]);
            }
            // Layers and externals share one set of names, which lets an allow line list either
            // kind. A name may be declared on several lines; its prefixes add up.
            names.insert(parts[1]);
        } else if (kind == "allow" || kind == "area") {
            if (parts.size() < 2 || parts[1].back() != ':') {
                return fail(kind + " needs a name followed by ':'");
            }
            parts[1].pop_back();
            if (kind == "allow") {
                allowLines.emplace_back(number, parts);
                continue;
            }
            for (size_t i = 2; i < parts.size(); ++i) {
                auto [at, added] = table.moduleAreas_.emplace(parts[i], parts[1]);
                // Listing a module twice in the same area is harmless; only two different areas
                // for it are an error.
                if (!added && at->second != parts[1]) {
                    return fail(parts[i] + " is in the areas " + at->second + " and " + parts[1]);
                }
            }
        } else {
            return fail("unknown entry '" + kind + "'");
        }
    }
    for (const auto& [line, parts] : allowLines) {
        if (!names.count(parts[1])) {
            error = "line " + std::to_string(line) + ": no layer " + parts[1];
            return std::nullopt;
        }
        // Creates the entry even when nothing follows the colon, and merges several allow lines
        // for the same layer.
        auto& allowed = table.allowed_[parts[1]];
        for (size_t i = 2; i < parts.size(); ++i) {
            if (!names.count(parts[i])) {
                error = "line " + std::to_string(line) + ": no layer " + parts[i];
                return std::nullopt;
            }
            allowed.insert(parts[i]);
        }
    }
    return table;
}

std::string LayerTable::layerOf(const std::string& path) const
{
    return longestMatch(prefixes_, path);
}

std::string LayerTable::externalOf(const std::string& include) const
{
    return longestMatch(externals_, include);
}

bool LayerTable::allows(const std::string& from, const std::string& to) const
{
    // A layer may always use itself. Beyond that the relation is not transitive: if kit allows
    // model and model allows objects, kit still has to list objects.
    if (from == to) {
        return true;
    }
    auto found = allowed_.find(from);
    return found != allowed_.end() && found->second.count(to) != 0;
}

std::string LayerTable::areaOf(const std::string& modulePath) const
{
    // The longest listed module that is the path itself or one of its parents.
    std::string module = modulePath;
    while (!module.empty()) {
        if (auto found = moduleAreas_.find(module); found != moduleAreas_.end()) {
            return found->second;
        }
        const size_t dot = module.rfind('.');
        // Cuts whole components from the end: "GameViews.Shop.ShopDetailView" becomes
        // "GameViews.Shop" and is found. "GameViews.ShopSale" is cut straight to "GameViews" and
        // never meets "GameViews.Shop".
        module = dot == std::string::npos ? std::string() : module.substr(0, dot);
    }
    const size_t first = modulePath.find('.');
    const size_t second = first == std::string::npos ? std::string::npos : modulePath.find('.', first + 1);
    // Keeps the first two components: in "GameViews.Lonely.Part" the second dot is at 16, which
    // leaves "GameViews.Lonely". The space in "module " keeps such a name apart from the listed
    // areas, which are single words.
    return "module " + modulePath.substr(0, second);
}

std::string modulePathOf(const std::string& path)
{
    if (!startsWith(path, "src/")) {
        return {};
    }
    // Dropping the extension gives a header and its source the same module.
    std::string module = fs::path(path.substr(4)).replace_extension().generic_string();
    std::replace(module.begin(), module.end(), '/', '.');
    return module;
}

std::vector<std::string> checkTree(const fs::path& root, const std::vector<std::string>& folders,
                                   const LayerTable& table)
{
    // Anchored at the line start with only blanks before the '#', so an include behind "//" does
    // not match. Group 1 is the opening delimiter, group 2 the name.
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        // A missing folder is skipped without a problem, so a caller with a wrong root gets an
        // empty result.
        if (!fs::is_directory(root / folder)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (entry.is_regular_file() && isSourceFile(entry.path())) {
                files.push_back(fs::relative(entry.path(), root).generic_string());
            }
        }
    }
    // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());

    std::vector<std::string> problems;
    for (const std::string& file : files) {
        const std::string layer = table.layerOf(file);
        if (layer.empty()) {
            problems.push_back(file + ": in no layer of the table");
            // Without a layer there is nothing to test its includes against, so the file gets this
            // one problem and is not opened.
            continue;
        }
        const std::string module = modulePathOf(file);
        const bool isScreen = startsWith(module, "GameViews.");
        std::ifstream in(root / file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch match;
            if (!std::regex_search(line, match, includeLine)) {
                continue;
            }
            const std::string include = match[2];
            const std::string where = file + ":" + std::to_string(number) + ": ";
            const std::optional<std::string> target = resolve(root, file, include, match[1] == "\"");
            if (!target) {
                const std::string outside = table.externalOf(include);
                // An include that matches no external prefix, such as <vector>, is free.
                if (!outside.empty() && !table.allows(layer, outside)) {
                    problems.push_back(where + "includes " + include + " (" + layer + " may not use " + outside + ")");
                }
                continue;
            }
            const std::string targetLayer = table.layerOf(*target);
            if (targetLayer.empty()) {
                problems.push_back(where + "includes " + *target + ", which is in no layer of the table");
            } else if (!table.allows(layer, targetLayer)) {
                problems.push_back(where + "includes " + *target + " (" + layer + " may not include " + targetLayer +
                                   ")");
            } else if (const std::string targetModule = modulePathOf(*target);
                       isScreen && startsWith(targetModule, "GameViews.") &&
                       table.areaOf(module) != table.areaOf(targetModule)) {
                // Reached only when the layers permit the include, so a line yields one problem at
                // most.
                problems.push_back(where + "includes " + *target + " (the screen area " + table.areaOf(module) +
                                   " may not include the area " + table.areaOf(targetModule) +
                                   "; shared pieces go to the kit)");
            }
        }
    }
    return problems;
}

} // namespace layers
