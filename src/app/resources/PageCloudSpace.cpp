/*
 * Shows a folder of the user's cloud space as tiles and sends the user's changes to the service.
 * Refresh chooses between the sign-in view and the space, then asks for the quota and the listing.
 * Each request to the space passes through Asked, which counts it in m_waits; onQuota, onList and
 * onChanged take it off again and ignore an answer that finds no waits left. Changes are not made
 * to the tiles directly: once the service confirms one, the quota and the folder are asked for
 * again.
 */
#include "resources/PageCloudSpace.h"

#include "api/CallOutcome.h"
#include "api/UploadTaskManager.h"
#include "api/doors/CloudSpaceDoor.h"
#include "kit/Labels.h"
#include "kit/LineEdit.h"
#include "kit/MessageBoxBase.h"
#include "kit/Prompts.h"
#include "kit/Spinner.h"
#include "resources/CloudManagerItem.h"
#include "resources/ItemGrid.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "shell/U7VideoApp.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

namespace {

/// What the user reads of a failed call: the service's reason, or the client's own words for a service that could not
/// be reached, answered with an error or did not answer in time.
QString FailureReason(const QString& msg)
{
    return msg.isEmpty() ? cloud::ServiceErrorText() : msg;
}

constexpr char kEntryProperty[] = "cloudEntry";
constexpr char kFolderPicture[] = ":/icon/resources/icon/panel/CloudFolder.png";
constexpr char kUploadFilter[] = "*.mp4 *.mov *.avi *.mkv *.wmv *.mp3 *.wav *.flac *.m4a *.png *.jpg *.jpeg *.gif";

cloud::CloudSpaceDoor Space()
{
    return U7VideoApp::GetU7VideoApp()->CloudSpace();
}

QString SizeText(qint64 bytes)
{
    // The largest unit comes first, as the first one that fits is used: 1572864 bytes read
    // "1.5MB", while 1023 fit none and read "1023B".
    constexpr std::pair<qint64, const char*> kUnits[] = {{1LL << 30, "GB"}, {1LL << 20, "MB"}, {1LL << 10, "KB"}};
    for (const auto& [unit, name] : kUnits) {
        if (bytes >= unit)
            return QString::number(static_cast<double>(bytes) / static_cast<double>(unit), 'f', 1) + name;
    }
    return QString::number(bytes) + "B";
}

// The service's own type decides, whatever its case. The file name is consulted when that type is
// none of the three.
ResourceType TypeOf(const CloudFileItemInfo& entry)
{
    if (entry.fileInnerType.compare("Video", Qt::CaseInsensitive) == 0)
        return ResourceType::Video;
    if (entry.fileInnerType.compare("Audio", Qt::CaseInsensitive) == 0)
        return ResourceType::Audio;
    if (entry.fileInnerType.compare("Image", Qt::CaseInsensitive) == 0)
        return ResourceType::Decal;
    return GetMediaType(entry.fileName);
}

/// The name that the user typed; none when they cancelled or typed only blanks.
std::optional<QString> AskForName(QWidget* parent, const QString& title, const QString& name)
{
    MessageBoxBase box(parent);
    box.setObjectName("cloudSpaceName");
    auto* edit = new LineEdit(&box);
    // The present name is selected as a whole, so that typing replaces it.
    edit->setText(name);
    edit->selectAll();
    edit->setFocus();
    box.viewLayout()->addWidget(new StrongBodyLabel(title, &box));
    box.viewLayout()->addWidget(edit);
    if (box.exec() != QDialog::Accepted || edit->text().trimmed().isEmpty())
        return std::nullopt;
    return edit->text().trimmed();
}

} // namespace

PageCloudSpace::PageCloudSpace(QWidget* parent)
    : QWidget(parent), m_views(new QStackedWidget(this)), m_spinner(new Spinner(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_views);
    // Refresh switches the views by index, 0 for the sign-in and 1 for the space, so this order
    // matters. Both must exist before retranslateUi, which writes to the labels and buttons that
    // they create.
    m_views->addWidget(MakeSignIn());
    m_views->addWidget(MakeSpace());
    m_spinner->hide();
    m_spinner->raise();
    retranslateUi();
    ListenToUploads();
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::loginSuccess, this, [this] {
        // Also said when more is known of the same user, which changes nothing here.
        if (Token() == m_shownToken)
            return;
        // Another user, or none: what is on show is no longer theirs.
        m_stale = true;
        // A hidden page asks nothing yet; the mark stays until showEvent finds it.
        if (isVisible())
            Refresh();
    });
}

QWidget* PageCloudSpace::MakeSignIn()
{
    auto* page = new QWidget;
    page->setObjectName("signIn");
    auto* column = new QVBoxLayout(page);
    auto* hint = new QLabel(page);
    hint->setObjectName("signInHint");
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    auto* signIn = new QPushButton(page);
    signIn->setObjectName("signInButton");
    signIn->setCursor(Qt::PointingHandCursor);
    connect(signIn, &QPushButton::clicked, this, [this] {
        // A login refreshes the page through loginSuccess.
        PageAIWidgetBase::WithLogin(this, [](const QString&) {});
    });
    column->addStretch();
    column->addWidget(hint);
    column->addWidget(signIn, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

QWidget* PageCloudSpace::MakeSpace()
{
    auto* page = new QWidget;
    page->setObjectName("space");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(7, 7, 7, 7);
    column->setSpacing(6);

    auto* quotaRow = new QHBoxLayout;
    m_quota = new QLabel(page);
    m_quota->setObjectName("quota");
    m_usage = new QProgressBar(page);
    m_usage->setObjectName("usage");
    m_usage->setRange(0, 100);
    m_usage->setTextVisible(false);
    m_usage->setFixedHeight(4);
    quotaRow->addWidget(m_quota);
    quotaRow->addWidget(m_usage, 1);
    column->addLayout(quotaRow);

    auto* actions = new QHBoxLayout;
    m_up = new QPushButton(page);
    m_up->setObjectName("up");
    m_location = new QLabel(page);
    m_location->setObjectName("location");
    auto* newFolder = new QPushButton(page);
    newFolder->setObjectName("newFolder");
    auto* upload = new QPushButton(page);
    upload->setObjectName("upload");
    for (QPushButton* button : {m_up, newFolder, upload})
        button->setCursor(Qt::PointingHandCursor);
    actions->addWidget(m_up);
    actions->addWidget(m_location, 1);
    actions->addWidget(newFolder);
    actions->addWidget(upload);
    column->addLayout(actions);
    connect(m_up, &QPushButton::clicked, this, &PageCloudSpace::OpenParent);
    connect(newFolder, &QPushButton::clicked, this, &PageCloudSpace::NewFolder);
    connect(upload, &QPushButton::clicked, this, &PageCloudSpace::ChooseAndUpload);

    auto* statusRow = new QHBoxLayout;
    m_status = new QLabel(page);
    m_status->setObjectName("status");
    m_status->setWordWrap(true);
    m_status->hide();
    m_retry = new QPushButton(page);
    m_retry->setObjectName("retry");
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->hide();
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_retry, 0, Qt::AlignTop);
    column->addLayout(statusRow);
    connect(m_retry, &QPushButton::clicked, this, &PageCloudSpace::Refresh);
    m_grid = new ItemGrid(page);
    column->addWidget(m_grid, 1);
    return page;
}

void PageCloudSpace::ListenToUploads()
{
    // The manager is shared and reports the uploads of the whole program. The two handlers pick
    // out this page's own by looking in m_uploads.
    UploadTaskManager* uploads = UploadTaskManager::getInstance();
    connect(uploads, &UploadTaskManager::taskFinished, this, &PageCloudSpace::onUploaded);
    connect(uploads, &UploadTaskManager::taskFailed, this, [this](const QString& taskId) { onUploadFailed(taskId); });
}

void PageCloudSpace::retranslateUi()
{
    findChild<QLabel*>("signInHint")->setText(tr("登录后即可使用云空间"));
    findChild<QPushButton*>("signInButton")->setText(tr("登录"));
    m_up->setText(tr("返回上级"));
    findChild<QPushButton*>("newFolder")->setText(tr("新建文件夹"));
    findChild<QPushButton*>("upload")->setText(tr("上传"));
    m_retry->setText(tr("重试"));
    // The location is the path from the top: in folder B inside A it reads "云空间 / A / B".
    // AskForList calls this function too, so that the text follows each change of folder.
    QStringList names{tr("云空间")};
    for (const Folder& folder : m_path)
        names << folder.name;
    m_location->setText(names.join(" / "));
}

void PageCloudSpace::clearPage()
{
    // Just the selection goes; the listing and the current folder stay.
    m_grid->Select(nullptr);
}

void PageCloudSpace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        Refresh();
}

void PageCloudSpace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The spinner floats above the views outside the layout, so it is centred by hand at each
    // resize.
    m_spinner->move(rect().center() - m_spinner->rect().center());
}

QString PageCloudSpace::Token() const
{
    return U7VideoApp::GetU7VideoApp()->GetUserToken();
}

void PageCloudSpace::Refresh()
{
    m_stale = false;
    // The token is noted so that a later loginSuccess for the same user is recognised and does not
    // reload the page.
    m_shownToken = Token();
    m_grid->Clear();
    m_subfolders.clear();
    m_status->hide();
    m_retry->hide();
    if (!U7VideoApp::GetU7VideoApp()->IsLoggedIn()) {
        // Signed out, the page stops waiting, which lets answers still under way be ignored. The
        // path is emptied so that the next login starts at the top.
        EndWaits();
        m_path.clear();
        m_views->setCurrentIndex(0);
        return;
    }
    m_views->setCurrentIndex(1);
    AskForQuota();
    AskForList();
}

// Takes what the request returned. A request that was not taken brings no answer, so it is
// reported and not counted; counting it would leave the spinner turning. The result tells
// AskForPage whether a listing is now under way.
bool PageCloudSpace::Asked(bool taken)
{
    if (!taken) {
        Say(tr("无法连接服务，请检查网络后重试"));
        return false;
    }
    // The count rises after the request was made, so the answer has to arrive later and not from
    // within the call, where it could find a count of 0 and be ignored.
    ++m_waits;
    m_spinner->show();
    return true;
}

// Both listing flags are reset with the count. If m_listing stayed set, AskForList would keep
// postponing itself for an answer that onList no longer accepts.
void PageCloudSpace::EndWaits()
{
    m_waits = 0;
    m_listing = false;
    m_listAgain = false;
    m_spinner->hide();
}

void PageCloudSpace::Say(const QString& text)
{
    // An empty text hides the label, which is how callers take a message away.
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

bool PageCloudSpace::EndedByLogin(int code)
{
    // With several requests under way, the first expired answer sets the count to 0, and the
    // others are then ignored, so the message is given once.
    if (m_waits == 0 || !cloud::IsLoginExpired(code))
        return false;
    // The waits end here, and the login is offered again by the application.
    EndWaits();
    Say(tr("登录信息已过期，请重新登录"));
    return true;
}

void PageCloudSpace::AskForQuota()
{
    // Each answer comes to this page alone, and not at all once it is gone.
    Asked(Space().BasicInfo(Token(), -1, this, [this](const cloud::AsyncAnswer<CloudSpaceBasicInfo>& answer) {
        onQuota(answer.code, answer.message, answer.record);
    }));
}

void PageCloudSpace::onQuota(int code, const QString& msg, const CloudSpaceBasicInfo& info)
{
    if (m_waits == 0 || EndedByLogin(code))
        return;
    // The quota and the listing run side by side, so the spinner goes when neither is awaited.
    if (--m_waits == 0 && !m_listing)
        m_spinner->hide();
    // A missing quota does not disturb the listing. The bar keeps its last value, and the text
    // says that the capacity is unknown.
    if (code != 0) {
        m_quota->setText(tr("容量未知"));
        Say(FailureReason(msg));
        return;
    }
    m_quota->setText(tr("已用 %1 / %2").arg(SizeText(info.spaceUsedSize), SizeText(info.spaceMaxSize)));
    m_usage->setValue(static_cast<int>(info.usagePercent));
}

void PageCloudSpace::AskForList()
{
    // One listing at a time: the folder asked for meanwhile is listed once the listing under way has answered, so
    // that no older listing fills the grid of a newer folder.
    if (m_listing) {
        m_listAgain = true;
        return;
    }
    // Starts the folder afresh from page 1. The placeholder is blank meanwhile, so that the folder
    // is not called empty before the service has answered. m_subfolders is filled again by
    // AddEntry, and the way up is closed at the top.
    m_page = 1;
    m_grid->Clear();
    m_grid->SetPlaceholder({});
    m_subfolders.clear();
    m_up->setEnabled(!m_path.empty());
    retranslateUi();
    AskForPage();
}

void PageCloudSpace::AskForPage()
{
    // m_listing is set only when the request was taken; otherwise the retry button appears at
    // once. Each page is a request of its own in m_waits.
    m_listing = Asked(Space().FileList(Token(), CurrentFolder(), m_page, kPageSize, false, {}, this,
                                       [this](const cloud::AsyncAnswer<CloudFileListResult>& answer) {
                                           onList(answer.code, answer.message, answer.record);
                                       }));
    m_retry->setVisible(!m_listing);
}

void PageCloudSpace::onList(int code, const QString& msg, const CloudFileListResult& result)
{
    if (!m_listing || EndedByLogin(code))
        return;
    --m_waits;
    // Must be reset before AskForList, which would otherwise see a listing under way and merely
    // postpone itself again.
    m_listing = false;
    // The user has moved on or a change was made: this answer is dropped, even if it is an error,
    // and the folder now current is listed from its first page.
    if (std::exchange(m_listAgain, false)) {
        AskForList();
        return;
    }
    if (code != 0) {
        Say(FailureReason(msg));
        m_retry->show();
        m_spinner->setVisible(m_waits > 0);
        return;
    }
    for (const CloudFileItemInfo& entry : result.items)
        AddEntry(entry);
    // Pages are fetched one after another into the same grid. With 3 pages in all, the answers for
    // 1 and 2 ask for the next and the third ends the listing; a total of 0 ends it at once.
    if (m_page < result.totalPages) {
        ++m_page;
        AskForPage();
        return;
    }
    m_spinner->setVisible(m_waits > 0);
    m_grid->SetPlaceholder(tr("这里还没有文件"));
}

void PageCloudSpace::AddEntry(const CloudFileItemInfo& entry)
{
    ManagerItem* tile = nullptr;
    if (entry.isFolder) {
        tile = new ManagerItem(nullptr, QImage(kFolderPicture), entry.fileName, {}, true);
        // The id and the name are copied, because entry belongs to the answer and is gone by the
        // time of a click.
        connect(tile, &ManagerItem::itemSelected, this,
                [this, id = entry.id, name = entry.fileName] { OpenFolder(id, name); });
        // Remembered as a possible target for Move.
        m_subfolders.push_back({entry.id, entry.fileName});
    } else {
        const QString address = entry.fileResource.previewUrl;
        const U7Material material(TypeOf(entry), address, entry.fileName, ResourceSubType::Network,
                                  entry.fileResource.id);
        tile = new CloudManagerItem(&material, {}, entry.fileName, address, false);
        if (const QString cover = entry.thumbResource.previewUrl; !cover.isEmpty()) {
            // The grid may be emptied before the picture arrives. The QPointer turns null when the
            // tile is deleted, so a late picture is then dropped.
            m_covers.Picture(QUrl(cover), tile, [tile = QPointer(tile)](const QImage& picture) {
                if (tile && !picture.isNull())
                    tile->SetPicture(
                        picture.scaled(ManagerItem::kDefaultSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            });
        }
    }
    // The id travels on the tile itself, for folders and files alike, and Act reads it back when a
    // menu entry is chosen.
    tile->setProperty(kEntryProperty, entry.id);
    tile->setMenu(ManagerItem::Rename | ManagerItem::Move | ManagerItem::Delete, true);
    connect(tile, &ManagerItem::actionTriggered, this,
            [this](ManagerItem::ActionType action, ManagerItem* item) { Act(action, item); });
    m_grid->Add(tile);
}

void PageCloudSpace::OpenFolder(int id, const QString& name)
{
    // The name is copied into the path first: the string belongs to the tile's connection, and
    // AskForList clears the grid that holds the tile. The path changes at once even during a
    // listing, which then starts over for the new folder.
    m_path.push_back({id, name});
    Say({});
    AskForList();
}

void PageCloudSpace::OpenParent()
{
    if (m_path.empty())
        return;
    m_path.pop_back();
    Say({});
    AskForList();
}

void PageCloudSpace::ChooseAndUpload()
{
    const QString file =
        Prompts::OpenFile(this, tr("上传到云空间"), {}, tr("媒体文件") + QString(" (%1)").arg(kUploadFilter));
    if (!file.isEmpty())
        Upload(file);
}

void PageCloudSpace::Upload(const QString& file)
{
    // Refuses a folder as well as a file that no longer exists, before a task is made for it.
    if (!QFileInfo(file).isFile()) {
        Say(tr("上传到云空间失败"));
        return;
    }
    const QString task = UploadTaskManager::getInstance()->addTask(file, CurrentFolder());
    // An empty id means that the manager took no task, so there is nothing to wait for.
    if (task.isEmpty()) {
        Say(tr("上传到云空间失败"));
        return;
    }
    // Kept until the task finishes or fails, and removed by whichever handler hears of it.
    m_uploads.insert(task);
    Say(tr("正在上传 %1…").arg(QFileInfo(file).fileName()));
}

// The second half of an upload: the file is already with the service as a resource, and CreateFile
// now makes the entry in the folder that the task carried along. The tile appears once onChanged
// lists the folder again.
void PageCloudSpace::onUploaded(const QString& taskId, int resourceId, const QVariant& folder)
{
    if (!m_uploads.remove(taskId))
        return;
    // Without a positive resource id there is nothing to make an entry from, so the upload counts
    // as failed although the task finished.
    if (resourceId <= 0) {
        Say(tr("上传到云空间失败"));
        return;
    }
    // Into the folder that was on show when the upload began.
    Asked(Space().CreateFile(resourceId, Token(), folder.toInt(), -1, this,
                             [this](const cloud::AsyncAnswer<int>& answer) {
                                 onChanged(answer.code, answer.message, answer.record > 0, tr("上传到云空间失败"));
                             }));
}

void PageCloudSpace::onUploadFailed(const QString& taskId)
{
    if (m_uploads.remove(taskId))
        Say(tr("上传到云空间失败"));
}

void PageCloudSpace::NewFolder()
{
    // A cancelled or blank name asks nothing. The answer must carry a positive number to count as
    // success, even when its code is 0.
    if (const auto name = AskForName(this, tr("新建文件夹"), tr("新建文件夹")))
        Asked(
            Space().CreateFolder(*name, Token(), CurrentFolder(), this, [this](const cloud::AsyncAnswer<int>& answer) {
                onChanged(answer.code, answer.message, answer.record > 0, tr("新建文件夹失败"));
            }));
}

void PageCloudSpace::Act(int action, ManagerItem* item)
{
    // The id names the entry to the service; the tile's text is used for the prompts and as the
    // old name in Rename.
    const int id = item->property(kEntryProperty).toInt();
    const QString name = item->GetText();
    switch (action) {
    case ManagerItem::Rename: Rename(id, name); break;
    case ManagerItem::Move: Move(id, name); break;
    case ManagerItem::Delete: Delete(id, name); break;
    default: break;
    }
}

void PageCloudSpace::Rename(int id, const QString& name)
{
    // An unchanged name causes no request. The answer carries no record, so its code alone decides
    // whether the renaming succeeded.
    if (const auto renamed = AskForName(this, tr("重命名"), name); renamed && *renamed != name)
        Asked(Space().Rename(id, *renamed, Token(), this, [this](const cloud::AsyncAnswer<cloud::NoRecord>& answer) {
            onChanged(answer.code, answer.message, answer.code == 0, tr("重命名失败"));
        }));
}

void PageCloudSpace::Move(int id, const QString& name)
{
    // The targets within reach: the space's top, the folder above, and the folders beside the entry.
    std::vector<Folder> targets;
    // Inside a folder the top is offered as -1. The folder above is added from the second level
    // on, since at the first level it is the top itself: in A / B the list starts with the top and
    // A, in A with the top alone.
    if (!m_path.empty())
        targets.push_back({-1, tr("云空间")});
    if (m_path.size() > 1)
        targets.push_back(m_path[m_path.size() - 2]);
    for (const Folder& folder : m_subfolders) {
        // A folder is not offered as a target for itself.
        if (folder.id != id)
            targets.push_back(folder);
    }
    if (targets.empty()) {
        Say(tr("没有可以移动到的文件夹"));
        return;
    }
    MessageBoxBase box(this);
    box.setObjectName("cloudSpaceMove");
    auto* choice = new QComboBox(&box);
    // The id goes along as the item's data, so two folders of the same name remain distinct
    // choices.
    for (const Folder& folder : targets)
        choice->addItem(folder.name, folder.id);
    box.viewLayout()->addWidget(new StrongBodyLabel(tr("将“%1”移动到").arg(name), &box));
    box.viewLayout()->addWidget(choice);
    if (box.exec() == QDialog::Accepted)
        Asked(Space().Move(id, choice->currentData().toInt(), Token(), this,
                           [this](const cloud::AsyncAnswer<bool>& answer) {
                               onChanged(answer.code, answer.message, answer.record, tr("移动失败"));
                           }));
}

void PageCloudSpace::Delete(int id, const QString& name)
{
    // Nothing is sent until the user agrees, as deleting a folder takes its files along.
    if (Prompts::Question(this, tr("删除"), tr("确定删除“%1”吗？文件夹里的文件也会一起删除。").arg(name)))
        Asked(Space().Delete(id, Token(), this, [this](const cloud::AsyncAnswer<bool>& answer) {
            onChanged(answer.code, answer.message, answer.record, tr("删除失败"));
        }));
}

// Where all changes end, from uploads to deletions. The caller says whether the record means
// success and which words describe a failure. An expired login is handled first, then an error
// code with the service's reason, then a refusal without one.
void PageCloudSpace::onChanged(int code, const QString& msg, bool success, const QString& failure)
{
    if (m_waits == 0 || EndedByLogin(code))
        return;
    --m_waits;
    m_spinner->setVisible(m_waits > 0);
    // A change the service did not make is no change: the folder stays as it was listed, and the user reads why.
    if (code != 0) {
        Say(tr("%1：%2").arg(failure, FailureReason(msg)));
        return;
    }
    if (!success) {
        Say(failure);
        return;
    }
    // Also takes away the message of a running upload. The quota is asked for again because a
    // change can alter the space used, and the listing shows the folder now open, which need not
    // be the one that was changed.
    Say({});
    AskForQuota();
    AskForList();
}
