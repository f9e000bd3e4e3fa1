/*
 * Switches the bound videos and stickers to enhanced copies at one of two levels and follows the
 * jobs. A tick or a level change leads to BeginEnhance, which gathers requests, checks its
 * conditions and hands the batch to the shared EnhanceTaskQueue; a refusal leads to GiveUp, which
 * undoes what the tick began. On the way back, taskUpdated refreshes the status and progress,
 * while SyncFromClips sets the switch and level from clips and queue, with m_syncing keeping those
 * updates from passing for user input. The two sets that GiveUp relies on must be filled before
 * jobs are queued.
 */
#include "properties/video/EnhanceSection.h"

#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7TrackClip.h"
#include "clips/U7DecalClip.h"
#include "clips/U7VideoClip.h"
#include "editing/U7Cutter.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "properties/PropertyMixedUi.h"
#include "properties/video/VideoBasePropertyBaseSub.h"
#include "resources/ai/EnhanceTaskQueue.h"
#include "resources/ai/EnsureUltraEnhanceModel.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7CheckBox.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace {

constexpr auto kStatusStyle = "color:@accentText; font:12px; background: transparent;";
constexpr auto kBarStyle = "QProgressBar {  background: @panel;  border: none;  border-radius: 3px;  min-height: 6px;"
                           "  max-height: 6px;}QProgressBar::chunk {  background: @accent;  border-radius: 3px;}";

bool IsVisualMedia(const U7TrackClip* clip)
{
    return dynamic_cast<const U7VideoClip*>(clip) || dynamic_cast<const U7DecalClip*>(clip);
}

int OwnEnhanceLevel(const U7TrackClip* clip)
{
    if (const auto* video = dynamic_cast<const U7VideoClip*>(clip))
        return video->GetEnhanceLevel();
    if (const auto* sticker = dynamic_cast<const U7DecalClip*>(clip))
        return sticker->GetEnhanceLevel();
    return 0;
}

QString EnhanceSourceOf(const U7TrackClip* clip)
{
    if (const auto* video = dynamic_cast<const U7VideoClip*>(clip))
        return video->GetEnhanceSourcePath();
    if (const auto* sticker = dynamic_cast<const U7DecalClip*>(clip))
        return sticker->GetEnhanceSourcePath();
    return {};
}

/// The file that the clip plays: its enhanced copy while it is enhanced.
QString PlayedFileOf(const U7TrackClip* clip)
{
    const auto* video = dynamic_cast<const U7VideoClip*>(clip);
    return video ? video->GetPlaybackDecodePath() : clip->GetFilepath();
}

// A failed job has an entry too, so its clip counts as enhanced: the switch stays ticked, and the
// settings that hold the failure text stay visible.
bool HasQueueEntry(const QString& id)
{
    return EnhanceTaskQueue::Instance().GetState(id) != EnhanceTaskQueue::None;
}

/// Playing an enhanced copy, or on its way to one.
bool IsEnhanced(U7TrackClip* clip)
{
    return IsVisualMedia(clip) && (OwnEnhanceLevel(clip) >= 1 || HasQueueEntry(clip->GetIDString()));
}

} // namespace

// The signals are connected after the widgets have their first values, so filling the level box
// starts no job.
EnhanceSection::EnhanceSection(VideoBasePropertyBaseSub& page) : QObject(&page), m_page(page), m_section(new QWidget)
{
    m_section->setObjectName("enhanceSection");
    auto* column = new QVBoxLayout(m_section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* line = new QFrame(m_section);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    Theme::SetStyle(line, "background-color:@edge;");
    column->addWidget(line);

    m_enable = new U7CheckBox(m_section);
    m_enable->setObjectName("enhanceCheckBox");
    m_enable->setText(tr("超清画质"));
    column->addWidget(m_enable);

    m_settings = new QWidget(m_section);
    auto* settings = new QVBoxLayout(m_settings);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->setSpacing(8);
    auto* levelRow = new QHBoxLayout;
    levelRow->setContentsMargins(0, 0, 0, 0);
    levelRow->setSpacing(8);
    auto* levelCaption = new QLabel(tr("等级"), m_settings);
    levelCaption->setFixedWidth(70);
    Theme::SetStyle(levelCaption, "color:@text; font:12px;");
    m_level = new DarkComboBox(m_settings);
    m_level->setObjectName("enhanceLevelComboBox");
    // The index is the level less one: entry 0 is level 1 and entry 1 is level 2. The handlers and
    // SyncFromClips convert by this rule, so the order must stay.
    m_level->addItems({tr("高清"), tr("超清")});
    m_level->setCurrentIndex(0);
    levelRow->addWidget(levelCaption);
    levelRow->addWidget(m_level, 1);
    settings->addLayout(levelRow);
    m_status = new QLabel(m_settings);
    m_status->setObjectName("enhanceStatusLabel");
    m_status->setWordWrap(true);
    Theme::SetStyle(m_status, kStatusStyle);
    m_status->hide();
    settings->addWidget(m_status);
    m_progress = new QProgressBar(m_settings);
    m_progress->setObjectName("enhanceProgressBar");
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    Theme::SetStyle(m_progress, kBarStyle);
    m_progress->hide();
    settings->addWidget(m_progress);
    m_settings->hide();
    column->addWidget(m_settings);

    m_gate = new ProcessButtonWidget({}, &m_page);
    m_gate->hide();

    connect(m_enable, &QCheckBox::stateChanged, this, &EnhanceSection::OnEnhanceToggled);
    connect(m_level, &QComboBox::currentIndexChanged, this, &EnhanceSection::OnEnhanceLevelChanged);
    // The queue is shared, so updates for clips that are not bound can arrive as well and are
    // dropped. With this section as the context object, the connection ends when it is destroyed.
    connect(&EnhanceTaskQueue::Instance(), &EnhanceTaskQueue::taskUpdated, this, [this](const QString& id) {
        for (U7TrackClip* clip : m_page.Clips()) {
            if (clip->GetIDString() == id) {
                RefreshEnhanceStatus();
                return;
            }
        }
    });
}

// Tries the draft's resource folder, then "Medias" under the draft's project path, then "Medias"
// under the cutter's project path. The first one that is set gets the "enhance" subfolder.
QString EnhanceSection::EnhanceOutputDir()
{
    const U7DraftResourceMgr& draft = U7DraftResourceMgr::GetInstance();
    QString media = draft.GetDraftResourceDir();
    if (media.isEmpty() && !draft.GetProjectPath().isEmpty())
        media = QDir(draft.GetProjectPath()).filePath("Medias");
    if (media.isEmpty() && !U7Cutter::Instance().GetProjectPath().isEmpty())
        media = QDir(U7Cutter::Instance().GetProjectPath()).filePath("Medias");
    // Without this return the path would be relative, and the folder would be made in the working
    // directory.
    if (media.isEmpty())
        return {};
    const QString folder = QDir(media).filePath("enhance");
    QDir().mkpath(folder);
    return folder;
}

void EnhanceSection::SyncEnhanceSubWidgets()
{
    m_settings->setVisible(m_enable->checkState() == Qt::Checked);
}

void EnhanceSection::GiveUp()
{
    // What the tick started goes with it: its clips return to how they were before it, without the jobs it queued or
    // the copies that they have made since. The switch then shows what the clips are.
    std::vector<U7TrackClip*> started;
    for (U7TrackClip* clip : m_page.Clips()) {
        if (IsVisualMedia(clip) && m_startedByTick.contains(clip->GetIDString()))
            started.push_back(clip);
    }
    m_startedByTick.clear();
    // The copies that the tick's jobs made go too, but for one that was there before it or that another clip plays or
    // waits for.
    std::vector<std::pair<QString, QString>> made; // The copy, and the file that it was made of.
    // Collected before TakeBack, which puts the clips back on their own media; after it
    // PlayedFileOf would no longer name the copy.
    for (U7TrackClip* clip : started) {
        if (OwnEnhanceLevel(clip) >= 1 && !m_copiesBeforeTick.contains(PlayedFileOf(clip)))
            made.emplace_back(PlayedFileOf(clip), EnhanceSourceOf(clip));
    }
    TakeBack(started);
    // Runs after TakeBack, so clips that are back on their own media no longer count as users of
    // their copies. A clip that still plays its copy, for instance because clearing it returned
    // false, keeps the file.
    for (const U7TrackClip* other : U7Cutter::Instance().GetClips()) {
        if (!IsVisualMedia(other))
            continue;
        const bool waits = HasQueueEntry(other->GetIDString());
        // Say a copy of a.mp4 was made for clip A. It stays if clip B plays that copy, and also if
        // B has a queue entry with a.mp4 as its source, whatever level that job has.
        std::erase_if(made, [&](const auto& copy) {
            return copy.first == PlayedFileOf(other) || (waits && copy.second == EnhanceSourceOf(other));
        });
    }
    for (const auto& copy : made)
        QFile::remove(copy.first);
    m_copiesBeforeTick.clear();
    SyncFromClips();
}

void EnhanceSection::TakeBack(const std::vector<U7TrackClip*>& clips)
{
    // The jobs stop first: each clip's announcement refreshes the page, which would read a job still running as
    // enhancement that is on and tick the switch again.
    std::vector<QString> ids;
    for (U7TrackClip* clip : clips)
        ids.push_back(clip->GetIDString());
    EnhanceTaskQueue::Instance().CancelClips(ids);
    U7Cutter& cutter = U7Cutter::Instance();
    for (U7TrackClip* clip : clips) {
        if (OwnEnhanceLevel(clip) < 1)
            continue;
        bool cleared = false;
        if (auto* video = dynamic_cast<U7VideoClip*>(clip))
            cleared = video->ClearEnhancedMedia();
        else if (auto* sticker = dynamic_cast<U7DecalClip*>(clip))
            cleared = sticker->ClearEnhancedImage(cutter.GetPreviewSettings());
        if (cleared) {
            cutter.onClipPropertyChanged(clip);
            cutter.RefreshScene();
            cutter.Preview(cutter.GetCurTime());
        }
    }
}

// Ticking records the present state and then starts jobs. Unticking takes back each bound video
// and sticker, not just those of the last tick, and unlike GiveUp it removes no files itself.
void EnhanceSection::OnEnhanceToggled(int state)
{
    if (m_syncing)
        return;
    SyncEnhanceSubWidgets();
    if (state == Qt::PartiallyChecked)
        return;
    // A copy: an announcement may bind the page anew.
    const std::vector<U7TrackClip*> clips = m_page.Clips();
    if (state == Qt::Checked) {
        m_enable->setTristate(false);
        m_startedByTick.clear();
        m_copiesBeforeTick.clear();
        if (const QString folder = EnhanceOutputDir(); !folder.isEmpty()) {
            const QDir copies(folder);
            for (const QString& name : copies.entryList(QDir::Files))
                m_copiesBeforeTick.insert(copies.filePath(name));
        }
        // Must come before BeginEnhance: a queued clip has a queue entry, so IsEnhanced would be
        // true and the clip would be missing from the set. Clips enhanced earlier are left out, so
        // giving up does not touch them.
        for (U7TrackClip* clip : clips) {
            if (IsVisualMedia(clip) && !IsEnhanced(clip))
                m_startedByTick.insert(clip->GetIDString());
        }
        // Index 0 gives level 1 and index 1 gives level 2; an empty selection, index -1, would
        // give 0 and is raised to 1.
        BeginEnhance(std::max(1, m_level->currentIndex() + 1));
        return;
    }
    m_startedByTick.clear();
    std::vector<U7TrackClip*> visual;
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(visual), IsVisualMedia);
    TakeBack(visual);
    RefreshEnhanceStatus();
}

// While the switch is off or mixed, a new level just stays in the box until a tick reads it. Index
// -1 means that nothing is selected.
void EnhanceSection::OnEnhanceLevelChanged(int index)
{
    if (m_syncing || index < 0)
        return;
    if (m_enable->checkState() == Qt::Checked)
        BeginEnhance(index + 1);
}

// Each refusal ends in GiveUp, except when the section itself was closed during the wait and its
// members are gone. After a level change a refusal also takes back the clips of the last tick,
// unless ForgetTick came in between.
void EnhanceSection::BeginEnhance(int level)
{
    const QString title = tr("超清画质");
    if (!m_gate->checkProcessBtnClicked())
        return GiveUp();
    std::vector<EnhanceClipRequest> requests;
    bool skippedReversed = false;
    for (U7TrackClip* clip : m_page.Clips()) {
        if (auto* video = dynamic_cast<U7VideoClip*>(clip)) {
            if (video->IsReversePlay()) {
                skippedReversed = true;
                continue;
            }
            // The source is sent and not the file now played, so going from level 1 to level 2
            // does not enhance an enhanced copy.
            requests.push_back({clip->GetIDString(), video->GetEnhanceSourcePath(), level});
        } else if (auto* sticker = dynamic_cast<U7DecalClip*>(clip)) {
            requests.push_back({clip->GetIDString(), sticker->GetEnhanceSourcePath(), level});
        }
    }
    if (skippedReversed)
        Prompts::Information(&m_page, title, tr("请先关闭倒放，再使用超清画质"));
    // When reversed videos are the reason for the empty batch, the message above has already said
    // so and no second one appears.
    if (requests.empty()) {
        if (!skippedReversed)
            Prompts::Information(&m_page, title, tr("请选择视频或图片"));
        return GiveUp();
    }
    if (level > 1) {
        QString error;
        // The download waits in events, in which the page and this section with it may be closed.
        const QPointer<EnhanceSection> alive(this);
        const bool ready = EnsureUltraEnhanceModel(&m_page, &error);
        if (!alive)
            return;
        if (!ready) {
            if (!error.isEmpty())
                Prompts::Warning(&m_page, title, error);
            return GiveUp();
        }
    }
    const QString folder = EnhanceOutputDir();
    if (folder.isEmpty()) {
        Prompts::Warning(&m_page, title, tr("无法读取素材或草稿目录"));
        return GiveUp();
    }
    EnhanceTaskQueue::Instance().Enqueue(requests, folder);
    RefreshEnhanceStatus();
}

// Counts the jobs, then picks one of three displays. 1 processing and 2 queued: that job's text
// with a note on the rest, and its bar. 0 and 3, or 2 processing: the plain queue text without a
// bar. 0 and 0: a failure, or nothing.
void EnhanceSection::RefreshEnhanceStatus()
{
    const EnhanceTaskQueue& queue = EnhanceTaskQueue::Instance();
    int processing = 0;
    int queued = 0;
    QString processingId;
    std::optional<QString> failure;
    for (U7TrackClip* clip : m_page.Clips()) {
        if (!IsVisualMedia(clip))
            continue;
        const QString id = clip->GetIDString();
        switch (queue.GetState(id)) {
        case EnhanceTaskQueue::Processing:
            ++processing;
            processingId = id;
            break;
        case EnhanceTaskQueue::Queued: ++queued; break;
        // The first failure in clip order is kept, and it shows once no bound clip is processing
        // or queued.
        case EnhanceTaskQueue::Failed:
            if (!failure)
                failure = queue.StatusText(id);
            break;
        case EnhanceTaskQueue::None: break;
        }
    }
    if (processing == 1) {
        const QString text = queue.StatusText(processingId);
        m_status->setText(queued == 0 ? text : tr("%1，其余排队中").arg(text));
        m_status->show();
        m_progress->setValue(queue.GetProgress(processingId));
        m_progress->show();
    } else if (processing == 0 && queued == 0) {
        m_status->setText(failure.value_or(QString()));
        m_status->setVisible(failure.has_value());
        m_progress->hide();
    } else {
        m_status->setText(tr("排队中"));
        m_status->show();
        m_progress->setValue(0);
        m_progress->hide();
    }
}

void EnhanceSection::SyncFromClips()
{
    const EnhanceTaskQueue& queue = EnhanceTaskQueue::Instance();
    const std::vector<U7TrackClip*>& clips = m_page.Clips();
    m_syncing = true;
    const auto enhanced = PropertyMixedUi::CommonValue<bool>(clips, IsEnhanced);
    {
        // setCheckState would otherwise emit stateChanged and reach OnEnhanceToggled. The level
        // box is not blocked here; for it m_syncing does the same work.
        const QSignalBlocker blocker(m_enable);
        if (enhanced) {
            m_enable->setTristate(false);
            m_enable->setCheckState(*enhanced ? Qt::Checked : Qt::Unchecked);
        } else {
            m_enable->setTristate(true);
            m_enable->setCheckState(Qt::PartiallyChecked);
        }
    }
    // The level of a queue entry wins over that of the copy now played: a clip at level 1 with a
    // job for level 2 shows index 1.
    const auto level = PropertyMixedUi::CommonValue<int>(clips, [&queue](U7TrackClip* clip) {
        const QString id = clip->GetIDString();
        if (IsVisualMedia(clip) && HasQueueEntry(id))
            return queue.GetLevel(id);
        return OwnEnhanceLevel(clip);
    });
    // Level 0 means not enhanced and has no entry in the box, so the last choice stays, as it does
    // when the levels differ.
    if (level && *level > 0)
        PropertyMixedUi::ApplyComboIndex(m_level, *level - 1);
    m_syncing = false;
    // Called by hand, because OnEnhanceToggled, which does this for a user's click, was kept out
    // above.
    SyncEnhanceSubWidgets();
    RefreshEnhanceStatus();
}
