/*
 * Shows and edits the face privacy settings of one clip, and drives the model download and the
 * face analysis that they need. UpdateClipProperty binds the clip, and later steps find it again
 * by its id, since it may be gone by the time an answer arrives. Turning the switch on first needs
 * the models: when they are known to be ready the setting is written and the analysis requested at
 * once, otherwise OnModelsReady does both later. The analyzer's queued signals then bring the page
 * back to RefreshFaceList, which reads the state and rebuilds the tiles. User edits go back to the
 * clip as key and value strings, while m_updating keeps a refresh from being taken for an edit.
 */
#include "properties/video/VideoFacePrivacyPropertySub.h"

#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7ModelStore.h"
#include "clips/VisualClip.h"
#include "editing/U7Cutter.h"
#include "kit/Labels.h"
#include "kit/Theme.h"
#include "kit/U7PixmapUtil.h"
#include "properties/parts/PropertyRow.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/DoubleNumberBox.h"
#include "shell/controls/U7CheckBox.h"
#include "shell/controls/U7FixedPushButton.h"
#include "shell/controls/U7Slider.h"

#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using Params = U7FacePrivacyParams;
using State = U7FacePrivacyAnalyzeState;

namespace {

constexpr int kCaptionWidth = 70;
constexpr int kTileSize = 72;
// The tile less the 2 px border that its style draws on both sides: 72 - 2 * 2 = 68.
constexpr int kTileIcon = 68;
constexpr int kBadgeSize = 16;
// Puts the badge in the lower right corner: 53 + 16 = 69, which leaves 3 px to the tile's edge and
// so clears the 2 px border.
constexpr int kBadgeAt = 53;
constexpr int kTilesPerRow = 5;
constexpr int kGridMargin = 4;
constexpr int kGridSpacing = 10;
constexpr int kEmptyHeight = 108;
// One row of tiles: 4 + 72 + 4 = 80 px. Further rows are reached by scrolling.
constexpr int kCollapsedHeight = kGridMargin + kTileSize + kGridMargin;
// Three rows with the two gaps between them: 4 + 216 + 20 + 4 = 244 px. A fourth row, from the
// 16th face on, scrolls.
constexpr int kExpandedHeight = kGridMargin + 3 * kTileSize + 2 * kGridSpacing + kGridMargin;
constexpr int kEmptyIcon = 48;

constexpr auto kBusy = "@accentText";
constexpr auto kFailed = "@errorText";
constexpr auto kTileStyle = "QPushButton { background: @choice; border: 2px solid transparent; border-radius: 6px; }"
                            "QPushButton:hover { border-color: @accentHover; }"
                            "QPushButton:checked { border-color: @accent; }";
constexpr auto kBadgeStyle = "QLabel { background: @accent; border-radius: 3px; }";
constexpr auto kProgressStyle = "QProgressBar { background: @field; border: none; border-radius: 3px; }"
                                "QProgressBar::chunk { background: @accent; border-radius: 3px; }";
constexpr auto kDownExpand = ":/icon/resources/icon/DownExpand.png";
constexpr auto kUpExpand = ":/icon/resources/icon/UpExpand.png";

/// What a failed analysis tells the user.
/// The page's words for an analysis's error. The engine names a few failures by a code (older results that a draft
/// holds may name them in English); any other error is the engine's own reason, in English, which goes to the log.
QString ShownError(const QString& error)
{
    if (error.isEmpty())
        return VideoFacePrivacyPropertySub::tr("人脸识别失败");
    if (error == U7FacePrivacyAnalysis::kNoFrames || error == "No frames available for face analysis.")
        return VideoFacePrivacyPropertySub::tr("没有可用画面，无法识别人脸");
    if (error == "open_failed" || error == "Failed to open media for face analysis.")
        return VideoFacePrivacyPropertySub::tr("无法打开素材，无法识别人脸");
    if (error.compare(U7FacePrivacyAnalysis::kCancelled, Qt::CaseInsensitive) == 0)
        return VideoFacePrivacyPropertySub::tr("人脸识别已取消");
    // Must come before the test for "model" below, which this text would also match and which
    // would then report an unusable model instead of a failed download.
    if (error.contains("Face model download failed") || error == "model_failed")
        return VideoFacePrivacyPropertySub::tr("人脸识别模型下载失败");
    qWarning().noquote() << "Face analysis:" << error;
    // A model file that is gone, damaged or of another shape, which the runtime, the detector or OpenCV refused.
    const bool aboutModel =
        error.startsWith("OpenCV(") || error.contains(".onnx") || error.contains("model", Qt::CaseInsensitive);
    return aboutModel ? VideoFacePrivacyPropertySub::tr("人脸识别模型无法使用")
                      : VideoFacePrivacyPropertySub::tr("人脸识别失败");
}

// Draws a ringed exclamation mark. At 48 px the pen is 3 wide, the ring is inset by that pen so
// that its stroke is not cut off, the bar runs from y = 12 to about 28 and the dot sits near 35.
QPixmap EmptyIcon()
{
    QPixmap icon(kEmptyIcon, kEmptyIcon);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    const int pen = std::max(kEmptyIcon / 16, 2);
    painter.setPen(QPen(Theme::kErrorText, pen));
    painter.drawEllipse(QRectF(pen, pen, kEmptyIcon - 2 * pen, kEmptyIcon - 2 * pen));
    painter.drawLine(QPointF(kEmptyIcon / 2.0, kEmptyIcon * 0.25), QPointF(kEmptyIcon / 2.0, kEmptyIcon * 0.58));
    painter.drawPoint(QPointF(kEmptyIcon / 2.0, kEmptyIcon * 0.72));
    return icon;
}

// Gives a plain square when the track has no thumbnail or no valid size, so that the tile can
// still be clicked.
QPixmap TileIcon(const U7FacePrivacyTrack& track)
{
    QPixmap picture;
    if (!track.thumbnail.empty() && track.thumbnailWidth > 0 && track.thumbnailHeight > 0) {
        // The image only wraps the track's bytes, read as rows of width * 4 without padding. The
        // copy below gives the picture pixels of its own, so that it does not depend on how long
        // the track lives.
        const QImage thumb(track.thumbnail.data(), track.thumbnailWidth, track.thumbnailHeight,
                           track.thumbnailWidth * 4, QImage::Format_RGBA8888);
        picture = QPixmap::fromImage(thumb.copy());
    } else {
        picture = QPixmap(kTileIcon, kTileIcon);
        picture.fill(Theme::kChoice);
    }
    return U7PixmapUtil::CreateRoundedPixmap(picture, QSize(kTileIcon, kTileIcon), Theme::kWindowRadius,
                                             Qt::transparent);
}

QLabel* Caption(const QString& text, QWidget* parent)
{
    QLabel* label = MakeLabel(text, parent);
    label->setFixedWidth(kCaptionWidth);
    return label;
}

} // namespace

VideoFacePrivacyPropertySub::VideoFacePrivacyPropertySub(QWidget* parent) : QWidget(parent)
{
    setObjectName("facePrivacy");
    SetupContentUI();
    U7FacePrivacyAnalyzer* analyzer = U7FacePrivacyAnalyzer::Instance();
    // Queued, so the slots run later from the page's event loop and not inside the analyzer's
    // call. The page may show another clip by then, which is why both slots compare the clip's id
    // first.
    connect(analyzer, &U7FacePrivacyAnalyzer::analyzeFinished, this, &VideoFacePrivacyPropertySub::OnAnalyzeFinished,
            Qt::QueuedConnection);
    connect(analyzer, &U7FacePrivacyAnalyzer::analyzeProgress, this, &VideoFacePrivacyPropertySub::OnAnalyzeProgress,
            Qt::QueuedConnection);
    U7FacePrivacyModelStore& store = U7FacePrivacyModelStore::Instance();
    connect(&store, &U7ModelStore::progressChanged, this, &VideoFacePrivacyPropertySub::OnModelsProgress);
    connect(&store, &U7ModelStore::ready, this, &VideoFacePrivacyPropertySub::OnModelsReady);
}

VideoFacePrivacyPropertySub::~VideoFacePrivacyPropertySub()
{
    m_clipId.clear();
    // The entries are bare pointers. The buttons belong to the grid's widget and are deleted with
    // it.
    m_tiles.clear();
}

void VideoFacePrivacyPropertySub::SetupContentUI()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    Theme::SetStyle(line, "QFrame { background: @edge; border: none; }");
    column->addWidget(line);

    m_switch = new U7CheckBox(this);
    m_switch->setObjectName("facePrivacySwitch");
    column->addWidget(m_switch);

    // Above the options, which a failed download closes: its reason stays in sight.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("facePrivacyProgress");
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    Theme::SetStyle(m_progress, kProgressStyle);
    m_progress->hide();
    column->addWidget(m_progress);
    m_status = MakeLabel({}, this, "@statusText");
    m_status->setObjectName("facePrivacyStatus");
    m_status->setWordWrap(true);
    m_status->hide();
    column->addWidget(m_status);

    m_options = new QWidget(this);
    m_options->setObjectName("facePrivacyOptions");
    // The layout has to be on m_options before the Add... methods run, as they append their rows
    // through panel->layout(). The order of these calls is the order on screen.
    auto* options = new QVBoxLayout(m_options);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(10);
    column->addWidget(m_options);
    AddStyleRow(m_options);
    AddSliderRows(m_options);
    AddInvertRow(m_options);

    m_title = MakeLabel({}, m_options);
    options->addWidget(m_title);
    AddFaceArea(m_options);

    m_reanalyze = new U7FPushButton(m_options);
    m_reanalyze->setObjectName("facePrivacyReanalyze");
    m_reanalyze->setFixedHeight(32);
    options->addWidget(m_reanalyze);

    // Needs the widgets above to exist, since it sets the text of nearly each of them. They are
    // created blank so that their words come from one place, at the start and after a change of
    // language.
    retranslateUi();
    // Connected after the style box is filled, because the first item added moves its index from
    // -1 to 0 and emits currentIndexChanged. The check boxes use clicked, which setChecked does
    // not emit, so that a refresh does not look like a user's choice.
    connect(m_switch, &QCheckBox::clicked, this, &VideoFacePrivacyPropertySub::OnEnableChanged);
    connect(m_styles, &QComboBox::currentIndexChanged, this, &VideoFacePrivacyPropertySub::OnStyleChanged);
    connect(m_invert, &QCheckBox::clicked, this, &VideoFacePrivacyPropertySub::OnInvertChanged);
    connect(m_expand, &QPushButton::clicked, this, &VideoFacePrivacyPropertySub::OnToggleFaceExpand);
    connect(m_reanalyze, &QPushButton::clicked, this, &VideoFacePrivacyPropertySub::OnReanalyze);
    UpdateFaceAreaMode(false);
    UpdateEnabledState();
}

void VideoFacePrivacyPropertySub::AddStyleRow(QWidget* panel)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_styleCaption = Caption({}, panel);
    row->addWidget(m_styleCaption);
    m_styles = new DarkComboBox(panel);
    m_styles->setObjectName("facePrivacyStyle");
    // The position of an item is the number of its style: it is cast to and from Params::Style and
    // written to the clip as text. The order here, the names in retranslateUi and the enum must
    // stay in step.
    for (int style = 0; style < 3; ++style)
        m_styles->addItem({}, style);
    row->addWidget(m_styles, 1);
    panel->layout()->addItem(row);
}

void VideoFacePrivacyPropertySub::AddSliderRows(QWidget* panel)
{
    const Params defaults;
    // This one row serves two settings: opacity while the solid style is chosen, strength
    // otherwise. UpdateStrengthRow changes its caption and SyncStrengthSliderValue its number.
    m_strength = new PropertyRow({}, NumberRange{.minimum = 0, .maximum = 100}, {}, panel);
    m_strength->setObjectName("facePrivacyStrength");
    m_strength->ShowValue(defaults.strength);
    m_feather = new PropertyRow({}, NumberRange{.minimum = 0, .maximum = 100}, {}, panel);
    m_feather->setObjectName("facePrivacyFeather");
    m_feather->ShowValue(defaults.feather);
    for (PropertyRow* row : {m_strength, m_feather}) {
        row->Caption()->setFixedWidth(kCaptionWidth);
        panel->layout()->addWidget(row);
    }
    // A drag writes as it goes and is one undo step when let go; a typed number is one step of its own.
    connect(m_strength, &PropertyRow::edited, this,
            [this](double value, bool commit) { OnSliderEdited(true, value, commit); });
    connect(m_feather, &PropertyRow::edited, this,
            [this](double value, bool commit) { OnSliderEdited(false, value, commit); });
}

void VideoFacePrivacyPropertySub::AddInvertRow(QWidget* panel)
{
    m_invertRow = new QWidget(panel);
    m_invertRow->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(m_invertRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* invert = new U7CheckBox(m_invertRow);
    invert->setFontSize(12);
    invert->setObjectName("facePrivacyInvert");
    m_invert = invert;
    row->addWidget(m_invert);
    // The words stand in a label of their own, which can wrap, while the check box carries no
    // text. The filters installed below let a click on the words or beside them work the box.
    m_invertCaption = MakeLabel({}, m_invertRow);
    m_invertCaption->setWordWrap(true);
    row->addWidget(m_invertCaption, 1);
    m_invertCaption->installEventFilter(this);
    m_invertRow->installEventFilter(this);
    panel->layout()->addWidget(m_invertRow);
}

void VideoFacePrivacyPropertySub::AddFaceArea(QWidget* panel)
{
    auto* facePanel = new QWidget(panel);
    facePanel->setObjectName("facePanel");
    auto* area = new QVBoxLayout(facePanel);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);

    m_emptyBox = new QWidget(facePanel);
    m_emptyBox->setObjectName("facePrivacyEmpty");
    m_emptyBox->setMinimumHeight(100);
    auto* empty = new QVBoxLayout(m_emptyBox);
    empty->setAlignment(Qt::AlignCenter);
    auto* icon = new QLabel(m_emptyBox);
    icon->setPixmap(EmptyIcon());
    icon->setAlignment(Qt::AlignCenter);
    empty->addWidget(icon);
    m_emptyText = MakeLabel({}, m_emptyBox, "@emptyText");
    m_emptyText->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyText);
    m_emptyBox->hide();
    area->addWidget(m_emptyBox);

    m_scroll = new QScrollArea(facePanel);
    m_scroll->setObjectName("facePrivacyFaces");
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(true);
    auto* grid = new QWidget(m_scroll);
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(kGridMargin, kGridMargin, kGridMargin, kGridMargin);
    m_grid->setHorizontalSpacing(kGridSpacing);
    m_grid->setVerticalSpacing(kGridSpacing);
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_scroll->setWidget(grid);
    area->addWidget(m_scroll);

    m_expand = MakeIconButton(kDownExpand, QSize(9, 8), facePanel);
    m_expand->setObjectName("facePrivacyExpand");
    m_expand->setFixedHeight(20);
    m_expand->setMinimumWidth(kTileSize);
    m_expand->setCursor(Qt::PointingHandCursor);
    area->addWidget(m_expand);
    panel->layout()->addWidget(facePanel);
}

void VideoFacePrivacyPropertySub::retranslateUi()
{
    m_switch->setText(tr("AI脸部马赛克"));
    m_styleCaption->setText(tr("风格"));
    m_feather->Caption()->setText(tr("羽化"));
    // The caption depends on the style chosen, so it is worked out there and not set to a fixed
    // text here.
    UpdateStrengthRow();
    m_invertCaption->setText(tr("反选（打码面部以外区域）"));
    m_title->setText(tr("识别到的人脸"));
    m_emptyText->setText(tr("检测到无人脸"));
    m_expand->setToolTip(m_expanded ? tr("收起") : tr("展开"));
    m_reanalyze->setText(tr("重新识别"));
    const QString styles[] = {tr("模糊"), tr("像素"), tr("纯色遮挡")};
    // Changes only the words of the items. The current index stays as it is, so translating the
    // page writes nothing to the clip.
    for (int i = 0; i < 3; ++i)
        m_styles->setItemText(i, styles[i]);
}

void VideoFacePrivacyPropertySub::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

bool VideoFacePrivacyPropertySub::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_invertCaption || watched == m_invertRow) && event->type() == QEvent::MouseButtonRelease) {
        // click() emits clicked, so OnInvertChanged runs as it does for a click on the box itself.
        // Returning true ends the event here: a release on the caption could otherwise travel on
        // to the row, which is watched too, and flip the box back.
        m_invert->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Looks the clip up anew on each call, and gives null when no clip is bound or the id is no longer
// found. Code that runs after a wait should go through here, because m_clip may point to a clip
// that has gone.
U7TrackClip* VideoFacePrivacyPropertySub::LiveClip() const
{
    return m_clipId.isEmpty() ? nullptr : U7Cutter::Instance().FindClip(m_clipId);
}

// Null when there is no live clip or when it is not a VisualClip. The record is borrowed from the
// clip, so fetch it again after an edit or a wait and do not keep the pointer.
const Params* VideoFacePrivacyPropertySub::Record() const
{
    const auto* visual = dynamic_cast<const VisualClip*>(LiveClip());
    return visual ? &visual->FacePrivacy() : nullptr;
}

void VideoFacePrivacyPropertySub::UpdateClipProperty(U7TrackClip* clip)
{
    // A drag begun on the previous clip must not carry on as an edit of the new one. A refresh of
    // the same clip leaves the running drag alone.
    if (clip != m_clip)
        m_batch.Abandon();
    m_clip = clip;
    m_clipId = clip ? clip->GetIDString() : QString();
    RefreshFromClip();
}

void VideoFacePrivacyPropertySub::RefreshFromClip()
{
    // While this is set, the edit handlers return early, so filling the controls from the record
    // does not write the same values back. Both ways out of the filling must clear it, or the page
    // would stop taking edits.
    m_updating = true;
    const Params* record = Record();
    if (!record) {
        m_switch->setChecked(false);
        m_options->hide();
        m_updating = false;
        return;
    }
    m_switch->setChecked(record->enabled);
    {
        // setCurrentIndex emits currentIndexChanged for changes made by code too, unlike the
        // clicked signal of the check boxes.
        const QSignalBlocker blocker(m_styles);
        m_styles->setCurrentIndex(static_cast<int>(record->style));
    }
    // Follows the style box, since IsSolidStyle reads the box and not the record. Run earlier, it
    // would give the row the caption and the number that suit the previous clip's style.
    UpdateStrengthRow();
    SyncStrengthSliderValue();
    m_feather->ShowValue(record->feather);
    m_invert->setChecked(record->invert);
    UpdateEnabledState();
    RefreshFaceList();
    m_updating = false;
    // True both when the models are known to be missing and when nobody has looked yet. The clip
    // is already switched on, so the models are fetched without a click, and OnModelsReady then
    // asks for the analysis.
    if (record->enabled && U7FacePrivacyModelStore::Instance().ReadyIfKnown() != true)
        EnsureModelsThenAnalyze(false);
}

void VideoFacePrivacyPropertySub::UpdateEnabledState()
{
    // Follows the switch and not the record, so that the options open as soon as it is clicked,
    // even while the setting waits for the models to be written.
    m_options->setVisible(m_switch->isChecked());
}

void VideoFacePrivacyPropertySub::OnEnableChanged()
{
    if (m_updating || !m_clip)
        return;
    UpdateEnabledState();
    if (!m_switch->isChecked()) {
        // Drops the wait as well, so that models which become ready later do not turn the setting
        // back on.
        m_waitingForModels = false;
        CommitProperty(Params::kEnabled, "0");
        return;
    }
    // Nothing is written while the models are missing. The clip keeps its old setting until
    // OnModelsReady commits it, and a failed download leaves nothing to undo.
    if (!EnsureModelsThenAnalyze(false))
        return;
    CommitProperty(Params::kEnabled, "1");
    RequestAnalysis(false);
    RefreshFaceList();
}

// True means that the models are ready and the caller goes on itself. False means that the request
// was noted, and OnModelsReady finishes it with the same force flag; the caller must then stop, or
// the analysis would be requested before its models are there.
bool VideoFacePrivacyPropertySub::EnsureModelsThenAnalyze(bool force)
{
    // Files not looked at yet are looked at on the store's worker, and the answer goes on as a download's does.
    if (U7FacePrivacyModelStore::Instance().ReadyIfKnown() == true)
        return true;
    // Noted before EnsureReady is called, so that an answer that comes at once already finds the
    // request, its clip and its force flag.
    m_waitingForModels = true;
    m_forcePending = force;
    m_modelRequestClip = m_clipId;
    m_modelError.clear();
    ShowProgress(0);
    // Until the store answers: a download, if one is needed, says so with its own progress.
    ShowStatus(tr("正在准备人脸识别模型…"), kBusy);
    U7FacePrivacyModelStore::Instance().EnsureReady();
    return false;
}

void VideoFacePrivacyPropertySub::RequestAnalysis(bool force)
{
    if (const auto* visual = dynamic_cast<const VisualClip*>(LiveClip()))
        visual->RequestFacePrivacyAnalyze(force);
}

void VideoFacePrivacyPropertySub::OnModelsProgress(int percent, const QString& text)
{
    if (!LiveClip())
        return;
    ShowProgress(percent);
    ShowStatus(text, kBusy);
}

void VideoFacePrivacyPropertySub::OnModelsReady(bool ok, const QString& message)
{
    m_progress->setVisible(!ok);
    if (!ok) {
        m_modelError = message.isEmpty() ? tr("模型下载失败，请检查网络后重新勾选。") : message;
        // A download that this page did not ask for ended for the clip it shows.
        m_modelErrorClip = m_waitingForModels ? m_modelRequestClip : m_clipId;
        if (m_modelErrorClip != m_clipId) {
            m_progress->hide();
            m_waitingForModels = false;
            return;
        }
        ShowStatus(m_modelError, kFailed);
        const Params* record = Record();
        // A clip that already has face privacy on keeps its switch as the clip is, so that it can still be turned
        // off.
        if (m_waitingForModels && m_switch->isChecked() && !(record && record->enabled)) {
            // Nothing was written for this switch yet, so turning it back off writes nothing either.
            m_updating = true;
            m_switch->setChecked(false);
            m_options->hide();
            m_updating = false;
        }
        m_waitingForModels = false;
        return;
    }
    m_modelError.clear();
    m_progress->setValue(100);
    m_progress->hide();
    // Told until the analysis that follows, or the next clip, says what it is doing.
    ShowStatus(tr("模型已就绪"), kBusy);
    // Reads and clears the flag in one step, so one request is answered once. Without a waiting
    // request the download was not this page's, and no analysis is started.
    if (!std::exchange(m_waitingForModels, false))
        return;
    const bool force = std::exchange(m_forcePending, false);
    // The models may have taken long, so the switch and the clip are checked as they are now and
    // not as they were when the request was made.
    if (!m_switch->isChecked() || !m_clip || !LiveClip())
        return;
    // A clip that has it on already, shown before its models were known, is no edit of the user's.
    if (const Params* record = Record(); !record || !record->enabled)
        CommitProperty(Params::kEnabled, "1");
    RequestAnalysis(force);
    RefreshFaceList();
}

void VideoFacePrivacyPropertySub::OnAnalyzeProgress(const QString& clipId, int percent)
{
    if (m_clipId.isEmpty() || clipId != m_clipId)
        return;
    if (!LiveClip()) {
        m_clip = nullptr;
        m_clipId.clear();
        return;
    }
    // The progress bar and the status line are shared, and a running download has first claim on
    // them. RefreshFaceList keeps to the same rule.
    if (U7FacePrivacyModelStore::Instance().IsDownloading())
        return;
    const int shown = std::clamp(percent, 0, 100);
    ShowProgress(shown);
    ShowStatus(tr("正在识别人脸… %1%").arg(shown), kBusy);
}

// The result flag is not used: RefreshFaceList asks the analyzer for the state, and so tells
// failure, no faces and faces apart in one place.
void VideoFacePrivacyPropertySub::OnAnalyzeFinished(const QString& clipId, bool /*ok*/)
{
    if (m_clipId.isEmpty() || clipId != m_clipId)
        return;
    U7TrackClip* clip = LiveClip();
    if (!clip) {
        m_clip = nullptr;
        m_clipId.clear();
        return;
    }
    // The id may by now belong to another object than the one bound earlier, so the pointer is
    // renewed before the list is rebuilt.
    m_clip = clip;
    RefreshFaceList();
    // The monitor shows the faces covered.
    U7Cutter::Instance().Repreview(clip);
}

void VideoFacePrivacyPropertySub::ClearFaceTiles()
{
    // Later: the refresh may come from a tile's own click.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        // The old tiles live until the event loop deletes them. Hiding them keeps them from
        // showing among the new ones, and clearing the name keeps a search by name, such as
        // "face1", from finding an old tile.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setObjectName({});
            widget->deleteLater();
        }
        // takeAt hands the layout item over to the caller, and deleting the item does not delete
        // the widget it held.
        delete item;
    }
    m_tiles.clear();
}

// Rebuilds the lower part of the page from scratch. The cases are tried in a fixed order and the
// first that fits returns: no clip, a failed model download, a running analysis, a failed
// analysis, a result, and last nothing analyzed yet. Only a good result without faces shows the
// empty box.
void VideoFacePrivacyPropertySub::RefreshFaceList()
{
    ClearFaceTiles();
    if (!m_clip || m_clipId.isEmpty()) {
        m_status->clear();
        m_status->hide();
        UpdateFaceAreaMode(false);
        return;
    }
    // A failed download is told to its clip until the next try, whatever refreshes the page meanwhile.
    if (!m_modelError.isEmpty() && m_modelErrorClip == m_clipId) {
        ShowStatus(m_modelError, kFailed);
        UpdateFaceAreaMode(false);
        return;
    }
    const U7FacePrivacyAnalyzer* analyzer = U7FacePrivacyAnalyzer::Instance();
    const State state = analyzer->GetState(m_clipId);
    const auto result = analyzer->GetResult(m_clipId);
    const Params* record = Record();
    const bool downloading = U7FacePrivacyModelStore::Instance().IsDownloading();

    if (state == State::Analyzing) {
        if (!downloading) {
            const int percent = std::clamp(analyzer->GetProgress(m_clipId), 0, 100);
            ShowStatus(tr("正在识别人脸… %1%").arg(percent), kBusy);
            ShowProgress(percent);
        }
        UpdateFaceAreaMode(false);
        return;
    }
    if (!downloading)
        m_progress->hide();
    if (state == State::Failed) {
        m_status->setText(BreakableAnywhere(ShownError(analyzer->GetError(m_clipId))));
        m_status->show();
        UpdateFaceAreaMode(false);
        return;
    }
    if (result && result->ok) {
        m_status->clear();
        m_status->hide();
        if (result->tracks.empty()) {
            UpdateFaceAreaMode(true);
            return;
        }
        UpdateFaceAreaMode(false);
        for (std::size_t i = 0; i < result->tracks.size(); ++i) {
            const U7FacePrivacyTrack& track = result->tracks[i];
            auto* tile = new U7FixedPushButton(m_grid->parentWidget());
            tile->setObjectName(QString("face%1").arg(track.id));
            tile->setCheckable(true);
            tile->setFixedSize(kTileSize, kTileSize);
            Theme::SetStyle(tile, kTileStyle);
            tile->setToolTip(tr("人脸 %1").arg(track.id));
            tile->setIcon(TileIcon(track));
            tile->setIconSize(QSize(kTileIcon, kTileIcon));
            auto* badge = new QLabel(tile);
            badge->setGeometry(kBadgeAt, kBadgeAt, kBadgeSize, kBadgeSize);
            // Lets clicks on the badge through to the tile beneath, which would otherwise not
            // toggle when hit in that corner.
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            Theme::SetStyle(badge, kBadgeStyle);
            badge->setPixmap(QPixmap(":/icon/resources/icon/CheckBoxSel.png")
                                 .scaled(kBadgeSize, kBadgeSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            const bool selected = record && record->IsFaceSelected(track.id);
            tile->setChecked(selected);
            badge->setVisible(selected);
            // Connected once checked, so that building the list writes nothing.
            connect(tile, &QPushButton::toggled, this, &VideoFacePrivacyPropertySub::OnFaceToggled);
            // Fills the grid row by row: index 7 lands in row 7 / 5 = 1 and column 7 % 5 = 2.
            const int index = static_cast<int>(i);
            m_grid->addWidget(tile, index / kTilesPerRow, index % kTilesPerRow);
            m_tiles.push_back({track.id, tile, badge});
        }
        UpdateFaceGridHeight();
        return;
    }
    if (record && record->enabled) {
        ShowStatus(tr("打开开关后将自动识别人脸"), "@statusText");
    } else {
        m_status->clear();
        m_status->hide();
    }
    UpdateFaceAreaMode(false);
}

void VideoFacePrivacyPropertySub::UpdateFaceAreaMode(bool empty)
{
    m_emptyBox->setVisible(empty);
    m_scroll->setVisible(!empty);
    m_expand->setVisible(!empty);
    UpdateFaceGridHeight();
}

void VideoFacePrivacyPropertySub::UpdateFaceGridHeight()
{
    // Asks whether the box was hidden explicitly. isVisible would also be false while a parent is
    // hidden, for instance with the options closed, and the wrong height would then be set.
    if (!m_emptyBox->isHidden()) {
        m_emptyBox->setFixedHeight(kEmptyHeight);
        return;
    }
    m_scroll->setFixedHeight(m_expanded ? kExpandedHeight : kCollapsedHeight);
    m_expand->setIcon(QIcon(m_expanded ? kUpExpand : kDownExpand));
    m_expand->setToolTip(m_expanded ? tr("收起") : tr("展开"));
}

void VideoFacePrivacyPropertySub::OnToggleFaceExpand()
{
    m_expanded = !m_expanded;
    UpdateFaceGridHeight();
}

void VideoFacePrivacyPropertySub::OnFaceToggled(bool checked)
{
    for (const FaceTile& tile : m_tiles) {
        if (tile.button == sender()) {
            tile.badge->setVisible(checked);
            tile.badge->raise();
        }
    }
    // Comes last, because the commit may refresh the page, and ClearFaceTiles would then empty the
    // list that the loop above walks.
    CommitSelectedFaces();
}

void VideoFacePrivacyPropertySub::CommitSelectedFaces()
{
    if (m_updating || !m_clip)
        return;
    // A scratch record, used to write the whole selection in the clip's own text form. With faces
    // 1, 2 and 3 and only 2 unchecked, selectAll is false and the set holds 1 and 3; with all
    // three checked, selectAll is true and the set holds them as well.
    Params selection;
    selection.selectAll = std::ranges::all_of(m_tiles, [](const FaceTile& tile) { return tile.button->isChecked(); });
    for (const FaceTile& tile : m_tiles) {
        if (tile.button->isChecked())
            selection.selected.insert(tile.id);
    }
    CommitProperty(Params::kSelected, selection.SelectedToString());
}

bool VideoFacePrivacyPropertySub::IsSolidStyle() const
{
    return m_styles->currentIndex() == static_cast<int>(Params::Style::Solid);
}

void VideoFacePrivacyPropertySub::OnStyleChanged(int index)
{
    // A combo box reports -1 when it has no current item, which is not a style to write.
    if (m_updating || !m_clip || index < 0)
        return;
    CommitProperty(Params::kStyle, std::to_string(index));
    // The row may now stand for the other setting: going from blur to solid, it changes from
    // strength to opacity and takes the opacity kept in the record. The two numbers are stored
    // apart, so each is found again when the style changes back.
    UpdateStrengthRow();
    SyncStrengthSliderValue();
}

void VideoFacePrivacyPropertySub::UpdateStrengthRow()
{
    m_strength->Caption()->setText(IsSolidStyle() ? tr("透明度") : tr("强度"));
}

void VideoFacePrivacyPropertySub::SyncStrengthSliderValue()
{
    if (const Params* record = Record())
        m_strength->ShowValue(IsSolidStyle() ? record->opacity : record->strength);
}

void VideoFacePrivacyPropertySub::OnSliderEdited(bool strengthRow, double value, bool commit)
{
    // The page may outlive its clip between two events: it is found again by its id.
    U7TrackClip* clip = m_updating ? nullptr : LiveClip();
    if (!clip)
        return;
    // The shared row writes to the key that its caption names at this moment, so the style box
    // decides between opacity and strength.
    const char* key = !strengthRow ? Params::kFeather : IsSolidStyle() ? Params::kOpacity : Params::kStrength;
    // Whole numbers from 0 to 100 are stored: 49.6 becomes "50" and 100.4 becomes "100".
    const std::string text = std::to_string(std::clamp(static_cast<int>(std::lround(value)), 0, 100));
    m_batch.Apply(
        {clip},
        [&](U7TrackClip&) {
            return ClipChange{.parameters = {{key, text}}};
        },
        commit);
}

void VideoFacePrivacyPropertySub::OnInvertChanged()
{
    if (m_updating || !m_clip)
        return;
    CommitProperty(Params::kInvert, m_invert->isChecked() ? "1" : "0");
}

void VideoFacePrivacyPropertySub::OnReanalyze()
{
    if (!m_clip)
        return;
    // The force flag travels with the request, so a new analysis asked for before the models are
    // ready is still a forced one when OnModelsReady starts it.
    if (!EnsureModelsThenAnalyze(true))
        return;
    RequestAnalysis(true);
    RefreshFaceList();
}

void VideoFacePrivacyPropertySub::CommitProperty(const std::string& key, const std::string& value)
{
    // A clip removed since the control was touched gets nothing, and the edit is dropped without a
    // message.
    if (U7TrackClip* clip = LiveClip())
        PropertyBatchApply::ApplyClipProp({clip}, key, value, true);
}

void VideoFacePrivacyPropertySub::ShowStatus(const QString& text, const char* colour)
{
    m_status->setText(BreakableAnywhere(text));
    // The colour is a theme name such as "@accentText" and not a value, and it goes into the style
    // sheet before Theme::SetStyle receives it. The style is set on each call because busy, failed
    // and plain messages share this one label.
    Theme::SetStyle(m_status, QString("QLabel { background: transparent; border: none; color: %1; font-size: %2px; }")
                                  .arg(colour)
                                  .arg(Theme::kFontSize));
    m_status->show();
}

void VideoFacePrivacyPropertySub::ShowProgress(int percent)
{
    m_progress->setValue(std::clamp(percent, 0, 100));
    m_progress->show();
}
