#include "PlatformMemory.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELDRA_CHECKER_ALLOCATES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELDRA_CHECKER_ALLOCATES 1
#endif

namespace {

double ResidentMegabytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    return QRegularExpression(R"(VmRSS:\s*(\d+))").match(status.readAll()).captured(1).toDouble() / 1024;
}

// Frames of 1080p freed on another thread than the one that made them, with small blocks that live on between them,
// as the decoders', the drawing's and the encoder's threads leave them.
TEST(LargeBlocks, GoBackToTheSystemWhenFreedBetweenBlocksThatLiveOn)
{
#ifdef VELDRA_CHECKER_ALLOCATES
    GTEST_SKIP() << "the memory checkers have an allocator of their own";
#endif
    platform::KeepLargeBlocksInOwnMappings();
    // A block of 16 MB freed would raise the allocator's own bound above the frames' size.
    auto* large = static_cast<volatile char*>(std::malloc(std::size_t{16} << 20));
    large[0] = 1;
    std::free(const_cast<char*>(large));

    constexpr std::size_t kFrameBytes = std::size_t{3} << 20;
    constexpr int kFrames = 64;
    std::vector<void*> frames;
    std::vector<void*> small;
    std::thread([&] {
        for (int frame = 0; frame < kFrames; ++frame) {
            frames.push_back(std::malloc(kFrameBytes));
            std::memset(frames.back(), 1, kFrameBytes);
            small.push_back(std::malloc(64));
        }
    }).join();
    const double held = ResidentMegabytes();
    for (void* frame : frames)
        std::free(frame);
    const double freed = ResidentMegabytes();
    for (void* block : small)
        std::free(block);

    EXPECT_GT(held - freed, 0.9 * kFrames * kFrameBytes / (1 << 20)) << held << " MB held, " << freed << " MB after";
}

} // namespace
