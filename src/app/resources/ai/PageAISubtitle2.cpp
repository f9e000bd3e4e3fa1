#include "resources/ai/PageAISubtitle2.h"

#include "Audio/U7AudioClip.h"
#include "Audio/U7ExtractAudio.h"
#include "api/CloudRecords.h"
#include "clipmodel/ResourceType.h"
#include "clipmodel/U7Track.h"
#include "editing/U7CommandManager.h"
#include "editing/U7CompositeCommand.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7SubtitleToTextClipCommand.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "shell/Features.h"
#include "shell/PageSubType.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/ProgressDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

/// The pause after each clip's submission.
constexpr int kCycleMs = 50;
constexpr int kDownloadGapMs = 5;
constexpr std::int64_t kLongestClipMs = 900000;
const char kFormStyle[] = "#AISubtitlePropety { background: @panel; border-bottom-left-radius: 10px; "
                          "border-bottom-right-radius: 10px; }";

struct Language {
    const char* name;
    const char* code;
};

constexpr Language kSourceLanguages[] = {
    {QT_TRANSLATE_NOOP("PageAISubtitle2", "自动检测语言"), "auto"},
    {QT_TRANSLATE_NOOP("PageAISubtitle2", "中文"), "zh"},
    {QT_TRANSLATE_NOOP("PageAISubtitle2", "英文"), "en"},
};

constexpr Language kTargetLanguages[] = {
    {QT_TRANSLATE_NOOP("PageAISubtitle2", "无"), ""},      {QT_TRANSLATE_NOOP("PageAISubtitle2", "中文"), "zh"},
    {QT_TRANSLATE_NOOP("PageAISubtitle2", "英文"), "en"},  {QT_TRANSLATE_NOOP("PageAISubtitle2", "日文"), "jp"},
    {QT_TRANSLATE_NOOP("PageAISubtitle2", "韩文"), "kor"},
};

template <std::size_t kCount>
void Fill(QComboBox* combo, const Language (&languages)[kCount])
{
    const QSignalBlocker blocker(combo);
    const int chosen = std::max(combo->currentIndex(), 0);
    combo->clear();
    for (const Language& language : languages)
        combo->addItem(QCoreApplication::translate("PageAISubtitle2", language.name));
    combo->setCurrentIndex(chosen);
}

template <std::size_t kCount>
QString CodeOf(const QComboBox* combo, const Language (&languages)[kCount])
{
    const int index = combo->currentIndex();
    return index >= 0 && index < static_cast<int>(kCount) ? QString(languages[index].code) : QString();
}

QWidget* MainWindow()
{
    return U7UIUtility::GetMainWindow();
}

} // namespace

void RegisterSubtitlePage()
{
    // A page registered before, such as a stand-in, stays.
    if (!Features::Pages<PageSubType>::Has(PageSubType::Subtitle))
        Features::Pages<PageSubType>::Register(PageSubType::Subtitle, [](QWidget*) { return new PageAISubtitle2(); });
}

PageAISubtitle2::PageAISubtitle2(QWidget* parent) : PropertyContentWidgetBase(parent)
{
    SetupUI(SetupContentUI(), tr("Start Process"));
    if (ProcessButton())
        connect(ProcessButton(), &QPushButton::clicked, this, &PageAISubtitle2::Process);
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::submitAudioToStrFinished, this,
            &PageAISubtitle2::onAudioToStrFinished);
}

PageAISubtitle2::~PageAISubtitle2()
{
    // Before the worker is let go of, whose end waits for the call it runs.
    m_stop.request_stop();
    m_files.DropAll();
    // Closed while a run waited: its run does not go on, and leaves none of its files.
    if (m_running)
        QDir(m_workFolder).removeRecursively();
}

QWidget* PageAISubtitle2::SetupContentUI()
{
    m_content = new QWidget;
    m_content->setObjectName("AISubtitlePropety");
    m_content->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(m_content, kFormStyle);
    auto* layout = new QVBoxLayout(m_content);
    m_srcLabel = MakeLabel(tr("Source Language"), m_content, "@text", 14);
    m_srcLabel->setObjectName("label_srcLang");
    m_srcLang = new DarkComboBox(m_content);
    m_srcLang->setObjectName("comboBox_srcLang");
    m_transLabel = MakeLabel(tr("Translation Language"), m_content, "@text", 14);
    m_transLabel->setObjectName("label_transLang");
    m_transLang = new DarkComboBox(m_content);
    m_transLang->setObjectName("comboBox_transLang");
    layout->addWidget(m_srcLabel);
    layout->addWidget(m_srcLang);
    layout->addSpacing(12);
    layout->addWidget(m_transLabel);
    layout->addWidget(m_transLang);
    layout->addStretch(1);
    refillLanguageCombos();
    return m_content;
}

void PageAISubtitle2::retranslateUi()
{
    m_srcLabel->setText(tr("Source Language"));
    m_transLabel->setText(tr("Translation Language"));
    refillLanguageCombos();
    if (ProcessButton())
        ProcessButton()->setText(tr("Start Process"));
}

void PageAISubtitle2::refillLanguageCombos()
{
    Fill(m_srcLang, kSourceLanguages);
    Fill(m_transLang, kTargetLanguages);
}

QString PageAISubtitle2::GetSrcLang() const
{
    return CodeOf(m_srcLang, kSourceLanguages);
}

QString PageAISubtitle2::GetDstLang() const
{
    return CodeOf(m_transLang, kTargetLanguages);
}

void PageAISubtitle2::ShowProgress(int percent)
{
    // Exactly 100 would close the box while the run still holds track and clip indices.
    m_value = std::clamp(percent, 0, 99);
    if (m_progress)
        m_progress->SetProgress(m_value);
}

void PageAISubtitle2::Process()
{
    if (m_running)
        return;
    // The gate and the boxes below run events, in which the page may be closed: from then on nothing of it is touched.
    const QPointer<PageAISubtitle2> alive(this);
    auto* gate = ProcessButton() ? qobject_cast<ProcessButtonWidget*>(ProcessButton()->parentWidget()) : nullptr;
    if (gate && !gate->checkProcessBtnClicked())
        return;
    if (!alive)
        return;
    U7Cutter& cutter = U7Cutter::Instance();
    const std::vector<U7TrackClip*> audioClips = cutter.GetSelectedClips(ResourceType::Audio);
    std::vector<U7TrackClip*> videoClips = cutter.GetSelectedClips(ResourceType::Video);
    if (audioClips.empty() && videoClips.empty()) {
        Prompts::Information(MainWindow(), tr("提示"), tr("请选择时间线区域的视频或音频剪辑以提取字幕"));
        return;
    }

    m_running = true;
    ++m_run;
    m_answers = 0;
    m_downloads = 0;
    m_value = 0;
    m_downloadBase = -1;
    m_tasks.clear();
    m_done.clear();
    m_finished.clear();
    m_results.clear();
    m_failures.clear();
    m_submitFailures.clear();
    m_extractedAudio.clear();
    m_stop = {};
    m_workFolder = U7TempFileManager::GetInstance().GetTempDir("aisubtitle");
    m_source = GetSrcLang();
    m_target = GetDstLang();

    // What the run needs of the clips is read now: the steps come later, and a clip is not held across them.
    const auto sourceOf = [](const U7TrackClip& clip) {
        return Source{
            clip.GetFilepath(),         clip.GetTrack()->GetIndex(),       clip.GetTrack()->GetClipIndex(&clip),
            clip.GetMaterialStartPos(), clip.GetDuration().toNormalTime(), clip.HasAudio()};
    };
    // One step for each clip, audio first, then video: each sends its clip and goes on a cycle later. An audio clip
    // separated from a video is sent as the videos are, and keeps its place among the audio clips for the box.
    std::vector<std::function<void(CloudJob<>::Turn)>> steps;
    for (std::size_t j = 0; j < audioClips.size(); ++j) {
        const auto* audio = dynamic_cast<const U7AudioClip*>(audioClips[j]);
        if (audio && audio->IsSrcFromVideo()) {
            videoClips.push_back(audioClips[j]);
            continue;
        }
        steps.push_back([this, source = sourceOf(*audioClips[j]),
                         j = static_cast<int>(j)](const CloudJob<>::Turn& turn) { Submit(source, j, turn); });
    }
    for (std::size_t j = 0; j < videoClips.size(); ++j) {
        steps.push_back([this, source = sourceOf(*videoClips[j]),
                         j = static_cast<int>(j)](const CloudJob<>::Turn& turn) { Extract(source, j, turn); });
    }

    m_progress = new ProgressDialog(tr("Generating... Please wait a moment"), this);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->SetProgress(0);
    connect(m_progress, &ProgressDialog::Canceled, this, &PageAISubtitle2::Cancel);
    m_audioCount = static_cast<int>(audioClips.size());
    m_videoCount = static_cast<int>(videoClips.size());
    // The first step once the box is on screen.
    QTimer::singleShot(0, this, [this, steps = std::move(steps)] {
        if (!m_running)
            return;
        m_submissions.Start({.uploads = steps, .name = "subtitle submissions"}, [this](const CloudJob<>::End& end) {
            if (end.IsDone())
                StartPolling();
        });
    });
    m_progress->exec();
    if (!alive)
        return;
    // Closed in another way than by the run or its Cancel button: the run ends with it.
    if (m_running)
        Cancel();
    ReportFailures();
}

void PageAISubtitle2::QuickStart(const QString&)
{
    Process();
}

void PageAISubtitle2::Submit(const Source& audio, int position, const CloudJob<>::Turn& turn)
{
    MakeLocal(audio.path, [this, audio, position, turn](const QString& local) {
        if (!turn.Current())
            return;
        Send(local, audio.trackIndex, audio.clipIndex, [this, position, turn] {
            if (!turn.Current())
                return;
            ShowProgress(m_value + (10 / m_audioCount) * (position + 1));
            QTimer::singleShot(kCycleMs, this, [turn] { turn.Next({}); });
        });
    });
}

void PageAISubtitle2::Extract(const Source& video, int position, const CloudJob<>::Turn& turn)
{
    MakeLocal(video.path, [this, video, position, turn](const QString& local) {
        if (!turn.Current())
            return;
        const QString audioFile = m_workFolder + "/" + QString::number(m_runningNumber++) + ".aac";
        if (video.durationMs > kLongestClipMs) {
            Prompts::Information(MainWindow(), tr("请分割视频"), tr("视频剪辑太长，请将视频剪辑切割到15分钟以内"));
            if (turn.Current())
                turn.Next({});
            return;
        }
        if (!video.hasAudio) {
            Prompts::Information(MainWindow(), tr("视频不包含音频"), tr("选择的视频剪辑没有音频"));
            if (turn.Current())
                turn.Next({});
            return;
        }
        m_waits.Run(
            [local, audioFile, start = video.materialStartMs, duration = video.durationMs, stop = m_stop.get_token()] {
                return U7ExtractAudio::ExtractAudio(local, audioFile, start, duration, stop);
            },
            [this, video, position, turn, audioFile](bool extracted) {
                Extracted(video, position, turn, audioFile, extracted);
            });
    });
}

void PageAISubtitle2::Extracted(const Source& video, int position, const CloudJob<>::Turn& turn,
                                const QString& audioFile, bool extracted)
{
    if (!turn.Current())
        return;
    const auto next = [this, turn] {
        if (turn.Current())
            QTimer::singleShot(kCycleMs, this, [turn] { turn.Next({}); });
    };
    if (!extracted || !QFileInfo::exists(audioFile)) {
        m_failures.append({video.trackIndex, video.clipIndex, {}, tr("无法提取剪辑的音频")});
        return next();
    }
    ShowProgress(m_value + (15 / m_videoCount) * (position + 1));
    m_extractedAudio[{video.trackIndex, video.clipIndex}] = audioFile;
    Send(audioFile, video.trackIndex, video.clipIndex, next);
}

void PageAISubtitle2::MakeLocal(const QString& path, std::function<void(const QString& local)> then)
{
    // A clip of the cloud is downloaded into the run's folder.
    m_waits.Run(
        [path, folder = m_workFolder] {
            QString into = folder;
            return U7FileUtility::ToLocalFile(path, into, DownloadKind::CloudMedium);
        },
        std::move(then));
}

void PageAISubtitle2::Send(const QString& file, int trackIndex, int clipIndex, std::function<void()> sent)
{
    m_submission.Start(
        {.submit =
             [this, file, trackIndex, clipIndex](const QStringList&, const CloudJob<Answer>::Turn& turn) {
                 // The login that may be offered runs here, on the GUI thread, and the page may be closed in it.
                 const QPointer<PageAISubtitle2> alive(this);
                 const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin();
                 if (!alive || !turn.Current())
                     return;
                 m_submitted = turn;
                 m_waits.Run(
                     [token, file, trackIndex, clipIndex, from = m_source, to = m_target] {
                         return U7VideoApp::GetU7VideoApp()->AudioToStr(token, file, trackIndex, clipIndex, from, to);
                     },
                     // The call's answer comes before this; an expired login, for one, ends it without an answer.
                     [turn](bool) {
                         if (turn.Current())
                             turn.Fail({}, "the submission was not answered");
                     });
             },
         .submitLimit = std::nullopt,
         .name = "subtitle submission"},
        [this, trackIndex, clipIndex, sent = std::move(sent)](const CloudJob<Answer>::End& end) {
            // A cancelled submission belongs to a run that has ended.
            if (end.kind == CloudJob<Answer>::End::Cancelled)
                return;
            Sent(end.IsDone() ? std::optional<Answer>(end.result) : std::nullopt, trackIndex, clipIndex);
            sent();
        });
}

void PageAISubtitle2::Sent(const std::optional<Answer>& answer, int trackIndex, int clipIndex)
{
    if (!answer) {
        // Neither answered nor refused by the service: the clip is the one that was sent.
        m_submitFailures.append({trackIndex, clipIndex, {}, tr("AudioToStr Generation failed")});
    } else if (!answer->Accepted()) {
        // A refusal or a transport failure carries no pair: the clip is the one being submitted.
        m_submitFailures.append({trackIndex, clipIndex, answer->taskId, tr("AudioToStr Generation failed")});
    } else {
        if (const auto found = m_extractedAudio.find({answer->trackIndex, answer->clipIndex});
            found != m_extractedAudio.end())
            QFile::remove(found->second);
        m_tasks.append({answer->trackIndex, answer->clipIndex, answer->taskId, {}});
    }
    m_submitted.reset();
    ++m_answers;
}

void PageAISubtitle2::onAudioToStrFinished(int code, const QString& taskId, int trackIndex, int clipIndex)
{
    // The first answer while a submission waits is its own; one outside a submission belongs to another caller.
    if (m_submitted && m_submitted->Current())
        m_submitted->Done({code, taskId, trackIndex, clipIndex});
}

void PageAISubtitle2::StartPolling()
{
    m_done = QList<bool>(m_tasks.size(), false);
    if (m_tasks.isEmpty())
        return StartDownloads();
    const auto tasks = static_cast<int>(m_tasks.size());
    m_poll.Start(
        {.poll = CloudJob<>::Poll{.ask = [this](const QString&, const CloudJob<>::Turn& turn) { Poll(0, turn); },
                                  .period = CloudJobTimes::Get(CloudJobTimes::SubtitlePagePoll),
                                  // Each job may stay unfinished as long as one polled job may.
                                  .limit = CloudJobTimes::Get(CloudJobTimes::PollLimit) * tasks,
                                  .atOnce = true},
         .name = "subtitle recognition"},
        [this](const CloudJob<>::End& end) {
            if (end.kind == CloudJob<>::End::Cancelled)
                return;
            if (end.givenUp) {
                for (qsizetype i = 0; i < m_tasks.size(); ++i) {
                    if (!m_done[i])
                        m_failures.append({m_tasks[i].trackIndex, m_tasks[i].clipIndex, m_tasks[i].text,
                                           tr("字幕生成超时，请重新生成")});
                }
            }
            StartDownloads();
        });
}

void PageAISubtitle2::Poll(qsizetype from, const CloudJob<>::Turn& turn)
{
    qsizetype index = from;
    while (index < m_tasks.size() && m_done[index])
        ++index;
    if (index >= m_tasks.size()) {
        if (std::ranges::count(m_done, false) == 0)
            return turn.Done({});
        return turn.StillRunning();
    }
    // The login that may be offered runs here, on the GUI thread, and the page may be closed in it.
    const QPointer<PageAISubtitle2> alive(this);
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin();
    if (!alive || !turn.Current())
        return;
    m_waits.Run(
        [token, taskId = m_tasks[index].text] { return U7VideoApp::GetU7VideoApp()->SubtitleResult(token, taskId); },
        [this, index, turn](const SrtResultInfo& answer) {
            // A turn given up, a cancelled run or a new one takes nothing of an answer that came late.
            if (!turn.Current())
                return;
            Polled(index, answer);
            Poll(index + 1, turn);
        });
}

void PageAISubtitle2::Polled(qsizetype index, const SrtResultInfo& answer)
{
    const TaskInfo& task = m_tasks[index];
    const auto fail = [this, index, &task](const QString& error) {
        m_failures.append({task.trackIndex, task.clipIndex, task.text, error});
        m_done[index] = true;
    };
    const QString& status = answer.status;
    const QString& message = answer.reply.msg;
    if (!answer.reply.NotRefused()) {
        fail(message);
    } else if (status == u"Error") {
        // The envelope of a failed job was itself delivered well, and may say no more than that.
        const bool saysNothing = message.isEmpty() || message.compare(u"success", Qt::CaseInsensitive) == 0;
        fail(saysNothing ? tr("字幕识别失败") : message);
    } else if (status == u"Complete") {
        m_finished.append({task.trackIndex, task.clipIndex, answer.url});
        m_done[index] = true;
    }
}

void PageAISubtitle2::StartDownloads()
{
    if (m_finished.isEmpty())
        return ShowDownloads();
    RequestDownload(0);
}

void PageAISubtitle2::RequestDownload(int index)
{
    const UrlInfo& finished = m_finished[index];
    speechrecognition::Download(m_files, finished.text, {finished.trackIndex, finished.clipIndex, m_run}, this,
                                [this](const speechrecognition::Tag& tag, const std::optional<QString>& text) {
                                    onUrlReplyFinished(tag, text);
                                });
    // The requests go out a few milliseconds apart; the last is followed by the wait for all of them.
    const int run = m_run;
    QTimer::singleShot(kDownloadGapMs, this, [this, run, index] {
        if (!m_running || run != m_run)
            return;
        if (index + 1 < m_finished.size())
            RequestDownload(index + 1);
        else
            ShowDownloads();
    });
}

void PageAISubtitle2::ShowDownloads()
{
    const auto requests = static_cast<int>(m_finished.size());
    if (m_downloads >= requests) {
        MakeTextClips();
        Finish();
        return;
    }
    if (m_downloadBase < 0)
        m_downloadBase = m_value;
    ShowProgress(m_downloadBase + ((m_downloads + 1) * 30) / requests);
}

void PageAISubtitle2::Cancel()
{
    if (!m_running)
        return;
    m_submission.Cancel();
    m_submissions.Cancel();
    m_poll.Cancel();
    Finish();
}

void PageAISubtitle2::onUrlReplyFinished(const speechrecognition::Tag& tag, const std::optional<QString>& text)
{
    if (tag.run != m_run || !m_running)
        return;
    const int track = tag.trackIndex;
    const int clip = tag.clipIndex;
    if (text) {
        m_results.append({track, clip, *text});
    } else {
        for (const TaskInfo& task : std::as_const(m_tasks)) {
            if (task.trackIndex == track && task.clipIndex == clip)
                // Qt's text names the address and is not in the user's language.
                m_failures.append({track, clip, task.text, tr("字幕文件下载失败")});
        }
    }
    ++m_downloads;
    // Once every request has gone out, each answer moves the box on, and the last ends the run.
    if (m_downloadBase >= 0)
        ShowDownloads();
}

void PageAISubtitle2::MakeTextClips()
{
    std::ranges::stable_sort(m_results, std::greater{}, &UrlInfo::trackIndex);
    if (m_results.isEmpty())
        return;
    U7Cutter& cutter = U7Cutter::Instance();
    auto* step = new U7CompositeCommand;
    {
        const std::lock_guard lock(cutter.Mutex());
        for (const UrlInfo& result : std::as_const(m_results))
            new U7SubtitleToTextClipCommand(&cutter, result.text, result.trackIndex, result.clipIndex);
    }
    U7CommandManager::Instance()->CallCommand(step);
}

void PageAISubtitle2::Finish()
{
    m_running = false;
    // An extraction under way ends at once, so that the next run's steps do not queue behind it.
    m_stop.request_stop();
    m_submission.Cancel();
    m_submissions.Cancel();
    m_poll.Cancel();
    if (m_progress) {
        m_progress->SetValue(100);
        m_progress->deleteLater();
    }
    // Downloads still under way belong to no run from here on.
    m_files.DropAll();
    m_extractedAudio.clear();
    m_tasks.clear();
    m_done.clear();
    m_finished.clear();
    m_results.clear();
    m_answers = 0;
    m_downloads = 0;
    m_downloadBase = -1;
    QDir(m_workFolder).removeRecursively();
}

void PageAISubtitle2::ReportFailures()
{
    if (m_failures.isEmpty() && m_submitFailures.isEmpty())
        return;
    QStringList lines;
    for (const QList<TaskInfo>* list : {&m_submitFailures, &m_failures}) {
        for (const TaskInfo& failure : *list) {
            // In one pass, so that an error text holding "%1" stays as it is.
            lines.append(
                tr("  轨道号：%1 剪辑号：%2, 错误信息：%3")
                    .arg(QString::number(failure.trackIndex), QString::number(failure.clipIndex), failure.message));
        }
    }
    const QString message = tr("失败任务数：%1\n").arg(lines.size()) + lines.join('\n');
    m_failures.clear();
    m_submitFailures.clear();
    Prompts::Information(MainWindow(), tr("错误"), message);
}
