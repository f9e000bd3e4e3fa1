/*
 * Shows the plan card and, below it, one item for each suite being generated, the newest first. An
 * item uploads the product photos, submits one prompt per picture as a group, polls the tasks it
 * got back and downloads their pictures into tiles. Each step starts from the answer to the one
 * before, and a failure before the tasks exist ends all tiles together. Tiles, titles,
 * descriptions and task ids are tied by position, so their order must stay the same throughout.
 * Finished and failed tasks are counted to decide when the pictures can be saved together.
 */
#include "ai/image/agent/SuiteResultWidget.h"

#include "ai/image/PictureTaskList.h"
#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/agent/SuiteCardParts.h"
#include "ai/image/agent/SuiteGenerateWidget.h"
#include "api/CloudRecords.h"
#include "clipmodel/CloudMediaManager.h"
#include "foundation/BackgroundTaskManager.h"
#include "kit/FlowLayout.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "services/BackgroundUploadTask.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/U7ScrollArea.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr char kGenIdPrefix[] = "SuiteResult_";
constexpr char kGroupType[] = "ProductImageSet";
constexpr QSize kTileSize{300, 300};
/// The order of the tags; the model's keeps its first text.
enum Tag { ModelTag, ResolutionTag, RatioTag, PlatformTag, MarketTag, LanguageTag, StyleTag, TagCount };
// In the order of the Tag enum, because SetupUI makes the labels from this list and
// SetGenerateInfo finds them again by the enum's values.
constexpr const char* kFirstTags[TagCount] = {"Nano Banana 2", "2k",      "1:1",         "TikTok Shop",
                                              "United States", "English", "美式后院烧烤"};

// May be empty, so each caller checks it before calling the service.
QString Token(QWidget* parent)
{
    return U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(parent);
}

} // namespace

// m_answers is the context object handed to the submission and the polls. Deleting it cuts off
// their answers while the item itself still lives.
SuiteResultItem::SuiteResultItem(QWidget* parent) : GenerationResultInterface(parent), m_answers(new QObject(this))
{
    SetupUI();
}

void SuiteResultItem::SetupUI()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    for (const char* text : kFirstTags)
        m_tags.append(SuiteTag(QString::fromUtf8(text), this));
    const SuiteCardHead head = AddSuiteCardHead(layout, this, m_tags, "suiteResultHeader", "suiteResultDelete");
    m_header = head.title;

    auto* photoRow = new QHBoxLayout;
    photoRow->setSpacing(8);
    m_thumbnails = new QHBoxLayout;
    photoRow->addLayout(m_thumbnails, 1);
    m_download = new QPushButton(tr("一键下载"), this);
    m_download->setObjectName("suiteDownloadAll");
    // Stays off until UpdateDownloadButton finds that all tasks have ended.
    m_download->setEnabled(false);
    Theme::SetStyle(m_download, "QPushButton { background: @control; border: 1px solid @outline; border-radius: 6px; "
                                "padding: 6px 12px; color: @text; font-size: 12px; } QPushButton:hover { "
                                "background: @hover; } QPushButton:disabled { color: @idleText; }");
    photoRow->addWidget(m_download, 0, Qt::AlignBottom);
    layout->addLayout(photoRow);

    auto* pictures = new QWidget(this);
    pictures->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Theme::SetStyle(pictures, "background: transparent;");
    m_pictures = new FlowLayout(pictures);
    m_pictures->setHorizontalSpacing(12);
    m_pictures->setVerticalSpacing(12);
    m_pictures->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(pictures, 1);

    connect(head.dustbin, &QPushButton::clicked, this, &SuiteResultItem::deleteResultItem);
    connect(m_download, &QPushButton::clicked, this, &SuiteResultItem::onDownloadImages);
}

// Copies everything, so a later change on the plan card does not reach this suite. Must run before
// StartGenerate, which makes its tiles from these lists. The tags show the choices through Tr,
// while the prompts use the texts as stored.
void SuiteResultItem::SetGenerateInfo(const SuiteGenerateSetting& setting, const QList<QString>& titles,
                                      const QList<QString>& descriptions, const std::pair<int, int>& size)
{
    m_setting = setting;
    m_titles = titles;
    m_descriptions = descriptions;
    m_size = size;
    m_header->setText(ShortProductText(setting.productInfo));
    m_tags[ResolutionTag]->setText(setting.resolution);
    m_tags[RatioTag]->setText(setting.ratio);
    m_tags[PlatformTag]->setText(Tr(setting.platform.toUtf8()));
    m_tags[MarketTag]->setText(Tr(setting.market.toUtf8()));
    m_tags[LanguageTag]->setText(Tr(setting.language.toUtf8()));
    m_tags[StyleTag]->setText(setting.style.value(0));
    m_tags[StyleTag]->setVisible(!setting.style.isEmpty());
    ShowSuitePhotos(m_thumbnails, setting.images, this);
}

// Meant to run once per item: it appends the tiles and starts the upload. The photos go first
// because the submission needs their resource ids.
void SuiteResultItem::StartGenerate()
{
    for (int index = 0; index < m_titles.size(); ++index) {
        auto* card = new QWidget;
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(0, 0, 0, 0);
        cardLayout->setSpacing(12);
        auto* title = new QLabel(m_titles[index], card);
        Theme::SetStyle(title, "color: @text; font-size: 16px; font-weight: bold; background: transparent;");
        // value() gives an empty text where the descriptions are fewer than the titles.
        auto* description = new QLabel(m_descriptions.value(index), card);
        description->setWordWrap(true);
        description->setFixedWidth(kTileSize.width());
        Theme::SetStyle(description, "color: @mutedText; font-size: 14px; background: transparent;");
        auto* tile = new ImageResultImage(card);
        tile->setObjectName(QString("suiteTile_%1").arg(index));
        tile->setFixedSize(kTileSize);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        Theme::SetStyle(tile, "background-color: @panel; border: 1px solid @outline; border-radius: 8px;");
        cardLayout->addWidget(title);
        cardLayout->addWidget(description);
        cardLayout->addWidget(tile, 1);
        m_tiles.append(tile);
        m_pictures->addWidget(card);
    }
    // Names this upload. onUploadFinished compares the id in the answer with it, and the
    // submission carries it too.
    m_id = kGenIdPrefix + QString::number(mGenId++);
    auto* task = new BackgroundUploadTask(m_id);
    task->setUploadFiles(m_setting.images);
    connect(task, &BackgroundTask::taskFinished, this, &SuiteResultItem::onUploadFinished, Qt::QueuedConnection);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

// Ends the suite as a whole. The count is set, not added to, so tiles that had failed before are
// not counted twice. Clearing m_submitting makes onSubmitted ignore an answer that still arrives.
void SuiteResultItem::FailAll(const QString& text)
{
    m_submitting = false;
    for (ImageResultImage* tile : m_tiles)
        tile->setFailed(true, text);
    m_failedCount = static_cast<int>(m_tiles.size());
}

void SuiteResultItem::onUploadFinished(int code, const QString& msg, const QVariant& data)
{
    // The id of the upload comes in a different argument each way: in data on a failure, where msg
    // is the error text, and in msg on success, where data is the list of resource ids.
    if (code != 0) {
        if (data.toString() == m_id)
            FailAll(msg.isEmpty() ? tr("资源上传失败") : msg);
        return;
    }
    std::vector<int> resourceIds;
    for (const QVariant& id : data.toList())
        resourceIds.push_back(id.toInt());
    if (msg != m_id)
        return;
    const QString token = Token(this);
    if (token.isEmpty()) {
        // Nothing would answer: the tiles say why the suite stopped.
        FailAll(tr("请先登录"));
        return;
    }
    QStringList prompts;
    // One prompt per picture, in the order of the tiles: the answer's task ids are matched to the
    // tiles by position alone.
    for (const QString& description : m_descriptions) {
        prompts.append(QString::fromUtf8("现有商品信息如下:") + m_setting.productInfo +
                       QString::fromUtf8("现在需要生成一张宣传该商品的广告图，该图的描述如下：") + description +
                       QString::fromUtf8("该商品广告图针对") + m_setting.market +
                       QString::fromUtf8("市场，图片中的文案请使用") + m_setting.language +
                       QString::fromUtf8("语言。"));
    }
    // Set before the call, so that an answer is accepted however early it comes.
    m_submitting = true;
    const bool sent = U7VideoApp::GetU7VideoApp()->ImageAgent().SubmitGroup(
        kGroupType, prompts, m_size.first, m_size.second, resourceIds, token, m_id, m_answers,
        [this](const cloud::AsyncAnswer<cloud::ImageAgentSubmission>& answer) { onSubmitted(answer); });
    // A submission that was not sent is ended here, since no answer can be counted on.
    if (!sent)
        FailAll(tr("提交任务失败"));
}

void SuiteResultItem::onSubmitted(const cloud::AsyncAnswer<cloud::ImageAgentSubmission>& answer)
{
    // Takes one answer per submission: after the first, or after FailAll, further ones are
    // dropped.
    if (!m_submitting)
        return;
    m_submitting = false;
    if (answer.LoginExpired()) {
        FailAll(tr("请先登录"));
        return;
    }
    const QString& msg = answer.message;
    const std::vector<int>& ids = answer.record.taskIds;
    if (answer.code != 0 || ids.empty()) {
        FailAll(tr("提交任务失败:%1").arg(msg));
        return;
    }
    // Kept for deleteResultItem, which asks the service to delete the group only when there is
    // such a code.
    m_groupCode = answer.record.groupCode;
    QList<QString> pending;
    // Bounded by both counts. With seven tiles and five ids, tiles 0 to 4 are queued, and the loop
    // below fails tiles 5 and 6 and counts them.
    for (int index = 0; index < static_cast<int>(ids.size()) && index < m_tiles.size(); ++index) {
        m_taskPictures[ids[index]] = index;
        m_tiles[index]->setFailed(false, tr("排队中"));
        pending.append(QString::number(ids[index]));
    }
    // Pictures the service took no task for have ended.
    for (int index = static_cast<int>(ids.size()); index < m_tiles.size(); ++index) {
        m_tiles[index]->setFailed(true, tr("提交任务失败:%1").arg(msg));
        ++m_failedCount;
    }
    // Hands over the ids that onUpdate is to poll; they leave again through ItemFinished when
    // their task ends.
    AddNewItems(pending, false, false);
}

void SuiteResultItem::onUpdate(const QList<QString>& ids)
{
    PollPictureTasks(ids, m_answers, [this](const cloud::AsyncAnswer<PictureAgentTaskInfo>& answer) {
        onGetImageAgentTaskInfoFinished(answer.code, answer.message, answer.record);
    });
}

void SuiteResultItem::onGetImageAgentTaskInfoFinished(int code, const QString& /*msg*/,
                                                      const PictureAgentTaskInfo& info)
{
    const auto found = m_taskPictures.find(info.id);
    // A slow poll may report an end twice; it is taken once.
    const bool ended =
        m_finishedIds.contains(info.id) || found == m_taskPictures.end() || m_tiles[found->second]->isFailed();
    if (code == 0 && !ended) {
        ImageResultImage* tile = m_tiles[found->second];
        const QString taskId = QString::number(info.id);
        // A status other than the three named here leaves the tile as it is, and the task goes on
        // being polled.
        if (info.taskStatus == "Error") {
            ItemFinished(taskId);
            tile->setFailed(true, info.taskStatusText.isEmpty() ? tr("生成错误") : info.taskStatusText);
            ++m_failedCount;
        } else if (info.taskStatus == "InProgress") {
            tile->setFailed(false, tr("生成中 %1%").arg(info.taskProgress));
        } else if (info.taskStatus == "Complete") {
            ItemFinished(taskId);
            m_finishedIds.append(info.id);
            // A task may give several pictures for its one tile, which then shows the one set
            // last.
            for (const QString& url : info.outputImageUrls) {
                const FetchedPicture picture =
                    FetchPicture(url, taskId, this, [this](int code, const QString& message, const QVariant& data) {
                        onDownloadFinished(code, message, data);
                    });
                if (picture.cached) {
                    tile->SetImageFile(picture.path, url);
                    continue;
                }
                tile->setFailed(false, tr("生成成功，等待预览"));
                // Keyed by local path, because all downloads of a task report the same task id and
                // the path tells them apart.
                m_pendingDownloads[picture.path] = url;
            }
        }
    }
    UpdateDownloadButton();
}

void SuiteResultItem::UpdateDownloadButton()
{
    // With seven tiles, two refused at submission, one ended in an error and four complete, 4 + 3
    // = 7 turns the button on. A suite without a completed task leaves it off.
    if (!m_finishedIds.isEmpty() && m_finishedIds.size() + m_failedCount == m_tiles.size())
        m_download->setEnabled(true);
}

// data holds the task id. msg is the local path on success and the error text on a failure.
void SuiteResultItem::onDownloadFinished(int code, const QString& msg, const QVariant& data)
{
    const auto found = m_taskPictures.find(data.toString().toInt());
    if (found == m_taskPictures.end())
        return;
    ImageResultImage* tile = m_tiles[found->second];
    if (code != 0) {
        // Not marked as failed and not counted: the task itself completed and is already in
        // m_finishedIds, so the sum for the download button stays right.
        tile->setFailed(false, msg.isEmpty() ? tr("图片下载失败") : msg);
        return;
    }
    const auto pending = m_pendingDownloads.find(msg);
    // The entry is erased once its picture is shown, so a second report of the same path does
    // nothing.
    if (pending == m_pendingDownloads.end())
        return;
    tile->SetImageFile(msg, pending->second);
    CloudMediaManager::GetInstance().AddMediaFile(pending->second, msg);
    m_pendingDownloads.erase(pending);
}

void SuiteResultItem::onDownloadImages()
{
    QList<QString> files;
    // The button goes by ended tasks, not by arrived pictures, so a tile may still have no local
    // file here; it is passed over.
    for (const ImageResultImage* tile : m_tiles) {
        if (!tile->localPath().isEmpty())
            files.append(tile->localPath());
    }
    if (files.isEmpty())
        return;
    const QString folder = Prompts::Folder(this, {}, {});
    // An empty folder means that none was chosen, and nothing is copied.
    if (folder.isEmpty())
        return;
    for (const QString& file : files) {
        // A picture of that name already there is left as it is.
        if (QFileInfo::exists(file))
            QFile::copy(file, QDir(folder).filePath(QFileInfo(file).fileName()));
    }
}

void SuiteResultItem::deleteResultItem()
{
    // No answer of a call still out reaches the deleted suite.
    delete std::exchange(m_answers, nullptr);
    m_submitting = false;
    // Empty when the submission was not accepted or not yet answered; then there is no group to
    // delete.
    if (!m_groupCode.isEmpty()) {
        const QString token = Token(this);
        if (!token.isEmpty())
            U7VideoApp::GetU7VideoApp()->ImageAgent().DeleteGroup(m_groupCode, token);
    }
    // The item does not delete itself: SuiteResultWidget takes it out of the column on this
    // signal.
    Q_EMIT deleteItem();
}

SuiteResultWidget::SuiteResultWidget(QWidget* parent) : QWidget(parent)
{
    SetupUI();
}

void SuiteResultWidget::SetupUI()
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scroll = new U7ScrollArea(this);
    m_column = MakeResultColumn(m_scroll);
    m_scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    Theme::SetStyle(m_scroll, "#scrollArea { background: transparent; border: none; }");
    QWidget* content = m_scroll->widget();
    content->setObjectName("suiteResultContent");
    Theme::SetStyle(content, "#suiteResultContent { background: transparent; border: none; }");
    layout->addWidget(m_scroll, 1);
}

QList<SuiteResultItem*> SuiteResultWidget::items() const
{
    // Reads the items from the layout itself, so there is no second list to keep in step.
    return RowsOf<SuiteResultItem>(m_column);
}

void SuiteResultWidget::startGenerateTask(const SuiteGenerateSetting& setting)
{
    // Made with the first suite and then reused, so the connections below are made once. The
    // dustbin hides the card without removing it, which keeps it at index 0 of the column.
    if (!m_plan) {
        m_plan = new SuiteGenerateWidget(m_scroll->widget());
        m_plan->setObjectName("suiteGenWidget");
        m_plan->setAttribute(Qt::WA_StyledBackground);
        Theme::SetStyle(m_plan, "#suiteGenWidget { background-color: transparent; border: 1px solid @outline; "
                                "border-radius: 8px; }");
        m_column->insertWidget(0, m_plan);
        connect(m_plan, &SuiteGenerateWidget::generateImages, this, &SuiteResultWidget::onGenerateImages);
        connect(m_plan, &SuiteGenerateWidget::hideUI, m_plan, &QWidget::hide);
    }
    m_plan->show();
    // The setting goes in first, because StartGenerate sends the prompt built from it.
    m_plan->SetGenerateInfo(setting);
    m_plan->StartGenerate();
    m_scroll->verticalScrollBar()->setValue(0);
}

void SuiteResultWidget::onGenerateImages(const SuiteGenerateSetting& setting, const QList<QString>& titles,
                                         const QList<QString>& descriptions, const std::pair<int, int>& size)
{
    auto* item = new SuiteResultItem;
    item->setObjectName("suiteResultItem");
    item->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(item, "#suiteResultItem { background-color: transparent; border: 1px solid @outline; "
                          "border-radius: 8px; }");
    item->SetGenerateInfo(setting, titles, descriptions, size);
    item->StartGenerate();
    // Index 1 is right under the plan card, above the earlier suites. The item was made without a
    // parent and gets one from the layout.
    m_column->insertWidget(1, item);
    // Runs once control is back in the event loop. The item may have been deleted by then, which
    // the QPointer shows.
    QTimer::singleShot(0, this, [this, item = QPointer(item)] {
        if (!item)
            return;
        // The new item has its place only once the column has been laid out again.
        m_column->activate();
        // Delivers the layout requests still waiting, so that y() below gives the item's final
        // place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_scroll->verticalScrollBar()->setValue(item->y());
    });
    connect(item, &SuiteResultItem::deleteItem, this, [this, item] {
        m_column->removeWidget(item);
        item->setParent(nullptr);
        // Deleted later because the signal comes from the item's own deleteResultItem, which is
        // still running at this point.
        item->deleteLater();
    });
}
