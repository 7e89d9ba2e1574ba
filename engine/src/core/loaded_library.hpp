#pragma once
// Libraries opened when first needed rather than with the program, so their load stays off the first frame. A
// library once open stays open for the rest of the run: threads and callbacks it started may still run at exit.

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace engine::loaded {

// Opens the library `file` (its soname), keeping its symbols to itself; null, with `error` saying why, when it
// cannot be opened.
void* openLibrary(const std::string& file, std::string& error);

// The address of `name` in an open library; null, with `error` naming it, when the library lacks it.
void* findSymbol(void* library, const std::string& file, const char* name, std::string& error);

// Sets `entry` to the function `name` of an open library; false, with `error` naming it, when it is missing.
template <class Fn>
bool resolve(void* library, const std::string& file, const char* name, Fn& entry, std::string& error)
{
    entry = reinterpret_cast<Fn>(findSymbol(library, file, name, error));
    return entry != nullptr;
}

// The table of entry points of the library `file`, made on the first call for that file and kept for the run
// (never destroyed: an object that outlives main, such as a sound device closed from an exit handler, still calls
// through it):
// `fill(take, table)` sets each entry with `take(name, entry)` and says whether the table is complete. Null, with
// `error` saying why, when the library cannot be opened or `fill` fails. Safe to call from any thread.
template <class Table, class Fill> const Table* loadTable(const std::string& file, std::string& error, Fill fill)
{
    static std::mutex& mutex = *new std::mutex;
    static auto& tables = *new std::map<std::string, std::unique_ptr<Table>>;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = tables.find(file); it != tables.end()) {
        return it->second.get();
    }
    void* library = openLibrary(file, error);
    if (library == nullptr) {
        return nullptr;
    }
    auto table = std::make_unique<Table>();
    const auto take = [&](const char* name, auto& entry) { return resolve(library, file, name, entry, error); };
    if (!fill(take, *table)) {
        return nullptr;
    }
    return tables.emplace(file, std::move(table)).first->second.get();
}

} // namespace engine::loaded
