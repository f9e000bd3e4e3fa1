#include "resources/PageVideoTranscodeWidget.h"

#include "convert/BackgroundVideoTranscodeTask.h"

namespace {

constexpr const char* kFormats[] = {"mp4", "flv", "avi", "gif"};

} // namespace

PageVideoTranscodeWidget::PageVideoTranscodeWidget(QWidget* parent)
    : VideoToolPage({.title = QT_TR_NOOP("视频转码"),
                     .choiceLabel = QT_TR_NOOP("输出格式"),
                     .choices = {std::begin(kFormats), std::end(kFormats)},
                     .defaultChoice = 0},
                    parent)
{
}

BackgroundTask* PageVideoTranscodeWidget::MakeTask(const QString& video, const QString& folder, int choice) const
{
    auto* task = new BackgroundVideoTranscodeTask(video);
    task->SetParam(folder, kFormats[choice]);
    return task;
}
