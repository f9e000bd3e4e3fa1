#pragma once

/// What the leak checker of a sanitizer build is not to report: memory that system libraries keep until the process
/// ends. Include it in the file that holds a program's main function, and nowhere else.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The session bus library keeps a buffer for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif
#endif
