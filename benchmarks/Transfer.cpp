// A 1 GB file goes up to the loopback service and comes down from it. Either way, the process stays under 100 MB.
#include "api/Downloads.h"
#include "api/UploadTaskManager.h"
#include "support/CloudService.h"
#include "support/Sandbox.h"
#include "transport/HttpAsyncRequestManager.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// 1 << 30 is 1,073,741,824 bytes. Upload and Download both move exactly this many, and the
// throughput and the check of the downloaded size rest on it.
constexpr qint64 kFileBytes = qint64{1} << 30;
constexpr double kMemoryLimitMb = 100;

QString BigFile()
{
    // The file starts empty and is then stretched to its full length, which Qt fills with zeros,
    // so the gigabyte never passes through this process's memory.
    const QString path = test::WriteFile(test::ScratchPath("big.bin"), {});
    QFile::resize(path, kFileBytes);
    return path;
}

/// Runs the event loop until the queue's one task ends; true when it has succeeded.
template <typename Queue>
bool Succeeds(Queue* queue)
{
    // The loop is also the context object of both connections, so they go away with it on return,
    // though the queue lives on. Exit code 0 stands for success and 1 for failure.
    QEventLoop loop;
    QObject::connect(queue, &Queue::taskFinished, &loop, [&] { loop.exit(0); });
    QObject::connect(queue, &Queue::taskFailed, &loop, [&] { loop.exit(1); });
    return loop.exec() == 0;
}

void Report(benchmark::State& state, bool succeeded)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 102,400 becomes 100 MB and already counts as over the
    // limit. It is the highest value since the process began and never falls, so what an earlier
    // benchmark held counts here too.
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024;
    state.counters["peak_MB"] = peakMb;
    // One file's size is the whole amount only because both benchmarks are registered with a
    // single iteration.
    state.SetBytesProcessed(kFileBytes);
    if (!succeeded)
        state.SkipWithError("the transfer failed");
    else if (peakMb >= kMemoryLimitMb)
        state.SkipWithError(qPrintable(QString("the peak of %1 MB is over the limit").arg(peakMb)));
}

void Upload(benchmark::State& state)
{
    const test::CloudService service;
    const QString file = BigFile();
    HttpAsyncRequestManager::getInstance()->initialize(3, 6);
    bool succeeded = false;
    for ([[maybe_unused]] auto iteration : state) {
        UploadTaskManager::getInstance()->addTask(file);
        succeeded = Succeeds(UploadTaskManager::getInstance());
    }
    // The task manager is released before the request manager, and the service, declared first,
    // outlives both.
    UploadTaskManager::releaseInstance();
    HttpAsyncRequestManager::releaseInstance();
    Report(state, succeeded);
}

void Download(benchmark::State& state)
{
    const test::CloudService service;
    const QString url = service.ServeFile("/big.bin", BigFile());
    const QString target = test::ScratchPath("downloaded.bin");
    bool succeeded = false;
    for ([[maybe_unused]] auto iteration : state) {
        DownloadTaskManager::getInstance()->addTask(url, target, DownloadKind::CloudMedium);
        succeeded = Succeeds(DownloadTaskManager::getInstance());
    }
    DownloadTaskManager::releaseInstance();
    // The finished signal alone is not enough: the target must also hold every byte. Its size is
    // read before the file is removed below.
    Report(state, succeeded && QFileInfo(target).size() == kFileBytes);
    QFile::remove(target);
}

BENCHMARK(Upload)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(Download)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
