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

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

constexpr int kCycleMs = 50;
constexpr int kPollEvery = 40;
/// How long one job may stay unfinished, in waiting cycles (two minutes).
constexpr int kCyclesPerJob = 120000 / kCycleMs;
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

using speechrecognition::Pause;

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
    m_network = new QNetworkAccessManager(this);
    m_network->setProxy(QNetworkProxy::NoProxy);
    if (ProcessButton())
        connect(ProcessButton(), &QPushButton::clicked, this, &PageAISubtitle2::Process);
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::submitAudioToStrFinished, this,
            &PageAISubtitle2::onAudioToStrFinished);
}

PageAISubtitle2::~PageAISubtitle2()
{
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_replies)) {
        if (reply)
            reply->abort();
    }
    // Closed while a run waited: its run does not go on, and leaves none of its files.
    if (m_running)
        QDir(m_workFolder).removeRecursively();
}

bool PageAISubtitle2::Wait(int ms)
{
    const QPointer<PageAISubtitle2> alive(this);
    Pause(ms);
    return alive;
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
    if (m_progress)
        m_progress->SetProgress(std::clamp(percent, 0, 99));
}

bool PageAISubtitle2::Cancelled() const
{
    return !m_progress || m_progress->IsCancelled();
}

void PageAISubtitle2::Process()
{
    if (m_running)
        return;
    // Every wait below runs events, in which the page may be closed: from then on nothing of it is touched.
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
    m_tasks.clear();
    m_finished.clear();
    m_results.clear();
    m_failures.clear();
    m_submitFailures.clear();
    m_extractedAudio.clear();

    m_progress = new ProgressDialog(tr("Generating... Please wait a memont"), this);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->SetProgress(0);
    m_progress->show();
    QApplication::processEvents();
    if (!alive)
        return;

    m_workFolder = U7TempFileManager::GetInstance().GetTempDir("aisubtitle");
    const QString source = GetSrcLang();
    const QString target = GetDstLang();
    int expected = static_cast<int>(audioClips.size());
    int value = 0;

    for (std::size_t j = 0; j < audioClips.size(); ++j) {
        U7TrackClip* clip = audioClips[j];
        const auto* audio = dynamic_cast<const U7AudioClip*>(clip);
        if (audio && audio->IsSrcFromVideo()) {
            videoClips.push_back(clip);
            --expected;
            continue;
        }
        const QString local = U7FileUtility::ToLocalFile(clip->GetFilepath(), m_workFolder);
        if (!Submit(local, clip->GetTrack()->GetIndex(), clip->GetTrack()->GetClipIndex(clip)))
            return;
        value += (10 / static_cast<int>(audioClips.size())) * static_cast<int>(j + 1);
        ShowProgress(value);
        if (!Wait(kCycleMs))
            return;
    }

    for (std::size_t j = 0; j < videoClips.size(); ++j) {
        U7TrackClip* clip = videoClips[j];
        const int track = clip->GetTrack()->GetIndex();
        const int index = clip->GetTrack()->GetClipIndex(clip);
        const QString local = U7FileUtility::ToLocalFile(clip->GetFilepath(), m_workFolder);
        const QString audioFile = m_workFolder + "/" + QString::number(m_runningNumber++) + ".aac";
        const std::int64_t durationMs = clip->GetDuration().toNormalTime();
        if (durationMs > kLongestClipMs) {
            Prompts::Information(MainWindow(), tr("请分割视频"), tr("视频剪辑太长，请将视频剪辑切割到15分钟以内"));
            if (!alive)
                return;
            continue;
        }
        if (!clip->HasAudio()) {
            Prompts::Information(MainWindow(), tr("视频不包含音频"), tr("选择的视频剪辑没有音频"));
            if (!alive)
                return;
            continue;
        }
        const bool extracted = U7ExtractAudio::ExtractAudio(local, audioFile, clip->GetMaterialStartPos(), durationMs);
        if (!alive)
            return;
        if (extracted && QFileInfo::exists(audioFile)) {
            ++expected;
            value += (15 / static_cast<int>(videoClips.size())) * static_cast<int>(j + 1);
            ShowProgress(value);
            m_extractedAudio[{track, index}] = audioFile;
            if (!Submit(audioFile, track, index))
                return;
        } else {
            m_failures.append({track, index, {}, tr("无法提取剪辑的音频")});
        }
        if (!Wait(kCycleMs))
            return;
    }

    // Every submission has been answered by now, or counted as refused.
    const int base = m_progress ? m_progress->GetValue() : 0;
    while (m_answers < expected && !Cancelled()) {
        ShowProgress(base + ((m_answers + 1) * 30) / expected);
        if (!Wait(kCycleMs))
            return;
    }

    if (!Cancelled() && !Poll())
        return;
    if (!Cancelled() && !Download())
        return;
    if (!Cancelled())
        MakeTextClips();
    Finish();
    ReportFailures();
}

void PageAISubtitle2::QuickStart(const QString&)
{
    Process();
}

bool PageAISubtitle2::Submit(const QString& file, int trackIndex, int clipIndex)
{
    // The call waits in events, which may close the page: the submission outlives it.
    const std::shared_ptr<speechrecognition::Submission> submission = m_submission;
    const QPointer<PageAISubtitle2> alive(this);
    // An expired login, for one, ends the call without an answer.
    const auto answer = submission->Submit(file, trackIndex, clipIndex, GetSrcLang(), GetDstLang());
    if (!alive)
        return false;
    if (!answer) {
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
    ++m_answers;
    return true;
}

void PageAISubtitle2::onAudioToStrFinished(int code, const QString& taskId, int trackIndex, int clipIndex)
{
    m_submission->Offer(code, taskId, trackIndex, clipIndex);
}

bool PageAISubtitle2::Poll()
{
    const QPointer<PageAISubtitle2> alive(this);
    QList<bool> done(m_tasks.size(), false);
    const auto open = [&done] { return std::ranges::count(done, false); };
    const auto fail = [this, &done](qsizetype i, const QString& error) {
        const TaskInfo& task = m_tasks[i];
        m_failures.append({task.trackIndex, task.clipIndex, task.text, error});
        done[i] = true;
    };
    int budget = static_cast<int>(m_tasks.size()) * kCyclesPerJob;
    for (int cycle = 0; open() > 0 && !Cancelled(); ++cycle) {
        if (cycle >= budget) {
            for (qsizetype i = 0; i < m_tasks.size(); ++i) {
                if (!done[i])
                    fail(i, tr("字幕生成超时，请重新生成"));
            }
            break;
        }
        if (cycle % kPollEvery == 0) {
            for (qsizetype i = 0; i < m_tasks.size() && !Cancelled(); ++i) {
                if (done[i])
                    continue;
                const TaskInfo task = m_tasks[i];
                const QByteArray reply =
                    U7VideoApp::GetU7VideoApp()->GetSrtResult(task.text, task.trackIndex, task.clipIndex);
                if (!alive)
                    return false;
                const SrtResultInfo answer = SrtResultInfo::FromReply(reply);
                const QString& status = answer.status;
                const QString& message = answer.reply.msg;
                if (!answer.reply.NotRefused()) {
                    fail(i, message);
                } else if (status == u"Error") {
                    // The envelope of a failed job was itself delivered well, and may say no more than that.
                    const bool saysNothing = message.isEmpty() || message.compare(u"success", Qt::CaseInsensitive) == 0;
                    fail(i, saysNothing ? tr("字幕识别失败") : message);
                } else if (status == u"Complete") {
                    m_finished.append({task.trackIndex, task.clipIndex, answer.url});
                    done[i] = true;
                }
            }
        }
        if (!Wait(kCycleMs))
            return false;
    }
    return true;
}

bool PageAISubtitle2::Download()
{
    const int requests = static_cast<int>(m_finished.size());
    for (const UrlInfo& finished : std::as_const(m_finished)) {
        QNetworkReply* reply =
            speechrecognition::Download(*m_network, finished.text, {finished.trackIndex, finished.clipIndex, m_run});
        connect(reply, &QNetworkReply::finished, this, &PageAISubtitle2::onUrlReplyFinished);
        m_replies.append(reply);
        if (!Wait(kDownloadGapMs))
            return false;
    }
    if (!Wait(0))
        return false;
    const int base = m_progress ? m_progress->GetValue() : 0;
    while (m_downloads < requests && !Cancelled()) {
        ShowProgress(base + ((m_downloads + 1) * 30) / requests);
        if (!Wait(kCycleMs))
            return false;
    }
    return true;
}

void PageAISubtitle2::onUrlReplyFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    m_replies.removeAll(reply);
    const speechrecognition::Tag tag = speechrecognition::TagOf(*reply);
    if (tag.run != m_run || !m_running)
        return;
    const int track = tag.trackIndex;
    const int clip = tag.clipIndex;
    if (const std::optional<QString> text = speechrecognition::Transcription(*reply)) {
        m_results.append({track, clip, *text});
    } else {
        for (const TaskInfo& task : std::as_const(m_tasks)) {
            if (task.trackIndex == track && task.clipIndex == clip)
                // Qt's text names the address and is not in the user's language.
                m_failures.append({track, clip, task.text, tr("字幕文件下载失败")});
        }
    }
    ++m_downloads;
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
    if (m_progress) {
        m_progress->SetValue(100);
        m_progress->deleteLater();
    }
    // Downloads still under way belong to no run from here on.
    for (const QPointer<QNetworkReply>& reply : std::exchange(m_replies, {})) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
    m_extractedAudio.clear();
    m_tasks.clear();
    m_finished.clear();
    m_results.clear();
    m_answers = 0;
    m_downloads = 0;
    QDir(m_workFolder).removeRecursively();
    m_running = false;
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
