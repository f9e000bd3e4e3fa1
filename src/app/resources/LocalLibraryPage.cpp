/*
 * Shows one page of the draft's local files as tiles and takes in new ones by dialog or drop.
 * Import and delete do not touch the grid themselves: they go to the importer or LocalAssets, and
 * the tiles follow when the asset library calls UpdateAsset, RelinkAsset or ClearAsset. Missing
 * files are also entered in MediaLinkManager, which the pages share, and are looked for again when
 * the page is shown or its window activated.
 */
#include "resources/LocalLibraryPage.h"

#include "clipmodel/MediaLinkManager.h"
#include "foundation/U7FileUtility.h"
#include "foundation/WorkQueue.h"
#include "kit/Buttons.h"
#include "kit/Prompts.h"
#include "resources/ItemGrid.h"
#include "resources/LocalAssets.h"
#include "resources/ManagerItem.h"
#include "resources/MediaFiles.h"
#include "resources/MediaImporter.h"
#include "resources/dialogs/DeleteLibraryItemDialog.h"
#include "resources/dialogs/MaterialIncompatibleDialog.h"
#include "resources/dialogs/MediaLinkDialog.h"
#include "session/AssetLibraryManager.h"
#include "shell/U7Controller.h"
#include "shell/U7FileTimeUtil.h"

#include <QBoxLayout>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

namespace {

constexpr int kThumbnailThreads = 2;

// Web addresses among the dropped items are skipped.
QStringList LocalFilesOf(const QMimeData* data)
{
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

LocalLibraryPage::LocalLibraryPage(AssetUIPageType page, QWidget* parent)
    : QWidget(parent),
      m_buttonRow(new QHBoxLayout),
      m_grid(new ItemGrid(this)),
      m_importer(new MediaImporter(page, this)),
      m_thumbnails(new WorkQueue(kThumbnailThreads, this))
{
    setAcceptDrops(true);
    m_buttonRow->setContentsMargins(7, 10, 10, 4);
    m_buttonRow->setSpacing(8);
    m_buttonRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addLayout(m_buttonRow);
    layout->addWidget(m_grid, 1);

    // The import button has to be the first one added, because importButtonWidget returns the
    // first entry.
    connect(AddButton(QT_TR_NOOP("导入"), ":/icon/resources/icon/PlusMedia.png", true), &QPushButton::clicked, this,
            &LocalLibraryPage::ChooseAndImport);
    connect(m_importer, &MediaImporter::refused, this, [this](const QStringList& paths) {
        Prompts::Warning(this, tr("导入失败"), MediaFiles::RefusedText(paths));
    });
    LocalLibraryPage::retranslateUi();

    // Set before attaching, so that the page is known by the time the library reports to this
    // observer.
    pageType = page;
    for (const AssetType library : LocalAssets::kLibraries)
        AssetLibraryManager::GetInstance().AttachAssetObserver(library, AssetSourceType::LOCAL_MEDIA, this);
}

LocalLibraryPage::~LocalLibraryPage()
{
    // Mirrors the constructor's loop, so that no library keeps a pointer to a page that is gone.
    for (const AssetType library : LocalAssets::kLibraries)
        AssetLibraryManager::GetInstance().DetachAssetObserver(library, AssetSourceType::LOCAL_MEDIA, this);
}

QWidget* LocalLibraryPage::importButtonWidget() const
{
    return m_buttons.first().first;
}

QPushButton* LocalLibraryPage::AddButton(const char* text, const QString& icon, bool primary)
{
    QPushButton* button = primary ? new PrimaryPushButton(tr(text), this) : new PushButton(tr(text), this);
    button->setIcon(QIcon(icon));
    button->setIconSize({14, 14});
    button->setFocusPolicy(Qt::NoFocus);
    // The count of earlier buttons is the new one's index, which puts it before the stretch: the
    // second button goes to 1 and the stretch moves to 2.
    m_buttonRow->insertWidget(static_cast<int>(m_buttons.size()), button);
    // The untranslated text is kept, so that retranslateUi can translate it anew.
    m_buttons.emplace_back(button, text);
    return button;
}

void LocalLibraryPage::retranslateUi()
{
    for (const auto& [button, text] : m_buttons)
        button->setText(tr(text));
    m_grid->SetPlaceholder(tr("点击“导入”，或将文件拖到此处"));
}

void LocalLibraryPage::ChooseAndImport()
{
    Import(Prompts::OpenFiles(this, tr("导入"), {}, MediaFiles::Filter(m_importer->Kind())));
}

void LocalLibraryPage::Import(const QStringList& paths)
{
    m_importer->Import(paths);
}

void LocalLibraryPage::dragEnterEvent(QDragEnterEvent* event)
{
    // Always as a copy: after a move, a file manager deletes its files.
    event->setDropAction(Qt::CopyAction);
    // One local file is enough to accept the drag. Its kind is not looked at here; what the
    // importer refuses is reported through its signal.
    event->setAccepted(!LocalFilesOf(event->mimeData()).isEmpty());
}

void LocalLibraryPage::dropEvent(QDropEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Import(LocalFilesOf(event->mimeData()));
}

ManagerItem* LocalLibraryPage::FindItem(const QString& path) const
{
    const QList<ManagerItem*> items = m_grid->Items();
    const auto found = std::ranges::find(items, path, &ManagerItem::GetFilePath);
    return found == items.end() ? nullptr : *found;
}

void LocalLibraryPage::UpdateAsset(const AssetInfo& asset, bool added)
{
    if (!added) {
        if (ManagerItem* item = FindItem(asset.path))
            m_grid->Remove(item);
        // The tile goes, but the lost entry stays as long as any page lists the path.
        Forget(asset.path);
        return;
    }
    // Starts without a material; ShowAsset fills it in before the tile enters the grid.
    auto* item = new ManagerItem(nullptr, {}, {}, {}, true);
    item->setMenu(ManagerItem::Delete | ManagerItem::OpenFolder, true);
    connect(item, &ManagerItem::lostItemClicked, this, [this, item] {
        // The file may have come back since the tile was marked, so look again first and ask only
        // if it is still lost.
        NoticeReturnedFiles();
        if (item->IsLost())
            AskAboutLost(item->GetFilePath());
    });
    connect(item, &ManagerItem::actionTriggered, this, [this, item](ManagerItem::ActionType action) {
        if (action == ManagerItem::Delete)
            Delete(item->GetFilePath());
        else
            U7FileTimeUtil::openExplorerFile(this, item->GetFilePath());
    });
    ShowAsset(item, asset);
    m_grid->Add(item);
}

void LocalLibraryPage::RelinkAsset(const AssetInfo& previous, const AssetInfo& current)
{
    // Uses the old path, which the tile carries until ShowAsset gives it the new one.
    Forget(previous.path);
    if (ManagerItem* item = FindItem(previous.path))
        ShowAsset(item, current);
}

void LocalLibraryPage::ClearAsset()
{
    // Stops the sources of new work before the tiles go: first the import, then the thumbnails
    // still waiting.
    m_importer->Cancel();
    m_thumbnails->DropWaiting();
    m_grid->Clear();
}

// Serves new and relinked tiles alike, so it sets every part again. A missing file is entered as
// lost with the asset's stored duration and size, since the file itself can't be read; any other
// gets its thumbnail loaded.
void LocalLibraryPage::ShowAsset(ManagerItem* item, const AssetInfo& asset)
{
    const QString path = asset.path;
    const ResourceType kind = GetMediaType(path);
    const QString name = QFileInfo(path).fileName();
    item->updateMaterial(kind, path, asset.label.isEmpty() ? name : asset.label, ResourceSubType::Local,
                         asset.resourceId);
    item->editText(name);
    item->duration = asset.duration;
    // Clears the former file's picture, which would otherwise stay while the new one loads, or for
    // good if the file is lost.
    item->SetPicture({});
    item->SetLost(U7FileUtility::IsLocalPath(path) && !QFileInfo::exists(path));
    if (item->IsLost())
        MediaLinkManager::GetInstance().AddLostMaterial(path, asset.duration, asset.width, asset.height);
    else
        LoadPicture(item);
}

void LocalLibraryPage::LoadPicture(ManagerItem* item)
{
    const QString path = item->GetFilePath();
    const ResourceType kind = GetMediaType(path);
    // The background part works on copies of path and kind and touches no widget; only the second
    // function uses the tile.
    m_thumbnails->Run(
        item, [path, kind] { return MediaFiles::Thumbnail(path, kind); },
        [item, path](const QImage& picture) {
            // The tile may have been relinked while the thumbnail was made; a picture of the
            // former file is dropped.
            if (item->GetFilePath() == path)
                item->SetPicture(picture);
        });
}

// Brings back lost tiles whose file exists again. The entry in MediaLinkManager decides about the
// clips: while there is one, the file has to match it before the clips are pointed at it. Without
// one, for instance because another page has settled it, only the tile is refreshed.
void LocalLibraryPage::NoticeReturnedFiles()
{
    MediaLinkManager& links = MediaLinkManager::GetInstance();
    for (ManagerItem* item : m_grid->Items()) {
        const QString path = item->GetFilePath();
        if (!item->IsLost() || !QFileInfo(path).isFile())
            continue;
        // Another file under the old name is the user's to link, as the relink dialog would check it.
        if (links.HasLostMaterial(path)) {
            // The path is given twice because the file is back under its own name.
            if (!links.IsFileMatch(path, path))
                continue;
            links.RemoveLostMaterial(path);
            LocalAssets::Refind(path);
        }
        item->SetLost(false);
        LoadPicture(item);
    }
}

void LocalLibraryPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    NoticeReturnedFiles();
}

bool LocalLibraryPage::event(QEvent* event)
{
    // Back from the file manager: the window passes its activation on to the visible pages.
    if (event->type() == QEvent::WindowActivate)
        NoticeReturnedFiles();
    return QWidget::event(event);
}

void LocalLibraryPage::Forget(const QString& path)
{
    // Several pages can list one file, and the lost entry serves them all, so it goes only with
    // the last listing.
    if (!LocalAssets::Contains(path, AssetUIPageType::NONE))
        MediaLinkManager::GetInstance().RemoveLostMaterial(path);
}

void LocalLibraryPage::Delete(const QString& path)
{
    // Asks only when clips on the timeline would go too; an unused file is deleted without a
    // question.
    if (!LocalAssets::ClipsOf(path).empty() && DeleteLibraryItemDialog(window()).exec() != QDialog::Accepted)
        return;
    U7Controller::GetU7Controller()->SwitchToCutter();
    // The tile is not removed here: it goes when the library reports the removal to UpdateAsset.
    LocalAssets::Remove(path, pageType);
}

void LocalLibraryPage::AskAboutLost(const QString& path)
{
    MaterialIncompatibleDialog dialog(window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Delete may ask a second time, when the lost file still has clips.
    if (dialog.userAction() == MaterialIncompatibleDialog::Relink)
        ShowMediaLinkDialog(window(), path);
    else if (dialog.userAction() == MaterialIncompatibleDialog::Delete)
        Delete(path);
}
