/*
 * Builds the first step of the translation wizards, the requirements popup below its upload area,
 * and the question asked before going back. A video reaches the page either from the file dialog
 * through ShowVideo or from the preview through onChangeVideo, and both keep m_videoFile and the
 * name label in step. The popup lives by one single-shot timer: leaving the upload area or the
 * popup starts it, entering either stops it, and its timeout closes the popup.
 */
#include "resources/ai/translation/VideoTransSteps.h"

#include "foundation/U7LanguageUtil.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "media/VideoFileLimit.h"
#include "shell/controls/ClickableWidget.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ImagePreviewItem.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Gives the pointer time to cross the kPopupGap pixels between the upload area and the popup,
// where it is over neither. Closing at once would put the popup out of reach.
constexpr int kCloseDelayMs = 300;
constexpr int kPopupGap = 10;

// The @ names are not Qt style sheet syntax, so these texts have to go through Theme::SetStyle and
// not straight to setStyleSheet.
const char kAreaStyle[] = "ClickableWidget { background: @field; border-radius: 6px; border: 1px dashed @edge; }";
// The selector matches the object name given to the panel, which keeps the border off the labels
// inside it.
const char kPopupStyle[] = "#requirements { background: @dialog; border: 1px solid @line; border-radius: 8px; }";
const char kSectionStyle[] = "font-size: 14px; font-weight: bold; color: @text; background: transparent;";
const char kEntryStyle[] = "font-size: 12px; color: @softText; background: transparent;";
const char kGreyButton[] = "QPushButton { background: @raised; color: @text; border: none; border-radius: 6px; } "
                           "QPushButton:hover { background: @focus; }";
const char kBlueButton[] = "QPushButton { background: @accent; color: @text; border: none; border-radius: 6px; } "
                           "QPushButton:hover { background: @accentHover; }";
const char kCloseStyle[] = "QPushButton { background: transparent; color: @softText; border: none; font-size: 18px; }";

// One block of the popup. The texts are untranslated source strings, and perRow is used as a
// divisor, so it must be at least 1.
struct Section {
    const char* title;
    // An initializer_list does not own its array. The arrays live as long as kRequirements because
    // each Section is an aggregate initialised in place; a constructor taking the list would break
    // that.
    std::initializer_list<const char*> entries;
    int perRow;
};

// QT_TRANSLATE_NOOP only marks the strings for extraction; the dialog looks them up under the same
// context, which must match. The size and length entries repeat kMaxMegabytes and kMaxSeconds as
// plain text, so a changed limit has to be changed here as well.
const Section kRequirements[] = {
    {QT_TRANSLATE_NOOP("VideoUploadRequirementDialog", "语言支持"),
     {QT_TRANSLATE_NOOP("VideoUploadRequirementDialog", "中文普通话"),
      QT_TRANSLATE_NOOP("VideoUploadRequirementDialog", "英语"),
      QT_TRANSLATE_NOOP("VideoUploadRequirementDialog", "日语"),
      QT_TRANSLATE_NOOP("VideoUploadRequirementDialog", "韩语")},
     3},
    {QT_TRANSLATE_NOOP("VideoUploadRequirementDialog", "视频要求"),
     {QT_TRANSLATE_NOOP("VideoUploadRequirementDialog", "大小：500M以内"),
      QT_TRANSLATE_NOOP("VideoUploadRequirementDialog", "长度：60秒以内")},
     1},
    {QT_TRANSLATE_NOOP("VideoUploadRequirementDialog", "声音要求"),
     {QT_TRANSLATE_NOOP("VideoUploadRequirementDialog", "尽量避免存在背景音乐和噪音"),
      QT_TRANSLATE_NOOP("VideoUploadRequirementDialog", "尽量避免多人对话场景")},
     1},
};

QLabel* Styled(const QString& text, const char* style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    Theme::SetStyle(label, style);
    return label;
}

} // namespace

// The texts are translated once, here. The page makes a new popup for a later hover, so a change
// of language needs no handling in this class.
VideoUploadRequirementDialog::VideoUploadRequirementDialog(QWidget* parent) : QDialog(parent)
{
    // Qt::Tool makes this a window of its own despite its parent, so move() takes screen
    // coordinates.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    // Deletion clears the page's QPointer, but it comes a little after close(), so the page also
    // asks whether the popup is visible.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(300);
    setMaximumHeight(400);

    auto* panel = new QWidget;
    panel->setObjectName("requirements");
    panel->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(panel, kPopupStyle);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    for (const Section& section : kRequirements) {
        column->addWidget(
            Styled(QCoreApplication::translate("VideoUploadRequirementDialog", section.title), kSectionStyle, panel));
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(16);
        int index = 0;
        for (const char* entry : section.entries) {
            // With three per row, the four languages land at (0,0), (0,1), (0,2) and (1,0); with
            // one per row, each entry gets its own row.
            grid->addWidget(
                Styled(QCoreApplication::translate("VideoUploadRequirementDialog", entry), kEntryStyle, panel),
                index / section.perRow, index % section.perRow);
            ++index;
        }
        column->addLayout(grid);
    }

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::SetStyle(scroll, "QScrollArea { background: transparent; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // A panel 250 high gives a popup of 254, while one of 420 is held at 400 and scrolls. The size
    // is settled here because the page reads the width to centre the popup before showing it.
    resize(300, std::min(400, panel->sizeHint().height() + 4));
}

void VideoUploadRequirementDialog::enterEvent(QEnterEvent* event)
{
    QDialog::enterEvent(event);
    Q_EMIT mouseEntered();
}

// Starts the same delay as leaving the upload area, so the pointer can return to either without
// the popup closing.
void VideoUploadRequirementDialog::leaveEvent(QEvent* event)
{
    QDialog::leaveEvent(event);
    Q_EMIT mouseLeft();
}

// Members are initialised in the order the class declares them. The upload text, the preview and
// the name take m_uploadArea or m_card as parent, so those two must stay declared ahead of them.
VideoTransSubInitPage::VideoTransSubInitPage(QWidget* parent)
    : QWidget(parent),
      m_uploadArea(new ClickableWidget(this, true)),
      m_uploadText(MakeLabel({}, m_uploadArea, "@softText", 12)),
      m_card(new QWidget(this)),
      m_preview(new ImagePreviewItem2(m_card)),
      m_name(MakeLabel({}, m_card, "@text", 12)),
      m_sourceLabel(MakeLabel({}, this, "@text", 12)),
      m_targetLabel(MakeLabel({}, this, "@text", 12)),
      m_source(new DarkComboBox(this)),
      m_target(new DarkComboBox(this)),
      m_closeTimer(new QTimer(this))
{
    m_uploadArea->setObjectName("uploadArea");
    m_uploadArea->setAttribute(Qt::WA_StyledBackground);
    m_uploadArea->setFixedHeight(80);
    Theme::SetStyle(m_uploadArea, kAreaStyle);
    auto* icon = new QLabel(m_uploadArea);
    icon->setPixmap(
        QPixmap(":/icon/resources/icon/UploadVideo.png").scaled(19, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setFixedSize(19, 18);
    auto* areaRow = new QHBoxLayout(m_uploadArea);
    areaRow->addStretch(1);
    areaRow->addWidget(icon);
    areaRow->addWidget(m_uploadText);
    areaRow->addStretch(1);

    m_card->setObjectName("videoCard");
    m_card->setFixedHeight(80);
    m_preview->setObjectName("videoPreview");
    m_preview->setFixedSize(120, 80);
    m_preview->Resize(120, 80);
    m_preview->SetBorderRadius(6);
    // A change made in the preview arrives through imageChanged and does not pass the check in
    // onUploadSingleVideo, so the preview is given the same limits.
    m_preview->maxVideoSizeMB = kMaxMegabytes;
    m_preview->maxVideoSeconds = kMaxSeconds;
    m_name->setObjectName("videoName");
    auto* cardRow = new QHBoxLayout(m_card);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->addWidget(m_preview);
    cardRow->addWidget(m_name, 1);
    m_card->hide();

    m_source->setObjectName("comboBox_orgLang");
    m_target->setObjectName("comboBox_transLang");
    // The boxes need entries before an index can be set. Indexes 1 and 0 make the two languages
    // differ at the start.
    FillLanguages();
    m_source->setCurrentIndex(1);
    m_target->setCurrentIndex(0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(m_uploadArea);
    column->addWidget(m_card);
    column->addWidget(m_sourceLabel);
    column->addWidget(m_source);
    column->addWidget(m_targetLabel);
    column->addWidget(m_target);
    column->addStretch(1);

    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(kCloseDelayMs);
    connect(m_closeTimer, &QTimer::timeout, this, &VideoTransSubInitPage::onCloseDialogTimer);
    connect(m_uploadArea, &ClickableWidget::clicked, this, &VideoTransSubInitPage::onUploadSingleVideo);
    connect(m_uploadArea, &ClickableWidget::hoverEnter, this, &VideoTransSubInitPage::onHoverVideoUpload);
    connect(m_uploadArea, &ClickableWidget::hoverLeave, this, &VideoTransSubInitPage::onHoverVideoLeave);
    connect(m_preview, &PreviewTile::imageChanged, this, &VideoTransSubInitPage::onChangeVideo);
    retranslateUi();
}

void VideoTransSubInitPage::retranslateUi()
{
    m_uploadText->setText(tr("上传视频"));
    m_sourceLabel->setText(tr("原语言"));
    m_targetLabel->setText(tr("翻译后"));
    FillLanguages();
}

// Refills both boxes and keeps each choice by position, not by text, so it survives entries whose
// wording has changed. This relies on the list keeping its order between calls.
void VideoTransSubInitPage::FillLanguages()
{
    for (DarkComboBox* combo : {m_source, m_target}) {
        // Clearing and refilling would otherwise signal index changes although the choice ends up
        // the same.
        const QSignalBlocker blocker(combo);
        // This is -1 on the first call, which leaves nothing chosen until the constructor picks
        // the defaults.
        const int chosen = combo->currentIndex();
        combo->clear();
        combo->addItems(U7LanguageUtil::GetSupportedTranslationLang());
        combo->setCurrentIndex(chosen);
    }
}

// The text shown is the lookup key, so the entries must be names that DisplayNameToTranlationLang
// knows.
void VideoTransSubInitPage::GetLanguage(QString& source, QString& target) const
{
    source = U7LanguageUtil::DisplayNameToTranlationLang(m_source->currentText());
    target = U7LanguageUtil::DisplayNameToTranlationLang(m_target->currentText());
}

void VideoTransSubInitPage::onUploadSingleVideo()
{
    const QString path =
        Prompts::OpenFile(this, tr("选择视频文件"), QString(), tr("视频文件 (*.mp4 *.avi *.mov *.wmv *.flv *.mkv)"));
    // With no path or a video over the limits, the page keeps what it had.
    if (path.isEmpty() || !U7FileUtility::CheckVideoFileLimit(this, path, kMaxMegabytes, kMaxSeconds))
        return;
    ShowVideo(path);
}

void VideoTransSubInitPage::ShowVideo(const QString& path)
{
    m_videoFile = path;
    m_preview->SetVideoFile(path);
    m_name->setText(QFileInfo(path).fileName());
    // The popup is placed against the upload area, which is about to be hidden, so it closes now
    // and does not wait for the timer.
    if (m_requirements)
        m_requirements->close();
    m_uploadArea->hide();
    m_card->show();
}

// An empty path means the preview no longer has a video: GetVideoFile turns empty and the upload
// area takes the card's place. Otherwise the card is already showing and only the name needs
// renewing.
void VideoTransSubInitPage::onChangeVideo(const QString& path)
{
    m_videoFile = path;
    if (path.isEmpty()) {
        m_card->hide();
        m_uploadArea->show();
        return;
    }
    m_name->setText(QFileInfo(path).fileName());
}

void VideoTransSubInitPage::onHoverVideoUpload()
{
    m_closeTimer->stop();
    // Coming back from the popup to the area finds it still open, and stopping the timer was
    // enough. A popup that is closed but not yet deleted is not visible and gets replaced.
    if (m_requirements && m_requirements->isVisible())
        return;
    m_requirements = new VideoUploadRequirementDialog(m_uploadArea);
    connect(m_requirements, &VideoUploadRequirementDialog::mouseEntered, m_closeTimer, &QTimer::stop);
    connect(m_requirements, &VideoUploadRequirementDialog::mouseLeft, this, &VideoTransSubInitPage::onHoverVideoLeave);
    const QPoint corner = m_uploadArea->mapToGlobal(QPoint(0, 0));
    // Centres the popup under the area: for an area 396 wide and a popup of 300, it starts 48 to
    // the right of the area's left edge. A narrower area gives a negative offset, and the popup
    // sticks out equally on both sides.
    m_requirements->move(corner.x() + (m_uploadArea->width() - m_requirements->width()) / 2,
                         corner.y() + m_uploadArea->height() + kPopupGap);
    m_requirements->show();
}

void VideoTransSubInitPage::onHoverVideoLeave()
{
    // Starting a running timer begins the full delay again.
    m_closeTimer->start();
}

void VideoTransSubInitPage::onCloseDialogTimer()
{
    // ShowVideo may have closed the popup while the timer was running.
    if (m_requirements && m_requirements->isVisible())
        m_requirements->close();
}

// Accepted means go back; the cross and the cancel button both reject. As it deletes itself, it
// must be created with new and never on the stack.
VideoTransConfirmBackDialog::VideoTransConfirmBackDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setFixedSize(400, 200);

    auto* title = Styled(tr("确认返回上一步吗?"), kSectionStyle, this);
    Theme::SetStyle(title, "font-size: 16px; font-weight: bold; color: @text; background: transparent;");
    auto* close = new QPushButton("×", this);
    close->setFixedSize(24, 24);
    Theme::SetStyle(close, kCloseStyle);
    auto* text = Styled(tr("返回上一步将取消当前的识别任务。"), kEntryStyle, this);
    text->setWordWrap(true);
    auto* cancel = new QPushButton(tr("取消"), this);
    auto* confirm = new QPushButton(tr("确定返回"), this);
    // std::pair turns both style arrays into const char*, which gives the two pairs one type, as
    // the braced list requires, although the arrays differ in length.
    for (auto [button, style] : {std::pair{cancel, kGreyButton}, std::pair{confirm, kBlueButton}}) {
        button->setFixedHeight(36);
        button->setCursor(Qt::PointingHandCursor);
        Theme::SetStyle(button, style);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch(1);
    top->addWidget(close);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->addLayout(top);
    column->addSpacing(8);
    column->addWidget(text);
    column->addStretch(1);
    column->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

// The translucent window has no background of its own, so the rounded panel behind the labels is
// painted here.
void VideoTransConfirmBackDialog::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::kDialog);
    painter.drawRoundedRect(rect(), 8, 8);
}
