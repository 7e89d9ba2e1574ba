#pragma once
// Libraries opened when first needed rather than with the program, so their load stays off the first frame. A
// library once open stays open for the rest of the run: threads and callbacks it started may still run at exit.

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

} // namespace engine::loaded
