#pragma once
// The module registry: screens and other modules by module path ("GameViews.SpaceScene") with a factory each,
// and a cache of made instances that can forget one path, so the next load makes a fresh instance.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Module {
public:
    virtual ~Module() = default;
};

using ModuleFactory = std::function<std::shared_ptr<Module>()>;

namespace modules {

// Registers (or replaces) the factory of a path.
void registerModule(const std::string& path, ModuleFactory factory);
bool isRegistered(const std::string& path);
// The cached instance, made by the factory on first use. An unregistered path prints an error and gives nullptr.
std::shared_ptr<Module> load(const std::string& path);
template <class T> std::shared_ptr<T> load(const std::string& path)
{
    return std::dynamic_pointer_cast<T>(load(path));
}
bool isLoaded(const std::string& path);
// The paths of the cached instances, in path order.
std::vector<std::string> loadedPaths();
// Drops the cached instance of one path.
void forget(const std::string& path);
void forgetAll();
// Drops every factory too (tests).
void unregisterAll();

} // namespace modules

} // namespace engine
