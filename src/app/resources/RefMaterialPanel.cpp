#include "resources/RefMaterialPanel.h"

#include "PlatformOpen.h"

#include "foundation/WorkQueue.h"
#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "resources/ItemGrid.h"
#include "resources/ManagerItem.h"
#include "resources/MediaFiles.h"
#include "shell/AppConstants.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>

#include <numeric>

namespace {

/// By kind.
constexpr std::array kTypes{ResourceType::Decal, ResourceType::Video, ResourceType::Audio};

bool HasSuffixIn(const QString& path, const QStringList& suffixes)
{
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

RefMaterialPanel::RefMaterialPanel(QWidget* parent)
    : QWidget(parent),
      m_header(MakeLabel({}, this)),
      m_add(new PushButton(this)),
      m_grid(new ItemGrid(this)),
      m_checker(new WorkQueue(1, this))
{
    m_grid->setMinimumHeight(ManagerItem::kDefaultSize.height() + 6);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_header, 0, 0);
    layout->addWidget(m_add, 0, 1, Qt::AlignRight);
    layout->addWidget(m_grid, 1, 0, 1, 2);
    connect(m_add, &QPushButton::clicked, this,
            [this] { addFiles(Prompts::OpenFiles(this, tr("导入"), {}, Filter())); });
    connect(this, &RefMaterialPanel::materialsChanged, this, &RefMaterialPanel::retranslateUi);
    retranslateUi();
}

bool RefMaterialPanel::isAudioFile(const QString& path)
{
    return HasSuffixIn(path, RefAudioExtensions);
}

bool RefMaterialPanel::isImageFile(const QString& path)
{
    return HasSuffixIn(path, RefImageExtensions);
}

bool RefMaterialPanel::isVideoFile(const QString& path)
{
    return HasSuffixIn(path, RefVideoExtensions);
}

QImage RefMaterialPanel::thumbnailOf(const Item& item)
{
    if (item.kind != Image)
        return item.tile->picture;
    // The whole picture, upright, as the service is to see it; the tile's is only a small copy.
    const auto file = platform::OpenForReading(item.filePath);
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    return reader.read();
}

void RefMaterialPanel::setLimits(int maxImages, int maxVideos, int maxAudios)
{
    m_limits = {std::max(maxImages, 0), std::max(maxVideos, 0), std::max(maxAudios, 0)};
    retranslateUi();
}

void RefMaterialPanel::retranslateUi()
{
    m_header->setText(tr("参考素材 %1/%2").arg(m_items.size()).arg(std::reduce(m_limits.begin(), m_limits.end())));
    m_add->setText(tr("导入"));
    m_add->setEnabled(HasRoom(Image) || HasRoom(Video) || HasRoom(Audio));
}

bool RefMaterialPanel::HasRoom(Kind kind) const
{
    return std::ranges::count(m_items, kind, &Item::kind) < m_limits[kind];
}

QString RefMaterialPanel::Filter() const
{
    QList<ResourceType> wanted;
    for (const Kind kind : {Image, Video, Audio}) {
        if (HasRoom(kind))
            wanted << kTypes[kind];
    }
    return MediaFiles::Filter(wanted.size() == 1 ? wanted.first() : ResourceType::None);
}

void RefMaterialPanel::addFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    ++m_filesChecked;
    // A second call meanwhile waits for this one, so that files are added in the order given.
    m_checker->Run(
        this, [paths] { return Look(paths); },
        [this](const std::vector<Looked>& looked) {
            --m_filesChecked;
            qsizetype added = 0;
            for (const Looked& file : looked)
                added += Add(file);
            if (added > 0)
                Q_EMIT materialsChanged();
            if (added < std::ssize(looked))
                Prompts::Warning(this, tr("导入失败"), tr("部分文件重复、不受支持或超出数量限制。"));
        });
}

std::vector<RefMaterialPanel::Looked> RefMaterialPanel::Look(const QStringList& paths)
{
    std::vector<Looked> looked;
    for (const QString& path : paths) {
        Looked& file = looked.emplace_back(Looked{.path = path});
        const bool image = isImageFile(path);
        if (!image && !isVideoFile(path) && !isAudioFile(path))
            continue;
        file.kind = image ? Image : isVideoFile(path) ? Video : Audio;
        file.playable = MediaFiles::IsPlayable(path, kTypes[file.kind]);
        if (file.playable)
            file.thumbnail = MediaFiles::Thumbnail(path, kTypes[file.kind]);
    }
    return looked;
}

bool RefMaterialPanel::Add(const Looked& file)
{
    if (!file.playable || std::ranges::count(m_items, file.path, &Item::filePath) > 0 || !HasRoom(file.kind))
        return false;
    auto* tile = new ManagerItem(nullptr, file.thumbnail, QFileInfo(file.path).fileName(), file.path, true);
    tile->setNeedSelected(false);
    tile->setMenu(ManagerItem::Delete, true);
    connect(tile, &ManagerItem::actionTriggered, this, [this, tile] { Remove(tile); });
    m_grid->Add(tile);
    m_items.append({file.kind, file.path, tile});
    return true;
}

void RefMaterialPanel::Remove(ManagerItem* tile)
{
    m_items.removeIf([tile](const Item& item) { return item.tile == tile; });
    m_grid->Remove(tile);
    Q_EMIT materialsChanged();
}
