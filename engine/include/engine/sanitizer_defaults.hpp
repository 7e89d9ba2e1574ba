#pragma once
// What the checked (sanitized) build tells its sanitizers, for a program's main file to include once:
// - LeakSanitizer ignores what SDL, Mesa and the desktop's libraries keep until exit (never our own code);
// - AddressSanitizer keeps no record of the thread-local blocks of loaded libraries: a library unloaded and a slot
//   reused leave a stale record that the exit's leak check reads and crashes on. Our own thread-locals live in the
//   program's static block, which the check still scans;
// - UndefinedBehaviorSanitizer stops at the first fault, with its stack.
// An unsanitized build never calls these.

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
