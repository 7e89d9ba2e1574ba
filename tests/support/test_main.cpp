// Shared main of every test program. The test environment lives here, not in CTest's properties, so a test
// program behaves the same whether CTest, a debugger or a developer starts it:
// - each test process gets its own empty documents folder, removed at exit;
// - SDL runs without a display or sound card, and the resource folder is the build's own;
// - LeakSanitizer ignores what SDL and Mesa keep until exit (never our own code);
// - Mesa's software renderer draws on the calling thread and keeps no shader-cache thread, so no driver thread
//   is alive when LeakSanitizer stops the process at exit (its tracer can crash on threads that are parked in
//   the driver, failing a test that passed);
// - AddressSanitizer keeps no record of the thread-local blocks of loaded libraries: a library unloaded and a slot
//   reused leave a stale record that the exit's leak check reads and crashes on. Our own thread-locals live in the
//   program's static block, which the check still scans.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\n"
           "leak:libGLX\n"
           "leak:libGL.so\n"
           "leak:libEGL\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:swrast_dri\n"
           "leak:libdrm\n"
           "leak:libglapi\n"
           "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libpulse\n"
           "leak:libasound\n"
           "leak:libdbus\n"
           "leak:libX11\n"
           "leak:libxcb\n";
}

extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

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
