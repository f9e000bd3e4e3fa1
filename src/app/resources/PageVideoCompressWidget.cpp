#include "resources/PageVideoCompressWidget.h"

#include "convert/BackgroundVideoCompressTask.h"

namespace {

/// By choice.
constexpr int kBitRateDivisors[] = {2, 4, 8};

} // namespace

PageVideoCompressWidget::PageVideoCompressWidget(QWidget* parent)
    : VideoToolPage({.title = QT_TR_NOOP("视频压缩"),
                     .choiceLabel = QT_TR_NOOP("压缩程度"),
                     .choices = {QT_TR_NOOP("画质优先"), QT_TR_NOOP("均衡"), QT_TR_NOOP("体积优先")},
                     .defaultChoice = 1},
                    parent)
{
}

BackgroundTask* PageVideoCompressWidget::MakeTask(const QString& video, const QString& folder, int choice) const
{
    auto* task = new BackgroundVideoCompressTask(video);
    task->SetDestDir(folder);
    task->SetCompressRatio(kBitRateDivisors[choice]);
    return task;
}
