/*
 * Lets the user pick a video and a face picture, and turns the pair into a background task. The
 * form keeps the two choices in m_videoPath and m_facePath; the upload slots fill them, the change
 * slots follow what the previews report, and onProcess builds the task from these paths alone. The
 * task travels from the form to the result list through transferTask, then the page switches to
 * that list, and last the task is registered with the task manager. The outer page owns no logic
 * of its own beyond wiring these signals and naming the two sub pages.
 */
#include "resources/ai/PageFaceTransplantWidget.h"

#include "foundation/BackgroundTaskManager.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/ai/BackgroundFaceTransplantTask.h"
#include "resources/ai/FaceTransplantResultWidget.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/ImagePreviewItem.h"
#include "shell/controls/ProcessButtonWidget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Names such as @field and @edge are not Qt style sheet syntax, so these strings have to go
// through Theme::SetStyle and not straight into setStyleSheet.
const char kAreaStyle[] = "ClickableWidget { background: @field; border-radius: 6px; border: 1px dashed @edge; }";
const char kTextStyle[] = "font-size: 12px; color: @softText; background: transparent;";

QLabel* MakeText(QWidget* parent, QSize size, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(size);
    label->setAlignment(alignment);
    Theme::SetStyle(label, kTextStyle);
    return label;
}

// Scales the picture to fit a square without distorting it: a 60x30 picture with side 30 becomes
// 30x15 inside a 30x30 label.
QLabel* MakeIcon(QWidget* parent, const QString& picture, QPoint at, int side)
{
    auto* icon = new QLabel(parent);
    icon->setFixedSize(side, side);
    icon->move(at);
    icon->setPixmap(QPixmap(picture).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return icon;
}

// Takes its size from the area as it is now, so the area must have its final size before this is
// called. It starts hidden, which leaves the area's icon and text visible until a file is chosen.
ImagePreviewItem2* MakePreview(QWidget* area, const char* name)
{
    auto* preview = new ImagePreviewItem2(area);
    preview->setObjectName(name);
    preview->Resize(area->width(), area->height());
    preview->SetImageBorderRadius(6, 6, 0, 0);
    preview->hide();
    return preview;
}

} // namespace

PageFaceTransplantSubWidget::PageFaceTransplantSubWidget(QWidget* parent) : PropertyContentWidgetBase(parent)
{
    // Has to come first: SetupContentUI fills m_form, and the connections below read its widgets
    // and the process button.
    SetupUI(SetupContentUI(), tr("开始处理"));
    connect(m_form.videoArea, &ClickableWidget::clicked, this, &PageFaceTransplantSubWidget::onUploadVideo);
    connect(m_form.faceArea, &ClickableWidget::clicked, this, &PageFaceTransplantSubWidget::onUploadImage);
    connect(m_form.videoPreview, &PreviewTile::imageChanged, this, &PageFaceTransplantSubWidget::onChangeVideo);
    connect(m_form.facePreview, &PreviewTile::imageChanged, this, &PageFaceTransplantSubWidget::onChangeImage);
    connect(ProcessButton(), &QPushButton::clicked, this, &PageFaceTransplantSubWidget::onProcess);
}

PageFaceTransplantSubWidget::Form PageFaceTransplantSubWidget::MakeForm()
{
    Form form{};
    form.top = new QWidget;
    form.top->setObjectName("FaceTransplant");
    auto* column = new QVBoxLayout(form.top);
    column->setContentsMargins(0, 20, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    column->addLayout(row);
    column->addStretch(1);

    // Builds one half of the form and writes the widgets it makes back through the reference
    // parameters, so that both halves share one layout while the caller's Form gets its own
    // pointers. Icon, text and preview are placed by hand inside the area, without a layout.
    const auto side = [&](const char* titleName, const char* areaName, const QString& icon, QPoint iconAt, int iconSide,
                          const char* textName, int textX, int textWidth, const char* previewName, QLabel*& title,
                          ClickableWidget*& area, QLabel*& text, ImagePreviewItem2*& preview) {
        auto* layout = new QVBoxLayout;
        title = MakeText(form.top, {108, 17}, Qt::AlignLeft | Qt::AlignVCenter);
        title->setObjectName(titleName);
        area = new ClickableWidget(form.top);
        area->setObjectName(areaName);
        area->setAttribute(Qt::WA_StyledBackground);
        Theme::SetStyle(area, kAreaStyle);
        area->setFixedSize(150, 150);
        // Derives the icon's object name from the area's: "widget_first" gives "label_first_icon".
        MakeIcon(area, icon, iconAt, iconSide)
            ->setObjectName(QByteArray(areaName).replace("widget", "label") + "_icon");
        text = MakeText(area, {textWidth, 16}, Qt::AlignCenter);
        text->setObjectName(textName);
        text->move(textX, 100);
        preview = MakePreview(area, previewName);
        layout->addWidget(title);
        layout->addWidget(area);
        return layout;
    };
    row->addStretch(1);
    // The offsets centre the contents in the 150 pixel wide area: the icon at 60 with side 30 has
    // its middle at 75, and so has the text at 30 with width 90. The face side reaches the same
    // middle with 59 and 32, and with 10 and 130.
    row->addLayout(side("label_video", "widget_first", ":/icon/resources/icon/UploadVideo30.png", {60, 46}, 30,
                        "label_first", 30, 90, "widget_image_1", form.videoTitle, form.videoArea, form.videoText,
                        form.videoPreview));
    // The empty position does not matter here, since the row's layout places the arrow.
    auto* arrow = MakeIcon(form.top, ":/icon/resources/icon/Arrow.png", {}, 32);
    arrow->setObjectName("label_arrow");
    row->addWidget(arrow);
    row->addLayout(side("label_image", "widget_end", ":/icon/resources/icon/AddFace32.png", {59, 46}, 32, "label_end",
                        10, 130, "widget_image_2", form.faceTitle, form.faceArea, form.faceText, form.facePreview));
    // Overrides the width of 108 that MakeText has fixed; the height of 17 stays.
    form.faceTitle->setFixedWidth(100);
    row->addStretch(1);
    return form;
}

QWidget* PageFaceTransplantSubWidget::SetupContentUI()
{
    m_form = MakeForm();
    RetranslateForm();
    return m_form.top;
}

void PageFaceTransplantSubWidget::RetranslateForm()
{
    m_form.videoTitle->setText(tr("上传带有人脸的视频"));
    m_form.videoText->setText(tr("上传视频"));
    m_form.faceTitle->setText(tr("上传人脸图"));
    m_form.faceText->setText(tr("上传人脸图"));
}

void PageFaceTransplantSubWidget::retranslateUi()
{
    // The guards let a language change arrive before the form or the button exists.
    if (m_form.top)
        RetranslateForm();
    if (ProcessButton())
        ProcessButton()->setText(tr("开始处理"));
}

void PageFaceTransplantSubWidget::onUploadVideo()
{
    // A cancelled dialog gives an empty path and leaves the earlier choice and its preview as they
    // were.
    if (const QString path = U7FileTimeUtil::selectVideo(this); !path.isEmpty()) {
        m_videoPath = path;
        m_form.videoPreview->SetVideoFile(path);
        m_form.videoPreview->show();
    }
}

void PageFaceTransplantSubWidget::onUploadImage()
{
    if (const QString path = U7FileTimeUtil::selectImage(this); !path.isEmpty()) {
        m_facePath = path;
        m_form.facePreview->SetImageFile(path);
        m_form.facePreview->show();
    }
}

// Keeps the path in step with what the preview reports. An empty path means that no video is
// chosen any more, so the preview is hidden and uncovers the upload area beneath it.
void PageFaceTransplantSubWidget::onChangeVideo(const QString& path)
{
    m_videoPath = path;
    if (path.isEmpty())
        m_form.videoPreview->hide();
}

void PageFaceTransplantSubWidget::onChangeImage(const QString& path)
{
    m_facePath = path;
    if (path.isEmpty())
        m_form.facePreview->hide();
}

void PageFaceTransplantSubWidget::onProcess()
{
    // A refused click ends here, before any message is shown or a task is made.
    if (!AcceptProcessClick())
        return;
    if (m_videoPath.isEmpty()) {
        Prompts::Information(this, tr("请选择视频"), tr("请您选择要进行换脸的视频"));
        return;
    }
    if (m_facePath.isEmpty()) {
        Prompts::Information(this, tr("请选择图片"), tr("请您选择替换的脸部图片"));
        return;
    }
    // Asked last, so that a user with an incomplete form is told about the form first and is not
    // sent to log in for nothing.
    if (U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr).isEmpty()) {
        Prompts::Warning(this, tr("警告"), tr("请先登录"));
        return;
    }
    auto* task = new BackgroundFaceTransplantTask(m_videoPath);
    task->videoPath = m_videoPath;
    task->facePath = m_facePath;
    // Before it starts, so that no report is missed.
    Q_EMIT transferTask(task);
    Q_EMIT switchToResult();
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

PageFaceTransplantWidget::PageFaceTransplantWidget(QWidget* parent)
    : PageAIWidgetBase(parent), m_form(new PageFaceTransplantSubWidget), m_results(new FaceTransplantResultWidget)
{
    // The order fixes the indices that retranslateSubPageTitles uses: the form is 0, the results
    // are 1.
    AddSubPage(tr("人物换脸"), m_form);
    AddSubPage(tr("生成结果"), m_results);
    connect(m_form, &PageFaceTransplantSubWidget::transferTask, m_results, &FaceTransplantResultWidget::onTransferTask);
    connect(m_form, &PageFaceTransplantSubWidget::switchToResult, this, [this] { SwitchToSubPage(m_results); });
}

PageFaceTransplantWidget::~PageFaceTransplantWidget()
{
    // Done in the destructor's body, while the result list still exists; child widgets are
    // destroyed later, by the base class.
    m_results->ClearResult();
}

void PageFaceTransplantWidget::retranslateSubPageTitles()
{
    setSubPageTitle(0, tr("人物换脸"));
    setSubPageTitle(1, tr("生成结果"));
}
