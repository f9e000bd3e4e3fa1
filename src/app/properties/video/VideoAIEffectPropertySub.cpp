/*
 * Runs a cloud restyle of the bound video clip from the button press to the replaced source. A
 * press fills m_submitting; the input is uploaded if it is local and then submitted, and the
 * accepted answer moves that record into m_running with a job that polls it. A finished state
 * leads to the result's address, a download into the draft and the replacement of the clip's
 * source, with the old source put in m_saved for a reset. Results of the waits come back as
 * callbacks that look their task and clip up again, since either may have gone meanwhile.
 */
#include "properties/video/VideoAIEffectPropertySub.h"

#include "api/CloudRecords.h"
#include "api/FileClient.h"
#include "api/GenerationClient.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7Material.h"
#include "clips/U7VideoClip.h"
#include "editing/U7Cutter.h"
#include "foundation/DraftWorkHold.h"
#include "foundation/U7FileUtility.h"
#include "kit/CloudJob.h"
#include "kit/FlowLayout.h"
#include "kit/Theme.h"
#include "kit/U7PixmapUtil.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/U7CheckBox.h"
#include "shell/controls/U7FixedPushButton.h"
#include "shell/controls/U7ProcessPushButton.h"

#include <QButtonGroup>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QRandomGenerator>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <mutex>

namespace {

/// Under the scene's lock, which keeps the play thread from drawing the clip while its media changes.
bool ReplaceUnderSceneLock(U7VideoClip& clip, const QString& path, std::int64_t start, std::int64_t rawDuration)
{
    const std::lock_guard lock(U7Cutter::Instance().Mutex());
    return clip.ReplaceSource(path, start, rawDuration);
}

// The key is what the service knows the style by, and the label is the text under its tile. The
// label is translated when it is used, not here.
struct Style {
    const char* key;
    const char* label;
};

// This table also filters the service's list: an offered style whose key is not here gets no tile.
constexpr std::array kStyles{
    Style{"Anime", QT_TRANSLATE_NOOP("VideoAIEffectPropertySub", "动漫风格")},
    Style{"Illustration", QT_TRANSLATE_NOOP("VideoAIEffectPropertySub", "插画风格")},
    Style{"Realistic", QT_TRANSLATE_NOOP("VideoAIEffectPropertySub", "写实风格")},
};

constexpr std::array kWaitingPhrases{
    QT_TRANSLATE_NOOP("VideoAIEffectPropertySub", "正在出图"),
    QT_TRANSLATE_NOOP("VideoAIEffectPropertySub", "正在渲染"),
    QT_TRANSLATE_NOOP("VideoAIEffectPropertySub", "正在与管道通信"),
    QT_TRANSLATE_NOOP("VideoAIEffectPropertySub", "正在与模型对话"),
    QT_TRANSLATE_NOOP("VideoAIEffectPropertySub", "正在努力工作"),
};

/// The service's codes.
constexpr int kQueued = 2;

constexpr int kTileSize = 120;
constexpr int kTileRadius = 10;
constexpr int kMoveMs = 250;
constexpr int kStatusGap = 8;

QString Tr(const char* text)
{
    return QCoreApplication::translate("VideoAIEffectPropertySub", text);
}

QString WaitingPhrase()
{
    // bounded(n) gives 0 to n - 1, so the index stays inside the array whatever its length.
    return Tr(kWaitingPhrases[QRandomGenerator::global()->bounded(static_cast<int>(kWaitingPhrases.size()))]);
}

} // namespace

VideoAIEffectPropertySub::VideoAIEffectPropertySub(QWidget* parent)
    : PropertyContentWidgetBase(PropertyPageId::Video_AIEffect, parent)
{
    // The content is built as an argument of this call, so the check box, the reset button and the
    // style area exist for the lines below. The style flow in particular needs its area to be
    // there.
    SetupUI(SetupContentUI(), tr("Apply Effect"));
    m_styleGroup = new QButtonGroup(this);
    m_styleGroup->setExclusive(true);
    m_styleFlow = new FlowLayout(m_styleArea, true, false);
    m_styleFlow->setAnimation(kMoveMs, QEasingCurve::OutQuad);
    m_reset->setIcon(QIcon(Theme::Icon("Reset.png")));
    m_reset->setFixedSize(20, 20);
    m_reset->setToolTip(tr("还原"));
    // The button starts off to match the unticked box. It is tested for null wherever the page
    // uses it without having passed such a test earlier.
    if (ProcessButton())
        ProcessButton()->setEnabled(false);

    connect(m_checkBox, &QCheckBox::stateChanged, this, &VideoAIEffectPropertySub::onCheckBoxStateChanged);
    if (ProcessButton())
        connect(ProcessButton(), &QPushButton::clicked, this, &VideoAIEffectPropertySub::onApplyBtnClicked);
    connect(m_reset, &QPushButton::clicked, this, &VideoAIEffectPropertySub::onResetBtnClicked);
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    connect(app, &U7VideoApp::submitTransferFinished, this, &VideoAIEffectPropertySub::onSubmitTransferFinished);
    connect(app, &U7VideoApp::getStyleListFinished, this, &VideoAIEffectPropertySub::onStyleListFinished);
    UpdateResetButton();
}

QWidget* VideoAIEffectPropertySub::SetupContentUI()
{
    auto* content = new QWidget(this);
    content->setObjectName("VideoAIEffectPropertySubClass");
    auto* column = new QVBoxLayout(content);
    column->setObjectName("verticalLayout");
    column->setSpacing(0);
    column->setContentsMargins(12, 0, 12, 0);

    auto* header = new QHBoxLayout;
    header->setObjectName("horizontalLayout_4");
    header->setSpacing(0);
    header->setContentsMargins(12, 0, 12, 0);
    m_checkBox = new U7CheckBox(content);
    m_checkBox->setObjectName("checkBox");
    m_checkBox->setText(tr("AI特效"));
    m_checkBox->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(m_checkBox, "color:@text;");
    header->addWidget(m_checkBox);
    header->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_status = new QLabel(content);
    m_status->setObjectName("label_status");
    Theme::SetStyle(m_status, "color:@text;");
    header->addWidget(m_status);
    // The state, such as "Done", keeps clear of the reset icon after it.
    header->addSpacing(kStatusGap);
    m_reset = new U7FixedPushButton(content);
    m_reset->setObjectName("pushButton_reset");
    m_reset->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_reset->setMinimumSize(5, 5);
    m_reset->setCursor(Qt::PointingHandCursor);
    m_reset->setFlat(true);
    header->addWidget(m_reset);
    column->addLayout(header);

    m_styleArea = new QWidget(content);
    m_styleArea->setObjectName("widget");
    m_styleArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Hidden to match the unticked box; onCheckBoxStateChanged shows it.
    m_styleArea->hide();
    column->addWidget(m_styleArea);

    auto* foot = new QHBoxLayout;
    foot->setObjectName("horizontalLayout");
    foot->setSpacing(0);
    foot->setContentsMargins(12, 0, 12, 0);
    foot->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    column->addLayout(foot);
    return content;
}

VideoAIEffectPropertySub::~VideoAIEffectPropertySub()
{
    // A restyled file still on its way is not waited for.
    m_stop.request_stop();
}

void VideoAIEffectPropertySub::showEvent(QShowEvent* event)
{
    PropertyContentWidgetBase::showEvent(event);
    // Asked for when first needed, and again after a list that brought no style.
    if (!m_stylesAsked && m_styleGroup->buttons().isEmpty()) {
        // Set before the request, so that hiding and showing the page while the list is on its way
        // does not ask for it twice. onStyleListFinished clears it.
        m_stylesAsked = true;
        U7VideoApp::GetU7VideoApp()->getStyleList();
    }
}

void VideoAIEffectPropertySub::BindTrackClip(U7TrackClip* clip)
{
    auto* video = dynamic_cast<U7VideoClip*>(clip);
    // Only the id is kept, so a clip that is deleted later leaves no dangling pointer here. A clip
    // that is not a video gives an empty id, which counts as nothing bound.
    m_clipId = video ? video->GetIDString() : QString();
    UpdateResetButton();
}

void VideoAIEffectPropertySub::UnbindTrackClip()
{
    m_clipId.clear();
    UpdateResetButton();
}

void VideoAIEffectPropertySub::UpdateClipProperty(U7TrackClip* /*clip*/)
{
    UpdateResetButton();
}

U7VideoClip* VideoAIEffectPropertySub::BoundClip() const
{
    if (m_clipId.isEmpty())
        return nullptr;
    // Looked up at each call, and cast again, so that callers get null both for a clip that has
    // gone and for an id that no longer names a video clip.
    return dynamic_cast<U7VideoClip*>(U7Cutter::Instance().FindClip(m_clipId));
}

void VideoAIEffectPropertySub::UpdateResetButton()
{
    // The keys of m_saved are ids of clips that were bound when the button was pressed, so an
    // empty id is not among them and the reset is off while nothing is bound.
    m_reset->setEnabled(m_saved.contains(m_clipId));
}

void VideoAIEffectPropertySub::onCheckBoxStateChanged(int state)
{
    const bool on = state == Qt::Checked;
    // Ticking the box must not free the button while a submission is unanswered, since
    // m_submitting holds one at a time. Tasks that are already being polled do not count here, so
    // another one can be started beside them.
    if (ProcessButton())
        ProcessButton()->setEnabled(on && !m_submitting);
    m_styleArea->setVisible(on);
}

void VideoAIEffectPropertySub::onStyleListFinished(int /*code*/, const QString& /*message*/,
                                                   const std::vector<TransferStyleInfo>& styles)
{
    m_stylesAsked = false;
    // Tiles are built once. A later list, for example one that another part of the program asked
    // for, would otherwise add each style a second time.
    if (!m_styleGroup->buttons().isEmpty())
        return;
    for (const TransferStyleInfo& offered : styles) {
        const QString& key = offered.style;
        const auto style =
            std::find_if(kStyles.begin(), kStyles.end(), [&](const Style& each) { return key == each.key; });
        if (style == kStyles.end())
            continue;
        const QImage image = QImage::fromData(offered.picture);
        addStyleItem(Tr(style->label), image);
    }
}

void VideoAIEffectPropertySub::addStyleItem(const QString& label, const QImage& image)
{
    auto* tile = new QWidget(m_styleArea);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* button = new U7FixedPushButton(tile);
    button->setObjectName("style_" + label);
    button->setCheckable(true);
    button->setFixedSize(kTileSize, kTileSize);
    const QSize size(kTileSize, kTileSize);
    button->setIcon(U7PixmapUtil::CreateRoundedPixmap(QPixmap::fromImage(image), size, kTileRadius, Qt::transparent)
                        .scaled(button->size()));
    button->setIconSize(size);
    Theme::SetStyle(button, "QPushButton { color:@text; background-color:@panel; border:none; border-radius:10px; }"
                            "QPushButton:checked { border:5px solid @accent; }");
    // The group is exclusive, so checking this tile unchecks the one before it. The group is also
    // what showEvent and onStyleListFinished look at to see whether tiles exist.
    m_styleGroup->addButton(button);
    column->addWidget(button);
    auto* caption = new QLabel(label, tile);
    caption->setAlignment(Qt::AlignCenter);
    Theme::SetStyle(caption, "color:@text; background-color:transparent; border-radius:10px;");
    column->addWidget(caption);
    connect(button, &QPushButton::pressed, this, [this, label] { setStyle(label); });
    m_styleFlow->addWidget(tile);
}

void VideoAIEffectPropertySub::setStyle(const QString& label)
{
    // The tile hands over its shown label, and the key is found again by translating each label of
    // the table and comparing. This needs the translation to be the same as when the tile was
    // made; with no match the style chosen before stays.
    for (const Style& style : kStyles) {
        if (Tr(style.label) != label)
            continue;
        m_styleKey = style.key;
        m_styleLabel = label;
        qDebug() << "style switched " << m_styleKey;
        return;
    }
}

void VideoAIEffectPropertySub::SetStatus(const QString& text)
{
    m_status->setText(text);
}

void VideoAIEffectPropertySub::SetButton(const QString& text, bool enabled)
{
    if (!ProcessButton())
        return;
    ProcessButton()->setText(text);
    ProcessButton()->setEnabled(enabled);
}

void VideoAIEffectPropertySub::onApplyBtnClicked()
{
    U7VideoClip* clip = BoundClip();
    // Nothing is submitted without a chosen style, a bound video clip and a free submission slot.
    // The last test also covers a press that comes before the button has been turned off.
    if (m_styleKey.isEmpty() || !clip || m_submitting)
        return;
    const QList<qint64> range = clip->GetClipStartEnd();
    const QString path = clip->GetFilepath();
    // Filled before any call goes out, because onSubmitTransferFinished takes an answer as its own
    // only while this is set. The clip's id and source are fixed now, so binding another clip
    // during the upload does not change where the result goes.
    m_submitting.emplace();
    m_submitting->clipId = m_clipId;
    // The trim is kept as a start and a duration, which is the form ReplaceSource takes: a range
    // of 2000 to 5000 becomes start 2000 and duration 3000. value() gives 0 for an entry that is
    // missing.
    m_submitting->before = {path, range.value(0), range.value(1) - range.value(0)};
    SetButton(ProcessButton()->text(), false);
    // A source that is already a web address is submitted as it is. For a local file the input is
    // the id of the uploaded resource, written as text.
    if (path.startsWith("http"))
        return Submit(path, range);
    m_waits.Run([path] { return U7FileTimeUtil::uploadFile(path); },
                [this, range](int resourceId) { OnUploaded(resourceId, range); });
}

void VideoAIEffectPropertySub::OnUploaded(int resourceId, const QList<qint64>& range)
{
    SetStatus(tr("正在拉起任务队列，请稍后"));
    const auto checked = [this, resourceId, range](const ResourceCheckInfo& check) {
        if (!check.reply.Accepted()) {
            // Nothing was submitted, so no answer will come to empty this. Left set, it would
            // block each later press.
            m_submitting.reset();
            SetStatus(tr("上传文件失败"));
            SetButton(tr("应用效果"), m_checkBox->isChecked());
            return;
        }
        Submit(QString::number(resourceId), range);
    };
    // A failed upload has nothing to check, so it goes straight to the failure branch with an
    // empty reply. This counts on a default reply not being accepted.
    if (resourceId <= 0)
        return checked(ResourceCheckInfo());
    m_waits.Run([resourceId] { return U7VideoApp::GetU7VideoApp()->Files().CheckResource(resourceId); }, checked);
}

void VideoAIEffectPropertySub::Submit(const QString& input, const QList<qint64>& range)
{
    // The worker gets copies of the range and the style, read here on the GUI thread, and touches
    // no member of the page. Its returned value carries nothing; the callback only needs to know
    // that the call has come back.
    m_waits.Run(
        [input, start = range.value(0), end = range.value(1), style = m_styleKey] {
            U7VideoApp::GetU7VideoApp()->submitTransferTask(input, start, end, style, false);
            return true;
        },
        [this](bool) {
            // The call's answer comes before this, except for a refused login, whose answer is the login alone:
            // nothing would ever come for the submission.
            if (!m_submitting)
                return;
            m_submitting.reset();
            SetStatus(tr("服务升级中..."));
            SetButton(tr("应用效果"), m_checkBox->isChecked());
        });
}

void VideoAIEffectPropertySub::onSubmitTransferFinished(int code, const QString& result, const QString& /*message*/,
                                                        const QString& /*clientId*/)
{
    // Only the answer to this page's own submission; there is one at a time.
    if (!m_submitting)
        return;
    // Taking the record out empties m_submitting in the same step. The callback in Submit then
    // finds nothing to do, and an answer to somebody else's submission that follows is ignored.
    auto task = std::make_shared<Task>(*std::exchange(m_submitting, std::nullopt));
    // The meaning of the result depends on the code: with 0 it is the task's id, and with the
    // queued code it is the number of tasks ahead, which goes into the message below.
    if (code == 0 && !result.isEmpty()) {
        task->taskId = result;
        task->job = std::make_shared<CloudJob<QString>>(this);
        // The task holds its job and the job's steps hold the task: the cycle ends with the task.
        const std::weak_ptr<Task> polled = task;
        task->job->Start(
            {.poll = CloudJob<QString>::Poll{.ask =
                                                 [this, polled](const QString&, const CloudJob<QString>::Turn& turn) {
                                                     if (const auto task = polled.lock())
                                                         Poll(task, turn);
                                                 },
                                             .period = CloudJobTimes::Get(CloudJobTimes::EffectPoll),
                                             .limit = CloudJobTimes::Get(CloudJobTimes::LongPollLimit)},
             .id = result,
             .givenUp = tr("生成失败"),
             .name = "AI effect"},
            [this, polled](const CloudJob<QString>::End& end) {
                const auto task = polled.lock();
                // A job that is done carries the text to show as its result, and one that failed
                // or ran out of time carries it in its words. A cancelled one leaves the status
                // and the button alone.
                if (task && end.kind != CloudJob<QString>::End::Cancelled)
                    EndTask(task, end.IsDone() ? end.result : end.words);
            });
        // The callbacks hold the task weakly, so this list is what keeps it alive once the
        // function returns. Without it the next lock() would find nothing and the polling would
        // stop without a word.
        m_running.append(task);
        SetButton(ProcessButton()->text(), false);
        return;
    }
    // A refused submission leaves nothing to wait for. The button stays off until the user turns the effect off and on
    // again, so that a queue or a service being upgraded is not pressed into at once.
    SetStatus(code == kQueued ? tr("排队中，前方还有%1个任务。").arg(result) : tr("服务升级中..."));
    SetButton(tr("应用效果"), false);
}

void VideoAIEffectPropertySub::Poll(const std::shared_ptr<Task>& task, const CloudJob<QString>::Turn& turn)
{
    // The answers hold the task weakly: what ends it (and its job's timers) must end on the GUI thread.
    const std::weak_ptr<Task> polled = task;
    m_waits.Run([taskId = task->taskId] { return U7VideoApp::GetU7VideoApp()->Generations().TransferStatus(taskId); },
                [this, polled, turn](const std::optional<TransferTaskStatus>& state) {
                    if (const auto task = polled.lock(); task && turn.Current())
                        OnState(task, turn, state);
                });
}

// Each path answers the turn once, with a failure, with progress or with still running, or passes
// it on to FetchResult, which answers it later. A path that did neither would leave the job
// without a next step.
void VideoAIEffectPropertySub::OnState(const std::shared_ptr<Task>& task, const CloudJob<QString>::Turn& turn,
                                       const std::optional<TransferTaskStatus>& state)
{
    if (!state)
        return turn.Fail(tr("生成失败"), "the state could not be read");
    // Progress runs from 0 to 1, so 0.5 is shown as 50% after a random phrase. For a queued task
    // the text is replaced just below.
    SetStatus(WaitingPhrase() + QString::number(state->progress * 100) + "%");
    // Only a rise counts: a figure that went back and forth would otherwise keep a stuck job waiting for ever.
    const bool moved = state->reply.Accepted() && state->progress > task->progress;
    // This keeps the highest figure so far: of the accepted reports 0.3, 0.5, 0.4 and 0.5, only
    // the first two count as a rise.
    if (moved)
        task->progress = state->progress;

    // Tested before Accepted(), so that waiting in the queue is not taken for a refusal, which
    // would end the task.
    if (state->reply.code == kQueued) {
        SetStatus(tr("排队中，前方还有%1个任务").arg(state->tasksAhead));
        SetButton(tr("正在排队..."), false);
        return moved ? turn.Progressed() : turn.StillRunning();
    }
    if (!state->reply.Accepted())
        return turn.Fail(tr("生成失败"), "the service refused: " + state->reply.msg);
    if (!state->finished) {
        SetButton(tr("正在生成..."), false);
        return moved ? turn.Progressed() : turn.StillRunning();
    }
    const std::weak_ptr<Task> polled = task;
    // The finished state does not bring the address, so it is asked for in a second call. The turn
    // stays open meanwhile.
    m_waits.Run([taskId = task->taskId] { return U7VideoApp::GetU7VideoApp()->Generations().TransferResult(taskId); },
                [this, polled, turn](const TransferResultInfo& result) {
                    if (const auto task = polled.lock(); task && turn.Current())
                        FetchResult(task, turn, result);
                });
}

void VideoAIEffectPropertySub::FetchResult(const std::shared_ptr<Task>& task, const CloudJob<QString>::Turn& turn,
                                           const TransferResultInfo& reply)
{
    const QString& address = reply.result;
    // These early ends use Done even for bad news, because the job's result is simply the status
    // text that EndTask shows.
    if (!address.startsWith("http"))
        return turn.Done(tr("生成失败"));
    // Checked before the download to spare it when the clip has gone. ApplyResult checks again, as
    // the clip can also go while the file is on its way.
    if (!U7Cutter::Instance().FindClip(task->clipId)) {
        qDebug() << "The restyled clip is gone; its result is dropped:" << U7FileUtility::ShownFile(address);
        return turn.Done(tr("片段已删除，未应用效果"));
    }
    // Fetched into the draft, so that the draft does not depend on the service to play. The download starts here,
    // where the media cache starts its downloads, and is waited for on the worker.
    const U7Material result(ResourceType::Video, address, QFileInfo(QUrl(address).path()).completeBaseName(),
                            ResourceSubType::Network);
    CloudMediaManager& cache = CloudMediaManager::GetInstance();
    cache.TryGetLocalFilePath(&result, false);
    const std::weak_ptr<Task> fetched = task;
    // The material and the stop token are copied into the worker's step, so it does not depend on
    // this function's locals or on the page's members.
    m_waits.Run(
        [result, stop = m_stop.get_token()] {
            const QString cached = CloudMediaManager::GetInstance().TryGetLocalFilePath(&result, true, stop);
            // An empty path, or the original address handed back, means that there is no local
            // file. The empty text returned for it fails the file test in ApplyResult and ends as
            // a failed generation.
            if (cached.isEmpty() || cached == result.GetOriginalFilePath())
                return QString();
            // The cache is trimmed, so a draft must not point into it.
            const QString copy = U7DraftResourceMgr::GetInstance().ToDraftResource(cached);
            // Getting the cached path back means that no copy was made in the draft, so it counts
            // as a failure too.
            return copy == cached ? QString() : copy;
        },
        [this, fetched, turn](const QString& file) {
            // A result that comes while an export reads the draft goes on its clip after it.
            DraftWorkHold::WhenFree(this, [this, fetched, turn, file] {
                // Tested once more, because the wait for the export can be long enough for the
                // task to end or its turn to pass.
                if (const auto task = fetched.lock(); task && turn.Current())
                    turn.Done(ApplyResult(*task, file));
            });
        });
}

QString VideoAIEffectPropertySub::ApplyResult(const Task& task, const QString& file)
{
    // Covers the empty path of a failed fetch as well as a file that has vanished since.
    if (!QFileInfo(file).isFile())
        return tr("生成失败");
    // The clip may have gone while the file came.
    auto* clip = dynamic_cast<U7VideoClip*>(U7Cutter::Instance().FindClip(task.clipId));
    if (!clip)
        return tr("片段已删除，未应用效果");
    // The result is the restyled range alone, so the clip plays all of it. A source that does not open leaves the
    // clip as it was.
    if (!ReplaceUnderSceneLock(*clip, file, 0, 0))
        return tr("生成失败");
    // Saved only after the replacement has worked, so a failed one does not enable the reset. A
    // second result replaces the entry: if it was submitted after the first was applied, reset
    // goes back to the first result and not to the earliest source.
    m_saved[task.clipId] = task.before;
    Announce(clip);
    return tr("生成完成");
}

// The raw pointer in the queued step is used for comparison alone. The list still holds the task
// until that step runs, so its address cannot have passed to a newer task by then.
void VideoAIEffectPropertySub::EndTask(const std::shared_ptr<Task>& task, const QString& status)
{
    // Released later: this may run inside the job's own step.
    QMetaObject::invokeMethod(
        this,
        [this, ended = task.get()] { m_running.removeIf([ended](const auto& each) { return each.get() == ended; }); },
        Qt::QueuedConnection);
    SetStatus(status);
    // The button comes back only if the box is still ticked, the same rule as in
    // onCheckBoxStateChanged.
    SetButton(tr("应用效果"), m_checkBox->isChecked());
    UpdateResetButton();
}

void VideoAIEffectPropertySub::onResetBtnClicked()
{
    U7VideoClip* clip = BoundClip();
    const auto saved = m_saved.constFind(m_clipId);
    if (!clip || saved == m_saved.cend())
        return;
    // On failure the saved source stays in the map, so the reset can be pressed again.
    if (!ReplaceUnderSceneLock(*clip, saved->path, saved->start, saved->rawDuration)) {
        SetStatus(tr("还原失败"));
        return;
    }
    // Removed only now, because the iterator's path, start and duration are read above and
    // removing the entry ends the iterator. With the entry gone, UpdateResetButton turns the
    // button off.
    m_saved.remove(m_clipId);
    SetStatus({});
    Announce(clip);
    UpdateResetButton();
}

void VideoAIEffectPropertySub::Announce(U7TrackClip* clip)
{
    U7Cutter& cutter = U7Cutter::Instance();
    cutter.onClipPropertyChanged(clip);
    // A new source may be of another length, and so may the film.
    cutter.RefreshLength();
    cutter.RefreshScene();
    // Drawn last, at the time where the play head already is, so that the frame comes from the new
    // source and the refreshed scene.
    cutter.Preview(cutter.GetCurTime());
}
