#include "timeline/ShotSplit.h"

#include "CheckerOrder.h"
#include "aimodels/U7ModelStore.h"
#include "aimodels/U7ShotSplitAnalyzer.h"
#include "clipmodel/CloudMediaManager.h"
#include "clips/U7VideoClip.h"
#include "foundation/DraftWorkHold.h"
#include "foundation/UserInputHold.h"
#include "kit/Translations.h"
#include "kit/U7UIUtility.h"
#include "shell/controls/ProgressDialog.h"
#include "timeline/TimelineCalls.h"

#include <QFileInfo>
#include <QTimer>

#include <memory>
#include <utility>

using namespace timeline;

namespace {

constexpr int kShortestFrames = 2;
/// How long a cancelled model download is given to stop before its box closes all the same.
constexpr std::chrono::seconds kCancelLimit{10};

/// Makes sure the shot model is installed, looking at it or downloading it behind a progress box. False when it is not,
/// after saying why unless the user cancelled.
bool EnsureShotModel()
{
    auto& store = U7ShotSplitModelStore::Instance();
    if (store.ReadyIfKnown() == true)
        return true;
    // A model still to be looked at may be found good without a download, which then says so itself.
    const bool looksFirst = !store.ReadyIfKnown();
    ProgressDialog dialog(looksFirst ? Tr("正在准备镜头检测模型...") : Tr("正在下载镜头检测模型..."),
                          U7UIUtility::GetMainWindow());
    dialog.setWindowModality(Qt::WindowModal);
    // A cancelled download ends through the store's own report, which closes the box.
    dialog.SetStaysUntilEnded(true);
    bool ended = false;
    bool ok = false;
    QString message;
    // The bar stops at 99 so that only the end of the download closes the box.
    bool downloadShown = !looksFirst;
    QObject::connect(&store, &U7ModelStore::progressChanged, &dialog, [&](int percent, const QString&) {
        if (!std::exchange(downloadShown, true))
            dialog.SetText(Tr("正在下载镜头检测模型..."));
        dialog.SetProgress(std::min(percent, 99));
    });
    QObject::connect(&store, &U7ModelStore::ready, &dialog, [&](bool success, const QString& text) {
        ended = true;
        ok = success;
        message = text;
        dialog.accept();
    });
    QObject::connect(&dialog, &ProgressDialog::Canceled, &store, [&store, &dialog] {
        if (!store.IsDownloading())
            return dialog.done(QDialog::Rejected);
        store.Cancel();
        QTimer::singleShot(kCancelLimit, &dialog, [&dialog] { dialog.done(QDialog::Rejected); });
    });
    store.EnsureReady();
    if (!ended && !dialog.IsCancelled())
        dialog.exec();
    if (dialog.IsCancelled())
        return false;
    if (!ok) {
        Prompt(message.isEmpty() ? Tr("模型下载失败，请检查网络后重试。") : message);
        return false;
    }
    return true;
}

} // namespace

ShotSplitWorker::ShotSplitWorker(const QString& source, std::int64_t start, std::int64_t duration, QObject* parent)
    : QThread(parent), m_source(source), m_start(start), m_duration(duration)
{
}

void ShotSplitWorker::cancel()
{
    m_cancelRequest.store(true);
}

void ShotSplitWorker::run()
{
    const U7ShotSplitAnalyzer::Result result = U7ShotSplitAnalyzer().Analyze(
        m_source, m_start, m_duration, &m_cancelRequest, [this](int percent) { Q_EMIT progress(percent); });
    cutTimes = result.cutTimes;
    boundaryTimes = result.prevShotEndTimes;
    cancelled = result.wasCancelled;
    errorText = result.errorText;
}

bool CanSmartShotSplit(const U7VideoClip& clip)
{
    return !clip.IsMaterialLost() && clip.GetPlaySpeedCurveTimes().empty() &&
           clip.GetDuration().frameNum() >= kShortestFrames;
}

namespace {

/// Splits the clip at its shot changes, found in its local media.
void SplitShots(U7VideoClip* clip, QString source)
{
    if (source.isEmpty())
        source = clip->GetFilepath();
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        Prompt(Tr("无法读取视频"));
        return;
    }
    const QString id = clip->GetIDString();
    const std::int64_t start = clip->GetMaterialStartPos();
    const std::int64_t duration = clip->GetRawDuration();
    if (!EnsureShotModel())
        return;

    ProgressDialog dialog(Tr("正在分离镜头..."), U7UIUtility::GetMainWindow());
    dialog.setWindowModality(Qt::WindowModal);
    ShotSplitWorker worker(source, start, duration);
    QObject::connect(&dialog, &ProgressDialog::Canceled, &worker, &ShotSplitWorker::cancel, Qt::DirectConnection);
    QObject::connect(&worker, &ShotSplitWorker::progress, &dialog, &ProgressDialog::SetValue);
    QObject::connect(&worker, &QThread::finished, &dialog, &QDialog::close);
    // Qt joins the thread under a lock that the thread checker cannot see. The last thing the thread does with the
    // worker is to signal its end to those connected before this: the results and the worker are the caller's after
    // the join.
    QObject::connect(
        &worker, &QThread::finished, &worker, [&worker] { platform::HandOver(&worker); }, Qt::DirectConnection);
    worker.start();
    dialog.exec();
    worker.wait();
    platform::TakeOver(&worker);
    if (worker.cancelled || dialog.IsCancelled())
        return;
    if (!worker.errorText.isEmpty()) {
        Prompt(worker.errorText);
        return;
    }
    // The boxes let events through: find the clip again rather than trust the pointer.
    if (auto* found = dynamic_cast<U7VideoClip*>(Cutter().FindClipInTree(id)))
        Cutter().CutClipAtTimes(found, worker.cutTimes, worker.boundaryTimes);
}

} // namespace

void RequestSmartShotSplit(U7VideoClip* clip)
{
    if (!clip)
        return;
    if (!clip->GetPlaySpeedCurveTimes().empty()) {
        Prompt(Tr("使用曲线变速的视频轨道暂时不支持分割"));
        return;
    }
    if (!CanSmartShotSplit(*clip))
        return;
    Cutter().StopIfPlaying();
    // Cloud media may still be on their way. The window goes on meanwhile, but the user's input waits, so that no edit
    // starts before the split; the clip is found again when the file has come, and once no worker reads the draft.
    CloudMediaManager::GetInstance().FetchLocalFile(
        &clip->GetMaterial(), &Cutter(),
        [hold = std::make_shared<UserInputHold>(), id = clip->GetIDString()](const QString& source) mutable {
            DraftWorkHold::WhenFree(&Cutter(), [hold = std::move(hold), id, source]() mutable {
                hold.reset();
                if (auto* found = dynamic_cast<U7VideoClip*>(Cutter().FindClipInTree(id)))
                    SplitShots(found, source);
            });
        });
}
