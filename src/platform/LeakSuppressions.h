#pragma once

/// What the checkers of a sanitizer build are not to report: memory that system libraries keep until the process ends,
/// and races inside libraries that were built without the thread checker, whose own locks it cannot see. Include it in
/// the file that holds a program's main function, and nowhere else.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The session bus library keeps a buffer for the life of the process, and OpenSSL the state of each thread that
// has spoken to a server, which the fuzzer's check after each input may catch while a transfer thread is at work.
// The HEVC encoder's library never frees a small block of its own, also when the ffmpeg program uses it. Qt keeps a
// record of the context current on each thread that its video widgets draw on, which it does not free at the end.
// The font configuration library loses a block of each configuration file that it parses, the first time that a
// process asks it for its font folders.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libcrypto.so\n"
           "leak:libx265.so\n"
           "leak:libfontconfig.so\n"
           "leak:QOpenGLContextPrivate::setCurrentContext\n";
}

#include <sanitizer/lsan_interface.h>

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>

namespace leak_check {

/// Qt's video widgets draw through GLX, whose Mesa libraries are unloaded when the display closes, before the leak
/// check. The blocks that those libraries still point to from their own data would then look lost, named by no library.
/// Called once the program's work is done, this keeps those libraries loaded until the end, so that the check still
/// finds the blocks reachable.
inline void KeepGlxDriversLoaded()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "libGLX_mesa.so") || std::strstr(name, "_dri.so")))
                static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            return 0;
        },
        &names);
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace leak_check

struct AVCodec;
struct AVCodecContext;
struct AVDictionary;

// Qt's media player back end hands each decoder it opens an option that this FFmpeg no longer knows, and never frees
// the dictionary that comes back with it. Its library and FFmpeg's keep no frame pointers, so the stack that the
// checker records for that block ends inside FFmpeg's allocator, where no suppression can tell it from a block of ours.
// The decoders' opening is therefore watched here instead: what is left over for that back end, and only for it, is
// not reported. Every other caller, ours among them, is checked as before.
extern "C" int avcodec_open2(AVCodecContext* context, const AVCodec* codec, AVDictionary** options)
{
    using Open = int (*)(AVCodecContext*, const AVCodec*, AVDictionary**);
    static const auto open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "avcodec_open2"));
    const int result = open(context, codec, options);
    Dl_info caller{};
    if (options && *options && dladdr(__builtin_return_address(0), &caller) && caller.dli_fname &&
        std::strstr(caller.dli_fname, "libffmpegmediaplugin.so"))
        __lsan_ignore_object(*options);
    return result;
}
#endif

#if __has_feature(thread_sanitizer)
// Qt, GLib, FFmpeg, Mesa and the sound server's library are built without the thread checker. It sees neither their
// locks nor their atomics, only the memory our code touches on either side of them and the C library calls they make,
// so each line below names a library function (or, where the library has no symbols, the library) whose own lock or
// queue orders the two accesses of the reports it silences. None of them is a function of ours.
extern "C" const char* __tsan_default_suppressions()
{
    return
        // The sound server's client library, Mesa's software renderer and FFmpeg's frame threads, filter graphs and
        // buffer counts.
        "race:libpulse\n"
        "race:_dri.so\n"
        "race:libLLVM\n"
        "race:libavcodec.so\n"
        "race:libavutil.so\n"
        "race:libavformat.so\n"
        "race:libavfilter.so\n"
        "race:libswscale.so\n"
        "race:libswresample.so\n"
        // OpenCV's parallel loops, its networks' layers among them: its pool or TBB's task queue hands each worker its
        // part of the image and joins them all.
        "race:libtbb.so\n"
        "race:cv::parallel_for_\n"
        "race:libopencv_dnn.so\n"
        "race:cv::ParallelLoopBodyLambdaWrapper::operator()\n"
        // The inference runtime's thread pool hands each worker its part of a model run and joins them all; the
        // runtime also frees on one thread what its arena gave out on another.
        "race:libonnxruntime.so\n"
        // GLib's main loop wakes a thread by writing to an event descriptor that another thread made and published
        // under GLib's own lock; the checker would take that write for a race on the descriptor. Only GLib's calls
        // into the C library are passed over: code of ours that GLib calls back is still checked.
        "called_from_lib:libglib-2.0.so.0\n"
        // A queued call or signal: the sender builds the call's event and copies its arguments, Qt's posted-event
        // list (under a lock of its own) hands it to the receiving thread, which runs it and deletes it.
        "race:QMetaObject::invokeMethodImpl\n"
        "race:QMetaMethod::invoke\n"
        "race:QMetaType::create\n"
        "race:QMetaType::destroy\n"
        "race:QObject::event\n"
        "race:QMetaCallEvent::~QMetaCallEvent\n"
        "race:QCoreApplicationPrivate::sendPostedEvents\n"
        // A connection's slot object is Qt's own: made by `connect`, read only by Qt's signal delivery, and freed by
        // whichever thread last drops Qt's count of its users. A network reply's receivers that were disconnected
        // while it was signalling are freed so when Qt's transfer thread destroys its own end of the reply, under the
        // lock that guards every connection. Only accesses of the slot object itself are passed over (the top frame):
        // a slot's own body is still checked.
        "race_top:QtPrivate::QSlotObject<\n"
        "race_top:QtPrivate::QFunctorSlotObject<\n"
        "race:QObject::connect<void (QNetworkReply::*\n"
        // Qt's strings, lists and variants share their data between threads and count its users. The count is
        // atomic, but the last user to drop it often does so inside Qt, where the checker sees the memory freed
        // without the count that ordered it.
        "race:QArrayData::deref\n"
        // Qt joins a thread by waiting under a lock of its own, unseen: the wait condition that the thread last woke
        // or waited on is destroyed with the thread object, after that join.
        "race:QWaitCondition::~QWaitCondition\n"
        // The thread pool's queue of tasks, and the lists and strings of its threads, are guarded by its lock.
        "race:QRunnable::create\n"
        "race:QThreadPoolPrivate::enqueueTask\n"
        "race:QArrayData::allocate\n"
        "race:QArrayData::reallocateUnaligned\n"
        // A plug-in's object is made once, by whichever thread first loads the plug-in, and handed to every later
        // loader under the lock of Qt's record of its library.
        "race:qt_plugin_instance\n"
        // Qt's picture conversions hand stripes of a picture to the thread pool, and free what they allocated for
        // them there. Only Qt's own allocations and calls into the C library are passed over.
        "called_from_lib:libQt6Gui.so.6\n"
        // Qt's network access runs each transfer on a thread of its own and hands its buffers and objects back
        // through queued signals. Only Qt's allocations and calls into the C library are passed over.
        "called_from_lib:libQt6Network.so.6\n"
        // Qt's network access also hands the headers, addresses and bytes of a transfer from its own thread to the
        // caller's through its posted-event queue, and a queued signal's arguments go the same way; the checker sees
        // them copied, compared and freed in Qt's core library, in functions it often cannot name. Only Qt's own
        // allocations and calls into the C library are passed over: every access of our code is still checked.
        "called_from_lib:libQt6Core.so.6\n"
        "race:QCoreApplication::removePostedEvents\n"
        // The C library frees and copies the time zone's name under a lock of its own, whoever asks for local time.
        "race:tzset_internal\n"
        // Qt reads the display server's events on a thread of its own and hands them to the GUI thread through a
        // queue of its own, which frees them there, also when the application ends. Only the display plug-in's own
        // allocations and calls into the C library are passed over.
        "race:QXcbConnection::processXcbEvents\n"
        "called_from_lib:libQt6XcbQpa.so.6\n"
        // The display server's client library takes two locks of its own in one order when it looks an extension up
        // and in the other when it asks for the longest request it may send; the checker takes the two for a possible
        // deadlock. Both orders are inside that library.
        "deadlock:libxcb.so\n"
        // The sound output keeps the bytes written to it until its own thread has handed them to the server. Qt's
        // media player back end decodes on threads of its own and hands the frames and their buffers to one another.
        "race:libQt6Multimedia.so\n"
        "race:libffmpegmediaplugin.so\n";
}
#endif
#endif
