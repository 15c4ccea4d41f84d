// Settings for the sanitizer build of the tests, compiled in so that every way of running them uses them.

extern "C" {

const char* __asan_default_options()
{
    return "detect_leaks=1";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// fontconfig keeps its configuration for the life of the process by design, and so do the D-Bus and GLib
// libraries that Qt's platform code loads.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n";
}
}
