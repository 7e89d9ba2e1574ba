/*
 * Maps paths to module factories and keeps the instance made for each path. load calls the factory
 * on first use and then returns the same instance until it is forgotten, after which the next load
 * makes a new one.
 */
#include <engine/log.hpp>
#include <engine/registry.hpp>
#include <engine/runtime.hpp>

#include <map>

namespace engine::modules {

namespace {

struct Registry {
    std::map<std::string, ModuleFactory> factories;
    std::map<std::string, std::shared_ptr<Module>> loaded;
};

Registry& reg()
{
    static Registry r;
    return r;
}

} // namespace

// Registering a path again replaces its factory, but an instance already loaded stays in use until
// it is forgotten.
void registerModule(const std::string& path, ModuleFactory factory)
{
    reg().factories[path] = std::move(factory);
}

bool isRegistered(const std::string& path)
{
    return reg().factories.count(path) != 0;
}

std::shared_ptr<Module> load(const std::string& path)
{
    Registry& r = reg();
    if (auto it = r.loaded.find(path); it != r.loaded.end()) {
        return it->second;
    }
    auto f = r.factories.find(path);
    if (f == r.factories.end() || !f->second) {
        logLine("module '" + path + "' not found: no module is registered under this path");
        return nullptr;
    }
    // a copy: the factory may register modules itself
    ModuleFactory factory = f->second;
    std::shared_ptr<Module> instance = factory();
    if (!instance) {
        logLine("module '" + path + "' could not be made");
        return nullptr;
    }
    // Stored only on success, so a failed load is tried afresh next time.
    r.loaded[path] = instance;
    return instance;
}

bool isLoaded(const std::string& path)
{
    return reg().loaded.count(path) != 0;
}

std::vector<std::string> loadedPaths()
{
    std::vector<std::string> paths;
    for (const auto& [path, instance] : reg().loaded) {
        paths.push_back(path);
    }
    return paths;
}

// Drops only the registry's share; whoever still holds the pointer keeps the instance alive.
void forget(const std::string& path)
{
    reg().loaded.erase(path);
}

void forgetAll()
{
    reg().loaded.clear();
}

void unregisterAll()
{
    reg().loaded.clear();
    reg().factories.clear();
}

} // namespace engine::modules
