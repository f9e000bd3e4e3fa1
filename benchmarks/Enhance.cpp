// Ultra HD enhancement of one 1080p frame with the real network of the shared models folder, on the CPU: the whole
// frame enlarged four times (the network cut into tiles, so that the process stays under 2 GB), and the step that a
// video job takes for each frame (the network on a reduced copy, its detail moved onto the full frame), with the peak
// memory of each.
#include "aimodels/U7ModelStore.h"
#include "enhance/EnhanceFrames.h"
#include "enhance/U7RealESRGANBridge.h"
#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/Models.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <sys/resource.h>

#include <thread>

namespace {

constexpr double kMemoryLimitMb = 2048;

double PeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

cv::Mat Frame1080p()
{
    const QImage picture = test::NumberedPicture({1920, 1080}, 5).convertToFormat(QImage::Format_BGR888);
    return cv::Mat(1080, 1920, CV_8UC3, const_cast<uchar*>(picture.constBits()), picture.bytesPerLine()).clone();
}

bool Load(benchmark::State& state, U7RealESRGANBridge& bridge)
{
    // The very network the program names where the shared folder has it, else one of its contract.
    QString model = test::SharedModelFile(U7EnhanceModelStore::kModelFile);
    if (model.isEmpty())
        model = test::SharedModelAs(U7EnhanceModelStore::kModelFile);
    if (model.isEmpty()) {
        state.SkipWithError("skipped: the shared models folder beside the source tree has no super-resolution network");
        return false;
    }
    if (bridge.initialize(model.toStdString(), false) != U7RealESRGANBridge::Ready) {
        state.SkipWithError(bridge.LastError().c_str());
        return false;
    }
    return true;
}

void WholeFrameEnlarged(benchmark::State& state)
{
    U7RealESRGANBridge bridge;
    if (!Load(state, bridge))
        return;
    const cv::Mat frame = Frame1080p();
    bool ok = true;
    for ([[maybe_unused]] auto iteration : state) {
        const cv::Mat enlarged = bridge.enhance(frame);
        ok = enlarged.cols == 7680 && enlarged.rows == 4320;
    }
    const double peakMb = PeakMb();
    state.counters["peak_MB"] = peakMb;
    if (!ok)
        state.SkipWithError("the network gave no 7680 x 4320 picture");
    else if (peakMb >= kMemoryLimitMb)
        state.SkipWithError(qPrintable(QString("the peak of %1 MB is over the limit").arg(peakMb)));
}

void VideoJobFrame(benchmark::State& state)
{
    U7RealESRGANBridge bridge;
    if (!Load(state, bridge))
        return;
    const cv::Mat frame = Frame1080p();
    // Its own peak, not the whole frame's before it.
    bench::ForgetPeakMemory();
    const cv::Size size = enhance::EvenSize(frame.size());
    const cv::Size modelSize = enhance::ModelInputSize(size, false, int(std::thread::hardware_concurrency()));
    bool ok = true;
    for ([[maybe_unused]] auto iteration : state) {
        cv::Mat small;
        cv::resize(frame, small, modelSize, 0, 0, cv::INTER_AREA);
        const cv::Mat out = enhance::TransferUltraDetail(frame, small, bridge.enhance(small), size);
        ok = ok && out.size() == size;
    }
    state.counters["peak_MB"] = bench::PeakMegabytes();
    state.counters["model_width"] = modelSize.width;
    if (!ok)
        state.SkipWithError("the frame did not come out at its size");
}

// The whole frame first, so that the process's peak is its own.
BENCHMARK(WholeFrameEnlarged)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(VideoJobFrame)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
