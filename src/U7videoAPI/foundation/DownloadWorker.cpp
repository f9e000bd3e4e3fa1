#include "foundation/DownloadWorker.h"

namespace {

/// A program without the services has nothing to download with.
class UnavailableWorker final : public DownloadWorker {
public:
    void startDownload(const QString& url, const QString&, DownloadKind) override
    {
        Q_EMIT downloadFinished(false, url, tr("无法开始下载任务。"));
    }

    // Its downloads end as they start, so none is ever running.
    void cancelDownload() override {}

    // None of its downloads succeeds, so none is found cut; were one, it would be what every download of it is.
    QString CutText() const override { return tr("无法开始下载任务。"); }
};

} // namespace

std::unique_ptr<DownloadWorker> DownloadWorker::Make()
{
    const Factory& factory = Current();
    return factory ? factory() : Unavailable();
}

DownloadWorker::Factory& DownloadWorker::Current()
{
    static Factory factory;
    return factory;
}

std::unique_ptr<DownloadWorker> DownloadWorker::Unavailable()
{
    return std::make_unique<UnavailableWorker>();
}
