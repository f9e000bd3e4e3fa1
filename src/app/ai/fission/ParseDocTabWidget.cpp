/*
 * Analyses the chosen span of a reference video in a chain of steps and offers rewriting schemes
 * as cards. StartAnalyze leads through Analyze, AnalyzeScenes, Transcribe, AnalyzeSpeech and
 * ShowAnalysis to GenerateFissionDocuments and ShowSchemes, where each step hands its result to
 * the next. Slow work runs in m_waits jobs that hold copies of their input, while the follow-up
 * callbacks touch the members and widgets. m_running spans the whole chain, so a path that ends it
 * early must clear the flag or no later start is accepted. Choosing a card emits documentSelected
 * with everything that was gathered.
 */
#include "ai/fission/ParseDocTabWidget.h"

#include "Audio/U7AudioContext.h"
#include "Audio/U7ExtractAudio.h"
#include "ai/fission/FissionLanguageModel.h"
#include "ai/fission/FissionLogin.h"
#include "ai/fission/VideoAnalysisTools.h"
#include "foundation/SrtSubtitle.h"
#include "foundation/U7TempFileManager.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "media/U7VideoContext.h"
#include "resources/ai/U7SubtitleGenerator.h"
#include "shell/controls/LoadingWidget.h"
#include "shell/controls/U7ScrollArea.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <optional>

namespace {

namespace ai = VideoFussionAIInterface;
namespace util = VideoFussionUtil;

// Serves both as the limit given to scene detection and as the number of hard cuts above which
// AnalyzeScenes asks the user. The wording of that question names the 4 itself, so change them
// together.
constexpr int kMostScenes = 4;
constexpr int kKeyframeWidth = 320;
constexpr int kLoadingHeight = 200;
constexpr int kTagWidth = 120;
constexpr char kWorkFolder[] = "video_fission_workdir";

/// Where a scheme's change of one aspect goes in the description of the whole video, and its name on a card, which
/// is not translated.
struct Aspect {
    // Compared as a whole with the subject of a change, so it must match the model's wording to
    // the character.
    const char* subject;
    // A pointer to member, so the same entry serves to read the original text in ShowSchemes and
    // to write the new one in CreateSchemeCard.
    QString VideoAnalysisDetail::*field;
    const char* shortName;
};

// The character field has no entry here, as FieldOf finds it by a prefix instead.
constexpr Aspect kAspects[] = {
    {"场景", &VideoAnalysisDetail::scene, "场景"},
    {"拍摄视角", &VideoAnalysisDetail::viewpoint, "视角"},
    {"人物动作", &VideoAnalysisDetail::action, "动作"},
    {"拍摄方法", &VideoAnalysisDetail::photographMethod, "拍法"},
    {"拍摄设备", &VideoAnalysisDetail::photographDevice, "设备"},
    {"拍摄道具", &VideoAnalysisDetail::stageProp, "道具"},
    {"风格", &VideoAnalysisDetail::style, "风格"},
};

/// The detail field a change's subject names; null for a subject that names none.
QString VideoAnalysisDetail::*FieldOf(const QString& subject)
{
    // The exact names go first because "人物动作" also starts with "人物": it must give action, while
    // another subject with that prefix falls through to character. In the reverse order a change
    // of action would overwrite the description of the character.
    for (const Aspect& aspect : kAspects) {
        if (subject == QString::fromUtf8(aspect.subject))
            return aspect.field;
    }
    if (subject.startsWith(QStringLiteral("人物")))
        return &VideoAnalysisDetail::character;
    // Callers test for this before they apply the pointer to a detail.
    return nullptr;
}

// A subject outside the table is shown as it came, which includes those that FieldOf maps to
// character by prefix.
QString ShortNameOf(const QString& subject)
{
    for (const Aspect& aspect : kAspects) {
        if (subject == QString::fromUtf8(aspect.subject))
            return QString::fromUtf8(aspect.shortName);
    }
    return subject;
}

/// A new folder below the work folder for one run, so that a later run never overwrites a file that a chosen job or a
/// queued upload still names.
QString NewRunFolder()
{
    // Shared by all runs in the process, so two that start within the same millisecond still get
    // different names, such as run_<ms>_1 and run_<ms>_2.
    static std::atomic<int> serial{0};
    const QString base = U7TempFileManager::GetInstance().GetTempDir(QString::fromLatin1(kWorkFolder));
    const QString name = QStringLiteral("run_%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++serial);
    // An empty base has to be caught first, since QDir takes an empty path for the current
    // directory. The empty result tells AnalyzeScenes that there is no place for a sound file.
    if (base.isEmpty() || !QDir(base).mkpath(name))
        return {};
    return QDir(base).filePath(name);
}

// The name becomes the object name, by which the style sheet set in SetupUI picks the label's
// look.
QLabel* WrappedLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

/// The model's schemes and, when it gave any, its one-to-one copy.
struct Schemes {
    // When this is empty the copy is not asked for either, so duplicate keeps its default state.
    std::vector<FissionDocument> schemes;
    FissionDuplicateDocument duplicate;
};

} // namespace

/// What the reference's pictures gave: its description and scenes with their keyframes; nothing read when the file or
/// its span cannot be.
struct ParseDocTabWidget::Scenes {
    // Tells a file that could not be read from one in which no scenes were found; only the first
    // ends the run.
    bool read = false;
    VideoFussionAIInterface::VideoMediaDesc media;
    std::vector<SceneChangePoint> points;
    std::vector<SceneKeyframeInfo> keyframes;
};

ParseDocTabWidget::Scenes ParseDocTabWidget::ReadScenes(const QString& videoPath, std::pair<quint64, quint64> range,
                                                        const QString& runFolder, const std::stop_token& stop)
{
    Scenes scenes;
    const double startSec = static_cast<double>(range.first) / 1000;
    // The ends are unsigned, so a reversed range would wrap to a huge length if it were subtracted
    // before the comparison.
    const double spanSec = range.second > range.first ? static_cast<double>(range.second - range.first) / 1000 : 0;
    U7VideoContext video;
    // The cheap tests come first, so an empty span or a stopped run does not open the file.
    if (spanSec <= 0 || stop.stop_requested() || !video.Initialize(videoPath, 0, false))
        return scenes;
    const VideoParam& param = video.GetVideoParam();
    scenes.media.name = QFileInfo(videoPath).completeBaseName();
    scenes.media.durationSec = spanSec;
    scenes.media.width = param.width;
    scenes.media.height = param.height;
    // The rate is a fraction, for example 30000/1001 for about 29.97 frames per second. A
    // denominator of 0 gives a rate of 0 instead of a division by zero.
    scenes.media.frameRate = param.frameRateDen >= 1 ? static_cast<double>(param.frameRateNum) / param.frameRateDen : 0;
    scenes.media.startSec = startSec;
    // Fills scenes.points as well as returning the keyframes.
    scenes.keyframes = util::detectScenesAndExtractKeyframes(scenes.points, videoPath, range, runFolder, kMostScenes,
                                                             kKeyframeWidth, stop);
    // Set even when detection came back with nothing, so a video without cuts is analysed as one
    // scene.
    scenes.read = true;
    return scenes;
}

/// Where what is said in the span comes from: the file's own subtitles, or its sound cut from the span for the speech
/// recognition; neither for a file without sound or when both fail.
struct ParseDocTabWidget::SpeechSource {
    // Set but empty still counts as found: Transcribe tests only whether there is a value.
    std::optional<QString> srt;
    /// The sound was to be cut out, which takes a number of the tab's for its file.
    bool numbered = false;
    // Stays empty unless the cut succeeded and the file is there, so a path here can be given to
    // the recognition as it is.
    QString audioPath;
};

// Also runs in a worker job. Tries the cheaper source first: embedded subtitles spare both the
// cutting and the recognition. An early return leaves the source as far as it was filled, and
// Transcribe copes with each such state.
ParseDocTabWidget::SpeechSource ParseDocTabWidget::FindSpeech(const QString& videoPath,
                                                              std::pair<quint64, quint64> range,
                                                              const QString& audioPath, const std::stop_token& stop)
{
    SpeechSource source;
    if (stop.stop_requested())
        return source;
    // The context lives only for this statement; it just answers whether the sound can be opened
    // and is gone before the extraction starts.
    if (U7AudioContext audio; !audio.Initialize(videoPath))
        return source;
    // The assignment is meant: it stores the subtitles and tests in one go whether there are any.
    // A stop during the search comes back empty too, so it is checked before the sound is cut.
    if ((source.srt = util::extractEmbeddedSubtitleSrt(videoPath, stop)) || stop.stop_requested())
        return source;
    // Set before the attempt, so a cut that fails halfway uses up its number as well.
    source.numbered = true;
    const auto startMs = static_cast<std::int64_t>(range.first);
    // Cannot wrap, as ReadScenes has already turned away a range whose end is not after its start.
    const auto lengthMs = static_cast<std::int64_t>(range.second - range.first);
    if (!audioPath.isEmpty() && U7ExtractAudio::ExtractAudio(videoPath, audioPath, startMs, lengthMs, stop) &&
        QFileInfo::exists(audioPath))
        source.audioPath = audioPath;
    return source;
}

ParseDocTabWidget::ParseDocTabWidget(QWidget* parent) : QWidget(parent)
{
    SetupUI();
}

ParseDocTabWidget::~ParseDocTabWidget()
{
    // Before the worker is let go of: a close must not wait for a program that takes its time, or never ends.
    m_stop.request_stop();
}

void ParseDocTabWidget::SetupUI()
{
    setObjectName("ParseDocTabWidget");
    // A plain QWidget subclass paints the background of its style sheet only with this attribute;
    // the panels and cards below need it for the same reason.
    setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(this, R"(
        #ParseDocTabWidget { background: @fissionGround; }
        #leftPanel, #rightPanel { background: @window; border: 1px solid @fissionEdge; border-radius: 8px; }
        #scriptScroll, #schemeScroll, #scriptContainer, #schemeContent, #schemeContainer { background: transparent; }
        #panelTitle { color: @text; font-size: 16px; font-weight: bold; }
        #panelLead, #waitingText { color: @stageCaption; font-size: 12px; }
        #panelIcon { background: transparent; border: none; color: @stageCaption; font-size: 14px; }
        #failureText, #schemeFailure { color: @errorText; font-size: 13px; }
        #scriptBox, #schemeCard { background: @stageCard; border: 1px solid @fissionEdge; border-radius: 8px; }
        #boxSubject, #cardName { color: @text; font-size: 14px; font-weight: bold; }
        #durationTag { color: @stageReadout; background: @choice; border-radius: 4px; padding: 2px 6px; }
        #boxLabel { color: @stageCaption; font-size: 12px; }
        #boxText, #cardSummary, #changeText { color: @softText; font-size: 12px; }
        #changeTag { color: @accentText; background: @choice; border-radius: 4px; padding: 2px 0; }
        #chooseButton { background: @accent; color: @text; border: none; border-radius: 6px; min-height: 30px;
                        padding: 0 14px; }
        #chooseButton:hover { background: @accentHover; })");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(createLeftPanel(), 48);
    row->addWidget(createRightPanel(), 52);
}

// The script container gets no layout here: Analyze gives it one on the first run and reuses it
// from then on.
QWidget* ParseDocTabWidget::createLeftPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName("leftPanel");
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setMinimumWidth(540);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(tr("原视频分镜脚本"), panel);
    title->setObjectName("panelTitle");
    header->addWidget(title);
    header->addStretch();
    // Copy and refresh belong to the panel's look; they take no clicks.
    for (const QString& icon : {Theme::Icon("Copy.png"), Theme::Icon("Refresh.png")}) {
        auto* button = new QPushButton(panel);
        button->setObjectName("panelIcon");
        button->setIcon(QIcon(icon));
        button->setFixedSize(24, 24);
        button->setEnabled(false);
        header->addWidget(button);
    }
    column->addLayout(header);
    column->addWidget(WrappedLabel(tr("请确认原视频结构，后续将基于此做元素级改写。"), "panelLead", panel));

    auto* scroll = new U7ScrollArea(panel);
    scroll->setObjectName("scriptScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->verticalScrollBar()->setFixedWidth(8);
    m_scriptContainer = new QWidget(scroll);
    m_scriptContainer->setObjectName("scriptContainer");
    // The same height as the loading indicator that ShowLoading puts in.
    m_scriptContainer->setMinimumHeight(kLoadingHeight);
    scroll->setWidget(m_scriptContainer);
    column->addWidget(scroll, 1);
    return panel;
}

QWidget* ParseDocTabWidget::createRightPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName("rightPanel");
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new U7ScrollArea(panel);
    scroll->setObjectName("schemeScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName("schemeContent");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    auto* title = new QLabel(tr("复刻裂变方案"), content);
    title->setObjectName("panelTitle");
    column->addWidget(title);
    column->addWidget(WrappedLabel(tr("给你 4 个方案，包含 1 个原版复刻与 3 个视觉场景版本。"), "panelLead", content));
    // Holds only what changes from run to run, so clearing m_schemeLayout leaves the title and
    // lead above it alone.
    m_schemeContainer = new QWidget(content);
    m_schemeContainer->setObjectName("schemeContainer");
    m_schemeLayout = new QVBoxLayout(m_schemeContainer);
    m_schemeLayout->setContentsMargins(0, 0, 0, 0);
    m_schemeLayout->setSpacing(12);
    column->addWidget(m_schemeContainer);
    // Takes up the spare height, so that a few cards stay at the top instead of being spread out.
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return panel;
}

// Length of the chosen span in seconds, 0 for an empty or reversed range.
double ParseDocTabWidget::SpanSec() const
{
    return m_range.second > m_range.first ? static_cast<double>(m_range.second - m_range.first) / 1000 : 0;
}

void ParseDocTabWidget::StartAnalyze(const QString& videoPath, const std::pair<quint64, quint64>& range,
                                     const FissionGoodsInfo& goods)
{
    // The run waits in event loops that take input: a second start would replace its state under it.
    if (m_running)
        return;
    m_running = true;
    // Kept in members because late steps need them again: the range to cut subtitles and time the
    // scenes, the product and path for the requests and the cards.
    m_videoPath = videoPath;
    m_range = range;
    m_goods = goods;
    // Emptied up front so that a run which fails early leaves no cuts, keyframes or analysis of
    // the previous video behind.
    m_sceneChangePoints.clear();
    m_keyframeInfos.clear();
    m_analysis = {};
    // The run ends itself, at once or when the speech of the span has been transcribed.
    Analyze();
}

void ParseDocTabWidget::Analyze()
{
    if (m_failureLabel) {
        // deleteLater acts only once control is back in the event loop, so the label is hidden at
        // once and the pointer dropped for the next failure.
        m_failureLabel->hide();
        m_failureLabel->deleteLater();
        m_failureLabel = nullptr;
    }
    if (!m_scriptLayout) {
        m_scriptLayout = new QVBoxLayout(m_scriptContainer);
        m_scriptLayout->setContentsMargins(0, 0, 0, 0);
        m_scriptLayout->setSpacing(12);
    }
    U7UIUtility::ClearLayout(m_scriptLayout);
    ShowSchemeWaiting();
    ShowLoading(m_scriptLayout, tr("视频解析中..."));
    // The ffmpeg runs and the model's answers are awaited on the tab's worker, while the indicators go on turning.
    const QString runFolder = NewRunFolder();
    m_waits.Run([path = m_videoPath, range = m_range, runFolder,
                 stop = m_stop.get_token()] { return ReadScenes(path, range, runFolder, stop); },
                [this, runFolder](const Scenes& scenes) { AnalyzeScenes(scenes, runFolder); });
}

// Takes over the scenes and looks for speech next. The run folder is passed along because the
// sound file goes to the same place as the keyframes.
void ParseDocTabWidget::AnalyzeScenes(const Scenes& scenes, const QString& runFolder)
{
    // A file whose length cannot be read, or an empty span, has nothing to analyse.
    if (!scenes.read) {
        U7UIUtility::ClearLayout(m_scriptLayout);
        ShowFailure(tr("分析失败，请稍后重试"));
        m_running = false;
        return;
    }
    m_sceneChangePoints = scenes.points;
    m_keyframeInfos = scenes.keyframes;
    // Sampling points and other kinds do not count: five hard cuts among ten points bring up the
    // question, four do not.
    const auto hardCuts = std::ranges::count_if(m_sceneChangePoints,
                                                [](const SceneChangePoint& point) { return point.cutType == HardCut; });
    if (hardCuts > kMostScenes) {
        // The dialog runs its own event loop, in which the tab can be closed and deleted; no
        // member may be touched after it before this has been checked.
        const QPointer<ParseDocTabWidget> alive(this);
        // Only advice: the run goes on whatever the answer.
        Prompts::Ask(this, {QMessageBox::Question,
                            tr("提示"),
                            tr("检测到视频包含%1个分镜，建议分镜个数在4个以下。").arg(hardCuts),
                            {tr("是"), tr("否")}});
        if (!alive)
            return;
    }

    // Only read here; Transcribe moves the counter on if the number was really used. With the
    // counter at 3 the sound goes to 3.aac.
    const qint32 number = m_audioCounter;
    const QString audioPath =
        runFolder.isEmpty() ? QString() : QDir(runFolder).filePath(QStringLiteral("%1.aac").arg(number));
    const ai::VideoMediaDesc media = scenes.media;
    m_waits.Run([path = m_videoPath, range = m_range, audioPath,
                 stop = m_stop.get_token()] { return FindSpeech(path, range, audioPath, stop); },
                [this, media, number](const SpeechSource& source) { Transcribe(media, source, number); });
}

// Each of its three ways leads to AnalyzeSpeech: with the file's subtitles, with nothing when
// there is no sound to transcribe, or with the recognised text once the generator reports back.
void ParseDocTabWidget::Transcribe(const VideoFussionAIInterface::VideoMediaDesc& media, const SpeechSource& source,
                                   qint32 audioNumber)
{
    if (source.srt) {
        // The model reads the plain lines; the scenes are split by the cues' times within the span.
        return AnalyzeSpeech(media, util::srtToPlainText(*source.srt), util::SrtOfSpan(*source.srt, m_range));
    }
    // Takes the larger value so that the counter can only go up: after number 3 it is at least 4.
    if (source.numbered)
        m_audioCounter = std::max(m_audioCounter, audioNumber + 1);
    // Missing speech does not fail the run; the model then has only the pictures to go by.
    if (source.audioPath.isEmpty())
        return AnalyzeSpeech(media, {}, {});
    // A child, so that a tab closed meanwhile ends the transcription and hears nothing of it.
    auto* generator = new U7SubtitleGenerator;
    generator->setParent(this);
    generator->AddAudioFile(source.audioPath, 1, 1);
    generator->Generate(nullptr, [this, generator, media](bool generated) {
        // Cut from the span, so already timed from its start.
        const auto& results = generator->GetGenerateResults();
        // A failed or empty recognition gives an empty text and goes on like a file without sound.
        // The text is copied before the generator is released.
        const QString spoken = generated && !results.empty() ? results.front().text : QString();
        generator->deleteLater();
        AnalyzeSpeech(media, spoken, spoken);
    });
}

// The prompt goes to the model, while the timed text skips the request and is kept for
// ShowAnalysis, which splits it among the scenes.
void ParseDocTabWidget::AnalyzeSpeech(const VideoFussionAIInterface::VideoMediaDesc& media, const QString& prompt,
                                      const QString& timed)
{
    // Getting the token may outlast the tab, so the guard is set up before the call and tested
    // before the members are used again.
    const QPointer<ParseDocTabWidget> alive(this);
    const QString token = FissionUserToken(this);
    if (!alive)
        return;
    if (token.isEmpty()) {
        U7UIUtility::ClearLayout(m_scriptLayout);
        // Removes the notice that schemes will follow, as none will in this run.
        U7UIUtility::ClearLayout(m_schemeLayout);
        ShowFailure(tr("请先登录"));
        m_running = false;
        return;
    }
    m_waits.Run([media, keyframes = m_keyframeInfos, points = m_sceneChangePoints, token,
                 prompt] { return ai::analyzeWithMultimodal(media, keyframes, points, token, prompt); },
                [this, timed](const VideoAnalysisResult& analysis) { ShowAnalysis(analysis, timed); });
}

void ParseDocTabWidget::ShowAnalysis(const VideoAnalysisResult& analysis, const QString& timed)
{
    m_analysis = analysis;
    U7UIUtility::ClearLayout(m_scriptLayout);
    // No storyboards means that the analysis failed. From here on there is at least one, so the
    // split below has a scene to fill.
    if (m_analysis.storyboards.empty()) {
        ShowFailure(tr("分析失败，请稍后重试"));
        m_running = false;
        return;
    }

    // Has at least one end for each storyboard, and its last is the end of the span.
    const std::vector<double> sceneEnds = SceneEnds(m_analysis.storyboards.size());
    std::vector<QString> speeches;
    if (!timed.isEmpty())
        speeches = SrtSubtitle::SplitSubtitle(timed, {sceneEnds.begin(), sceneEnds.end() - 1});

    double start = 0;
    for (std::size_t i = 0; i < m_analysis.storyboards.size(); ++i) {
        StoryBoard& board = m_analysis.storyboards[i];
        FissionVideoScript script{board.subject, board.scene, board.photograph, {}};
        // Also stored in m_analysis, because the scheme requests and the cards' data are made from
        // it. A storyboard beyond the split texts keeps what it had, and its box shows no speech.
        if (i < speeches.size())
            script.speech = board.speech = speeches[i];
        const double end = i < sceneEnds.size() ? sceneEnds[i] : SpanSec();
        m_scriptLayout->addWidget(createVideoScriptBox(script, start, end));
        // Each scene begins where the one before ended, so the times shown have no gaps.
        start = end;
    }
    m_scriptLayout->addStretch();

    // Has to come after the loop: it copies m_analysis, which by now includes the speech.
    GenerateFissionDocuments();
}

// With SpanStartSec() 2, SpanSec() 10 and cuts at 5 and 8, the cuts end scenes at 3 and 6. Four
// storyboards leave two parts for the rest from 6 to 10, which gives 3, 6, 8, 10; two storyboards
// leave one part and give 3, 6, 10. The cuts must be in order of time, as the last one is where
// the rest begins.
std::vector<double> ParseDocTabWidget::SceneEnds(std::size_t storyboards) const
{
    // The scenes are those the model was told of: from the span's start to each cut and on to the span's end, timed
    // from the span's start as the speech is. Sampling points only choose keyframes.
    std::vector<double> ends;
    for (const SceneChangePoint& point : m_sceneChangePoints) {
        // Cut times count from the start of the file. The clamp keeps a cut slightly outside the
        // span from giving a negative time or one past the end.
        if (point.cutType != Uniform)
            ends.push_back(std::clamp(point.time - SpanStartSec(), 0.0, SpanSec()));
    }
    // The model may describe more scenes than it was told of, as it sees keyframes within one: they share the last
    // scene in equal parts, so that none is empty.
    const double lastStart = ends.empty() ? 0.0 : ends.back();
    // Compared before subtracting, since the sizes are unsigned. At least one part is always left,
    // to close the last scene.
    const std::size_t parts = storyboards > ends.size() ? storyboards - ends.size() : 1;
    for (std::size_t k = 1; k <= parts; ++k)
        ends.push_back(lastStart + (SpanSec() - lastStart) * static_cast<double>(k) / static_cast<double>(parts));
    return ends;
}

// Needs the layout that Analyze creates. Callers clear it first, so the message stands alone until
// the next run removes it.
void ParseDocTabWidget::ShowFailure(const QString& text)
{
    m_failureLabel = new QLabel(text, m_scriptContainer);
    m_failureLabel->setObjectName("failureText");
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->setWordWrap(true);
    m_scriptLayout->addWidget(m_failureLabel);
}

void ParseDocTabWidget::ShowLoading(QVBoxLayout* layout, const QString& caption)
{
    auto* loading = new LoadingWidget(caption, layout->parentWidget());
    loading->setObjectName("fissionLoading");
    loading->setMinimumHeight(kLoadingHeight);
    layout->addWidget(loading);
    // Lays the indicator out at once instead of at the next layout event.
    layout->activate();
}

// Clears the cards of the previous run too, so none of them can be chosen while a new video is
// analysed.
void ParseDocTabWidget::ShowSchemeWaiting()
{
    U7UIUtility::ClearLayout(m_schemeLayout);
    auto* waiting = new QLabel(tr("等待视频解析完成后生成方案..."), m_schemeContainer);
    waiting->setObjectName("waitingText");
    waiting->setAlignment(Qt::AlignCenter);
    m_schemeLayout->addWidget(waiting);
}

// The box is made without a parent; adding it to the script layout gives it one, which then owns
// it.
QWidget* ParseDocTabWidget::createVideoScriptBox(const FissionVideoScript& script, double start, double end)
{
    auto* box = new QWidget;
    box->setObjectName("scriptBox");
    box->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* subject = WrappedLabel(script.subject, "boxSubject", box);
    header->addWidget(subject, 1);
    // One decimal each, as in "3.0 - 6.5s". Both numbers go in with a single arg call, so neither
    // is searched for place markers.
    auto* tag =
        new QLabel(QStringLiteral("%1 - %2s").arg(QString::number(start, 'f', 1), QString::number(end, 'f', 1)), box);
    tag->setObjectName("durationTag");
    header->addWidget(tag, 0, Qt::AlignRight | Qt::AlignTop);
    column->addLayout(header);
    // The captions are not translated.
    const std::pair<const char*, QString> rows[] = {
        {"场景", script.scene}, {"拍摄", script.photograph}, {"speech", script.speech}};
    for (const auto& [label, text] : rows) {
        auto* caption = new QLabel(QString::fromUtf8(label), box);
        caption->setObjectName("boxLabel");
        column->addWidget(caption);
        column->addWidget(WrappedLabel(text, "boxText", box));
    }
    return box;
}

void ParseDocTabWidget::GenerateFissionDocuments()
{
    const QPointer<ParseDocTabWidget> alive(this);
    const QString token = FissionUserToken(this);
    if (!alive)
        return;
    if (token.isEmpty()) {
        m_running = false;
        return;
    }
    U7UIUtility::ClearLayout(m_schemeLayout);
    ShowLoading(m_schemeLayout, tr("文案生成中..."));
    m_waits.Run(
        [goods = m_goods, analysis = m_analysis, token] {
            Schemes found;
            // Both requests share one job and run in turn: the copy is asked for only when there
            // are schemes, as ShowSchemes needs both to show anything.
            found.schemes = ai::rewriteFissionDocuments(goods, analysis, token);
            if (!found.schemes.empty())
                found.duplicate = ai::duplicateFissionDocument(goods, analysis, token);
            return found;
        },
        [this](const Schemes& found) {
            ShowSchemes(found.schemes, found.duplicate);
            // Cleared last, once the cards or the failure message are in place.
            m_running = false;
        });
}

// Takes the schemes by value because it completes them with the original texts before the cards
// copy them.
void ParseDocTabWidget::ShowSchemes(std::vector<FissionDocument> schemes, const FissionDuplicateDocument& duplicate)
{
    U7UIUtility::ClearLayout(m_schemeLayout);
    // One half without the other counts as a failure, so the cards always start with the copy and
    // have at least one scheme after it.
    if (schemes.empty() || duplicate.newDocuments.empty()) {
        auto* failed = new QLabel(tr("方案生成失败，请稍后重试"), m_schemeContainer);
        failed->setObjectName("schemeFailure");
        failed->setAlignment(Qt::AlignCenter);
        m_schemeLayout->addWidget(failed);
        return;
    }
    for (FissionDocument& scheme : schemes) {
        for (FissionDocumentChange& change : scheme.docChanges) {
            // For the subject "风格" this puts the style of the analysed video beside the new one. A
            // subject without a field keeps the original text it came with.
            if (const auto field = FieldOf(change.subject))
                change.orgDocument = m_analysis.finalResult.*field;
        }
    }
    CreateAllSchemeCard(m_schemeContainer, schemes, duplicate);
}

void ParseDocTabWidget::CreateAllSchemeCard(QWidget* parent, const std::vector<FissionDocument>& documents,
                                            const FissionDuplicateDocument& duplicate)
{
    // What all cards share. Each gets its own copy, so filling in one scheme does not affect
    // another.
    VideoFissionGenerationData base;
    base.goodsInfo = m_goods;
    base.videoPath = m_videoPath;
    base.duration = SpanSec();
    base.sceneChangePoints = m_sceneChangePoints;
    base.keyframeInfos = m_keyframeInfos;
    base.videoResult = m_analysis;

    VideoFissionGenerationData replica = base;
    // The texts go into both documents, and no changes are listed. The detail comes from the
    // model's copy, not from the analysis as in CreateSchemeCard.
    replica.fissionDocument.newDocuments = duplicate.newDocuments;
    replica.dupDocument.newDocuments = duplicate.newDocuments;
    replica.newDocDetail = duplicate.sceneDetail;
    replica.dupDocument.sceneDetail = duplicate.sceneDetail;
    auto* first = CreateCard(parent, tr("原版复刻"), {tr("完全还原原视频，不做任何改动")});
    first->layout()->addWidget(WrappedLabel(tr("无改动，按原视频 1:1 复刻"), "changeText", first));
    AddChooseButton(first, replica);
    m_schemeLayout->addWidget(first);

    for (const FissionDocument& document : documents)
        m_schemeLayout->addWidget(CreateSchemeCard(parent, document, base));
}

// Takes the shared data by value and completes it for this scheme alone.
QWidget* ParseDocTabWidget::CreateSchemeCard(QWidget* parent, const FissionDocument& document,
                                             VideoFissionGenerationData data)
{
    data.fissionDocument = document;
    // Starts from the description of the original and overwrites only what the scheme changes: one
    // with a new scene and style keeps the original action, props and the rest. If two changes
    // name the same field, the later one wins.
    data.newDocDetail = m_analysis.finalResult;
    for (const FissionDocumentChange& change : document.docChanges) {
        if (const auto field = FieldOf(change.subject))
            data.newDocDetail.*field = change.newDocument;
    }
    auto* card = CreateCard(parent, document.title, {document.changeDesc1, document.changeDesc2});
    // Valid because CreateCard gives each card a QVBoxLayout; AddChooseButton relies on it as
    // well.
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    for (const FissionDocumentChange& change : document.docChanges) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // "拍摄视角" appears as "视角", for example. A change whose subject has no field still gets its
        // row here, though it leaves the detail as it was.
        auto* tag = new QLabel(ShortNameOf(change.subject), card);
        tag->setObjectName("changeTag");
        tag->setAlignment(Qt::AlignCenter);
        tag->setFixedWidth(kTagWidth);
        row->addWidget(tag, 0, Qt::AlignTop);
        row->addWidget(WrappedLabel(change.newDocument, "changeText", card), 1);
        column->addLayout(row);
    }
    AddChooseButton(card, data);
    return card;
}

// The returned card is open at the bottom: callers append their rows to its layout and finish with
// AddChooseButton.
QWidget* ParseDocTabWidget::CreateCard(QWidget* parent, const QString& name, const QStringList& summaries)
{
    auto* card = new QWidget(parent);
    card->setObjectName("schemeCard");
    card->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(WrappedLabel(name, "cardName", card));
    for (const QString& summary : summaries)
        column->addWidget(WrappedLabel(summary, "cardSummary", card));
    return card;
}

// Call it last, as the button goes below whatever the card holds by then.
void ParseDocTabWidget::AddChooseButton(QWidget* card, const VideoFissionGenerationData& data)
{
    auto* button = new QPushButton(tr("选择此方案调整  >"), card);
    button->setObjectName("chooseButton");
    button->setCursor(Qt::PointingHandCursor);
    // The handler owns a copy of the data, so the card offers what it was made with even after the
    // members have changed.
    connect(button, &QPushButton::clicked, this, [this, data] { Q_EMIT documentSelected(data); });
    card->layout()->addWidget(button);
    // The layout finds the button only after it has been added, so the alignment is set second.
    static_cast<QVBoxLayout*>(card->layout())->setAlignment(button, Qt::AlignRight);
}
