// Shared main of every test program. The test environment lives here, not in CTest's properties, so a test
// program behaves the same whether CTest, a debugger or a developer starts it:
// - each test process gets its own empty documents folder, removed at exit;
// - SDL runs without a display or sound card, and the resource folder is the build's own;
// - the sanitizers take the game's own defaults (engine/sanitizer_defaults.hpp);
// - Mesa's software renderer draws on the calling thread and keeps no shader-cache thread, so no driver thread
//   is alive when LeakSanitizer stops the process at exit (its tracer can crash on threads that are parked in
//   the driver, failing a test that passed);
#include <engine/sanitizer_defaults.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

int main(int argc, char** argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    setenv("VORLUNE_RES_DIR", VORLUNE_TEST_RES_DIR, 0);
    setenv("VORLUNE_SOURCE_DIR", VORLUNE_TEST_PROJECT_DIR, 0);

    std::string pattern = (std::filesystem::temp_directory_path() / "vorlune-test-XXXXXX").string();
    const char* dir = mkdtemp(pattern.data());
    if (dir != nullptr) {
        setenv("VORLUNE_DATA_DIR", dir, 1);
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (dir != nullptr) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    return result;
}
