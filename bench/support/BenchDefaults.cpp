// Lets a benchmark program run straight from the build tree: unless the caller says otherwise it reads the
// build's resource folder and draws offscreen, as CTest runs it.
#include <cstdlib>

namespace {

const bool benchDefaults = [] {
    setenv("VORLUNE_RES_DIR", VORLUNE_BENCH_RES_DIR, 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return true;
}();

} // namespace
