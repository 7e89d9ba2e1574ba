#pragma once
// datacheck: loads every shipped data file back through the game's loaders and checks that the texts and
// assets it names exist. Each data file has its checks in a table (fileChecks()) that grows with the data.

#include <engine/record.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tools {

using engine::Record;

struct DataCheckOptions {
    std::filesystem::path resDir;
    // The game's sources, searched for the text keys the code names; none when empty.
    std::filesystem::path sourceDir;
    // Data files (relative to the resource folder) the game reads as plain JSON.
    std::set<std::string> plainFiles;
    // The shipped folder: the dialogues the game opens by id must be in it.
    bool shippedGame = false;
};

// The languages every text exists in.
inline const std::vector<std::string> kLanguages = {"en", "ru", "de"};

class DataCheckContext {
public:
    explicit DataCheckContext(DataCheckOptions options);

    const DataCheckOptions& options() const { return options_; }

    // One gap, reported as "<file>: <message>".
    void problem(const std::string& file, const std::string& message);
    const std::vector<std::string>& problems() const { return problems_; }

    // The interface texts of a language (key -> text), or nothing when Interface.json gave none.
    const std::map<std::string, std::string>* interfaceTexts(const std::string& language) const;
    void setInterfaceTexts(const std::string& language, std::map<std::string, std::string> texts);

    // A text key the file (or code) names must exist in the interface texts of every language.
    void requireTextKey(const std::string& key, const std::string& file);
    // An asset path the file names must exist in the resource folder (a path ending in "/" is a folder).
    void requireAsset(const std::string& path, const std::string& file);

    // The record of a shipped file read the way the game reads it, or nothing (with a problem noted).
    std::optional<Record> loadShipped(const std::string& relPath);

private:
    DataCheckOptions options_;
    std::vector<std::string> problems_;
    std::map<std::string, std::map<std::string, std::string>> interface_;
    std::set<std::string> reported_;
};

// The checks of one kind of data file. `pattern` is a path relative to the resource folder in which "*"
// stands for any run of characters other than "/".
struct FileCheck {
    std::string pattern;
    std::function<void(const Record& record, const std::string& file, DataCheckContext& ctx)> check;
};
const std::vector<FileCheck>& fileChecks();
// The dialogue files and quest books (DialogChecks.cpp).
void checkDialogFile(const Record& record, const std::string& file, DataCheckContext& ctx);
// A battle set-up: the units of every side by family with their grid positions, the tile types of the obstacles
// and their own pictures, the map's planet type and the game type.
void checkBattleSetUp(const Record& setUp, const std::string& where, const std::string& file, DataCheckContext& ctx);
// The tutorial's battle besides: cell 2,3 free for the first unit, an enemy on 5,2 for the ship's gun.
void checkTutorialBattle(const Record& setUp, const std::string& where, const std::string& file, DataCheckContext& ctx);
void checkQuestBook(const Record& record, const std::string& file, DataCheckContext& ctx);
// Every dialogue and quest book the game opens by id ships.
void requireOpenedDialogues(DataCheckContext& ctx);
// Every file a new game reads before its first scene ships.
void requireStartFiles(DataCheckContext& ctx);
bool matchesPattern(const std::string& pattern, const std::string& path);

// The text keys named by LOC("...") calls in a source text.
std::vector<std::string> locKeysInSource(const std::string& text);

// The whole asset file names ("GameResources/....png") written as literals in a source text.
std::vector<std::string> assetPathsInSource(const std::string& text);

// Number of "%@" placeholders in a text.
size_t placeholderCount(const std::string& text);

struct DataCheckReport {
    std::vector<std::string> problems;
    size_t filesChecked = 0;
    bool ok() const { return problems.empty(); }
};

// Runs every check over the resource folder.
DataCheckReport runDataCheck(const DataCheckOptions& options);

// The plain-file list: one path a line, "#" comments and blank lines skipped.
std::set<std::string> readPlainList(const std::filesystem::path& file);

} // namespace tools
