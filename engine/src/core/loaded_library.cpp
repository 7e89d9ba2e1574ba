#include "loaded_library.hpp"

#include <dlfcn.h>

#include <mutex>

namespace engine::loaded {

namespace {

// dlerror() is kept per thread, but a second dlopen on this thread may run between the call and the read.
std::mutex& loaderMutex()
{
    static std::mutex m;
    return m;
}

std::string lastError(const std::string& fallback)
{
    const char* text = dlerror();
    return text != nullptr ? text : fallback;
}

} // namespace

void* openLibrary(const std::string& file, std::string& error)
{
    std::lock_guard<std::mutex> lock(loaderMutex());
    dlerror();
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        error = lastError(file + ": cannot be opened");
    }
    return library;
}

void* findSymbol(void* library, const std::string& file, const char* name, std::string& error)
{
    std::lock_guard<std::mutex> lock(loaderMutex());
    dlerror();
    void* symbol = library != nullptr ? dlsym(library, name) : nullptr;
    if (symbol == nullptr) {
        error = file + " has no " + name + " (" + lastError("not found") + ")";
    }
    return symbol;
}

} // namespace engine::loaded
