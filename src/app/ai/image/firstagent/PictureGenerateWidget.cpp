/*
 * Gathers one picture request: reference pictures, prompt, output size and count, which onProcess
 * checks and emits before it empties the panel. Pictures come from the upload box, by drop or file
 * dialog, or from a template, and sit in a single preview or in the stack. Which of the two is
 * visible decides what images() returns; onReferenceImageUploaded moves pictures towards the stack
 * and onStackImageRemoved back to the preview. Two free functions, the prompt field's set-up and
 * the check before a request, also serve the landing page's upload panel.
 */
#include "ai/image/firstagent/PictureGenerateWidget.h"

#include "ai/image/agent/TemplateArticle.h"
#include "ai/image/widgets/ImageStackWidget.h"
#include "ai/image/widgets/UploadImageWidget.h"
#include "kit/ClickGuard.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ImagePreviewItem.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/U7ScrollArea.h"

#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Lower case, because dropEvent lowers the suffix before it compares. kPictureFilter lists the
// same formats for the file dialog, so a new one has to go into both.
constexpr const char* kDroppedSuffixes[] = {"jpg", "jpeg", "png", "bmp", "gif"};

// One entry of the size box. The text is only shown and the two numbers go into the request, so
// they have to agree.
struct OutputSize {
    const char* text;
    int width;
    int height;
};

/// In the order of the size box.
constexpr OutputSize kSizes[] = {
    {"1080x1080", 1080, 1080}, {"1080x1620", 1080, 1620}, {"1620x1080", 1620, 1080}, {"1080x1440", 1080, 1440},
    {"1440x1080", 1440, 1080}, {"1080x1350", 1080, 1350}, {"1350x1080", 1350, 1080}, {"1080x1920", 1080, 1920},
    {"1920x1080", 1920, 1080}, {"2520x1080", 2520, 1080},
};
// An index into kSizes, counted from 0: 8 is "1920x1080". An entry inserted before it would move
// the default.
constexpr int kDefaultSize = 8;
constexpr int kCounts = 4;
constexpr QSize kSingleSize{240, 160};

QLabel* SectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName("sectionLabel");
    return label;
}

} // namespace

void SetUpPromptEdit(QTextEdit* edit, const QString& placeholder)
{
    edit->setObjectName("promptEdit");
    // Pasted text loses its formatting, so the field shows what toPlainText will return.
    edit->setAcceptRichText(false);
    edit->setPlaceholderText(placeholder);
    // This is a copy, so the new colour takes effect only when the palette is set back. White at
    // alpha 153 of 255 is 60 percent opaque.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 153));
    edit->setPalette(palette);
}

// Tests the prompt for emptiness only, so callers trim it first; otherwise blanks alone would
// pass.
bool CheckPicturesAndPrompt(QWidget* parent, const QList<QString>& pictures, const QString& prompt)
{
    if (pictures.isEmpty()) {
        Prompts::Warning(parent, QObject::tr("缺少图片"), QObject::tr("请上传至少一张图片"));
        return false;
    }
    if (prompt.isEmpty()) {
        Prompts::Warning(parent, QObject::tr("缺少提示词"), QObject::tr("请填写提示词"));
        return false;
    }
    return true;
}

ReferenceImageUploadWidget::ReferenceImageUploadWidget(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(200);
}

// Accepting here is what makes Qt deliver the drop. Any URL is let in, even a folder's or a web
// page's; dropEvent sorts them out.
void ReferenceImageUploadWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Keeps existing local files with a known suffix, in the order dropped: of Shoe.PNG, notes.txt and
// a folder, only Shoe.PNG is passed on. If none is left no signal is sent, so receivers can count
// on a filled list.
void ReferenceImageUploadWidget::dropEvent(QDropEvent* event)
{
    QList<QString> accepted;
    for (const QUrl& url : event->mimeData()->urls()) {
        const QFileInfo file(url.toLocalFile());
        if (url.isLocalFile() && file.isFile() &&
            std::ranges::find(kDroppedSuffixes, file.suffix().toLower()) != std::end(kDroppedSuffixes))
            accepted.append(file.filePath());
    }
    if (!accepted.isEmpty())
        Q_EMIT imageUploaded(accepted);
}

void ReferenceImageUploadWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (const QStringList files = U7FileTimeUtil::selectImages(this, kPictureFilter); !files.isEmpty())
            Q_EMIT imageUploaded(files);
    }
    QWidget::mousePressEvent(event);
}

void ReferenceImageUploadWidget::paintEvent(QPaintEvent* /*event*/)
{
    PaintUploadBox(*this, tr("上传/拖拽参考图到选框"), 17);
}

PictureGenerateWidget::PictureGenerateWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("pictureGenerateWidget");
    setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(this, R"(
        #pictureGenerateWidget { background-color: @well; }
        #contentWidget, #scrollArea { background: transparent; border: none; }
        #sectionLabel { color: @text; font-size: 14px; background: transparent; }
        #previewImageItem { background-color: @button; border: none; border-radius: 4px; }
        #promptEdit { background: @field; border: 1px solid @line; border-radius: 8px; color: @text; font-size: 12px;
                      padding: 8px; }
        #countButton { background: @field; border: 1px solid @line; border-radius: 2px; color: @text;
                       font-size: 12px; }
        #countButton:checked { background: @well; border-color: @accent; }
        #countButton:hover { background: @button; })");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new U7ScrollArea(this);
    scroll->setObjectName("scrollArea");
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scroll->setFrameShape(QFrame::NoFrame);
    // setupContent also creates the picture widgets that the connections below refer to, so it has
    // to run before them. The scroll area takes ownership of the content, which is made without a
    // parent.
    scroll->setWidget(setupContent());
    layout->addWidget(scroll, 1);
    // Stands outside the scroll area, so the start button stays in view however far the content is
    // scrolled.
    m_process = new ProcessButtonWidget(tr("开始生成"), this);
    layout->addWidget(m_process);

    connect(m_stack, &ImageStackWidget::imageRemoved, this, &PictureGenerateWidget::onStackImageRemoved);
    // Hiding is enough to drop the picture, since images() skips a hidden preview.
    connect(m_single, &ImagePreviewItem2::imageChanged, this, [this](const QString& path) {
        if (path.isEmpty())
            m_single->hide();
    });
    connect(m_upload, &ReferenceImageUploadWidget::imageUploaded, this,
            &PictureGenerateWidget::onReferenceImageUploaded);
    connect(m_process->MainButton(), &QPushButton::clicked, this, &PictureGenerateWidget::onProcess);
}

QWidget* PictureGenerateWidget::setupContent()
{
    auto* content = new QWidget;
    content->setObjectName("contentWidget");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    column->addLayout(setupReferenceImageSection(content));

    column->addWidget(SectionLabel(tr("创意描述词"), content));
    m_prompt = new QTextEdit(content);
    m_prompt->setFixedHeight(200);
    SetUpPromptEdit(
        m_prompt,
        tr("视频描述 (必填), 如:\"Nike Air Max 运动鞋的特写镜头, 当运动员脚步着地冲刺时, 鞋子爆炸成彩色粒子\""));
    column->addWidget(m_prompt);
    column->addStretch();

    // Each caption stands over its controls, as above, so that a longer caption does not push them past the panel.
    auto* settings = new QVBoxLayout;
    settings->setSpacing(10);
    settings->addWidget(SectionLabel(tr("图片尺寸"), content));
    m_size = new DarkComboBox(content);
    m_size->setObjectName("sizeBox");
    for (const OutputSize& size : kSizes)
        m_size->addItem(size.text);
    settings->addWidget(m_size);
    settings->addSpacing(10);
    settings->addWidget(SectionLabel(tr("图片数量"), content));
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(10);
    m_counts = new QButtonGroup(this);
    m_counts->setExclusive(true);
    for (int count = 1; count <= kCounts; ++count) {
        auto* button = new QPushButton(QString::number(count), content);
        button->setObjectName("countButton");
        button->setFixedSize(34, 32);
        button->setCheckable(true);
        // The id is the number of pictures itself, so onProcess can send checkedId() as it is, and
        // button(1) finds the button for one.
        m_counts->addButton(button, count);
        countRow->addWidget(button);
    }
    countRow->addStretch();
    settings->addLayout(countRow);
    column->addLayout(settings);
    // Has to follow the loops above: an empty box has no entry 8 to select, and button(1) is null
    // until that button is added.
    m_size->setCurrentIndex(kDefaultSize);
    m_counts->button(1)->setChecked(true);
    return content;
}

// Both picture holders start hidden and take no room in the column until one of them is shown.
QLayout* PictureGenerateWidget::setupReferenceImageSection(QWidget* content)
{
    auto* section = new QVBoxLayout;
    section->setSpacing(10);
    section->addWidget(SectionLabel(tr("参考图"), content));
    m_stack = new ImageStackWidget(content, 200, 120);
    m_stack->hide();
    section->addWidget(m_stack);
    m_single = new ImagePreviewItem2(content);
    m_single->setObjectName("previewImageItem");
    m_single->setFixedSize(kSingleSize);
    m_single->SetBorderRadius(4);
    m_single->hide();
    section->addWidget(m_single);
    m_upload = new ReferenceImageUploadWidget(content);
    // Replaces the minimum height of 200 from the box's constructor, as a fixed height sets both
    // bounds.
    m_upload->setFixedHeight(144);
    section->addWidget(m_upload);
    return section;
}

// Goes by visibility rather than by path, because a hidden preview may still hold its last file.
// With neither on show the list is empty, and CheckPicturesAndPrompt refuses the request.
QList<QString> PictureGenerateWidget::images() const
{
    if (m_stack->isVisibleTo(this))
        return m_stack->imagePaths();
    if (m_single->isVisibleTo(this))
        return {m_single->ImageFile()};
    return {};
}

// The single preview is hidden without clearing its file. Checking the button for one unchecks the
// others, as the group is exclusive.
void PictureGenerateWidget::reset()
{
    m_stack->clearImages();
    m_stack->hide();
    m_single->hide();
    m_prompt->clear();
    m_size->setCurrentIndex(kDefaultSize);
    m_counts->button(1)->setChecked(true);
}

// Because of the reset, size and count go back to their defaults too. Two or more source pictures
// go to the stack, one goes to the preview, and none leaves both hidden.
void PictureGenerateWidget::setWithTemplate(const QString& templateDir)
{
    reset();
    const QList<QString> sources = TemplateArticleUtil::getTemplateSrcImages(templateDir);
    if (sources.size() > 1) {
        m_stack->addImages(sources);
        m_stack->show();
    } else if (sources.size() == 1) {
        m_single->SetImageFile(sources.first());
        m_single->Resize(kSingleSize.width(), kSingleSize.height());
        m_single->show();
    }
    m_prompt->setPlainText(TemplateArticleUtil::getTemplatePrompt(templateDir));
}

// A first picture alone goes to the preview. Anything beyond it goes to the stack: with A in the
// preview and B and C uploaded, A enters the stack first, then B and C.
void PictureGenerateWidget::onReferenceImageUploaded(const QList<QString>& imagePath)
{
    if (imagePath.size() == 1 && !m_single->isVisibleTo(this) && !m_stack->isVisibleTo(this)) {
        m_single->SetImageFile(imagePath.first());
        m_single->Resize(kSingleSize.width(), kSingleSize.height());
        m_single->show();
        return;
    }
    if (m_single->isVisibleTo(this))
        m_stack->addImage(m_single->ImageFile());
    // Counted after the preview's picture has moved in, so that it is part of the total.
    const auto held = static_cast<int>(m_stack->imagePaths().size());
    if (imagePath.size() + held <= kMaxImages) {
        m_stack->addImages(imagePath);
    } else {
        // With 12 held and 5 uploaded, 17 is over 14: the first 2 are added and the other 3
        // dropped. The landing page's panel refuses such a pick whole instead.
        Prompts::Warning(this, tr("图片数量超出限制"), tr("最大图片数量为14张，多余图片将忽略"));
        for (qsizetype index = 0; index < imagePath.size() && m_stack->imagePaths().size() < kMaxImages; ++index)
            m_stack->addImage(imagePath[index]);
    }
    // The preview's picture now lives in the stack; a preview left visible would be added again at
    // the next upload.
    m_single->hide();
    m_stack->show();
}

// Goes back to the preview when one picture is left, as after removing one of two. With more left
// the stack stays as it is.
void PictureGenerateWidget::onStackImageRemoved()
{
    if (m_stack->imagePaths().size() != 1)
        return;
    // The path has to be read before clearImages drops it.
    m_single->SetImageFile(m_stack->imagePaths().first());
    m_single->Resize(kSingleSize.width(), kSingleSize.height());
    m_stack->clearImages();
    m_stack->hide();
    m_single->show();
}

// A repeated click, the process button's own check, or a missing picture or prompt each end the
// call before reset(), so the user's input stays for another try.
void PictureGenerateWidget::onProcess()
{
    if (IsRepeatedClick(this))
        return;
    if (!m_process->checkProcessBtnClicked())
        return;
    const QList<QString> pictures = images();
    const QString prompt = m_prompt->toPlainText().trimmed();
    if (!CheckPicturesAndPrompt(this, pictures, prompt))
        return;
    const int index = m_size->currentIndex();
    // currentIndex() is -1 when nothing is selected, which falls back to the first size,
    // 1080x1080. Indices 1 to 9 are looked up, so 2 gives 1620x1080.
    const OutputSize& size = index >= 1 && index < static_cast<int>(std::size(kSizes)) ? kSizes[index] : kSizes[0];
    Q_EMIT startGenerateTask(pictures, prompt, size.width, size.height, m_counts->checkedId());
    reset();
}
