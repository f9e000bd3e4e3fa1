/*
 * Builds the form for making a video from reference material or from a first and last frame, and
 * pairs it with a page of results. The flag refMode decides which input page shows and which
 * inputs are read. A change of mode runs through switchMode and updateModelOptions to
 * updateOptionsForModel, while a change of model enters at that last step, so the option boxes
 * stay in line with both. Generating reads the form once, brings the result page forward, and then
 * takes one of two ways: local files go to a background task, and a prompt alone goes through the
 * result list.
 */
#include "resources/ai/PageI2VWidget.h"

#include "foundation/BackgroundTaskManager.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/RefMaterialPanel.h"
#include "resources/ai/AiTextToVideoResultWidget.h"
#include "resources/ai/BackgroundI2VTask.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ImagePreviewItem.h"
#include "shell/controls/NumberBox.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/U7TextEdit.h"

#include <QBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

namespace {

// These names are both the text shown in the model box and the keys the code compares with it, so
// they stay untranslated. ModelIdentifier also submits kFast and kHQ exactly as written here.
constexpr char kFast[] = "Fast";
constexpr char kHQ[] = "HQ";
constexpr char kSeedance[] = "Seedance 2.5";

// kFast is missing here, so it can be chosen for frames only. kHQ has to stay in both lists:
// updateModelOptions falls back to its index, which would be -1 if it were absent.
const QStringList kRefModels{kHQ, kSeedance};
const QStringList kFrameModels{kFast, kHQ, kSeedance};
const QStringList kWideRatios{"21:9", "16:9", "9:16", "4:3", "3:4", "1:1"};

/// Fills the box, keeping its choice when it is still offered, else `preferred`, else the first.
void refillComboBox(QComboBox* box, const QStringList& items, const QString& preferred)
{
    // Clearing and refilling changes the current text several times; listeners would hear those
    // passing states. The choice is read before clear(), which would lose it.
    const QSignalBlocker blocker(box);
    const QString kept = box->currentText();
    box->clear();
    box->addItems(items);
    // With 1080p chosen under kSeedance, a move to kHQ offers only 480p and 768p, so the preferred
    // 480p is taken. A choice of 480p survives the move between any two models.
    if (items.contains(kept))
        box->setCurrentText(kept);
    else if (!preferred.isEmpty() && items.contains(preferred))
        box->setCurrentText(preferred);
    else
        box->setCurrentIndex(0);
}

// The name is the object name, not the text: the label starts empty, and retranslateUi fills those
// that carry words.
QLabel* Caption(QWidget* parent, const char* name, const QSize& size = {60, 16})
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(size);
    Theme::SetStyle(label, "QLabel { color: @softText; font-size: 12px; background: transparent; }");
    return label;
}

} // namespace

PageI2VSubWidget::PageI2VSubWidget(QWidget* parent) : PropertyContentWidgetBase(parent)
{
    // SetupContentUI runs first, as the argument, and creates the widgets that the connections
    // below use.
    SetupUI(SetupContentUI(), tr("开始生成"));
    connect(mRefModeBtn, &QPushButton::clicked, this, &PageI2VSubWidget::onSwitchRefMode);
    connect(mFirstLastModeBtn, &QPushButton::clicked, this, &PageI2VSubWidget::onSwitchFirstLastMode);
    connect(widget_first, &ClickableWidget::clicked, this, &PageI2VSubWidget::onUploadSingleImage);
    connect(widget_end, &ClickableWidget::clicked, this, &PageI2VSubWidget::onUploadEndImage);
    connect(widget_image_1, &ImagePreviewItem::imageChanged, this, &PageI2VSubWidget::onChangeSingleImage);
    connect(widget_image_2, &ImagePreviewItem::imageChanged, this, &PageI2VSubWidget::onChangeEndImage);
    connect(ProcessButton(), &QPushButton::clicked, this, &PageI2VSubWidget::onProcess);
    connect(comboBox_mode, &QComboBox::currentTextChanged, this, &PageI2VSubWidget::onModelChanged);
    // The slider and the number box drive each other. The loop ends because a QSlider emits
    // valueChanged only when its value really changes.
    connect(slider_length, &QSlider::valueChanged, numberBox_length, &NumberBox::NumberChanged);
    connect(numberBox_length, &NumberBox::numberChanged, slider_length, &QSlider::setValue);
    // This is the widest range a model gets. updateOptionsForModel lowers the upper end to 15
    // seconds for kHQ, which already happens at the end of this constructor if that is the model
    // selected.
    slider_length->setRange(4, 30);
    numberBox_length->SetMin(4);
    numberBox_length->SetMax(30);
    slider_length->setValue(5);
    numberBox_length->SetValue(5);
    comboBox_length->addItems({"5s", "10s"});
    comboBox_length->hide();
    numberBox_length->GetLabel()->hide();

    // Created after the text box it serves and before retranslateUi, whose call of switchMode
    // closes it. The functions read the panel and refMode when they are called, so neither new
    // material nor a change of mode needs a new popup.
    mentionPopup = new MentionPopup(textEdit_single, this,
                                    {.candidates = [this] { return MentionCandidates(); },
                                     .noneText = [] { return tr("请先上传素材"); },
                                     .enabled = [this] { return refMode; }});
    connect(refMaterialPanel, &RefMaterialPanel::materialsChanged, mentionPopup, &MentionPopup::Update);
    retranslateUi();
    // Settles the starting mode on reference and, through switchMode, leaves the model, size and
    // ratio boxes filled for it.
    onSwitchRefMode();
}

// Creates the widgets without their words, which retranslateUi sets, and with empty option boxes,
// which the constructor and updateOptionsForModel fill. It must run once, before anything else
// touches the members.
QWidget* PageI2VSubWidget::SetupContentUI()
{
    contentWidget = new QWidget(this);
    contentWidget->setObjectName("Image2Video");
    auto* verticalLayout_3 = new QVBoxLayout(contentWidget);
    verticalLayout_3->setObjectName("verticalLayout_3");
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);

    auto* widget_switch = new QWidget(contentWidget);
    widget_switch->setObjectName("widget_switch");
    widget_switch->setFixedSize(160, 22);
    mRefModeBtn = new QPushButton(widget_switch);
    mRefModeBtn->setObjectName("mRefModeBtn");
    mRefModeBtn->setGeometry(0, 0, 80, 22);
    mFirstLastModeBtn = new QPushButton(widget_switch);
    mFirstLastModeBtn->setObjectName("mFirstLastModeBtn");
    mFirstLastModeBtn->setGeometry(80, 0, 80, 22);
    verticalLayout_3->addWidget(widget_switch);

    stackedWidget = new QStackedWidget(contentWidget);
    stackedWidget->setObjectName("stackedWidget");
    auto* page_single = new QWidget(stackedWidget);
    page_single->setObjectName("page_single");
    page_single->setMinimumHeight(248);
    page_single->setMaximumHeight(360);
    page_single->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(page_single, "#page_single { background: @well; border-radius: 6px; }");
    auto* verticalLayout_8 = new QVBoxLayout(page_single);
    verticalLayout_8->setObjectName("verticalLayout_8");
    verticalLayout_8->setSpacing(12);
    verticalLayout_8->setContentsMargins(12, 12, 12, 12);
    refMaterialPanel = new RefMaterialPanel(page_single);
    refMaterialPanel->setObjectName("refMaterialPanel");
    refMaterialPanel->setMinimumHeight(150);
    verticalLayout_8->addWidget(refMaterialPanel);
    textEdit_single = new U7TextEdit(page_single);
    textEdit_single->setObjectName("textEdit_single");
    textEdit_single->setMinimumHeight(60);
    // Pasted text loses its formatting, in keeping with onProcess, which reads plain text.
    textEdit_single->setAcceptRichText(false);
    textEdit_single->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    verticalLayout_8->addWidget(textEdit_single);
    // This page gets index 0 and page_two gets index 1. switchMode picks the page by these
    // numbers, so the two must be added in this order.
    stackedWidget->addWidget(page_single);

    auto* page_two = new QWidget(stackedWidget);
    page_two->setObjectName("page_two");
    page_two->setFixedHeight(236);
    page_two->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(page_two, "#page_two { background: @well; border-radius: 6px; }");
    auto* verticalLayout_9 = new QVBoxLayout(page_two);
    verticalLayout_9->setObjectName("verticalLayout_9");
    verticalLayout_9->setContentsMargins(12, 12, 12, 12);
    auto* widget_single_2 = new QWidget(page_two);
    widget_single_2->setObjectName("widget_single_2");
    widget_single_2->setFixedHeight(160);
    auto* horizontalLayout_8 = new QHBoxLayout(widget_single_2);
    horizontalLayout_8->setObjectName("horizontalLayout_8");
    horizontalLayout_8->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_8->addStretch();
    // Builds one frame tile and hands its inner widgets back through the three reference
    // parameters. The tile has two states: icon and caption when empty, preview and lower caption
    // when filled. The preview is created after the icon and caption, so it lies above them. At
    // 130 by 130 it covers the icon at y 46 to 73 and the caption at y 100 to 117, and leaves the
    // lower caption at y 136 free. ShowFrame switches between the states.
    const auto frameBox = [&](const char* name, const char* icon, const char* caption, const char* preview,
                              const char* previewCaption, QLabel*& captionLabel, ImagePreviewItem*& previewItem,
                              QLabel*& previewLabel) {
        auto* box = new ClickableWidget(widget_single_2);
        box->setObjectName(name);
        box->setFixedSize(130, 160);
        box->setAttribute(Qt::WA_StyledBackground);
        Theme::SetStyle(box,
                        QString("#%1 { background: @field; border: 1px dashed @edge; border-radius: 6px; }").arg(name));
        auto* iconLabel = new QLabel(box);
        iconLabel->setObjectName(icon);
        iconLabel->setGeometry(53, 46, 27, 27);
        iconLabel->setPixmap(QPixmap(":/icon/resources/icon/SelectImage.png")
                                 .scaled(27, 27, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        captionLabel = Caption(box, caption, {120, 17});
        captionLabel->move(5, 100);
        captionLabel->setAlignment(Qt::AlignCenter);
        previewItem = new ImagePreviewItem(box);
        previewItem->setObjectName(preview);
        previewItem->setGeometry(0, 0, 130, 130);
        previewItem->SetImageBorderRadius(6, 6, 0, 0);
        previewItem->hide();
        previewLabel = Caption(box, previewCaption, {120, 17});
        previewLabel->move(5, 136);
        previewLabel->setAlignment(Qt::AlignCenter);
        previewLabel->hide();
        return box;
    };
    widget_first = frameBox("widget_first", "label_first_icon", "label_first", "widget_image_1", "label_image_1",
                            label_first, widget_image_1, label_image_1);
    horizontalLayout_8->addWidget(widget_first);
    auto* label_between = new QLabel(widget_single_2);
    label_between->setObjectName("label_between");
    label_between->setFixedSize(16, 16);
    horizontalLayout_8->addWidget(label_between);
    widget_end = frameBox("widget_end", "label_end_icon", "label_end", "widget_image_2", "label_image_2", label_end,
                          widget_image_2, label_image_2);
    horizontalLayout_8->addWidget(widget_end);
    horizontalLayout_8->addStretch();
    verticalLayout_9->addWidget(widget_single_2);
    textEdit_two = new QTextEdit(page_two);
    textEdit_two->setObjectName("textEdit_two");
    // The form asks for at least 46 and at most 38: the larger wins, as a box shorter than two lines is of no use.
    textEdit_two->setMinimumHeight(46);
    textEdit_two->setAcceptRichText(false);
    Theme::SetStyle(textEdit_two, "QTextEdit { background: @field; color: @text; border-radius: 6px; }");
    verticalLayout_9->addWidget(textEdit_two);
    stackedWidget->addWidget(page_two);
    verticalLayout_3->addWidget(stackedWidget);

    // Adds its row to the form at once, so the order of the calls below is the order on screen.
    // The caption goes in first and the caller adds the inputs to the returned row, to the right
    // of it.
    const auto optionRow = [&](const char* layoutName, const char* labelName, QLabel*& label) {
        auto* row = new QHBoxLayout();
        row->setObjectName(layoutName);
        label = Caption(contentWidget, labelName);
        row->addWidget(label);
        verticalLayout_3->addLayout(row);
        return row;
    };
    const auto combo = [&](QHBoxLayout* row, const char* name) {
        auto* box = new DarkComboBox(contentWidget);
        box->setObjectName(name);
        row->addWidget(box);
        return box;
    };
    comboBox_mode = combo(optionRow("horizontalLayout", "label_mode", label_mode), "comboBox_mode");
    comboBox_size = combo(optionRow("horizontalLayout_size", "label_size", label_size), "comboBox_size");
    comboBox_ratio = combo(optionRow("horizontalLayout_2", "label_ratio", label_ratio), "comboBox_ratio");
    QHBoxLayout* horizontalLayout_3 = optionRow("horizontalLayout_3", "label_length", label_length);
    horizontalLayout_3->setSpacing(8);
    slider_length = new QSlider(Qt::Horizontal, contentWidget);
    slider_length->setObjectName("slider_length");
    Theme::SetStyle(slider_length, "QSlider::groove:horizontal { height: 2px; background: @line; }"
                                   "QSlider::handle:horizontal { image: url(:/icon/resources/icon/Circle.png);"
                                   " width: 12px; margin: -5px 0; }");
    horizontalLayout_3->addWidget(slider_length, 1);
    numberBox_length = new NumberBox(contentWidget);
    numberBox_length->setObjectName("numberBox_length");
    numberBox_length->setMinimumSize(80, 28);
    numberBox_length->setMaximumSize(90, 28);
    horizontalLayout_3->addWidget(numberBox_length);
    // Shares the row with the slider and the number box. updateOptionsForModel shows either this
    // box or those two, never both.
    comboBox_length = combo(horizontalLayout_3, "comboBox_length");
    verticalLayout_3->addStretch();
    return contentWidget;
}

// May run again after construction: the refill it sets off through switchMode keeps the mode and
// the model, size and ratio already chosen, but an open mention popup is closed.
void PageI2VSubWidget::retranslateUi()
{
    mRefModeBtn->setText(tr("参考"));
    mFirstLastModeBtn->setText(tr("首尾帧"));
    textEdit_single->setPlaceholderText(tr("使用@快速调用参考内容，例如@图片1模仿@视频1的动作，音色参考@音频1"));
    textEdit_two->setPlaceholderText(tr("视频描述（选填），如：“Nike Air Max "
                                        "运动鞋的特写镜头,当运动员脚步着地冲刺时,鞋子爆炸成彩色粒子"));
    label_first->setText(tr("首帧图"));
    label_image_1->setText(tr("首帧图"));
    label_end->setText(tr("尾帧图"));
    label_image_2->setText(tr("尾帧图"));
    label_mode->setText(tr("模型选择"));
    label_size->setText(tr("视频大小"));
    label_ratio->setText(tr("视频比例"));
    label_length->setText(tr("视频时长"));
    if (ProcessButton())
        ProcessButton()->setText(tr("开始生成"));
    StyleModeButtons();
    switchMode();
    refMaterialPanel->retranslateUi();
}

// Gives the item's number among those of its own kind, counted from 1 in panel order. With image,
// video, image in the panel, index 1 gives 1 and index 2 gives 2. The index must be a valid one.
// Removing an earlier item of the same kind lowers the number.
int PageI2VSubWidget::MentionNumber(int index) const
{
    const QList<RefMaterialPanel::Item>& items = refMaterialPanel->items();
    const RefMaterialPanel::Kind kind = items[index].kind;
    return static_cast<int>(std::count_if(items.begin(), items.begin() + index + 1,
                                          [kind](const RefMaterialPanel::Item& item) { return item.kind == kind; }));
}

QString PageI2VSubWidget::MentionLabel(int index) const
{
    const int number = MentionNumber(index);
    switch (refMaterialPanel->items()[index].kind) {
    case RefMaterialPanel::Video: return tr("视频%1").arg(number);
    case RefMaterialPanel::Audio: return tr("音频%1").arg(number);
    // Images leave the switch for the return below, which also gives the compiler a return on
    // every path.
    case RefMaterialPanel::Image: break;
    }
    return tr("图片%1").arg(number);
}

// Makes one entry per item, in panel order. The mention carries the same number as the label and
// ends in a space, so text typed after it does not run into the number.
QList<MentionPopup::Candidate> PageI2VSubWidget::MentionCandidates() const
{
    QList<MentionPopup::Candidate> candidates;
    const QList<RefMaterialPanel::Item>& items = refMaterialPanel->items();
    for (int index = 0; index < items.size(); ++index) {
        const int number = MentionNumber(index);
        QString mention;
        switch (items[index].kind) {
        case RefMaterialPanel::Video: mention = tr("@视频%1 ").arg(number); break;
        case RefMaterialPanel::Audio: mention = tr("@音频%1 ").arg(number); break;
        case RefMaterialPanel::Image: mention = tr("@图片%1 ").arg(number); break;
        }
        // Copied because the thumbnail function outlives this loop, while the panel's list may
        // change before it is called. The picture itself is made only on that call.
        const RefMaterialPanel::Item item = items[index];
        candidates.append({.label = MentionLabel(index),
                           .path = RefMaterialPanel::filePathOf(item),
                           .mention = mention,
                           .thumbnail = [item] { return RefMaterialPanel::thumbnailOf(item); }});
    }
    return candidates;
}

void PageI2VSubWidget::onSwitchRefMode()
{
    refMode = true;
    StyleModeButtons();
    switchMode();
}

void PageI2VSubWidget::onSwitchFirstLastMode()
{
    refMode = false;
    StyleModeButtons();
    switchMode();
}

void PageI2VSubWidget::StyleModeButtons()
{
    const auto style = [](QPushButton* button, bool current) {
        Theme::SetStyle(button, QString("QPushButton { border: 1px solid %1; background: %2; color: @text;"
                                        " border-radius: 4px; font-size: 12px; }")
                                    .arg(current ? "@accent" : "@line", current ? "@accent" : "@panel"));
    };
    style(mRefModeBtn, refMode);
    style(mFirstLastModeBtn, !refMode);
}

void PageI2VSubWidget::switchMode()
{
    // The popup belongs to the text box of the reference page, which may be about to disappear.
    if (mentionPopup)
        mentionPopup->Close();
    QWidget* shown = stackedWidget->widget(refMode ? 0 : 1);
    stackedWidget->setCurrentWidget(shown);
    // A stacked widget takes its size hint from the largest of its pages, hidden ones included.
    // The Ignored policy takes the hidden page out of that reckoning, so the form fits the page on
    // show.
    for (int index = 0; index < stackedWidget->count(); ++index) {
        QWidget* page = stackedWidget->widget(index);
        page->setSizePolicy(page == shown ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred)
                                          : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
    }
    stackedWidget->adjustSize();
    updateModelOptions();
}

void PageI2VSubWidget::updateModelOptions()
{
    {
        // Without the blocker, clear() and addItems() would call onModelChanged with passing
        // values. The block ends before the options are updated, and only the box's own signals
        // are held back.
        const QSignalBlocker blocker(comboBox_mode);
        const QString kept = comboBox_mode->currentText();
        const QStringList& models = refMode ? kRefModels : kFrameModels;
        comboBox_mode->clear();
        comboBox_mode->addItems(models);
        // Keeps the model if the new mode offers it too. Switching from frames to reference with
        // kFast chosen gives kHQ, and so does the very first fill, when nothing is chosen yet.
        comboBox_mode->setCurrentIndex(models.contains(kept) ? models.indexOf(kept) : models.indexOf(kHQ));
    }
    // Called directly because the signals were blocked above; it is needed even when the model
    // stays the same, since the first fill has no options yet.
    updateOptionsForModel(comboBox_mode->currentText());
}

void PageI2VSubWidget::onModelChanged(const QString& model)
{
    updateOptionsForModel(model);
}

// Brings everything that hangs on the model into line: sizes, ratios, the way a length is entered
// and the limits of the material panel. The model is compared by its exact name, and a name that
// is neither kFast nor kHQ gets the kSeedance sizes and lengths.
void PageI2VSubWidget::updateOptionsForModel(const QString& model)
{
    if (model == kFast) {
        refillComboBox(comboBox_size, {"480p"}, "480p");
        // 3:2 exists for this model alone. Leaving the model with 3:2 chosen falls back to 16:9,
        // while 9:16 is kept.
        refillComboBox(comboBox_ratio, {"16:9", "9:16", "3:2"}, "16:9");
        slider_length->hide();
        numberBox_length->hide();
        comboBox_length->show();
        // Filled only when empty, so that coming back to this model keeps the length chosen
        // earlier.
        if (comboBox_length->count() == 0)
            comboBox_length->addItems({"5s", "10s"});
    } else {
        refillComboBox(comboBox_size, model == kHQ ? QStringList{"480p", "768p"} : QStringList{"480p", "720p", "1080p"},
                       "480p");
        refillComboBox(comboBox_ratio, kWideRatios, "16:9");
        comboBox_length->hide();
        slider_length->show();
        numberBox_length->show();
        const int maximum = model == kHQ ? 15 : 30;
        // Both are silenced so that the pair does not answer each other halfway through the change
        // of range.
        const QSignalBlocker sliderBlocker(slider_length);
        const QSignalBlocker boxBlocker(numberBox_length);
        // The slider pulls its value into the new range: 20 seconds chosen under kSeedance becomes
        // 15 under kHQ, and stays 15 on the way back.
        slider_length->setRange(4, maximum);
        numberBox_length->SetMax(maximum);
        // The connection that normally copies the slider's value is blocked here, so the box is
        // set by hand, after its maximum.
        numberBox_length->SetValue(slider_length->value());
    }
    if (model == kSeedance)
        refMaterialPanel->setLimits(30, 10, 10);
    else
        refMaterialPanel->setLimits(9, 3, 3);
}

// Reads whichever length input is in use. For kFast the entry's last character is cut off, so
// "10s" gives 10; the entries must therefore stay a number followed by one letter. isVisibleTo
// asks whether the box would show if the form did, so the answer holds even while the form itself
// is hidden.
int PageI2VSubWidget::currentDurationSeconds() const
{
    if (comboBox_mode->currentText() == kFast && comboBox_length->isVisibleTo(contentWidget))
        return comboBox_length->currentText().chopped(1).toInt();
    return slider_length->value();
}

// kFast and kHQ are submitted under their own names. For kSeedance the size is part of the
// identifier: 1080p gives one ending in "-1080p", and a size other than 720p or 1080p, an empty
// one included, gives the 480p one.
QString PageI2VSubWidget::ModelIdentifier() const
{
    const QString model = comboBox_mode->currentText();
    if (model != kSeedance)
        return model;
    const QString size = comboBox_size->currentText().trimmed().toLower();
    return size == u"720p" || size == u"1080p" ? QString("doubao-seedance-2.5-%1").arg(size)
                                               : QString("doubao-seedance-2.5-480p");
}

// Puts a tile into its filled or empty state. An empty path never reaches SetImageFile, and a
// false result from it also leaves the preview hidden, so the icon and caption beneath show. The
// stored path is the caller's business.
void PageI2VSubWidget::ShowFrame(ImagePreviewItem* preview, QLabel* caption, const QString& path)
{
    const bool shown = !path.isEmpty() && preview->SetImageFile(path);
    preview->setVisible(shown);
    caption->setVisible(shown);
}

void PageI2VSubWidget::onUploadSingleImage()
{
    // A filled tile ignores clicks: the path has to be emptied first, as onChangeSingleImage does
    // when the preview reports an empty one.
    if (!firstImagePath.isEmpty())
        return;
    const QString path = U7FileTimeUtil::selectImage(this);
    // Cancelling the choice leaves the tile as it was.
    if (path.isEmpty())
        return;
    firstImagePath = path;
    ShowFrame(widget_image_1, label_image_1, path);
}

// Works like onUploadSingleImage for the last frame. It does not ask for a first frame, so the two
// may be chosen in either order; onProcess checks the pair.
void PageI2VSubWidget::onUploadEndImage()
{
    if (!endImagePath.isEmpty())
        return;
    const QString path = Prompts::OpenFile(this, tr("Select picture"), {}, tr("Image File(*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty())
        return;
    endImagePath = path;
    ShowFrame(widget_image_2, label_image_2, path);
}

// Follows changes made in the preview itself. A new path only needs storing, as the preview it
// came from deals with the picture; an empty one also returns the tile to its icon and lets a
// click choose again.
void PageI2VSubWidget::onChangeSingleImage(const QString& path)
{
    firstImagePath = path;
    if (path.isEmpty())
        ShowFrame(widget_image_1, label_image_1, {});
}

void PageI2VSubWidget::onChangeEndImage(const QString& path)
{
    endImagePath = path;
    if (path.isEmpty())
        ShowFrame(widget_image_2, label_image_2, {});
}

// Starts the frame mode afresh with this picture, replacing a first frame already there, which a
// click on the tile would not do. The prompt and the options stay.
void PageI2VSubWidget::setImage(const QString& path)
{
    onSwitchFirstLastMode();
    firstImagePath = path;
    ShowFrame(widget_image_1, label_image_1, path);
    // An earlier last frame would otherwise be paired with the new first one.
    endImagePath.clear();
    ShowFrame(widget_image_2, label_image_2, {});
}

// Checks the form before asking for the token, so an incomplete form does not lead to a login.
// Each early return leaves the form as it was and submits nothing.
void PageI2VSubWidget::onProcess()
{
    if (!AcceptProcessClick())
        return;

    QString prompt;
    if (refMode) {
        prompt = textEdit_single->toPlainText().trimmed();
    } else {
        // A first frame alone is enough, a last frame alone is not. After this check, an empty
        // first path in frame mode means that there are no pictures at all.
        if (!endImagePath.isEmpty() && firstImagePath.isEmpty()) {
            Prompts::Information(this, tr("缺少首帧图片"), tr("上传尾帧图片则必须上传首帧图片"));
            return;
        }
        prompt = textEdit_two->toPlainText().trimmed();
    }
    if (prompt.isEmpty()) {
        Prompts::Information(this, tr("提示词不能为空"), tr("请输入提示词"));
        return;
    }
    // Brings English mentions into the Chinese form: "@Image 1 runs" becomes "@图片1 runs". The
    // space before the number belongs to the pattern, and mentions already in Chinese pass
    // unchanged.
    prompt.replace("@Image ", "@图片").replace("@Video ", "@视频").replace("@Audio ", "@音频");
    const QString model = comboBox_mode->currentText();
    const QString duration = QString::number(currentDurationSeconds());
    const QString ratio = comboBox_ratio->currentText();

    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr);
    if (token.isEmpty())
        return;
    const QString size = comboBox_size->currentText();
    const QString identifier = ModelIdentifier();

    // Filled in panel order, the order in which MentionNumber counts.
    QList<QString> files;
    if (refMode) {
        for (const RefMaterialPanel::Item& item : refMaterialPanel->items()) {
            if (const QString path = RefMaterialPanel::filePathOf(item); !path.isEmpty())
                files << path;
        }
    }
    // With files at hand the background task takes over. A form with only a prompt goes on to the
    // direct submission below, in either mode.
    if ((refMode && !files.isEmpty()) || (!refMode && !firstImagePath.isEmpty())) {
        auto* task = new BackgroundI2VTask();
        task->setSettings(prompt, 1, identifier, duration, ratio, size);
        if (refMode)
            task->setRefMediaFiles(files);
        else
            task->setFirstLastFiles(firstImagePath, endImagePath);
        // Connected before the task runs, so that a quick failure is not missed.
        connect(task, &BackgroundTask::taskFinished, this, &PageI2VSubWidget::onBackgroundTaskFinished,
                Qt::QueuedConnection);
        // Sent before the task is handed over, and likewise before the direct submission, so the
        // result page is already in front when work begins.
        Q_EMIT switchToResult();
        BackgroundTaskManager::GetInstance()->RegisterTask(task);
        return;
    }
    Q_EMIT switchToResult();
    if (!m_results)
        return;
    // The function holds copies of all its values, the mode included, and does not touch the form.
    // Whatever the user changes after the click has no effect on this submission, whenever the
    // list runs it.
    m_results->Submit([=, frameMode = QString(refMode ? "ReferenceFrame" : "FirstLastFrame")] {
        U7VideoApp::GetU7VideoApp()->TextToVideoSubmitGenerate(token, 1, prompt, "TextToVideo", identifier, duration,
                                                               "NoImage", "NoImage", ratio, size, "realist", frameMode,
                                                               {});
    });
}

// Arrives through a queued connection, so it runs in the form's own thread, where a dialog may
// open, even if the task reports from another. Code 0 means success and is passed over in silence;
// a failure without a message gets a general text.
void PageI2VSubWidget::onBackgroundTaskFinished(int code, const QString& message, const QVariant& /*result*/)
{
    if (code != 0)
        Prompts::Warning(this, tr("任务失败"), message.isEmpty() ? tr("任务提交失败") : message);
}

// Only the submission without files uses this list, which therefore has to be set before the first
// of those. The list is not owned here.
void PageI2VSubWidget::SubmitThrough(GenerationResultWidget* results)
{
    m_results = results;
}

PageI2VWidget::PageI2VWidget(QWidget* parent)
    : PageAIWidgetBase(parent), m_form(new PageI2VSubWidget()), m_results(new AII2VResultWidget())
{
    // The form is added first and the results second; retranslateSubPageTitles addresses them as 0
    // and 1.
    AddSubPage(tr("生成视频"), m_form);
    AddSubPage(tr("生成结果"), m_results);
    m_form->SubmitThrough(m_results);
    connect(m_form, &PageI2VSubWidget::switchToResult, this, &PageI2VWidget::onSwitchToResult);
}

PageI2VWidget::~PageI2VWidget()
{
    // The body of a destructor runs before QWidget deletes its children, so a result page that is
    // a child still exists here.
    m_results->ClearResult();
}

// Fills the form and turns it to frame mode, but does not bring the form's page to the front.
void PageI2VWidget::setImage(const QString& path)
{
    m_form->setImage(path);
}

void PageI2VWidget::retranslateSubPageTitles()
{
    setSubPageTitle(0, tr("生成视频"));
    setSubPageTitle(1, tr("生成结果"));
}

void PageI2VWidget::onSwitchToResult()
{
    // Runs inside the form's emit, as both live in the same thread, so the switch is done before
    // onProcess goes on to submit.
    SwitchToSubPage(m_results);
}
