/*
 * Collects a local video, the kind of content to erase and a marked box, and runs the erase as a
 * background task. The form's onProcess checks the video and the login, has the box marked through
 * EraseBoxPrompt and fills a task with the answer. It then hands the task to the result list by
 * signal, turns the page to that list and registers the task to run, in that order. The outer page
 * connects the form with the list and offers ways in that start with a video already given or ask
 * for one.
 */
#include "resources/ai/PageRemoveWatermarkerWidget.h"

#include "foundation/BackgroundTaskManager.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/ai/BackgroundVideoEraseTask.h"
#include "resources/ai/VideoEraseResultWidget.h"
#include "shell/EraseBoxPrompt.h"
#include "shell/Features.h"
#include "shell/PageSubType.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ImagePreviewItem.h"
#include "shell/controls/U7ProcessPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The type selector keeps the dashed border on the area itself; without it the icon and text
// labels inside would inherit the rule and draw borders of their own.
const char kAreaStyle[] = "ClickableWidget { background: @field; border-radius: 6px; border: 1px dashed @edge; }";
const char kTextStyle[] = "font-size: 12px; color: @softText; background: transparent;";

QLabel* MakeText(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    Theme::SetStyle(label, kTextStyle);
    return label;
}

} // namespace

PageRemoveWatermarkerSubWidget::PageRemoveWatermarkerSubWidget(QWidget* parent) : PropertyContentWidgetBase(parent)
{
    SetupUI(SetupContentUI(), tr("开始处理"));
    connect(m_videoArea, &ClickableWidget::clicked, this, &PageRemoveWatermarkerSubWidget::onUploadVideo);
    // The tile can change its picture by itself, so the form's path follows it. An empty path
    // hides the tile, which uncovers the upload icon and text beneath, and onProcess then asks for
    // a video again.
    connect(m_videoPreview, &PreviewTile::imageChanged, this, [this](const QString& path) {
        m_videoPath = path;
        if (path.isEmpty())
            m_videoPreview->hide();
    });
    connect(ProcessButton(), &QPushButton::clicked, this, &PageRemoveWatermarkerSubWidget::onProcess);
}

QWidget* PageRemoveWatermarkerSubWidget::SetupContentUI()
{
    m_top = new QWidget;
    m_top->setObjectName("RemoveWatermarker");
    auto* column = new QVBoxLayout(m_top);
    column->setContentsMargins(20, 20, 20, 0);
    m_videoTitle = MakeText(m_top, "label_video");
    column->addWidget(m_videoTitle);
    m_videoArea = new ClickableWidget(m_top);
    m_videoArea->setObjectName("widget_video");
    // Qt does not paint a style sheet background for a plain QWidget subclass unless this
    // attribute is set.
    m_videoArea->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(m_videoArea, kAreaStyle);
    m_videoArea->setFixedSize(150, 150);
    auto* icon = new QLabel(m_videoArea);
    icon->setFixedSize(30, 30);
    icon->move(60, 46);
    icon->setPixmap(QPixmap(":/icon/resources/icon/UploadVideo30.png"));
    m_videoText = MakeText(m_videoArea, "label_upload");
    m_videoText->setFixedSize(130, 16);
    m_videoText->setAlignment(Qt::AlignCenter);
    m_videoText->move(10, 100);
    // Created after the icon and the text and as large as the area, so once shown it lies on top
    // and covers both.
    m_videoPreview = new ImagePreviewItem2(m_videoArea);
    m_videoPreview->setObjectName("widget_preview");
    m_videoPreview->Resize(150, 150);
    m_videoPreview->SetImageBorderRadius(6, 6, 0, 0);
    m_videoPreview->hide();
    column->addWidget(m_videoArea);
    auto* modeRow = new QHBoxLayout;
    m_modeTitle = MakeText(m_top, "label_mode");
    modeRow->addWidget(m_modeTitle);
    m_mode = new DarkComboBox(m_top);
    m_mode->setObjectName("comboBox_mode");
    // Two blank entries that RetranslateForm names by index. Their order carries meaning, as
    // onProcess takes index 1 for subtitles. Renaming in place also keeps the user's choice when
    // the language changes.
    m_mode->addItems({QString(), QString()});
    modeRow->addWidget(m_mode, 1);
    column->addLayout(modeRow);
    column->addStretch(1);
    RetranslateForm();
    return m_top;
}

void PageRemoveWatermarkerSubWidget::RetranslateForm()
{
    m_videoTitle->setText(tr("上传要擦除的视频（1分钟以内）"));
    m_videoText->setText(tr("上传视频"));
    m_modeTitle->setText(tr("擦除内容"));
    m_mode->setItemText(0, tr("水印"));
    m_mode->setItemText(1, tr("字幕"));
}

void PageRemoveWatermarkerSubWidget::retranslateUi()
{
    if (m_top)
        RetranslateForm();
    if (ProcessButton())
        ProcessButton()->setText(tr("开始处理"));
}

void PageRemoveWatermarkerSubWidget::SetVideoFile(const QString& path)
{
    // The path and the tile are set together here. Length and readability are not checked at this
    // point but when the box is asked for in onProcess.
    m_videoPath = path;
    if (path.isEmpty()) {
        m_videoPreview->hide();
        return;
    }
    m_videoPreview->SetVideoFile(path);
    m_videoPreview->show();
}

void PageRemoveWatermarkerSubWidget::onUploadVideo()
{
    // A cancelled selection gives an empty path and leaves the earlier video in place.
    if (const QString path = U7FileTimeUtil::selectVideo(this); !path.isEmpty())
        SetVideoFile(path);
}

void PageRemoveWatermarkerSubWidget::onProcess()
{
    if (m_videoPath.isEmpty()) {
        Prompts::Information(this, tr("请选择视频"), tr("请您选择要擦除的视频"));
        return;
    }
    // The token is tested only for being present; it is not passed on to the task.
    if (U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr).isEmpty()) {
        Prompts::Warning(this, tr("提示"), tr("请先登录"));
        return;
    }
    using Outcome = EraseBoxPrompt::Answer::Outcome;
    const EraseBoxPrompt::Answer answer = EraseBoxPrompt::Ask(this, m_videoPath, kMaxDurationMs);
    // Only Chosen goes on to create a task. Cancelled returns silently, since the user ended it,
    // and the other outcomes each tell the user why nothing starts.
    switch (answer.outcome) {
    case Outcome::Cancelled: return;
    case Outcome::Unavailable: Features::SayUnavailable(this); return;
    case Outcome::Unreadable: Prompts::Warning(this, tr("提示"), tr("无法读取该视频")); return;
    case Outcome::TooLong: Prompts::Warning(this, tr("提示"), tr("视频时长不能超过1分钟")); return;
    case Outcome::Chosen: break;
    }
    // The ids count downwards from the initial value, so the form's first task is "-10000" and its
    // second "-10001", and two tasks of one form do not share an id.
    auto* task = new BackgroundVideoEraseTask(QString::number(m_nextTask--));
    task->videoPath = m_videoPath;
    task->durationMs = answer.durationMs;
    // The task takes the box as two corners, not as a corner and a size: left 10, top 20, width
    // 100 and height 50 become 10, 20, 110, 70. For an integer QRect, right() would give 109
    // instead.
    task->box = {answer.box.left(), answer.box.top(), answer.box.left() + answer.box.width(),
                 answer.box.top() + answer.box.height()};
    task->frameSize = {answer.frame.width(), answer.frame.height()};
    task->isSubtitles = m_mode->currentIndex() == 1 ? 1 : 0;
    // Before it starts, so that no report is missed.
    Q_EMIT transferTask(task);
    Q_EMIT switchToResult();
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void RegisterEraserPage()
{
    if (!Features::Pages<PageSubType>::Has(PageSubType::Tool_RemoveWaterMark))
        Features::Pages<PageSubType>::Register(PageSubType::Tool_RemoveWaterMark,
                                               [](QWidget*) { return new PageRemoveWatermarkerWidget(); });
}

PageRemoveWatermarkerWidget::PageRemoveWatermarkerWidget(QWidget* parent)
    : PageAIWidgetBase(parent), m_form(new PageRemoveWatermarkerSubWidget), m_results(new VideoEraseResultWidget)
{
    AddSubPage(tr("擦除水印"), m_form);
    AddSubPage(tr("生成结果"), m_results);
    connect(m_form, &PageRemoveWatermarkerSubWidget::transferTask, m_results, &VideoEraseResultWidget::onTransferTask);
    connect(m_form, &PageRemoveWatermarkerSubWidget::switchToResult, this, [this] { SwitchToSubPage(m_results); });
}

PageRemoveWatermarkerWidget::~PageRemoveWatermarkerWidget()
{
    // Done in the destructor body, ahead of the base class destructors, while the list can still
    // be called.
    m_results->ClearResult();
}

void PageRemoveWatermarkerWidget::AddVideo()
{
    SwitchToSubPage(m_form);
    m_form->onUploadVideo();
}

void PageRemoveWatermarkerWidget::QuickStart(const QString& videoFile)
{
    // The form is brought forward first, so the user sees the video appear there even if the
    // results were showing. An empty file name means that none was given, and the user is asked
    // for one.
    SwitchToSubPage(m_form);
    if (videoFile.isEmpty())
        m_form->onUploadVideo();
    else
        m_form->SetVideoFile(videoFile);
}

void PageRemoveWatermarkerWidget::retranslateSubPageTitles()
{
    setSubPageTitle(0, tr("擦除水印"));
    setSubPageTitle(1, tr("生成结果"));
}
