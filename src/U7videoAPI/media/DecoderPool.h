#pragma once

#include "foundation/FileStamp.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class U7VideoContextImpl;
struct VideoParam;

/// Owns the open video decoders, which cost threads, a file handle and tens of megabytes each, and closes the least
/// recently used one when there are too many and any that has been idle. Their users hold weak references; a decoder
/// that is dropped in the middle of a call lives until that call returns. Any thread.
class DecoderPool {
public:
    using Decoder = std::shared_ptr<U7VideoContextImpl>;
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kUsualLimit = 16;
    /// For a scene that shows more videos at once than the usual limit, where closing one means reopening it for
    /// every frame.
    static constexpr std::size_t kCrowdedLimit = 64;

    static DecoderPool& Shared();

    explicit DecoderPool(Clock::duration idleLimit);

    /// Closes others until there are at most `limit`, this one included.
    void Add(const Decoder& decoder, std::size_t limit);
    /// Adds a decoder that was opened ahead of its user on the version of its file that `stamp` tells, for the first
    /// to need one of that file and description to take over (`Claim`). Closed like the others when idle or crowded
    /// out.
    void Offer(const Decoder& decoder, const FileStamp& stamp);
    /// An offered decoder of the file with the description, no longer offered; null when there is none. One whose
    /// file has changed since is closed: it would show the pictures of the file that was there.
    Decoder Claim(const QString& path, const VideoParam& param);
    /// Closes the offered decoders that nobody took over, and with them their files.
    void CloseOffered();
    void MarkUsed(const Decoder& decoder);
    void Remove(const Decoder& decoder);
    /// For a reader that never turns back, and need not wait for the idle limit.
    void CloseUnusedSince(Clock::time_point time);
    std::size_t Size() const;

private:
    struct Entry {
        Decoder decoder;
        Clock::time_point lastUse;
        bool offered = false;
        FileStamp stamp; ///< Of an offered decoder's file, when it was opened.
    };

    void CloseIdleDecoders(const std::stop_token& stop);
    void CloseOldest(std::unique_lock<std::mutex>& lock);

    const Clock::duration m_idleLimit;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_added;
    std::vector<Entry> m_entries; ///< Least recently used first.
    std::jthread m_closer;
};
