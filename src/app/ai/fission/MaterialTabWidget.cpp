/*
 * Builds the page where the user picks a source video, marks a span of it, describes the product
 * and starts the analysis. The left panel holds the video card, the product form and the start
 * button, while the right one loops two sample videos. Choosing a video stores its path and span,
 * and the player's signals then drive the slider, the time label and the frame picture, all
 * measured from the start of the span. The start button checks video and product, then hands path,
 * range and product on through a signal. The stored span has to be set before the player loads a
 * file, because the duration handler reads it.
 */
#include "ai/fission/MaterialTabWidget.h"

#include "PlatformPaths.h"
#include "ai/fission/GoodsInfoForm.h"
#include "ai/fission/LoopingVideoPreviewWidget.h"
#include "ai/fission/VideoRangeSelectDialog.h"
#include "kit/FlowLayout.h"
#include "kit/MediaPlayer.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "media/VideoFramePicture.h"
#include "shell/controls/U7ScrollArea.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <limits>

namespace {

// Limits, in seconds, that the range dialog is given for the span the user marks.
constexpr int kShortestSpanSeconds = 4;
constexpr int kLongestSpanSeconds = 15;
constexpr int kDefaultVolume = 80;
constexpr qint64 kBytesPerMegabyte = 1048576;

// Gives minutes and two-digit seconds, with part seconds dropped: 65999 ms is 65 s and reads
// "1:05". Negative input counts as 0. There is no hour field, so 3600000 ms reads "60:00".
QString ClockText(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QWidget* Divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName("divider");
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    return line;
}

} // namespace

MaterialTabWidget::MaterialTabWidget(QWidget* parent) : QWidget(parent)
{
    SetupUI();
}

void MaterialTabWidget::SetupUI()
{
    setObjectName("MaterialTabWidget");
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so. The selectors below match by object name, so renaming a child widget means
    // changing its rule too.
    setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(this, R"(
        #MaterialTabWidget { background: @stage; }
        #leftPanel { background: @window; border-right: 1px solid @faintLine; }
        #leftScroll, #leftContent { background: transparent; }
        #divider { background: @faintLine; }
        #titleCard, #videoCard { background: @stageCard; border-radius: 10px; }
        #fissionTitle { color: @text; font-size: 27px; font-weight: bold; }
        #fissionLead { color: @stageCaption; font-size: 13px; }
        #fissionTag, #sampleTag { color: @softText; background: @choice; border-radius: 11px; padding: 3px 10px; }
        #rightTitle { color: @text; font-size: 34px; font-weight: bold; }
        #rightLead { color: @stageCaption; font-size: 14px; }
        #blockTitle { color: @text; font-size: 14px; font-weight: bold; }
        #requiredBadge { color: @warning; font-size: 12px; }
        #pathBox { background: @stageCard; border: 1px solid @line; border-radius: 8px; }
        #pathField { background: transparent; border: none; color: @softText; min-height: 32px; }
        #browseButton, #playButton, #volumeButton { background: transparent; border: none; }
        #videoName { color: @text; font-size: 14px; font-weight: bold; }
        #videoInfo { color: @stageCaption; font-size: 12px; }
        #removeButton { background: transparent; border: none; color: @danger; }
        #videoFrame { background: @ink; border-radius: 8px; }
        #frameLabel { color: @stageCaption; }
        #timeLabel { color: @stageReadout; font-size: 12px; }
        #primaryBtn { background: @stagePrimary; color: @stage; border: none; border-radius: 8px;
                      min-height: 40px; font-size: 15px; font-weight: bold; }
        #primaryBtn:hover { background: @lightHover; })");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch factors share the width 3 to 4: of 1400 pixels the left panel gets about 600 and
    // the right one 800, as long as the minimum sizes allow it.
    row->addWidget(CreateLeftPanel(), 3);
    row->addWidget(CreateRightPanel(), 4);
}

QWidget* MaterialTabWidget::CreateLeftPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName("leftPanel");
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 14);
    outer->setSpacing(10);

    auto* scroll = new U7ScrollArea(panel);
    scroll->setObjectName("leftScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName("leftContent");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(12);

    auto* titleCard = new QWidget(content);
    titleCard->setObjectName("titleCard");
    titleCard->setAttribute(Qt::WA_StyledBackground);
    auto* titleColumn = new QVBoxLayout(titleCard);
    titleColumn->setContentsMargins(14, 12, 14, 12);
    auto* title = new QLabel(tr("爆款裂变"), titleCard);
    title->setObjectName("fissionTitle");
    titleColumn->addWidget(title);
    auto* lead = new QLabel(tr("基于爆款镜头自动改编，快速生成可裂变的短款视频。"), titleCard);
    lead->setObjectName("fissionLead");
    lead->setWordWrap(true);
    titleColumn->addWidget(lead);
    // The tags wrap rather than widen the column, as their English words are longer.
    auto* tags = new FlowLayout;
    tags->setHorizontalSpacing(6);
    tags->setVerticalSpacing(6);
    // QT_TR_NOOP only marks the literals for the translation tools, which cannot find them in
    // tr(text) with a variable. The translation itself happens in the loop.
    for (const char* text : {QT_TR_NOOP("不限品类"), QT_TR_NOOP("极速传播"), QT_TR_NOOP("抓住卖点结构")}) {
        auto* tag = new QLabel(tr(text), titleCard);
        tag->setObjectName("fissionTag");
        tags->addWidget(tag);
    }
    titleColumn->addLayout(tags);
    column->addWidget(titleCard);
    column->addWidget(Divider(content));
    column->addLayout(CreateSrcVideoUI(content));
    column->addWidget(Divider(content));
    column->addWidget(CreateGoodsInfoUI(content));
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The button belongs to the panel and not to the scrolled content, so it stays in view however
    // far the user scrolls.
    auto* start = new QPushButton(tr("开始解析"), panel);
    start->setObjectName("primaryBtn");
    start->setCursor(Qt::PointingHandCursor);
    connect(start, &QPushButton::clicked, this, &MaterialTabWidget::onStartAnalyzeClicked);
    auto* startRow = new QHBoxLayout;
    startRow->setContentsMargins(18, 0, 18, 0);
    startRow->addWidget(start);
    outer->addLayout(startRow);
    return panel;
}

// Keeps the form in a member, because onStartAnalyzeClicked() asks it for completeness and for the
// product.
GoodsInfoForm* MaterialTabWidget::CreateGoodsInfoUI(QWidget* parent)
{
    m_goodsForm = new GoodsInfoForm(parent);
    return m_goodsForm;
}

QWidget* MaterialTabWidget::CreateRightPanel()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 18, 18, 14);
    column->setSpacing(6);
    auto* title = new QLabel(tr("爆款裂变"), panel);
    title->setObjectName("rightTitle");
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* lead = new QLabel(tr("上传最长 30 秒的视频，AI 裂变爆款视频。"), panel);
    lead->setObjectName("rightLead");
    lead->setAlignment(Qt::AlignCenter);
    column->addWidget(lead);
    column->addSpacing(8);

    auto* samples = new QHBoxLayout;
    samples->setSpacing(20);
    samples->addStretch();
    const char* captions[] = {QT_TR_NOOP("原视频"), QT_TR_NOOP("复刻效果")};
    // Index 0 is the original and index 1 the remade video. showEvent() loads the files in the
    // same order, so captions and files must be changed together.
    for (int i = 0; i < 2; ++i) {
        auto* sample = new QVBoxLayout;
        auto* tag = new QLabel(tr(captions[i]), panel);
        tag->setObjectName("sampleTag");
        sample->addWidget(tag, 0, Qt::AlignHCenter);
        m_samples[i] = new LoopingVideoPreviewWidget(panel);
        m_samples[i]->SetBorderRadius(20);
        m_samples[i]->SetBorder(1, Theme::kButton.name());
        sample->addWidget(m_samples[i], 1);
        samples->addLayout(sample, 1);
    }
    samples->addStretch();
    column->addLayout(samples, 1);
    return panel;
}

// Builds the path box, the hidden video card and the player behind it, and connects them. The
// widgets come before the connections, as the handlers use them through members. The returned
// layout has no parent yet: the caller must add it to one, as CreateLeftPanel() does.
QVBoxLayout* MaterialTabWidget::CreateSrcVideoUI(QWidget* parent)
{
    auto* block = new QVBoxLayout;
    block->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(tr("原视频素材"), parent);
    title->setObjectName("blockTitle");
    header->addWidget(title);
    header->addStretch();
    auto* badge = new QLabel(tr("必填"), parent);
    badge->setObjectName("requiredBadge");
    header->addWidget(badge);
    block->addLayout(header);

    auto* box = new QWidget(parent);
    box->setObjectName("pathBox");
    box->setAttribute(Qt::WA_StyledBackground);
    auto* input = new QHBoxLayout(box);
    input->setContentsMargins(8, 2, 4, 2);
    m_pathField = new QLineEdit(box);
    m_pathField->setObjectName("pathField");
    m_pathField->setPlaceholderText(tr("上传视频链，自动解析"));
    // Only shows the chosen file: a video is chosen through the browse button.
    m_pathField->setReadOnly(true);
    input->addWidget(m_pathField, 1);
    auto* browse = new QPushButton(box);
    browse->setObjectName("browseButton");
    browse->setFixedSize(34, 34);
    browse->setIcon(QIcon(Theme::Icon("Browse.png")));
    browse->setCursor(Qt::PointingHandCursor);
    connect(browse, &QPushButton::clicked, this, &MaterialTabWidget::chooseVideo);
    input->addWidget(browse);
    block->addWidget(box);

    m_card = new QWidget(parent);
    m_card->setObjectName("videoCard");
    m_card->setAttribute(Qt::WA_StyledBackground);
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(12, 10, 12, 12);
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    m_nameLabel = new QLabel(m_card);
    m_nameLabel->setObjectName("videoName");
    names->addWidget(m_nameLabel);
    m_infoLabel = new QLabel(m_card);
    m_infoLabel->setObjectName("videoInfo");
    names->addWidget(m_infoLabel);
    top->addLayout(names, 1);
    auto* remove = new QPushButton(tr("移除"), m_card);
    remove->setObjectName("removeButton");
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QPushButton::clicked, this, &MaterialTabWidget::removeVideo);
    top->addWidget(remove, 0, Qt::AlignTop);
    card->addLayout(top);

    auto* frame = new QWidget(m_card);
    frame->setObjectName("videoFrame");
    frame->setAttribute(Qt::WA_StyledBackground);
    auto* frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(6, 6, 6, 6);
    m_frame = new QLabel(tr("未加载视频"), frame);
    m_frame->setObjectName("frameLabel");
    m_frame->setAlignment(Qt::AlignCenter);
    m_frame->setMinimumHeight(210);
    // With the width hint ignored, a picture set on the label cannot widen the column. Each frame
    // is scaled to the label's size, so the layout alone decides how wide the picture gets.
    m_frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    frameColumn->addWidget(m_frame, 1);
    m_position = new QSlider(Qt::Horizontal, frame);
    m_position->setObjectName("positionSlider");
    m_position->setRange(0, 0);
    frameColumn->addWidget(m_position);
    auto* bar = new QHBoxLayout;
    m_play = new QPushButton(frame);
    m_play->setObjectName("playButton");
    m_play->setIcon(QIcon(Theme::Icon("Play2x.png")));
    m_play->setCursor(Qt::PointingHandCursor);
    bar->addWidget(m_play);
    m_time = new QLabel("0:00 / 0:00", frame);
    m_time->setObjectName("timeLabel");
    bar->addWidget(m_time);
    bar->addStretch();
    m_volume = new QPushButton(frame);
    m_volume->setObjectName("volumeButton");
    m_volume->setIcon(QIcon(Theme::Icon("TrackAudioPlay2x.png")));
    bar->addWidget(m_volume);
    m_volumeSlider = new QSlider(Qt::Horizontal, frame);
    m_volumeSlider->setObjectName("volumeSlider");
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setValue(kDefaultVolume);
    m_volumeSlider->setFixedWidth(72);
    bar->addWidget(m_volumeSlider);
    frameColumn->addLayout(bar);
    card->addWidget(frame);
    m_card->hide();
    block->addWidget(m_card);

    m_player = MakeMediaPlayer(this);
    // The slider got its value before its handler was connected, so the first volume is set here
    // by hand. Dividing by 100.0 gives 0.8, where a whole-number division would give 0.
    if (QAudioOutput* output = m_player->audioOutput())
        output->setVolume(kDefaultVolume / 100.0);
    m_sink = new QVideoSink(this);
    m_player->setVideoOutput(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // removeVideo() clears the path first, so a frame that still arrives afterwards is dropped
        // and cannot replace the "no video" text.
        if (!frame.isValid() || m_videoPath.isEmpty())
            return;
        const QImage image = PictureOf(frame);
        if (image.isNull())
            return;
        m_frame->setPixmap(
            QPixmap::fromImage(image.scaled(m_frame->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    });
    // The slider covers the marked span, not the file: for a span of 5000 to 12000 ms it runs from
    // 0 to 7000, and the player is moved to 5000. Without a span it covers the whole duration.
    // QSlider counts in int, so longer 64-bit lengths are capped at its maximum.
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        if (!hasPreviewSpan()) {
            m_position->setRange(0, static_cast<int>(std::min<qint64>(duration, std::numeric_limits<int>::max())));
            return;
        }
        const qint64 length = m_previewSpan.second - m_previewSpan.first;
        m_position->setRange(0, static_cast<int>(std::min<qint64>(length, std::numeric_limits<int>::max())));
        m_player->setPosition(m_previewSpan.first);
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &MaterialTabWidget::onPositionChanged);
    // sliderMoved comes only from the user's dragging, so the setValue() calls that follow
    // playback do not seek the player again. The span's start is added back: slider value 2000 in
    // a span from 5000 seeks to 7000 ms.
    connect(m_position, &QSlider::sliderMoved, this,
            [this](int value) { m_player->setPosition(hasPreviewSpan() ? m_previewSpan.first + value : value); });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        m_play->setIcon(QIcon(Theme::Icon(state == QMediaPlayer::PlayingState ? "Pause2x.png" : "Play2x.png")));
    });
    connect(m_play, &QPushButton::clicked, this, &MaterialTabWidget::togglePlay);
    connect(m_volumeSlider, &QSlider::valueChanged, this, [this](int value) {
        if (QAudioOutput* output = m_player->audioOutput()) {
            output->setVolume(value / 100.0);
            // Zero on the slider also mutes the output, and the icon and the "muted" property
            // follow the same test.
            output->setMuted(value == 0);
        }
        m_volume->setIcon(QIcon(Theme::Icon(value == 0 ? "Mute.png" : "TrackAudioPlay2x.png")));
        m_volume->setProperty("muted", value == 0);
    });
    // Goes through the slider, so volume, mute state and icon change together in its handler. The
    // earlier level is not remembered: from 35 a click goes to 0, and the next one to the default
    // of 80.
    connect(m_volume, &QPushButton::clicked, this,
            [this] { m_volumeSlider->setValue(m_volumeSlider->value() > 0 ? 0 : kDefaultVolume); });
    return block;
}

void MaterialTabWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_samplesLoaded)
        return;
    // The samples are loaded at the first show only. setVideoFile() ignores a missing file, and
    // because the flag is already set, later shows do not try again.
    m_samplesLoaded = true;
    const QString folder = platform::ProgramFolder() + "/VideoFissionSample";
    m_samples[0]->setVideoFile(folder + "/OrgVideo.mp4");
    m_samples[1]->setVideoFile(folder + "/FissionVideo.mp4");
}

// Takes a file and a span from two dialogs, and changes nothing until both are accepted. It then
// stores the choice, fills the card and leaves the player paused at the start of the span.
void MaterialTabWidget::chooseVideo()
{
    const QString file =
        Prompts::OpenFile(this, tr("选择视频文件"), {}, tr("视频文件 (*.mp4 *.mov *.avi *.mkv *.wmv *.flv *.m4v)"));
    if (file.isEmpty())
        return;
    VideoRangeSelectDialog dialog(file, kShortestSpanSeconds, kLongestSpanSeconds);
    // A cancelled choice keeps the video chosen before, which the card still shows.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto [start, end] = dialog.selectedRangeMs();
    // The same span in milliseconds twice: the signed pair steers the preview, the unsigned one
    // goes out with startAnalyzeClicked. Both are set before the source is loaded, since the
    // duration and position handlers depend on the preview span.
    m_previewSpan = {start, end};
    m_range = {static_cast<quint64>(start), static_cast<quint64>(end)};
    m_videoPath = file;
    // The type shown is just the file's extension in lower case: a "clip.MOV" of 5.5 MB reads
    // "video/mov · 5 MB", and a file below one megabyte reads "0 MB".
    const QFileInfo info(file);
    m_pathField->setText(file);
    m_nameLabel->setText(info.fileName());
    // Whole megabytes, the fraction dropped.
    m_infoLabel->setText(
        QStringLiteral("video/%1 · %2 MB").arg(info.suffix().toLower()).arg(info.size() / kBytesPerMegabyte));
    m_card->show();
    // The same file chosen again reports no new duration, so the slider takes the new span's length here.
    m_position->setRange(0, static_cast<int>(std::min<qint64>(end - start, std::numeric_limits<int>::max())));
    m_position->setValue(0);
    SetLocalSource(*m_player, file);
    m_player->pause();
    // Setting a text drops the label's pixmap, so the last frame of the video before does not
    // linger until a new one comes.
    m_frame->setText({});
    // A seek to where the player already is shows no frame, so a span from 0 goes to its end first.
    if (start == 0)
        m_player->setPosition(end);
    m_player->setPosition(start);
    setTimeLabel(0, end - start);
}

// Returns the block to its state before a choice. Span and path are cleared before the player
// stops, so that signals raised by stopping find no video. The name and info labels keep their
// text, but the card is hidden and the next choice overwrites them.
void MaterialTabWidget::removeVideo()
{
    m_previewSpan = {0, 0};
    m_range = {0, 0};
    m_videoPath.clear();
    m_position->setRange(0, 0);
    m_position->setValue(0);
    m_time->setText("0:00 / 0:00");
    m_player->stop();
    // With an empty source, togglePlay() returns at once.
    m_player->setSource({});
    m_frame->clear();
    m_frame->setText(tr("未加载视频"));
    m_pathField->clear();
    m_card->hide();
}

void MaterialTabWidget::togglePlay()
{
    if (m_player->source().isEmpty())
        return;
    // Takes the volume from the slider again before each start or pause. Unmuting does no harm at
    // slider value 0, as the volume is then 0 too.
    if (QAudioOutput* output = m_player->audioOutput()) {
        output->setMuted(false);
        output->setVolume(m_volumeSlider->value() / 100.0);
    }
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
        return;
    }
    if (hasPreviewSpan()) {
        const qint64 position = m_player->position();
        // Outside the span, playing starts from its beginning. The end counts as outside: in a
        // span of 5000 to 12000 ms, position 12000 goes back to 5000, while 11999 plays on.
        if (position < m_previewSpan.first || position >= m_previewSpan.second)
            m_player->setPosition(m_previewSpan.first);
    }
    m_player->play();
}

// Keeps slider and time label in step with the player, and playback within the span. In a span of
// 5000 to 12000 ms, position 8000 puts the slider at 3000 and the label at "0:03 / 0:07".
void MaterialTabWidget::onPositionChanged(qint64 position)
{
    // While the user holds the handle, playback must not move it away from under the mouse. The
    // time label is still updated.
    const bool held = m_position->isSliderDown();
    if (!hasPreviewSpan()) {
        if (!held)
            m_position->setValue(static_cast<int>(position));
        setTimeLabel(position, m_player->duration());
        return;
    }
    const auto [start, end] = m_previewSpan;
    if (position >= start && position < end) {
        if (!held)
            m_position->setValue(static_cast<int>(position - start));
        setTimeLabel(position - start, end - start);
        return;
    }
    // Before the span, the player only jumps to its start and keeps its state; at or after the end
    // it also pauses there, so the preview does not loop. The start itself lies inside the span,
    // so a report of that position takes the branch above.
    m_player->setPosition(start);
    if (position >= end)
        m_player->pause();
    if (!held)
        m_position->setValue(0);
    setTimeLabel(0, end - start);
}

void MaterialTabWidget::setTimeLabel(qint64 position, qint64 length)
{
    m_time->setText(QStringLiteral("%1 / %2").arg(ClockText(position), ClockText(length)));
}

// Checks the video first and then the product, and reports only the first one lacking.
// updateGoodsInfo() reads the fields at this moment, so the signal carries the user's latest
// corrections. The video is not cut here: the receiver gets the path of the whole file and the
// range in milliseconds.
void MaterialTabWidget::onStartAnalyzeClicked()
{
    if (m_videoPath.isEmpty()) {
        Prompts::Information(this, tr("缺少商品视频"), tr("请上传商品视频"));
        return;
    }
    if (!m_goodsForm->isComplete()) {
        Prompts::Information(this, tr("缺少商品信息"), tr("请提供商品信息"));
        return;
    }
    Q_EMIT startAnalyzeClicked(m_videoPath, m_range, m_goodsForm->updateGoodsInfo());
}
