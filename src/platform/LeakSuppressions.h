#pragma once

/// What the checkers of a sanitizer build are not to report: memory that system libraries keep until the process ends,
/// and races inside libraries that were built without the thread checker, whose own locks it cannot see. Include it in
/// the file that holds a program's main function, and nowhere else.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The session bus library keeps a buffer for the life of the process, and OpenSSL the state of each thread that
// has spoken to a server, which the fuzzer's check after each input may catch while a transfer thread is at work.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libcrypto.so\n";
}
#endif

#if __has_feature(thread_sanitizer)
extern "C" const char* __tsan_default_suppressions()
{
    // The sound server's client library, Mesa's software renderer and FFmpeg's frame threads and buffer counts
    // synchronise in ways the checker cannot follow.
    return "race:libpulse\n"
           "race:_dri.so\n"
           "race:libLLVM\n"
           "race:libavcodec.so\n"
           "race:libavutil.so\n"
           "race:libavformat.so\n"
           "race:libswscale.so\n"
           "race:libswresample.so\n";
}
#endif
#endif
