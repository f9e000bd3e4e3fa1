/*
 * Runs an export to its end on a separate thread, one muxer step after another, and publishes only
 * the last step's result.
 */
#include "support/EngineExport.h"

#include "playback/U7Muxer.h"
#include "support/Draft.h"

namespace test {

std::thread ExportOnAThread(const QString& film, U7Time to, std::atomic<int>& progress)
{
    // `progress` is captured by reference, so it must outlive the thread; the path and the time
    // are copied.
    return std::thread([film, to, &progress] {
        U7Muxer muxer(*Draft::Cutter(), film, {.resolution = ExportResolution::Res480P});
        int step = 0;
        do
            step = muxer.StepClipMux(U7Time(), to, false);
        while (step >= 0 && step < U7Muxer::kFinished);
        progress = step;
    });
}

} // namespace test
